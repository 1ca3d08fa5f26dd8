#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One movie of the answer to "get_vod_streams".
struct XtreamVODStreamDTO
{
    LossyString streamId;
    std::optional<QString> name;
    // Poster address.
    std::optional<QString> streamIcon;
    std::optional<LossyString> rating;
    // When the portal added the movie, seconds since 1970.
    std::optional<LossyString> added;
    std::optional<LossyString> categoryId;
    std::optional<QString> containerExtension;
    std::optional<LossyString> year;

    // Strict: an object with a readable stream_id whose other fields are missing, null or of
    // their kind. Throws JsonError.
    static XtreamVODStreamDTO readJson(const Json::ValueReader &value);
    // The whole answer: a top-level array in which every element must read.
    static QList<XtreamVODStreamDTO> readList(const QByteArray &body);

    friend bool operator==(const XtreamVODStreamDTO &, const XtreamVODStreamDTO &) = default;
};
