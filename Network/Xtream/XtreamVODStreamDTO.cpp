/*
 * Decodes a movie listing: readList passes the body to the shared list reader, which builds each
 * element through readJson. Nothing is absorbed on the way, so a single unreadable movie fails the
 * whole list.
 */
#include "Network/Xtream/XtreamVODStreamDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamListReader.h"

XtreamVODStreamDTO XtreamVODStreamDTO::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamVODStreamDTO movie;
    // Only the id is required and throws when missing; the fields below may be missing or null,
    // but a wrong kind throws too.
    movie.streamId = LossyString::required(json, QStringLiteral("streamId"));
    movie.name = json.optionalString(QStringLiteral("name"));
    movie.streamIcon = json.optionalString(QStringLiteral("streamIcon"));
    movie.rating = LossyString::optional(json, QStringLiteral("rating"));
    movie.added = LossyString::optional(json, QStringLiteral("added"));
    movie.categoryId = LossyString::optional(json, QStringLiteral("categoryId"));
    movie.containerExtension = json.optionalString(QStringLiteral("containerExtension"));
    movie.year = LossyString::optional(json, QStringLiteral("year"));
    return movie;
}

QList<XtreamVODStreamDTO> XtreamVODStreamDTO::readList(const QByteArray &body)
{
    return XtreamListReader::readList<XtreamVODStreamDTO>(body);
}
