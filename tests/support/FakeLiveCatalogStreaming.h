#pragma once

#include "Core/Contracts/LiveCatalogStreaming.h"

#include <exception>

// A playlist's channel stream as the test sets it.
class FakeLiveCatalogStreaming : public LiveCatalogStreaming
{
public:
    // Streamed in this order.
    QList<Channel> channels;
    // When set, the call fails with it before any stream exists (the playlist cannot be fetched).
    std::exception_ptr failure;
    // When set, the stream ends with it after the channels (the playlist breaks off).
    std::exception_ptr streamFailure;
    mutable int calls = 0;

    QCoro::Task<Stream<Channel>> streamChannels() const override;
};
