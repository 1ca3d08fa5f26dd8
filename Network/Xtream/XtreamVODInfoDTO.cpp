/*
 * Decodes the details of one movie from two blocks that fail independently. read() parses the body
 * and passes it to readJson, which reads each block under XtreamTolerance, so a JsonError inside a
 * block ends there and leaves only that block absent.
 */
#include "Network/Xtream/XtreamVODInfoDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamTolerance.h"

XtreamVODInfoDTO::Info XtreamVODInfoDTO::Info::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    Info info;
    info.plot = json.optionalString(QStringLiteral("plot"));
    info.genre = json.optionalString(QStringLiteral("genre"));
    info.cast = json.optionalString(QStringLiteral("cast"));
    info.director = json.optionalString(QStringLiteral("director"));
    info.rating = LossyString::optional(json, QStringLiteral("rating"));
    info.releasedate = LossyString::optional(json, QStringLiteral("releasedate"));
    info.durationSecs = LossyString::optional(json, QStringLiteral("durationSecs"));
    info.backdropPath = LossyStrings::optional(json, QStringLiteral("backdropPath"));
    return info;
}

XtreamVODInfoDTO::MovieData XtreamVODInfoDTO::MovieData::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    // A missing extension still gives a MovieData, so a present movieData does not mean that the
    // extension is known.
    return MovieData { json.optionalString(QStringLiteral("containerExtension")) };
}

XtreamVODInfoDTO XtreamVODInfoDTO::readJson(const Json::ValueReader &value)
{
    // Stands outside absentOnFailure, so a value that is not an object throws to the caller
    // instead of giving an answer with both blocks absent.
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamVODInfoDTO answer;
    answer.info = XtreamTolerance::absentOnFailure([&] { return Info::readJson(json.value(QStringLiteral("info"))); });
    answer.movieData = XtreamTolerance::absentOnFailure(
        [&] { return MovieData::readJson(json.value(QStringLiteral("movieData"))); });
    return answer;
}

XtreamVODInfoDTO XtreamVODInfoDTO::read(const QByteArray &body)
{
    return readJson(Json::ValueReader(Json::parseObject(body)));
}
