#pragma once

#include "Core/Runtime/Json.h"

#include <QJsonObject>
#include <QString>
#include <QStringView>

// Portal answers spell their keys in snake case (stream_id, epg_channel_id) while the wire
// records name their fields in camel case. Every object of an answer is read with its keys
// converted first, so that stream_id, STREAM_ID, stream_ID and streamId all fill streamId.
class SnakeCaseKeys
{
public:
    // Leading and trailing underscores are kept as they are; the rest is split at runs of
    // underscores. One piece stays unchanged, whatever its letter case; otherwise the first piece
    // is lower-cased and every later piece gets its first letter upper-cased and the rest
    // lower-cased.
    static QString convert(QStringView key);

    // The object with every key converted. Two keys that convert to the same name leave the value
    // of the one that comes first in the object's (sorted) order, so the outcome never depends on
    // the order in which a portal happened to write them.
    static QJsonObject convertObject(const QJsonObject &object);

    // The value as an object with converted keys; another kind of value fails as
    // Json::ValueReader::toObject does.
    static Json::ObjectReader object(const Json::ValueReader &value);
};
