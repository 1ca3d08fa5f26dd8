#pragma once

#include "Core/Runtime/Json.h"

#include <QStringList>

#include <optional>

// A value that portals send either as a list of texts or as a single text (backdrop addresses).
struct LossyStrings
{
    QStringList values;

    // A list of texts only is taken unchanged, empty texts included; a non-empty text gives a
    // list of one, the empty text the empty list; anything else gives the empty list. Never fails.
    static LossyStrings read(const QJsonValue &value);
    // Absent when the key is missing or null, without reading the value.
    static std::optional<LossyStrings> optional(const Json::ObjectReader &json, const QString &key);

    friend bool operator==(const LossyStrings &, const LossyStrings &) = default;
};
