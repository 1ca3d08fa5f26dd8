#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"
#include "Network/Xtream/LossyStrings.h"
#include "Network/Xtream/XtreamEpisodeDTO.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The answer to "get_series_info" about one series. Tolerant: once the answer is an object it
// always reads; a broken info block is absent and unreadable episodes leave the list empty.
struct XtreamSeriesInfoDTO
{
    // Strict within itself: one field of the wrong kind loses the whole block.
    struct Info
    {
        std::optional<QString> plot;
        std::optional<QString> genre;
        std::optional<QString> cast;
        std::optional<QString> director;
        std::optional<LossyString> rating;
        // Filled by release_date and releaseDate alike.
        std::optional<LossyString> releaseDate;
        std::optional<LossyStrings> backdropPath;

        static Info readJson(const Json::ValueReader &value);
    };

    struct EpisodeEntry
    {
        // The season key the episode was listed under, when that key is a whole number.
        std::optional<qint64> fallbackSeason;
        XtreamEpisodeDTO episode;
    };

    std::optional<Info> info;
    // Never absent; empty when no shape of the episodes could be read.
    QList<EpisodeEntry> episodes;

    // Throws JsonError only when the value is not an object. Portals send the episodes in one of
    // two shapes, tried in this order: an object of lists keyed by season (the key becomes the
    // fallback season when it is a whole number), or a list of lists (no season from the
    // position). Anything else, or one episode without a usable id, gives no episodes.
    static XtreamSeriesInfoDTO readJson(const Json::ValueReader &value);
    static XtreamSeriesInfoDTO read(const QByteArray &body);
};
