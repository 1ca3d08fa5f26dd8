#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"
#include "Network/Xtream/LossyStrings.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The answer to "get_vod_info" about one movie. Tolerant: once the answer is an object it always
// reads, and a block that does not read is absent.
struct XtreamVODInfoDTO
{
    // Strict within itself: one field of the wrong kind loses the whole block.
    struct Info
    {
        std::optional<QString> plot;
        std::optional<QString> genre;
        std::optional<QString> cast;
        std::optional<QString> director;
        std::optional<LossyString> rating;
        // Only the all-lower-case key releasedate fills it; release_date and releaseDate do not.
        std::optional<LossyString> releasedate;
        // Running time in whole seconds.
        std::optional<LossyString> durationSecs;
        std::optional<LossyStrings> backdropPath;

        static Info readJson(const Json::ValueReader &value);
    };

    struct MovieData
    {
        std::optional<QString> containerExtension;

        static MovieData readJson(const Json::ValueReader &value);
    };

    std::optional<Info> info;
    std::optional<MovieData> movieData;

    // Throws JsonError only when the value is not an object.
    static XtreamVODInfoDTO readJson(const Json::ValueReader &value);
    static XtreamVODInfoDTO read(const QByteArray &body);
};
