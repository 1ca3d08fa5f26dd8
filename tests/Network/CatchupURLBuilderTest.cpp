/*
 * Checks how the address of a recorded programme is built from a channel, its credentials, a time
 * span, the current time and an optional server zone. The table of catchupURL runs the whole path:
 * archive check, then the portal form or one of the playlist forms, then the check of the scheme.
 * A row ends either in an address or in the name of an error case. The smaller tests call the
 * inner steps directly, namely the template expansion and the playlist form, and finally the error
 * values themselves. Times are fixed constants, so no result depends on the clock.
 */
#include "Network/Addresses/CatchupURLBuilder.h"

#include "Core/Records/Channel.h"
#include "Core/Records/SourceCredentials.h"
#include "Network/Addresses/CatchupError.h"
#include "Network/Addresses/StreamURLError.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace RecordBuilders;

namespace {

// 2024-03-05T20:15:00Z
constexpr double kStart = 1709669700;
// 2024-07-01T09:05:07Z
constexpr double kSummerStart = 1719824707;

} // namespace

class CatchupURLBuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row fills either "expected" or "error" and leaves the other empty; catchupURL() decides
    // by that which outcome is right. An empty zone stands for no server zone at all.
    void catchupURL_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<SourceCredentials>("credentials");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("now");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        // One day after the start, 1709756100. It shows up in playlist addresses as lutc, while
        // the portal form does not use it: the Zurich rows below start later than this and still
        // give an address.
        const double now = kStart + 86400;
        // The user name and password in this path are the ones portal() fills in by default. What
        // follows is the duration in minutes, the local start and the stream number, so 2700 s
        // gives 45.
        const QString portalBase = QStringLiteral("http://portal.example:8080/timeshift/anna/geheim/");

        // Portal: the start in the server's zone, minutes rounded up, at least one minute.
        QTest::newRow("portal, no zone: UTC")
            << portalChannel(501) << portal() << kStart << kStart + 2700 << now << QString()
            << portalBase + "45/2024-03-05%3A20-15/501.m3u8" << QString();
        QTest::newRow("portal, zone UTC") << portalChannel(501) << portal() << kStart << kStart + 2700 << now << "UTC"
                                          << portalBase + "45/2024-03-05%3A20-15/501.m3u8" << QString();
        // 20:15 UTC is 15:15 in New York in March, five hours behind; the duration stays at 45.
        QTest::newRow("portal, New York")
            << portalChannel(501) << portal() << kStart << kStart + 2700 << now << "America/New_York"
            << portalBase + "45/2024-03-05%3A15-15/501.m3u8" << QString();
        // 11700 s are 3 h 15 min, so the start is 23:30 UTC. Zurich is one hour ahead, which moves
        // the date as well as the time: 00:30 on 6 March.
        QTest::newRow("portal, Zurich, next day")
            << portalChannel(501) << portal() << kStart + 11700 << kStart + 11700 + 2700 << now << "Europe/Zurich"
            << portalBase + "45/2024-03-06%3A00-30/501.m3u8" << QString();
        // 2024-03-31 01:00 UTC: Zurich moves from +01:00 to +02:00.
        QTest::newRow("portal, Zurich before spring switch")
            << portalChannel(501) << portal() << 1711845000.0 << 1711845000.0 + 1800 << now << "Europe/Zurich"
            << portalBase + "30/2024-03-31%3A01-30/501.m3u8" << QString();
        // 01:30 UTC, one hour after the row above, but the local time jumps from 01:30 to 03:30.
        // The offset has to be the one valid at the start itself, not at the current time.
        QTest::newRow("portal, Zurich after spring switch")
            << portalChannel(501) << portal() << 1711848600.0 << 1711848600.0 + 1800 << now << "Europe/Zurich"
            << portalBase + "30/2024-03-31%3A03-30/501.m3u8" << QString();
        // 2024-10-27 01:00 UTC: back to +01:00; two instants an hour apart read the same.
        QTest::newRow("portal, Zurich before autumn switch")
            << portalChannel(501) << portal() << 1729989000.0 << 1729989000.0 + 1800 << now << "Europe/Zurich"
            << portalBase + "30/2024-10-27%3A02-30/501.m3u8" << QString();
        // 00:30 UTC at +02:00 and 01:30 UTC at +01:00 both read 02:30, so this row and the one
        // above expect the same address. The portal form carries no offset that could tell them
        // apart.
        QTest::newRow("portal, Zurich after autumn switch")
            << portalChannel(501) << portal() << 1729992600.0 << 1729992600.0 + 1800 << now << "Europe/Zurich"
            << portalBase + "30/2024-10-27%3A02-30/501.m3u8" << QString();
        // catchupURL() turns this name into an invalid QTimeZone, which is passed on as a present
        // value. The builder must treat it like a missing zone instead of failing.
        QTest::newRow("portal, unknown zone: UTC")
            << portalChannel(501) << portal() << kStart << kStart + 2700 << now << "Mars/Olympus_Mons"
            << portalBase + "45/2024-03-05%3A20-15/501.m3u8" << QString();
        // The portal date has a fixed width, so the year 999 is written 0999. The {Y} key of a
        // template differs: it gives 999 for the same instant.
        QTest::newRow("portal, year below 1000 in four digits")
            << portalChannel(501) << portal() << -30627460800.0 << -30627460800.0 + 60 << now << QString()
            << portalBase + "1/0999-06-15%3A12-00/501.m3u8" << QString();

        // A span of zero still asks for one minute, and so does the negative span of -600 s in the
        // next row.
        QTest::newRow("minutes: end equals start")
            << portalChannel(7) << portal() << kStart << kStart << now << QString()
            << portalBase + "1/2024-03-05%3A20-15/7.m3u8" << QString();
        QTest::newRow("minutes: end before start")
            << portalChannel(7) << portal() << kStart << kStart - 600 << now << QString()
            << portalBase + "1/2024-03-05%3A20-15/7.m3u8" << QString();
        // One second over a full minute counts as a further minute: 61 s gives 2.
        QTest::newRow("minutes: 61 s") << portalChannel(7) << portal() << kStart << kStart + 61 << now << QString()
                                       << portalBase + "2/2024-03-05%3A20-15/7.m3u8" << QString();
        // The fraction is dropped before rounding up. 60.9 s becomes 60 s and so 1 minute;
        // rounding up directly would give 2.
        QTest::newRow("minutes: 60.9 s cut to 60")
            << portalChannel(7) << portal() << kStart << kStart + 60.9 << now << QString()
            << portalBase + "1/2024-03-05%3A20-15/7.m3u8" << QString();
        // 3570 s are 59.5 minutes, rounded up to 60. The next two rows show the edge: exactly 3600
        // s stays at 60, and 3601 s gives 61.
        QTest::newRow("minutes: 59 min 30 s") << portalChannel(7) << portal() << kStart << kStart + 3570 << now
                                              << QString() << portalBase + "60/2024-03-05%3A20-15/7.m3u8" << QString();
        QTest::newRow("minutes: 3600 s") << portalChannel(7) << portal() << kStart << kStart + 3600 << now << QString()
                                         << portalBase + "60/2024-03-05%3A20-15/7.m3u8" << QString();
        QTest::newRow("minutes: 3601 s") << portalChannel(7) << portal() << kStart << kStart + 3601 << now << QString()
                                         << portalBase + "61/2024-03-05%3A20-15/7.m3u8" << QString();

        // User name and password each become one path segment, so a slash or colon inside them
        // must be escaped or it would split the path. The percent sign itself becomes %25, é is
        // escaped as its two UTF-8 bytes, and ~._- stay as they are. A negative stream number is
        // written with its sign.
        QTest::newRow("portal, secrets encoded")
            << portalChannel(-5)
            << portal(QStringLiteral("https://tv.example"), QStringLiteral("anna maria"),
                   QString::fromUtf8("a/b:c+d@\u00e9%~._-"))
            << kStart << kStart + 2700 << now << QString()
            << "https://tv.example/timeshift/anna%20maria/a%2Fb%3Ac%2Bd%40%C3%A9%25~._-/45/2024-03-05%3A20-15/-5.m3u8"
            << QString();
        // Capitals in the host, the zero-padded port and the login in the server text must
        // survive, so the address cannot go through a normalising step. Query and fragment move
        // behind the new path.
        QTest::newRow("portal, server text kept, path dropped, query kept")
            << portalChannel(501) << portal(QStringLiteral("http://u:p@Portal.Example:0080/panel/?x=1#f")) << kStart
            << kStart + 2700 << now << QString()
            << "http://u:p@Portal.Example:0080/timeshift/anna/geheim/45/2024-03-05%3A20-15/501.m3u8?x=1#f" << QString();

        // A missing, zero or negative number of archive days has the same result: the channel
        // offers no recordings.
        QTest::newRow("portal, no archive days") << portalChannel(501, std::nullopt) << portal() << kStart
                                                 << kStart + 2700 << now << QString() << QString() << "notSupported";
        QTest::newRow("portal, archive days 0") << portalChannel(501, 0) << portal() << kStart << kStart + 2700 << now
                                                << QString() << QString() << "notSupported";
        QTest::newRow("portal, archive days -1") << portalChannel(501, -1) << portal() << kStart << kStart + 2700 << now
                                                 << QString() << QString() << "notSupported";
        // Two errors apply here, no archive and credentials of the wrong kind. The archive check
        // has to win, so the order of the two checks is part of the expected behaviour.
        QTest::newRow("archive checked before credentials")
            << portalChannel(501, 0) << remotePlaylist() << kStart << kStart + 2700 << now << QString() << QString()
            << "notSupported";
        // With an archive present, the mismatch between a portal channel and playlist credentials
        // is what gets reported.
        QTest::newRow("portal channel, playlist credentials")
            << portalChannel(501) << remotePlaylist() << kStart << kStart + 2700 << now << QString() << QString()
            << "credentialsDoNotMatchChannel";
        // The scheme rule applies to the portal's server text too, not just to addresses out of a
        // playlist.
        QTest::newRow("portal, server without a network scheme")
            << portalChannel(501) << portal(QStringLiteral("ftp://portal.example")) << kStart << kStart + 2700 << now
            << QString() << QString() << "invalidAddress";

        // Playlists: the credentials are not looked at, apart from the local-file rule.
        const QString startTS = QStringLiteral("1709669700");
        const QString nowTS = QStringLiteral("1709756100");
        // The default form replaces the last path segment with video-start-duration.m3u8, the
        // duration in seconds, and keeps the query. Portal credentials do no harm to a playlist
        // channel.
        QTest::newRow("playlist, default form")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.m3u8?q=1")) << portal() << kStart
            << kStart + 2700 << now << QString() << "http://h.example/live/7/video-" + startTS + "-2700.m3u8?q=1"
            << QString();
        // A last segment "mpegts" is accepted like index.m3u8. The zone has no effect, because the
        // start is written as seconds since 1970.
        QTest::newRow("playlist, default form with portal zone")
            << playlistChannel(QStringLiteral("http://h.example/live/7/mpegts")) << remotePlaylist() << kStart
            << kStart + 2700 << now << "Europe/Zurich"
            << "http://h.example/live/7/video-" + startTS + "-2700.m3u8" << QString();
        QTest::newRow("playlist, default form: video.m3u8")
            << playlistChannel(QStringLiteral("http://h.example/a/video.m3u8")) << remotePlaylist() << kStart
            << kStart + 2700 << now << QString() << "http://h.example/a/video-" + startTS + "-2700.m3u8" << QString();
        // The type "default" behaves like no type. Start and end are equal, so the duration is
        // raised to the minimum of 60 s.
        QTest::newRow("playlist, default form: playlist.m3u8, minimum duration")
            << playlistChannel(QStringLiteral("http://h.example/a/playlist.m3u8"), QStringLiteral("default"))
            << remotePlaylist() << kStart << kStart << now << QString()
            << "http://h.example/a/video-" + startTS + "-60.m3u8" << QString();
        // With no folder in front of the file name, the result must still have exactly one slash
        // after the host.
        QTest::newRow("playlist, default form directly under the root")
            << playlistChannel(QStringLiteral("http://h.example/index.m3u8")) << remotePlaylist() << kStart
            << kStart + 2700 << now << QString() << "http://h.example/video-" + startTS + "-2700.m3u8" << QString();
        // The folder part keeps %2F escaped, since decoding it would add a path level. The raw
        // space becomes %20, and the fragment stays at the end.
        QTest::newRow("playlist, default form keeps encoded folders")
            << playlistChannel(QStringLiteral("http://h.example/a%2Fb/c d/index.m3u8#f")) << remotePlaylist() << kStart
            << kStart + 2700 << now << QString() << "http://h.example/a%2Fb/c%20d/video-" + startTS + "-2700.m3u8#f"
            << QString();
        // The file name is compared with its letter case, so index.M3U8 is not recognised and no
        // address can be derived. An unrelated name such as stream.ts or a missing path ends the
        // same way.
        QTest::newRow("playlist, default form: other letter case")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.M3U8")) << remotePlaylist() << kStart
            << kStart + 2700 << now << QString() << QString() << "invalidAddress";
        QTest::newRow("playlist, default form: other file name")
            << playlistChannel(QStringLiteral("http://h.example/live/7/stream.ts")) << remotePlaylist() << kStart
            << kStart + 2700 << now << QString() << QString() << "invalidAddress";
        QTest::newRow("playlist, default form: no path")
            << playlistChannel(QStringLiteral("http://h.example")) << remotePlaylist() << kStart << kStart + 2700 << now
            << QString() << QString() << "invalidAddress";
        // An empty template must not count as an address of its own; the channel falls back to the
        // default form.
        QTest::newRow("playlist, empty template is none")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.m3u8"), std::nullopt, QString())
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://h.example/live/7/video-" + startTS + "-2700.m3u8" << QString();

        // The address of the live stream is kept and two parameters are added, utc for the start
        // and lutc for the current time. They are joined with & because a query exists; the next
        // row has none and gets a question mark.
        QTest::newRow("playlist, shift with query")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.m3u8?q=1"), QStringLiteral("shift"))
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://h.example/live/7/index.m3u8?q=1&utc=" + startTS + "&lutc=" + nowTS << QString();
        QTest::newRow("playlist, timeshift without query")
            << playlistChannel(QStringLiteral("http://h.example/live/7/stream.ts"), QStringLiteral("timeshift"))
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://h.example/live/7/stream.ts?utc=" + startTS + "&lutc=" + nowTS << QString();
        // The type is matched without regard to letter case. With no template to append, "append"
        // means the query form, and rtsp passes as a network scheme.
        QTest::newRow("playlist, APPEND in capitals, no template")
            << playlistChannel(QStringLiteral("rtsp://h.example/s"), QStringLiteral("APPEND")) << remotePlaylist()
            << kStart << kStart + 2700 << now << QString() << "rtsp://h.example/s?utc=" + startTS + "&lutc=" + nowTS
            << QString();
        // The parameters go in front of the #, otherwise they would become part of the fragment
        // and never reach the server.
        QTest::newRow("playlist, query form in front of a fragment")
            << playlistChannel(QStringLiteral("http://h.example/s?q=1#f"), QStringLiteral("shift")) << remotePlaylist()
            << kStart << kStart + 2700 << now << QString()
            << "http://h.example/s?q=1&utc=" + startTS + "&lutc=" + nowTS + "#f" << QString();

        // Mixes both spellings of a key, {utc} and ${duration}, in one template.
        const QString wholeAddress = QStringLiteral("http://archive.example/{utc}/${duration}.m3u8");
        QTest::newRow("playlist, whole-address template replaces")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.m3u8"), std::nullopt, wholeAddress)
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://archive.example/" + startTS + "/2700.m3u8" << QString();
        // A template that is a whole address wins over the type "shift": no utc and lutc are added
        // and the live address is dropped.
        QTest::newRow("playlist, whole-address template with type shift replaces")
            << playlistChannel(QStringLiteral("http://h.example/live"), QStringLiteral("shift"), wholeAddress)
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://archive.example/" + startTS + "/2700.m3u8" << QString();
        // Type "append" wins over the look of the template. The expanded text is joined to the
        // live address with nothing in between, even where that gives an odd path.
        QTest::newRow("playlist, whole-address template with type append is appended")
            << playlistChannel(QStringLiteral("http://h.example/live"), QStringLiteral("append"), wholeAddress)
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://h.example/livehttp://archive.example/" + startTS + "/2700.m3u8" << QString();
        // The type has no form of its own here, so the template decides: it is no whole address
        // and is therefore appended. The end is 1709669700 + 2700 = 1709672400, and the date keys
        // give 20240305.
        QTest::newRow("playlist, relative template is appended")
            << playlistChannel(QStringLiteral("http://h.example/live/7/index.m3u8"), QStringLiteral("flussonic"),
                   QStringLiteral("?start={utc}&end=${utcend}&d={Y}{m}{d}"))
            << remotePlaylist() << kStart << kStart + 2700 << now << QString()
            << "http://h.example/live/7/index.m3u8?start=" + startTS + "&end=1709672400&d=20240305" << QString();
        // The template is taken as a whole address and refused for its missing scheme. Appending
        // it would have given an address starting with http, as in the row with type "append".
        QTest::newRow("playlist, template without a scheme")
            << playlistChannel(QStringLiteral("http://h.example/live"), std::nullopt, QStringLiteral("://x/{utc}"))
            << remotePlaylist() << kStart << kStart + 2700 << now << QString() << QString() << "invalidAddress";

        // A playlist may name any scheme; only network schemes reach the player, and local files
        // only from a playlist the user picked as a local file.
        const QString fileTemplate = QStringLiteral("file:///home/anna/archive/{utc}.ts");
        QTest::newRow("playlist, file template from a remote playlist")
            << playlistChannel(QStringLiteral("http://h.example/live"), std::nullopt, fileTemplate) << remotePlaylist()
            << kStart << kStart + 2700 << now << QString() << QString() << "invalidAddress";
        // Portal credentials do not open the way to local files either; the next row shows that a
        // local playlist does.
        QTest::newRow("playlist, file template with portal credentials")
            << playlistChannel(QStringLiteral("http://h.example/live"), std::nullopt, fileTemplate) << portal()
            << kStart << kStart + 2700 << now << QString() << QString() << "invalidAddress";
        QTest::newRow("playlist, file template from a local playlist")
            << playlistChannel(QStringLiteral("http://h.example/live"), std::nullopt, fileTemplate) << localPlaylist()
            << kStart << kStart + 2700 << now << QString() << "file:///home/anna/archive/" + startTS + ".ts"
            << QString();
        // Local credentials admit the file scheme, not any scheme: smb is refused even there.
        QTest::newRow("playlist, unknown scheme")
            << playlistChannel(QStringLiteral("smb://nas/tv/s"), QStringLiteral("shift")) << localPlaylist() << kStart
            << kStart + 2700 << now << QString() << QString() << "invalidAddress";
        // The scheme is recognised in any letter case, but the text of the address keeps its
        // capitals.
        QTest::newRow("playlist, scheme in capitals")
            << playlistChannel(QStringLiteral("HTTPS://h.example/s"), QStringLiteral("shift")) << remotePlaylist()
            << kStart << kStart + 2700 << now << QString() << "HTTPS://h.example/s?utc=" + startTS + "&lutc=" + nowTS
            << QString();
        // The archive check applies to playlist channels as well: with 0 days, the type "shift" is
        // not looked at.
        QTest::newRow("playlist without archive")
            << playlistChannel(QStringLiteral("http://h.example/s"), QStringLiteral("shift"), std::nullopt, 0)
            << remotePlaylist() << kStart << kStart + 2700 << now << QString() << QString() << "notSupported";
    }

    void catchupURL()
    {
        QFETCH(Channel, channel);
        QFETCH(SourceCredentials, credentials);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, now);
        QFETCH(QString, zone);
        QFETCH(QString, expected);
        QFETCH(QString, error);

        std::optional<QTimeZone> serverZone;
        // A name unknown to Qt gives an invalid QTimeZone here, not an empty optional, so both
        // cases reach the builder separately.
        if (!zone.isEmpty())
            serverZone = QTimeZone(zone.toUtf8());
        // Both error classes are compared by case name alone, so a row does not say which class it
        // expects. If a row expects an address and the builder throws, "error" is empty and the
        // comparison fails with the name of the case.
        try {
            const Url address = CatchupURLBuilder::catchupURL(
                channel, credentials, Instant(start), Instant(end), Instant(now), serverZone);
            // Reached when nothing was thrown, so a row that expects an error fails here and shows
            // the address it got instead.
            QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("expected %1, got %2").arg(error, address.text())));
            QCOMPARE(address.text(), expected);
        } catch (const CatchupError &failure) {
            QCOMPARE(CatchupError::caseName(failure.errorCase()), error);
        } catch (const StreamURLError &failure) {
            QCOMPARE(StreamURLError::caseName(failure.errorCase()), error);
        }
    }

    // Start, duration and current time are given separately; the end is not a column, since the
    // expansion derives it from start plus duration.
    void expandTemplate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("start");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<double>("now");
        QTest::addColumn<QString>("expected");

        const double start = kSummerStart;
        // The current time is one hour after the start: {timestamp} and {lutc} give 1719828307 and
        // {offset} gives 3600. {end} is 1719824707 + 2700 = 1719827407. The calendar keys describe
        // the start in UTC.
        QTest::newRow("every key in braces")
            << "{start}|{utc}|{timestamp}|{lutc}|{end}|{utcend}|{duration}|{offset}|{Y}-{m}-{d} {H}:{M}:{S}" << start
            << qint64(2700) << start + 3600
            << "1719824707|1719824707|1719828307|1719828307|1719827407|1719827407|2700|3600|2024-07-01 09:05:07";
        QTest::newRow("every key with a dollar")
            << "${start}|${utc}|${timestamp}|${lutc}|${end}|${utcend}|${duration}|${offset}|${Y}${m}${d}${H}${M}${S}"
            << start << qint64(2700) << start + 3600
            << "1719824707|1719824707|1719828307|1719828307|1719827407|1719827407|2700|3600|20240701090507";
        QTest::newRow("same key in both forms")
            << "{start}-${start}-{start}" << start << qint64(60) << start << "1719824707-1719824707-1719824707";
        QTest::newRow("M is the minute, m the month") << "{M}/{m}" << start << qint64(60) << start << "05/07";
        // Keys are case-sensitive and need both braces. Anything else stays in the text unchanged,
        // so a mistake in a template remains visible in the address.
        QTest::newRow("unknown and miswritten keys stay")
            << "{UTC} {y} ${foo} {utc {bar} $utc {}" << start << qint64(60) << start
            << "{UTC} {y} ${foo} {utc {bar} $utc {}";
        QTest::newRow("offset 0 when now is the start") << "{offset}" << start << qint64(60) << start << "0";
        // The offset would be -10 and is held at 0.
        QTest::newRow("offset 0 when now is before the start")
            << "${offset}" << start << qint64(60) << start - 10 << "0";
        // The start loses its .9 and stays at 707; the current time is 706.1 and becomes 706.
        QTest::newRow("seconds cut toward zero")
            << "{utc} {lutc} {S}" << start + 0.9 << qint64(60) << start - 0.9 << "1719824707 1719824706 07";
        // The two kinds of key round differently below zero. {utc} cuts -0.5 toward zero and gives
        // 0, while the calendar keys use the second that contains the instant, the last one of
        // 1969.
        QTest::newRow("before 1970: cut toward zero, calendar of that second")
            << "{utc} {Y}-{m}-{d} {H}:{M}:{S}" << -0.5 << qint64(60) << 0.0 << "0 1969-12-31 23:59:59";
        QTest::newRow("year not padded") << "{Y}{m}{d}" << -30627460800.0 << qint64(60) << 0.0 << "9990615";
        QTest::newRow("unbroken text") << "plain" << start << qint64(60) << start << "plain";
        // Converting NaN or 1e300 to an integer is undefined in C++, so both need handling first.
        // NaN counts as 0, which makes the end 60, and 1e300 is held at the largest 64-bit value.
        // The offset is that value minus 0.
        QTest::newRow("broken instants stay defined")
            << "{utc} {end} {lutc} {offset}" << std::numeric_limits<double>::quiet_NaN() << qint64(60) << 1e300
            << "0 60 9223372036854775807 9223372036854775807";
        // The start is already at the largest 64-bit value, so adding 60 must not overflow and
        // wrap to a negative end.
        QTest::newRow("end saturates") << "{end}" << 1e300 << qint64(60) << 0.0 << "9223372036854775807";
    }

    void expandTemplate()
    {
        QFETCH(QString, text);
        QFETCH(double, start);
        QFETCH(qint64, duration);
        QFETCH(double, now);
        QFETCH(QString, expected);
        QCOMPARE(CatchupURLBuilder::expandTemplate(text, Instant(start), duration, Instant(now)), expected);
    }

    void playlistFormTakesTheGivenDuration()
    {
        // The inner step takes the duration as given; only catchupURL raises it to 60 seconds.
        const Channel channel = playlistChannel(QStringLiteral("http://h.example/live/index.m3u8"));
        // The address may be dereferenced because playlistChannel was given one. Start and current
        // time are equal, which the default form does not show.
        const Url address = CatchupURLBuilder::playlistCatchupURL(
            channel, *channel.source.address(), Instant(kStart), 30, Instant(kStart));
        QCOMPARE(address.text(), QStringLiteral("http://h.example/live/video-1709669700-30.m3u8"));
    }

    void errors()
    {
        // These are the texts the user reads, so a change of wording has to be made here as well.
        QCOMPARE(CatchupError(CatchupError::Case::notSupported).userMessage(),
            QStringLiteral("Dieser Sender bietet keine Aufnahmen zum Zurückspulen an."));
        QCOMPARE(CatchupError(CatchupError::Case::invalidAddress).userMessage(),
            QStringLiteral("Die Adresse der Aufnahme konnte nicht gebildet werden."));
        QVERIFY(CatchupError(CatchupError::Case::notSupported) == CatchupError(CatchupError::Case::notSupported));
        QVERIFY(CatchupError(CatchupError::Case::notSupported) != CatchupError(CatchupError::Case::invalidAddress));
        // Equal errors must have equal hashes, or lookups in a QHash or QSet would miss them.
        QCOMPARE(qHash(CatchupError(CatchupError::Case::invalidAddress)),
            qHash(CatchupError(CatchupError::Case::invalidAddress)));
    }
};

QTEST_GUILESS_MAIN(CatchupURLBuilderTest)
#include "CatchupURLBuilderTest.moc"
