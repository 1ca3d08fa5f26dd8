/*
 * Reads an episode and its info block from JSON objects whose snake-case keys have been converted,
 * so "episode_num" is looked up as "episodeNum". How far a bad value reaches depends on where it
 * is read: inside absentOnFailure it costs that field, outside it the exception leaves readJson.
 */
#include "Network/Xtream/XtreamEpisodeDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamTolerance.h"

XtreamEpisodeDTO::Info XtreamEpisodeDTO::Info::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    Info info;
    info.plot = json.optionalString(QStringLiteral("plot"));
    info.movieImage = json.optionalString(QStringLiteral("movieImage"));
    info.durationSecs = LossyString::optional(json, QStringLiteral("durationSecs"));
    return info;
}

XtreamEpisodeDTO XtreamEpisodeDTO::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamEpisodeDTO episode;
    // Not wrapped in absentOnFailure, so an episode without a readable id throws instead of being
    // returned with an empty one.
    episode.id = LossyString::required(json, QStringLiteral("id"));
    episode.episodeNum
        = XtreamTolerance::absentOnFailure([&] { return LossyString::optional(json, QStringLiteral("episodeNum")); });
    episode.title = XtreamTolerance::absentOnFailure([&] { return json.optionalString(QStringLiteral("title")); });
    episode.containerExtension
        = XtreamTolerance::absentOnFailure([&] { return json.optionalString(QStringLiteral("containerExtension")); });
    episode.season
        = XtreamTolerance::absentOnFailure([&] { return LossyString::optional(json, QStringLiteral("season")); });
    // The wrapper surrounds the whole block: a plot of the wrong kind also loses durationSecs,
    // while the title read above stays. The return type is spelled out because the two returns
    // differ in type.
    episode.info = XtreamTolerance::absentOnFailure([&]() -> std::optional<Info> {
        const std::optional<Json::ValueReader> info = json.optional(QStringLiteral("info"));
        if (!info)
            return std::nullopt;
        return Info::readJson(*info);
    });
    return episode;
}
