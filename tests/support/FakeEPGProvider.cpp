/*
 * Records the request, then filters the test's guide by channel and interval and hands the matches
 * out as a stream. Recording comes before the failure check, so failed calls are listed too.
 */
#include "tests/support/FakeEPGProvider.h"

#include "tests/support/FakeStreams.h"

QCoro::Task<Stream<EPGProgramme>> FakeEPGProvider::fetchProgrammes(
    QSet<QString> channelIDs, DateInterval interval) const
{
    requests.append({ channelIDs, interval });
    if (failure)
        std::rethrow_exception(failure);
    QList<EPGProgramme> wanted;
    for (const EPGProgramme &programme : programmes) {
        if (channelIDs.contains(programme.channelID) && interval.overlaps(programme.start, programme.stop))
            wanted.append(programme);
    }
    co_return FakeStreams::of(wanted, streamFailure);
}
