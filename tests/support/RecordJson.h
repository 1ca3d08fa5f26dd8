#pragma once

#include "Core/Runtime/Json.h"

#include <QJsonObject>
#include <QStringList>

// Record tests look at the object a record writes and at which keys it has.
namespace RecordJson {

template <typename Record> QJsonObject written(const Record &record)
{
    Json::ObjectWriter writer;
    record.writeJson(writer);
    return writer.object();
}

inline QStringList sortedKeys(const QJsonObject &object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

} // namespace RecordJson
