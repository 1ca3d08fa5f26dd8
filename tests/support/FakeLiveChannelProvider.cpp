/*
 * Counts each call, failed ones included, before it answers.
 */
#include "tests/support/FakeLiveChannelProvider.h"

QCoro::Task<QList<Channel>> FakeLiveChannelProvider::fetchLiveChannels() const
{
    ++calls;
    if (failure)
        std::rethrow_exception(failure);
    co_return channels;
}
