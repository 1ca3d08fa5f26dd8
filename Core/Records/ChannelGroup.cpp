/*
 * Hashes name and channel count as equality does, although lists identify a group by name alone.
 */
#include "Core/Records/ChannelGroup.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const ChannelGroup &group, size_t seed) noexcept
{
    return RecordHasher(seed).add(group.name).add(group.channelCount).result();
}
