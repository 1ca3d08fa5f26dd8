/*
 * Hashes a folder's id, name and channel list from one seed.
 */
#include "Core/ChannelFolder.h"

#include "Core/RecordHasher.h"

size_t qHash(const ChannelFolder &folder, size_t seed) noexcept
{
    return RecordHasher(seed).add(folder.id).add(folder.name).add(folder.channelIDs).result();
}
