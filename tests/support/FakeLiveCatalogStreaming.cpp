/*
 * Counts the call before the failure check, then streams the channels, passing streamFailure
 * along.
 */
#include "tests/support/FakeLiveCatalogStreaming.h"

#include "tests/support/FakeStreams.h"

QCoro::Task<Stream<Channel>> FakeLiveCatalogStreaming::streamChannels() const
{
    ++calls;
    if (failure)
        std::rethrow_exception(failure);
    co_return FakeStreams::of(channels, streamFailure);
}
