#pragma once

#include "Core/Runtime/Json.h"

#include <QString>

#include <optional>

// A portal value that some portals send as text and others as a number or a truth value (ids,
// flags, counts, dates). It is always taken as text; whoever needs a number reads the text.
struct LossyString
{
    QString value;

    // Tried in this order: a string as it is; a number that is a signed 64-bit integer exactly
    // (1.0 and 1e3 included) as its decimal digits; any other number as the shortest text that
    // reads back as the same double; true as "1" and false as "0". Anything else (null, an
    // object, a list) fails with typeMismatch "Weder Text noch Zahl".
    static LossyString read(const Json::ValueReader &value);

    // A missing key is keyNotFound; null fails as read() does.
    static LossyString required(const Json::ObjectReader &json, const QString &key);
    // Absent when the key is missing or null; any other value must read.
    static std::optional<LossyString> optional(const Json::ObjectReader &json, const QString &key);

    // The description of the failure when the value is none of the accepted kinds.
    static QString mismatchDescription();

    friend bool operator==(const LossyString &, const LossyString &) = default;
};
