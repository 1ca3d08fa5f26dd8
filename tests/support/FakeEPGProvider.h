#pragma once

#include "Core/Contracts/EPGProviding.h"

#include <QList>

#include <exception>

// A source's guide as the test sets it. Like the real providers it yields only the programmes of
// the asked guide ids that overlap the asked interval, and it records what it was asked.
class FakeEPGProvider : public EPGProviding
{
public:
    struct Request
    {
        QSet<QString> channelIDs;
        DateInterval interval;
    };

    // The whole guide, of every channel and time.
    QList<EPGProgramme> programmes;
    // When set, the call fails with it before any stream exists.
    std::exception_ptr failure;
    // When set, the stream ends with it after the programmes.
    std::exception_ptr streamFailure;
    mutable QList<Request> requests;

    QCoro::Task<Stream<EPGProgramme>> fetchProgrammes(QSet<QString> channelIDs, DateInterval interval) const override;
};
