/*
 * Flattens a Channel into a catalog row and rebuilds it. make() copies the fields and reduces the
 * source to one of two optional columns; channel() picks the source kind by which column is
 * filled. Addresses are kept as text and parsed again on reading, so only the way back can yield
 * none.
 */
#include "Data/Catalog/ChannelRecord.h"

#include "Core/Rules/TextSearch.h"

ChannelRecord ChannelRecord::make(const Channel &channel, QUuid profileID, qint64 importID, qint64 sortIndex)
{
    ChannelRecord record;
    record.profileID = profileID;
    record.importID = importID;
    record.sortIndex = sortIndex;
    record.channelID = channel.id;
    record.name = channel.name;
    record.groupName = channel.groupName;
    // The record starts with both columns absent, so exactly one gets filled here.
    if (channel.source.kind() == ChannelSource::Case::xtream)
        record.xtreamStreamID = channel.source.streamID();
    else
        record.urlString = channel.source.address()->text();
    if (channel.logoURL)
        record.logoURLString = channel.logoURL->text();
    record.epgChannelID = channel.epgChannelID;
    record.archiveDays = channel.archiveDays;
    record.catchupType = channel.catchupType;
    record.catchupTemplate = channel.catchupTemplate;
    // Derived from the name: a row whose name changes needs this folded again.
    record.foldedName = TextSearch::folded(channel.name);
    return record;
}

std::optional<Channel> ChannelRecord::channel() const
{
    ChannelSource source;
    // Tests presence, not value: stream number 0 still counts, and a stream number wins over an
    // address text.
    if (xtreamStreamID) {
        source = ChannelSource::xtream(*xtreamStreamID);
    } else {
        if (!urlString)
            return std::nullopt;
        std::optional<Url> address = Url::parse(*urlString);
        if (!address)
            return std::nullopt;
        source = ChannelSource::url(std::move(*address));
    }
    std::optional<Url> logo;
    if (logoURLString)
        logo = Url::parse(*logoURLString);
    // Filled by position, so this order must match the members of Channel.
    return Channel { channelID, name, std::move(source), std::move(logo), groupName, epgChannelID, archiveDays,
        catchupType, catchupTemplate, std::nullopt, std::nullopt };
}
