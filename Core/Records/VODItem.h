#pragma once

#include "Core/Records/Season.h"
#include "Core/Records/VODKind.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QList>
#include <QString>

#include <optional>

// One movie or series as an entry of a library catalogue.
struct VODItem
{
    VODKind kind;
    // The Xtream stream id of a movie, the series id of a series, or a number derived from a
    // playlist entry; the library store finds an item by catalogue and this number.
    qint64 sourceID = 0;
    QString name;
    std::optional<Url> posterURL;
    // The category the item is listed under.
    QString groupName;
    std::optional<double> rating;
    // As the source gives it: text, not a number.
    std::optional<QString> year;
    std::optional<QString> containerExtension;
    // Items without it are left out of the recently-added lists.
    std::optional<Instant> addedAt;
    // Set for playlist sources only; Xtream addresses are built from the credentials.
    std::optional<Url> streamURL;
    // Present only when the source delivers the episode tree with the list (playlist series).
    std::optional<QList<Season>> seasons;

    // "movie-1234", "series-77": a movie and a series with the same number stay apart.
    QString id() const;

    // Strict, like the seasons it may hold. No file keeps items in this form; it only carries an
    // item as a value between screens, so addedAt goes as seconds since 1970, which reads back
    // exactly.
    static VODItem readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const VODItem &, const VODItem &) = default;
};

size_t qHash(const VODItem &item, size_t seed = 0) noexcept;
