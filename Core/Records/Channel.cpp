/*
 * Makes a channel from a playlist entry, and writes, reads and hashes the finished record. The
 * entry is taken by value and its parts are moved into the channel, so anything derived from them
 * is computed first. Both places that build a channel list its values by position, so they must
 * follow the declared field order. The keys in writeJson() must match those in readJson().
 */
#include "Core/Records/Channel.h"

#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/RecordHasher.h"

namespace {

// Error text handed to the reader for a logo address that does not parse.
const QString kInvalidUrl = QStringLiteral("Invalid URL string.");

}

Channel Channel::fromPlaylistEntry(PlaylistEntry entry)
{
    // A catch-up type without a depth still offers one day; a depth given by the playlist wins,
    // also when it is 0 or negative (no catch-up).
    std::optional<qint64> archiveDays = entry.catchupDays;
    if (!archiveDays && entry.catchupType)
        archiveDays = 1;
    // Computed before the address is moved into the channel source below; afterwards entry.url no
    // longer holds a reliable value.
    QString id = ContentIdentity::channelID(entry.url);
    // Only an absent title falls back: a playlist's empty group title stays an empty name.
    QString groupName = entry.groupTitle ? std::move(*entry.groupTitle) : defaultGroupName();
    // The absent value before the last is number, and the entry's channel number goes into
    // sourceNumber. Both have the same type, so swapping them would compile without complaint.
    return Channel {
        std::move(id),
        std::move(entry.name),
        ChannelSource::url(std::move(entry.url)),
        std::move(entry.logoURL),
        std::move(groupName),
        std::move(entry.tvgID),
        archiveDays,
        std::move(entry.catchupType),
        std::move(entry.catchupSource),
        std::nullopt,
        entry.channelNumber,
    };
}

void Channel::writeJson(Json::ObjectWriter &json) const
{
    // The logo is turned into text only when present, so that an absent one leaves its key out.
    json.setString(QStringLiteral("id"), id)
        .setString(QStringLiteral("name"), name)
        .setNested(QStringLiteral("source"), [&](Json::ObjectWriter &nested) { source.writeJson(nested); })
        .setOptionalString(QStringLiteral("logoURL"), logoURL ? std::optional(logoURL->text()) : std::nullopt)
        .setString(QStringLiteral("groupName"), groupName)
        .setOptionalString(QStringLiteral("epgChannelID"), epgChannelID)
        .setOptionalInteger(QStringLiteral("archiveDays"), archiveDays)
        .setOptionalString(QStringLiteral("catchupType"), catchupType)
        .setOptionalString(QStringLiteral("catchupTemplate"), catchupTemplate)
        .setOptionalInteger(QStringLiteral("number"), number)
        .setOptionalInteger(QStringLiteral("sourceNumber"), sourceNumber);
}

Channel Channel::readJson(const Json::ObjectReader &json)
{
    // A logo address that is present but does not parse fails the whole channel, whereas a missing
    // one is accepted. The values are read in the order listed, so the first bad one decides which
    // error is thrown.
    return Channel {
        json.requiredString(QStringLiteral("id")),
        json.requiredString(QStringLiteral("name")),
        ChannelSource::readJson(json.requiredObject(QStringLiteral("source"))),
        json.optionalParsed(QStringLiteral("logoURL"), &Url::parse, kInvalidUrl),
        json.requiredString(QStringLiteral("groupName")),
        json.optionalString(QStringLiteral("epgChannelID")),
        json.optionalInteger(QStringLiteral("archiveDays")),
        json.optionalString(QStringLiteral("catchupType")),
        json.optionalString(QStringLiteral("catchupTemplate")),
        json.optionalInteger(QStringLiteral("number")),
        json.optionalInteger(QStringLiteral("sourceNumber")),
    };
}

size_t qHash(const Channel &channel, size_t seed) noexcept
{
    // Covers the same eleven fields as equality. Since number is among them, a channel fresh from
    // its source and the same channel with a number attached are different keys.
    return RecordHasher(seed)
        .add(channel.id)
        .add(channel.name)
        .add(channel.source)
        .add(channel.logoURL)
        .add(channel.groupName)
        .add(channel.epgChannelID)
        .add(channel.archiveDays)
        .add(channel.catchupType)
        .add(channel.catchupTemplate)
        .add(channel.number)
        .add(channel.sourceNumber)
        .result();
}
