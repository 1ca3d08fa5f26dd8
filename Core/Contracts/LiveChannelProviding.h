#pragma once

#include "Core/Records/Channel.h"

#include <QCoro/QCoroTask>
#include <QList>

// The live channel list of a source that answers with the whole list at once (a portal). A
// provider is made fresh for one refresh from the profile's credentials and may be used from any
// thread.
class LiveChannelProviding
{
public:
    virtual ~LiveChannelProviding() = default;

    // Every live channel in the source's own order, which the catalog keeps as its sort order and
    // from which it takes the order of the groups. An empty list is an answer, not a failure.
    // Fails with an error whose user message the caller shows; nothing is imported then.
    virtual QCoro::Task<QList<Channel>> fetchLiveChannels() const = 0;
};
