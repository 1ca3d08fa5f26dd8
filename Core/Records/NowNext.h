#pragma once

#include "Core/Records/EPGProgramme.h"

#include <QMetaType>

#include <optional>

// What runs on a channel at an instant and what follows it.
struct NowNext
{
    std::optional<EPGProgramme> now;
    std::optional<EPGProgramme> next;

    friend bool operator==(const NowNext &, const NowNext &) = default;
};

size_t qHash(const NowNext &nowNext, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(NowNext)
