/*
 * Checks which address text comes out for live channels and video targets, and which failure comes
 * out when none can be built. Most tests are table driven: a slot ending in _data fills rows, and
 * Qt Test then runs the slot of the same name once per row, which fetches the columns by name. The
 * resolver tests pass their call to check, where returned text and thrown failures meet the row's
 * expectation. The remaining tests cover the percent encoder, the scheme filter and the error
 * type.
 */
#include "Network/Addresses/StreamURLResolver.h"

#include "Core/Records/Channel.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/SourceCredentials.h"
#include "Network/Addresses/StreamURLError.h"
#include "Network/Addresses/URLSafeCharacters.h"
#include "Network/Xtream/XtreamError.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TestUrl.h"

#include <QtTest>

using namespace RecordBuilders;

namespace {

// Runs a resolver call and compares either the address text or the name of the failure.
template <typename Resolve> void check(Resolve resolve, const QString &expected, const QString &error)
{
    // The resolver runs inside this try block, so rows that expect an address and rows that expect
    // a failure share one path. A failing macro returns from check only, not from the calling
    // slot, so the call to check should stay the slot's last statement.
    try {
        const Url address = resolve();
        // A non-empty error means the row expected a failure. Stopping here names that failure and
        // the address that came instead, rather than comparing the address with an empty text.
        QVERIFY2(error.isEmpty(), qPrintable(QStringLiteral("expected %1, got %2").arg(error, address.text())));
        QCOMPARE(address.text(), expected);
    } catch (const StreamURLError &failure) {
        // When the row expected an address, error is empty, so an unwanted failure shows up here
        // as its case name against an empty string.
        QCOMPARE(StreamURLError::caseName(failure.errorCase()), error);
    } catch (const XtreamError &failure) {
        // The name is fixed here and not read from the failure, so the next line has to prove that
        // it really is this XtreamError.
        QCOMPARE(QStringLiteral("invalidServerURL"), error);
        QVERIFY(failure == XtreamError::invalidServerURL());
        QCOMPARE(failure.userMessage(), QStringLiteral("Die Server-Adresse ist ungültig."));
    }
}

} // namespace

class StreamURLResolverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urlSafeCharacters()
    {
        const QString set = URLSafeCharacters::characters();
        QCOMPARE(set, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"));
        // 26 capitals, 26 small letters, 10 digits and 4 marks make 66.
        QCOMPARE(set.size(), 66);
        // Below 0x80 one code unit is one UTF-8 byte, so the expected escape is a single group of
        // two hex digits.
        for (char16_t unit = 0; unit < 0x80; ++unit) {
            const QString character(QChar { unit });
            // The first percent sign stays and %1 is replaced by the padded hex code: a blank,
            // 0x20, gives %20 and a line feed, 0x0a, gives %0A after toUpper.
            const QString expected = set.contains(character)
                ? character
                : QStringLiteral("%%1").arg(int(unit), 2, 16, QLatin1Char('0')).toUpper();
            QCOMPARE(URLSafeCharacters::percentEncode(character), expected);
        }
        // Characters are encoded byte by byte from UTF-8: the blank takes one group, the accented
        // letter two and the emoji four.
        QCOMPARE(URLSafeCharacters::percentEncode(QString::fromUtf8("a b+\u00e9\U0001F600")),
            QStringLiteral("a%20b%2B%C3%A9%F0%9F%98%80"));
        // A lone surrogate has no UTF-8 form, so the replacement character U+FFFD is encoded in
        // its place.
        QCOMPARE(URLSafeCharacters::percentEncode(QString(QChar(0xD800))), QStringLiteral("%EF%BF%BD"));
    }

    // Each row fills either expected or error and leaves the other empty, which is how check tells
    // the two kinds of row apart.
    void liveURL_data()
    {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<SourceCredentials>("credentials");
        QTest::addColumn<bool>("preferTS");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        // The mixed-case host, the raw blank and the escape that is not hex must all come back
        // untouched, whatever the credentials and preferTS say.
        const QString ownAddress = QStringLiteral("http://Cdn.Example/Live/a b.m3u8?token=%zz");
        QTest::newRow("playlist channel, portal credentials")
            << playlistChannel(ownAddress) << portal() << true << ownAddress << QString();
        QTest::newRow("playlist channel, playlist credentials")
            << playlistChannel(ownAddress) << remotePlaylist() << false << ownAddress << QString();
        // A portal channel brings only a stream number, so without portal credentials there is
        // nothing to build an address from.
        QTest::newRow("portal channel, playlist credentials")
            << portalChannel(1234) << remotePlaylist() << false << QString() << "credentialsDoNotMatchChannel";

        // The path is made of live, the user name, the password and the stream number; preferTS
        // only picks the ending, ts or m3u8.
        QTest::newRow("portal, m3u8") << portalChannel(1234) << portal() << false
                                      << "http://portal.example:8080/live/anna/geheim/1234.m3u8" << QString();
        QTest::newRow("portal, ts") << portalChannel(1234) << portal() << true
                                    << "http://portal.example:8080/live/anna/geheim/1234.ts" << QString();
        // Zero and negative stream numbers go into the address as they are, without a range check.
        QTest::newRow("portal, stream 0")
            << portalChannel(0) << portal() << true << "http://portal.example:8080/live/anna/geheim/0.ts" << QString();
        QTest::newRow("portal, negative stream") << portalChannel(-5) << portal() << true
                                                 << "http://portal.example:8080/live/anna/geheim/-5.ts" << QString();
        // The new path replaces the server's /panel/, while the query x=1 moves behind it.
        QTest::newRow("portal, server path dropped, query kept")
            << portalChannel(1234) << portal(QStringLiteral("http://portal.example:8080/panel/?x=1")) << false
            << "http://portal.example:8080/live/anna/geheim/1234.m3u8?x=1" << QString();
        // Scheme and host keep their case, the port keeps its leading zero, and the fragment stays
        // behind the inserted path.
        QTest::newRow("portal, server text kept")
            << portalChannel(1234) << portal(QStringLiteral("HTTPS://u:p@Portal.Example:0443#f")) << false
            << "HTTPS://u:p@Portal.Example:0443/live/anna/geheim/1234.m3u8#f" << QString();
        // User name and password are encoded as single path segments: a slash becomes %2F and
        // cannot split the path, while ~._- stay as they are.
        QTest::newRow("portal, secrets encoded")
            << portalChannel(1234)
            << portal(QStringLiteral("http://portal.example"), QStringLiteral("anna maria"),
                   QString::fromUtf8("a/b:c+d@\u00e9%?#&=~._-"))
            << false << "http://portal.example/live/anna%20maria/a%2Fb%3Ac%2Bd%40%C3%A9%25%3F%23%26%3D~._-/1234.m3u8"
            << QString();
        QTest::newRow("portal, empty server address")
            << portalChannel(1234) << SourceCredentials::xtream({ Url(), QStringLiteral("anna"), QStringLiteral("x") })
            << false << QString() << "invalidServerURL";
        // This address parses, so the refusal comes from its scheme and not from an empty text.
        QTest::newRow("portal, server without a network scheme")
            << portalChannel(1234) << portal(QStringLiteral("file:///srv/portal")) << false << QString()
            << "invalidServerURL";

        // A playlist may name any scheme; only network schemes reach the player, and local files
        // only from a playlist the user picked as a local file.
        QTest::newRow("file from a remote playlist") << playlistChannel(QStringLiteral("file:///etc/passwd"))
                                                     << remotePlaylist() << false << QString() << "unplayableAddress";
        // The credentials decide about local files, and portal credentials do not open them
        // either.
        QTest::newRow("file with portal credentials") << playlistChannel(QStringLiteral("file:///etc/passwd"))
                                                      << portal() << false << QString() << "unplayableAddress";
        // The scheme is matched without regard to case, and the result still keeps its capitals.
        QTest::newRow("file from a local playlist")
            << playlistChannel(QStringLiteral("FILE:///home/anna/Videos/a.ts")) << localPlaylist() << false
            << "FILE:///home/anna/Videos/a.ts" << QString();
        // A local playlist adds file to the accepted schemes, not every scheme.
        QTest::newRow("script address") << playlistChannel(QStringLiteral("javascript:alert(1)")) << localPlaylist()
                                        << false << QString() << "unplayableAddress";
        QTest::newRow("no scheme") << playlistChannel(QStringLiteral("/live/a.ts")) << localPlaylist() << false
                                   << QString() << "unplayableAddress";
    }

    void liveURL()
    {
        QFETCH(Channel, channel);
        QFETCH(SourceCredentials, credentials);
        QFETCH(bool, preferTS);
        QFETCH(QString, expected);
        QFETCH(QString, error);
        // The lambda delays the call until check has entered its try block; called directly, a
        // failure would escape the test.
        check([&] { return StreamURLResolver::liveURL(channel, credentials, preferTS); }, expected, error);
    }

    void vodURL_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("streamID");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("directURL");
        QTest::addColumn<SourceCredentials>("credentials");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("error");

        const QString direct = QStringLiteral("https://vod.example/Filme/Der Film.mkv?sig=1");
        QTest::newRow("direct address, playlist credentials")
            << "movie" << qint64(1) << "mkv" << direct << remotePlaylist() << direct << QString();
        // A direct address wins even where portal credentials could build one, so the kind, stream
        // number and extension leave no trace in the result.
        QTest::newRow("direct address, portal credentials")
            << "episode" << qint64(1) << "mkv" << direct << portal() << direct << QString();
        QTest::newRow("no direct address, playlist credentials")
            << "movie" << qint64(1) << "mkv" << QString() << remotePlaylist() << QString()
            << "credentialsDoNotMatchChannel";
        QTest::newRow("movie") << "movie" << qint64(1234) << "mp4" << QString() << portal()
                               << "http://portal.example:8080/movie/anna/geheim/1234.mp4" << QString();
        // An episode goes under series, while a movie goes under movie.
        QTest::newRow("episode") << "episode" << qint64(77) << "mkv" << QString() << portal()
                                 << "http://portal.example:8080/series/anna/geheim/77.mkv" << QString();
        // The question mark in the extension becomes %3F, so the only query in the result is the
        // server's own x=1.
        QTest::newRow("extension encoded")
            << "movie" << qint64(5) << "a b?x=1" << QString()
            << portal(QStringLiteral("https://portal.example/panel?x=1"))
            << "https://portal.example/movie/anna/geheim/5.a%20b%3Fx%3D1?x=1" << QString();
        QTest::newRow("portal, empty server address")
            << "movie" << qint64(5) << "mp4" << QString()
            << SourceCredentials::xtream({ Url(), QStringLiteral("anna"), QStringLiteral("x") }) << QString()
            << "invalidServerURL";
        // Direct addresses pass the same scheme filter as playlist channels, so a file needs local
        // playlist credentials here too.
        QTest::newRow("direct file from a remote playlist")
            << "movie" << qint64(5) << "mp4"
            << "file:///home/anna/a.mp4" << remotePlaylist() << QString() << "unplayableAddress";
        QTest::newRow("direct file from a local playlist")
            << "episode" << qint64(5) << "mp4"
            << "file:///home/anna/a.mp4" << localPlaylist() << "file:///home/anna/a.mp4" << QString();
        QTest::newRow("direct address with another network scheme")
            << "movie" << qint64(5) << "mp4"
            << "RTMPS://live.example/app/s" << remotePlaylist() << "RTMPS://live.example/app/s" << QString();
    }

    void vodURL()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, streamID);
        QFETCH(QString, extension);
        QFETCH(QString, directURL);
        QFETCH(SourceCredentials, credentials);
        QFETCH(QString, expected);
        QFETCH(QString, error);

        PlaybackTarget target;
        // The kind column must hold a raw value that fromRawValue knows, because the result is
        // dereferenced at once.
        target.kind = *PlaybackTarget::Kind::fromRawValue(kind);
        target.streamID = streamID;
        target.containerExtension = extension;
        target.title = QStringLiteral("Titel");
        // An empty column stands for a target without a direct address, so directURL is then left
        // unset.
        if (!directURL.isEmpty())
            target.directURL = url(directURL);
        check([&] { return StreamURLResolver::vodURL(target, credentials); }, expected, error);
    }

    void playableSchemes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("playable");
        for (const char *scheme :
            { "http", "https", "rtsp", "rtmp", "rtmps", "rtp", "udp", "mms", "mmsh", "srt", "SRT", "Http" })
            QTest::newRow(scheme) << QString::fromLatin1(scheme) + "://h.example:1234/s" << true;
        // httpx and rtmpe differ from accepted schemes by one letter, which shows that whole names
        // are compared and not beginnings.
        for (const char *scheme : { "ftp", "smb", "data", "about", "httpx", "rtmpe", "ondivo" })
            QTest::newRow(scheme) << QString::fromLatin1(scheme) + "://h.example/s" << false;
        QTest::newRow("file") << "file:///home/anna/a.ts" << false;
        QTest::newRow("relative") << "//h.example/s" << false;
    }

    void playableSchemes()
    {
        QFETCH(QString, address);
        QFETCH(bool, playable);
        // Both kinds of credentials must give the same answer; neither is a local playlist, which
        // is why the file row expects false.
        QCOMPARE(StreamURLResolver::isPlayable(url(address), remotePlaylist()), playable);
        QCOMPARE(StreamURLResolver::isPlayable(url(address), portal()), playable);
    }

    void errors()
    {
        const StreamURLError mismatch(StreamURLError::Case::credentialsDoNotMatchChannel);
        const StreamURLError unplayable(StreamURLError::Case::unplayableAddress);
        QCOMPARE(mismatch.userMessage(), AppError::genericMessage());
        QCOMPARE(unplayable.userMessage(), QStringLiteral("Diese Adresse kann nicht abgespielt werden."));
        QVERIFY(mismatch == StreamURLError(StreamURLError::Case::credentialsDoNotMatchChannel));
        QVERIFY(mismatch != unplayable);
        // Equal errors must have equal hashes, or lookups in hashed containers would miss them.
        QCOMPARE(qHash(mismatch), qHash(StreamURLError(StreamURLError::Case::credentialsDoNotMatchChannel)));
    }
};

QTEST_GUILESS_MAIN(StreamURLResolverTest)
#include "StreamURLResolverTest.moc"
