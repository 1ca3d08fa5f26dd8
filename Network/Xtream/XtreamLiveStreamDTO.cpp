/*
 * Reads a portal's live-stream list into records. One element goes through readJson, a whole body
 * through XtreamListReader, which promises the same outcome, so a change to the fields here has to
 * hold there too.
 */
#include "Network/Xtream/XtreamLiveStreamDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamListReader.h"

XtreamLiveStreamDTO XtreamLiveStreamDTO::readJson(const Json::ValueReader &value)
{
    // Keys are matched across spellings: the portal's stream_id is found below as streamId.
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamLiveStreamDTO stream;
    stream.streamId = LossyString::required(json, QStringLiteral("streamId"));
    stream.num = LossyString::optional(json, QStringLiteral("num"));
    stream.name = json.optionalString(QStringLiteral("name"));
    stream.streamIcon = json.optionalString(QStringLiteral("streamIcon"));
    stream.epgChannelId = json.optionalString(QStringLiteral("epgChannelId"));
    stream.categoryId = LossyString::optional(json, QStringLiteral("categoryId"));
    stream.tvArchive = LossyString::optional(json, QStringLiteral("tvArchive"));
    stream.tvArchiveDuration = LossyString::optional(json, QStringLiteral("tvArchiveDuration"));
    return stream;
}

QList<XtreamLiveStreamDTO> XtreamLiveStreamDTO::readList(const QByteArray &body)
{
    // The copy shares the caller's bytes until the reader pads it, so the caller's body stays
    // unchanged.
    return XtreamListReader::readList<XtreamLiveStreamDTO>(body);
}
