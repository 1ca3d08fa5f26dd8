#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One stream of the answer to "get_live_streams".
struct XtreamLiveStreamDTO
{
    LossyString streamId;
    // The portal's own channel number.
    std::optional<LossyString> num;
    std::optional<QString> name;
    // Logo address.
    std::optional<QString> streamIcon;
    // Matches the channel id of the portal's XMLTV guide.
    std::optional<QString> epgChannelId;
    std::optional<LossyString> categoryId;
    // "1" when the channel has a catch-up archive.
    std::optional<LossyString> tvArchive;
    // Archive length in days.
    std::optional<LossyString> tvArchiveDuration;

    // Strict: the value must be an object with a readable stream_id; every other field may be
    // missing or null, but a value of the wrong kind fails. Throws JsonError.
    static XtreamLiveStreamDTO readJson(const Json::ValueReader &value);
    // The whole answer: a top-level array in which every element must read.
    static QList<XtreamLiveStreamDTO> readList(const QByteArray &body);

    friend bool operator==(const XtreamLiveStreamDTO &, const XtreamLiveStreamDTO &) = default;
};
