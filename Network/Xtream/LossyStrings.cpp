/*
 * Turns a list of texts or a single text into a list, answering unusable input with an empty list
 * instead of an error.
 */
#include "Network/Xtream/LossyStrings.h"

#include <QJsonArray>

LossyStrings LossyStrings::read(const QJsonValue &value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QStringList texts;
        texts.reserve(array.size());
        for (const QJsonValue &element : array) {
            // One element that is not text discards the whole list: ["a", 1] gives no values, not
            // just "a".
            if (!element.isString())
                return LossyStrings {};
            texts.append(element.toString());
        }
        return LossyStrings { texts };
    }
    if (value.isString()) {
        const QString text = value.toString();
        return LossyStrings { text.isEmpty() ? QStringList() : QStringList { text } };
    }
    return LossyStrings {};
}

std::optional<LossyStrings> LossyStrings::optional(const Json::ObjectReader &json, const QString &key)
{
    const std::optional<Json::ValueReader> present = json.optional(key);
    if (!present)
        return std::nullopt;
    return read(present->value());
}
