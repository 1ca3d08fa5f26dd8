#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QString>

#include <optional>

// One episode inside the answer to "get_series_info".
struct XtreamEpisodeDTO
{
    // Strict within itself: one field of the wrong kind loses the whole block.
    struct Info
    {
        std::optional<QString> plot;
        // Address of the episode's image.
        std::optional<QString> movieImage;
        // Running time in whole seconds.
        std::optional<LossyString> durationSecs;

        static Info readJson(const Json::ValueReader &value);
    };

    // The episode's stream id.
    LossyString id;
    // Number within its season.
    std::optional<LossyString> episodeNum;
    std::optional<QString> title;
    std::optional<QString> containerExtension;
    std::optional<LossyString> season;
    std::optional<Info> info;

    // The value must be an object with a readable id (throws JsonError otherwise); every other
    // field that does not read is left absent on its own.
    static XtreamEpisodeDTO readJson(const Json::ValueReader &value);
};
