/*
 * Converts a folder to and from its backup object under the same three keys, and hashes it over
 * the fields that equality compares.
 */
#include "Core/Records/ChannelFolder.h"

#include "Core/Runtime/RecordHasher.h"

ChannelFolder ChannelFolder::readJson(const Json::ObjectReader &json)
{
    return ChannelFolder {
        .id = json.requiredUuid(QStringLiteral("id")),
        .name = json.requiredString(QStringLiteral("name")),
        .channelIDs = json.requiredArray(QStringLiteral("channelIDs")).strings(),
    };
}

void ChannelFolder::writeJson(Json::ObjectWriter &json) const
{
    json.setUuid(QStringLiteral("id"), id)
        .setString(QStringLiteral("name"), name)
        .setStrings(QStringLiteral("channelIDs"), channelIDs);
}

size_t qHash(const ChannelFolder &folder, size_t seed) noexcept
{
    // The order of the channel ids counts: the same channels arranged differently make an unequal
    // folder.
    return RecordHasher(seed).add(folder.id).add(folder.name).add(folder.channelIDs).result();
}
