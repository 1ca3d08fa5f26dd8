#pragma once

#include "Core/Runtime/Url.h"

#include <QString>

#include <optional>

// One row of a list on a car display.
struct CarPlayRow
{
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<Url> logoURL;

    friend bool operator==(const CarPlayRow &, const CarPlayRow &) = default;
};
