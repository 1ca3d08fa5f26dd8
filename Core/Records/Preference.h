#pragma once

#include "Core/Runtime/Json.h"

#include <QString>

#include <optional>

// The user's choice about one channel or group of a profile, stored under a PreferenceKey text.
// A record built from a key alone is the fresh record of an item that has none.
struct Preference
{
    // "channel:" + channel id, or "group:" + area + ":" + group name.
    QString key;
    bool isFavorite = false;
    // Position among the favourites, 0 first; set back to 0 when the favourite mark goes.
    qint64 favoriteOrder = 0;
    bool isHidden = false;
    // Shown instead of the source's name; an empty or blank entry by the user is stored as absent.
    std::optional<QString> customName;
    // Position in the user's own order within the group or area; absent keeps the source's order.
    std::optional<qint64> sortIndex;

    // A default preference says nothing, so stores do not keep it. The favourite order is not
    // consulted: it is meaningless without the favourite mark.
    bool isDefault() const;

    // The form a preference takes inside a backup; key, isFavorite, favoriteOrder and isHidden are
    // required.
    static Preference readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const Preference &, const Preference &) = default;
};
