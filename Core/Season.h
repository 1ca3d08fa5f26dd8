#pragma once

#include "Core/Episode.h"

#include <QList>

// One season of a series; its number is its identity.
struct Season
{
    qint64 number = 0;
    QList<Episode> episodes;

    qint64 id() const { return number; }

    friend bool operator==(const Season &, const Season &) = default;
};

size_t qHash(const Season &season, size_t seed = 0) noexcept;
