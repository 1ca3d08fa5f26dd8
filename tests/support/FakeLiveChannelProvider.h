#pragma once

#include "Core/Contracts/LiveChannelProviding.h"

#include <exception>

// A portal's live channel list as the test sets it.
class FakeLiveChannelProvider : public LiveChannelProviding
{
public:
    // Answered in this order.
    QList<Channel> channels;
    // When set, the call fails with it.
    std::exception_ptr failure;
    mutable int calls = 0;

    QCoro::Task<QList<Channel>> fetchLiveChannels() const override;
};
