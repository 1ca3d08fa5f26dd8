/*
 * Fills in records from a few arguments and leaves each field not named here at its type's
 * default. Text addresses go through url(), which ends the test run when one does not parse, so
 * the mistake shows up here and not in a later check.
 */
#include "tests/support/RecordBuilders.h"

#include "Core/Records/XtreamCredentials.h"
#include "tests/support/TestUrl.h"

namespace RecordBuilders {

// The id comes from the stream number, so 7 gives "portal-7" and equal numbers give equal ids.
Channel portalChannel(qint64 streamID, std::optional<qint64> archiveDays)
{
    return Channel {
        .id = QStringLiteral("portal-%1").arg(streamID),
        .name = QStringLiteral("Portal"),
        .source = ChannelSource::xtream(streamID),
        .groupName = Channel::defaultGroupName(),
        .archiveDays = archiveDays,
    };
}

// The id is fixed, so two channels built here differ in id only if the test changes it.
Channel playlistChannel(const QString &address, std::optional<QString> catchupType,
    std::optional<QString> catchupTemplate, std::optional<qint64> archiveDays)
{
    return Channel {
        .id = QStringLiteral("m3u-test"),
        .name = QStringLiteral("Playlist"),
        .source = ChannelSource::url(url(address)),
        .groupName = Channel::defaultGroupName(),
        .archiveDays = archiveDays,
        .catchupType = std::move(catchupType),
        .catchupTemplate = std::move(catchupTemplate),
    };
}

// The id goes into the address as it is, so it has to be text that can stand in a URL path. With
// an empty name, id "a" gives "Channel a".
Channel channel(const QString &id, const QString &group, std::optional<qint64> sourceNumber,
    std::optional<QString> epgChannelID, const QString &name)
{
    return Channel {
        .id = id,
        .name = name.isEmpty() ? QStringLiteral("Channel ") + id : name,
        .source = ChannelSource::url(url(QStringLiteral("http://example.test/live/") + id + QStringLiteral(".ts"))),
        .groupName = group,
        .epgChannelID = std::move(epgChannelID),
        .sourceNumber = sourceNumber,
    };
}

SourceCredentials portal(const QString &server, const QString &username, const QString &password)
{
    return SourceCredentials::xtream(XtreamCredentials { url(server), username, password });
}

SourceCredentials remotePlaylist()
{
    return SourceCredentials::m3uURL(url(QStringLiteral("https://lists.example/tv.m3u")));
}

SourceCredentials localPlaylist()
{
    return SourceCredentials::m3uURL(url(QStringLiteral("file:///home/anna/tv.m3u")));
}

// Hours and minutes are simply added up: at(20, 15) is 72,900 seconds after midnight, and at(25)
// is 01:00 on the next day.
Instant at(int hour, int minute)
{
    // 2024-03-01T00:00:00Z
    return Instant(1'709'251'200).addingSeconds(hour * 3600.0 + minute * 60.0);
}

EPGProgramme programme(const QString &channelID, Instant start, Instant stop, const QString &title)
{
    return EPGProgramme {
        .channelID = channelID,
        .start = start,
        .stop = stop,
        .title = title.isEmpty() ? channelID + QLatin1Char('@') + start.toIso8601() : title,
    };
}

// An empty name counts as no name, so a test that needs an item with an empty name must set it
// afterwards.
VODItem vodItem(
    VODKind kind, qint64 sourceID, const QString &group, std::optional<Instant> addedAt, const QString &name)
{
    return VODItem {
        .kind = kind,
        .sourceID = sourceID,
        .name = name.isEmpty() ? kind.rawValue() + QLatin1Char(' ') + QString::number(sourceID) : name,
        .groupName = group,
        .addedAt = addedAt,
    };
}

} // namespace RecordBuilders
