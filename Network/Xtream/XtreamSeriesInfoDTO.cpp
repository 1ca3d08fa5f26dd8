/*
 * Decodes the details of one series in two independent halves, so a broken info block does not
 * cost the episodes, nor the reverse. read() parses the body and passes it to readJson, which runs
 * the strict readers under XtreamTolerance. They signal a mismatch by throwing JsonError, and for
 * the episodes that is what leads from the first shape to the second.
 */
#include "Network/Xtream/XtreamSeriesInfoDTO.h"

#include "Core/Runtime/Text.h"
#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamTolerance.h"

namespace {

using EpisodeEntry = XtreamSeriesInfoDTO::EpisodeEntry;

// Appends as it reads, so a throw midway leaves earlier entries in the list. Both callers pass a
// local list, which is lost with the exception, and no partial result gets out.
void appendEpisodes(QList<EpisodeEntry> &entries, const Json::ValueReader &list, std::optional<qint64> fallbackSeason)
{
    const Json::ArrayReader episodes = list.toArray();
    for (qsizetype i = 0; i < episodes.size(); ++i)
        entries.append(EpisodeEntry { fallbackSeason, XtreamEpisodeDTO::readJson(episodes.at(i)) });
}

// {"1": [episode, …], "2": […]}
QList<EpisodeEntry> readSeasonObject(const Json::ValueReader &value)
{
    const Json::ObjectReader seasons = value.toObject();
    QList<EpisodeEntry> entries;
    // Key "2" gives its episodes the fallback season 2; a key that is not a whole number gives
    // none but keeps its episodes.
    for (auto it = seasons.object().constBegin(); it != seasons.object().constEnd(); ++it)
        appendEpisodes(entries, seasons.value(it.key()), Text::strictInteger(it.key()));
    return entries;
}

// [[episode, …], […]]
QList<EpisodeEntry> readListOfLists(const Json::ValueReader &value)
{
    const Json::ArrayReader lists = value.toArray();
    QList<EpisodeEntry> entries;
    for (qsizetype i = 0; i < lists.size(); ++i)
        appendEpisodes(entries, lists.at(i), std::nullopt);
    return entries;
}

} // namespace

XtreamSeriesInfoDTO::Info XtreamSeriesInfoDTO::Info::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    Info info;
    info.plot = json.optionalString(QStringLiteral("plot"));
    info.genre = json.optionalString(QStringLiteral("genre"));
    info.cast = json.optionalString(QStringLiteral("cast"));
    info.director = json.optionalString(QStringLiteral("director"));
    info.rating = LossyString::optional(json, QStringLiteral("rating"));
    info.releaseDate = LossyString::optional(json, QStringLiteral("releaseDate"));
    info.backdropPath = LossyStrings::optional(json, QStringLiteral("backdropPath"));
    return info;
}

XtreamSeriesInfoDTO XtreamSeriesInfoDTO::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamSeriesInfoDTO answer;
    answer.info = XtreamTolerance::absentOnFailure([&] { return Info::readJson(json.value(QStringLiteral("info"))); });

    const Json::ValueReader episodes = json.value(QStringLiteral("episodes"));
    // The test is whether the read succeeded, not whether it found episodes: an empty object gives
    // an empty list and the second shape is not tried. One bad episode under a season fails this
    // branch, and the list reader then fails on the object too, so the list stays empty.
    if (auto bySeason = XtreamTolerance::absentOnFailure([&] { return readSeasonObject(episodes); }))
        answer.episodes = std::move(*bySeason);
    else if (auto lists = XtreamTolerance::absentOnFailure([&] { return readListOfLists(episodes); }))
        answer.episodes = std::move(*lists);
    return answer;
}

XtreamSeriesInfoDTO XtreamSeriesInfoDTO::read(const QByteArray &body)
{
    return readJson(Json::ValueReader(Json::parseObject(body)));
}
