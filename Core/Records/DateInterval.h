#pragma once

#include "Core/Runtime/Instant.h"

#include <QMetaType>

// A stretch of time given by its start and its length, as a guide is asked for.
struct DateInterval
{
    Instant start;
    // Seconds; not negative.
    double duration = 0;

    Instant end() const { return start.addingSeconds(duration); }

    // Whether something airing from `from` to `to` shares time with the interval: it stops after
    // the start and begins before the end, both strictly, so merely touching an edge is no overlap.
    bool overlaps(Instant from, Instant to) const { return to > start && from < end(); }

    friend bool operator==(const DateInterval &, const DateInterval &) = default;
};

Q_DECLARE_METATYPE(DateInterval)
