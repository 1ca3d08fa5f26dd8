#pragma once

#include "Core/Records/DateInterval.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

// The programme guide of a source. A provider is made fresh for one guide refresh from the
// profile's credentials and may be used from any thread.
class EPGProviding
{
public:
    virtual ~EPGProviding() = default;

    // The programmes of the given guide channel ids (compared exactly, case-sensitive) whose time
    // overlaps the interval (DateInterval::overlaps); their order is not relied on. The call
    // fails before any stream exists when the guide cannot be fetched or prepared; once returned,
    // the stream may still end with a failure, and dropping it stops its producer. Callers ask
    // nothing when they know no guide channel id.
    virtual QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(
        QSet<QString> channelIDs, DateInterval interval) const = 0;
};
