#pragma once

#include "Core/Records/Channel.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>

// The live channel list of a source that is read as it arrives (a playlist). A provider is made
// fresh for one refresh from the profile's credentials and may be used from any thread.
class LiveCatalogStreaming
{
public:
    virtual ~LiveCatalogStreaming() = default;

    // The channels in the source's own order. The call itself fails when the source cannot be
    // fetched or its header read, before any stream exists, so the previous catalog stays. Once
    // returned, the stream may still end with a failure, which ends the import with it; dropping
    // the stream stops its producer. A stream without elements is an answer, not a failure.
    virtual QCoro::Task<Stream<Channel>> streamChannels() const = 0;
};
