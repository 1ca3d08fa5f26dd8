/*
 * Hashes an account summary over the same eight members that its equality compares, so equal
 * summaries hash alike; a new member belongs here too.
 */
#include "Core/Records/XtreamAccountInfo.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const XtreamAccountInfo &info, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(info.username)
        .add(info.status)
        .add(info.expirationDate)
        .add(info.isTrial)
        .add(info.activeConnections)
        .add(info.maxConnections)
        .add(info.allowedOutputFormats)
        .add(info.serverTimeZone)
        .result();
}
