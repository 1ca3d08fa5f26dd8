#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>
#include <QString>

#include <optional>

// A channel as an XMLTV guide announces it. Nothing in the program keeps guide channels; the
// parser produces them for completeness.
struct EPGChannel
{
    // The id attribute of the guide's channel element.
    QString id;
    QString displayName;
    std::optional<Url> iconURL;

    // Keys are the field names; an absent icon is left out and reads back from a missing key or null.
    static EPGChannel readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const EPGChannel &, const EPGChannel &) = default;
};

size_t qHash(const EPGChannel &channel, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(EPGChannel)
