/*
 * Drives the playlist source against a loopback server and local files, and checks the headers,
 * channels and guide programmes it delivers and the errors it reports. source() wraps the real
 * downloader so that each file it hands out is noted in m_downloads; run() turns a task into a
 * value or an error, and pullAll() drains the resulting stream. verifyDownloadsRemoved() then
 * shows that no noted file is left, so it has to come after the stream was drained or dropped. The
 * server and the temporary folder serve the whole run, while the list of downloads is new for each
 * test.
 */
#include "Network/M3U/M3UPlaylistSource.h"

#include "Core/Records/Channel.h"
#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/FileError.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Http/URLError.h"
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UPlaylistError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Makes the error usable as a column of test data. The macro belongs in the global namespace and
// so stands outside the unnamed one below.
Q_DECLARE_METATYPE(M3UPlaylistError)

namespace {

// Waits until the task has ended and keeps a failure in the outcome instead of throwing it, so a
// test can look at either.
template <class T> TaskOutcome<T> run(QCoro::Task<T> task)
{
    return waitForOutcome(std::move(task));
}

// Rethrows the stored exception to learn its type and returns a copy of the expected one. Another
// standard exception ends the run with its message, since no E could be returned for it.
template <class E> E errorOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return e;
    } catch (const std::exception &other) {
        qFatal("unexpected failure: %s", other.what());
    }
    qFatal("no failure");
}

// The real downloader, noting the files it hands out.
QCoro::Task<QString> recordingDownload(HTTPRequest request, CancellationToken token, std::shared_ptr<QStringList> files)
{
    // The parameters are taken by value because the coroutine is suspended here and references to
    // the caller's objects might not last that long.
    const QString path = co_await FileDownloader::download(std::move(request), std::move(token));
    // Reached only after a successful download; a failed one leaves the list empty, which
    // downloadFailureFailsTheCall checks.
    files->append(path);
    co_return path;
}

// Reads the stream to its end on the calling thread. If it fails, the elements read before are
// still returned and the failure goes to *error. On success *error is left as it was, so callers
// start with an empty pointer.
template <class T> QList<T> pullAll(Stream<T> &stream, std::exception_ptr *error = nullptr)
{
    QList<T> elements;
    try {
        while (auto element = stream.nextBlocking())
            elements.append(std::move(*element));
    } catch (...) {
        // Without a place to put it, the failure is passed on, so a test that expects none does
        // not take a broken stream for a short one.
        if (!error)
            throw;
        *error = std::current_exception();
    }
    return elements;
}

// Four entries, of which two are live channels: "One" carries a guide id and a group, "Two"
// carries neither and so shows the defaults. The film and the episode must not come out as
// channels. The tests that use this text do not ask for the guide.
const QByteArray kMixedPlaylist = "#EXTM3U url-tvg=\"http://127.0.0.1:1/unused.xml\"\n"
                                  "#EXTINF:-1 tvg-id=\"one.ch\" group-title=\"News\",One\n"
                                  "http://s.example/live/u/p/1.ts\n"
                                  "#EXTINF:-1,Film (2001)\n"
                                  "http://s.example/movie/u/p/2.mkv\n"
                                  "#EXTINF:-1,Show S01E02\n"
                                  "http://s.example/series/u/p/3.mp4\n"
                                  "#EXTINF:-1 catchup=\"default\",Two\n"
                                  "http://s.example/two.m3u8?token=abc\n";

// The file is flushed and closed when the local QFile goes out of scope, so the returned path can
// be read at once.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// 09:00 to 13:00 UTC on 1 January 2024: the guide fixture's first day.
const DateInterval kMorning { Instant(1704099600), 4 * 3600 };

} // namespace

// Routes stay registered on the shared server from one test to the next, so a test uses paths of
// its own or sets the route again.
class M3UPlaylistSourceTest : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer m_server;
    // Kept for the whole run: files that one test writes are still there for the next, which is
    // why their names differ.
    QTemporaryDir m_dir;
    // The paths handed out by the downloader during the current test, shared with the function
    // inside the source.
    std::shared_ptr<QStringList> m_downloads;

    M3UPlaylistSource source(const Url &url)
    {
        // The lambda holds its own share of the list and passes a copy into the coroutine, so a
        // download still running when init() installs a new list writes to the old one.
        return M3UPlaylistSource(url, [files = m_downloads](HTTPRequest request, CancellationToken token) {
            return recordingDownload(std::move(request), std::move(token), files);
        });
    }

    M3UPlaylistSource remoteSource(const QString &path) { return source(url(m_server.address(path))); }

    void verifyDownloadsRemoved()
    {
        // An empty list would let the loop pass without checking anything, so at least one
        // download is required first.
        QVERIFY(!m_downloads->isEmpty());
        for (const QString &path : std::as_const(*m_downloads))
            QVERIFY2(!QFile::exists(path), qPrintable(path));
    }

private Q_SLOTS:
    // Has to run before the first test, since the addresses are built from the port the server
    // listens on.
    void initTestCase() { QVERIFY(m_server.listen()); }

    // Runs before each row of a table as well, so a row never sees the downloads of the one before
    // it.
    void init() { m_downloads = std::make_shared<QStringList>(); }

    void messages()
    {
        QCOMPARE(M3UPlaylistError::httpStatus(404).userMessage(),
            QStringLiteral("Der Server hat mit Fehler 404 geantwortet."));
        // Being offline has a message of its own; a timeout, like a refused connection further
        // down, gets the general one.
        QCOMPARE(M3UPlaylistError::network(URLError::notConnectedToInternet).userMessage(),
            QStringLiteral("Keine Internetverbindung."));
        QCOMPARE(M3UPlaylistError::network(URLError::timedOut).userMessage(),
            QStringLiteral("Die Playlist ist nicht erreichbar."));
        QCOMPARE(M3UPlaylistError::noEPGSource().userMessage(), QStringLiteral("Die Playlist nennt keine EPG-Quelle."));
        QVERIFY(M3UPlaylistError::httpStatus(404) == M3UPlaylistError::httpStatus(404));
        QVERIFY(!(M3UPlaylistError::httpStatus(404) == M3UPlaylistError::httpStatus(500)));
        // The kind counts as well as the number: a status of 0 must not equal an error that has no
        // status.
        QVERIFY(!(M3UPlaylistError::httpStatus(0) == M3UPlaylistError::noEPGSource()));
    }

    // "failure" has three forms: empty for success, "missingHeader" for the parser's error, and
    // otherwise the user message of the playlist error.
    void readHeader_data()
    {
        QTest::addColumn<LoopbackHttpServer::Response>("response");
        QTest::addColumn<QStringList>("guides");
        QTest::addColumn<QString>("failure");
        const auto ok = [](const QByteArray &body) { return LoopbackHttpServer::Response { 200, {}, {}, body }; };
        QTest::newRow("guides") << ok("\xEF\xBB\xBF#EXTM3U url-tvg=\"http://g/a.xml,http://g/b.xml\"\n#EXTINF:-1,A\n")
                                << QStringList { "http://g/a.xml", "http://g/b.xml" } << "";
        QTest::newRow("blank lines first, no guide") << ok("\r\n \n#EXTM3U\n") << QStringList() << "";
        // The same first-line rule as the parser's: a line of only a byte-order mark is blank.
        QTest::newRow("byte-order mark alone first")
            << ok("\xEF\xBB\xBF\n#EXTM3U url-tvg=\"http://g/d.xml\"\n") << QStringList { "http://g/d.xml" } << "";
        // The end of the body ends the header line too.
        QTest::newRow("header without line end")
            << ok("#EXTM3U x-tvg-url=\"http://g/c.xml\"") << QStringList { "http://g/c.xml" } << "";
        // The last field makes the server compress the body in transit, and the header must still
        // be read as plain text.
        QTest::newRow("compressed on the wire")
            << LoopbackHttpServer::Response { 200, {}, {}, "#EXTM3U url-tvg=\"http://g/z.xml\"\n", true }
            << QStringList { "http://g/z.xml" } << "";
        QTest::newRow("comment first") << ok("# list\n#EXTM3U\n") << QStringList() << "missingHeader";
        QTest::newRow("empty body") << ok("") << QStringList() << "missingHeader";
        // A web page sent with status 200 is told apart by its first line, not by its status.
        QTest::newRow("web page") << ok("<html><body>Hello</body></html>\n") << QStringList() << "missingHeader";
        // The status is judged before the body; this page would otherwise be reported as a missing
        // header.
        QTest::newRow("404 with a page") << LoopbackHttpServer::Response { 404, {}, {}, "<html>Not found</html>\n" }
                                         << QStringList() << "Der Server hat mit Fehler 404 geantwortet.";
        // Even a valid header does not rescue a response with an error status.
        QTest::newRow("401 is a status too") << LoopbackHttpServer::Response { 401, {}, {}, "#EXTM3U\n" }
                                             << QStringList() << "Der Server hat mit Fehler 401 geantwortet.";
    }

    void readHeader()
    {
        QFETCH(LoopbackHttpServer::Response, response);
        QFETCH(QStringList, guides);
        QFETCH(QString, failure);
        // A path for each row, for example "/header/404-with-a-page", so that no row is answered
        // by the route of another.
        const QString path = "/header/" + QString::fromUtf8(QTest::currentDataTag()).replace(u' ', u'-');
        m_server.route(path, response);
        const auto outcome = run(M3UPlaylistSource::readHeader(url(m_server.address(path))));
        // The marker is tested first because it is not empty either and would otherwise be
        // compared as a user message.
        if (failure == u"missingHeader") {
            QCOMPARE(errorOf<M3UParseError>(outcome.error).errorCase(), M3UParseError::Case::missingHeader);
        } else if (!failure.isEmpty()) {
            QCOMPARE(errorOf<M3UPlaylistError>(outcome.error).userMessage(), failure);
        } else {
            QVERIFY(!outcome.error);
            QStringList read;
            for (const Url &url : outcome.value->epgURLs)
                read.append(url.text());
            QCOMPARE(read, guides);
        }
    }

    // The rest of a large playlist is never read: the server breaks off after its first part,
    // which would fail a reader that waited for the whole body.
    void readHeaderStopsEarly()
    {
        LoopbackHttpServer::Response response;
        // After the header come 8 << 20, or 8,388,608, bytes of a single comment line that has no
        // end.
        response.body = "#EXTM3U url-tvg=\"http://g/a.xml\"\n" + QByteArray(8 << 20, '#');
        // The server stops after 262,144 bytes, far beyond the header line and far short of the
        // whole body.
        response.truncateAfter = 256 << 10;
        m_server.route("/large.m3u", response);
        const auto outcome = run(M3UPlaylistSource::readHeader(url(m_server.address("/large.m3u"))));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->epgURLs.size(), 1);
    }

    void readHeaderUnreachable()
    {
        // A port that nothing listens on: the server's own, once it is closed.
        quint16 port = 0;
        {
            LoopbackHttpServer closed;
            QVERIFY(closed.listen());
            // The port is read while the server still listens; leaving the block closes it, and a
            // connection to that port is then refused.
            port = closed.port();
        }
        const auto outcome
            = run(M3UPlaylistSource::readHeader(url(QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(port))));
        const auto error = errorOf<M3UPlaylistError>(outcome.error);
        QCOMPARE(error.errorCase(), M3UPlaylistError::Case::network);
        QCOMPARE(error.urlErrorCode(), int(URLError::cannotConnectToHost));
        QCOMPARE(error.userMessage(), QStringLiteral("Die Playlist ist nicht erreichbar."));
    }

    void readHeaderLocal()
    {
        // The blank first line is skipped here as well, and a guide with a file address is
        // reported unchanged.
        const QString path = writeFile(m_dir.filePath("local.m3u"), "\n#EXTM3U url-tvg=\"file:///g/x.xml\"\n");
        const auto outcome = run(M3UPlaylistSource::readHeader(*Url::fromLocalFile(path)));
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->epgURLs, QList<Url> { url("file:///g/x.xml") });

        // A file that cannot be read fails as itself, not as a network failure.
        const auto missing = run(M3UPlaylistSource::readHeader(*Url::fromLocalFile(m_dir.filePath("none.m3u"))));
        QCOMPARE(errorOf<FileError>(missing.error).operation(), FileError::Operation::open);
    }

    void channelsOfADownloadedPlaylist()
    {
        m_server.route("/mixed.m3u", LoopbackHttpServer::Response { 200, {}, {}, kMixedPlaylist });
        // The call succeeds once the stream is ready; errors in the playlist's text appear later,
        // while the stream is pulled.
        auto outcome = run(remoteSource("/mixed.m3u").streamChannels());
        QVERIFY(!outcome.error);
        std::exception_ptr error;
        const QList<Channel> channels = pullAll(*outcome.value, &error);
        QVERIFY(!error);
        QCOMPARE(channels.size(), 2);
        const Channel &one = channels.at(0);
        // The id depends on the address alone, not on the name or the guide id.
        QCOMPARE(one.id, ContentIdentity::channelID(url("http://s.example/live/u/p/1.ts")));
        // Checks how the id begins: the first four characters of the literal, "m3u-", are joined
        // to the rest of the id itself.
        QCOMPARE(one.id, QStringLiteral("m3u-qhig420v733k").left(4) + one.id.mid(4));
        QCOMPARE(one.name, QStringLiteral("One"));
        QCOMPARE(one.groupName, QStringLiteral("News"));
        QCOMPARE(one.epgChannelID, QStringLiteral("one.ch"));
        const Channel &two = channels.at(1);
        QCOMPARE(two.name, QStringLiteral("Two"));
        // This entry names no group and gets the default one.
        QCOMPARE(two.groupName, Channel::defaultGroupName());
        // catchup="default" without a number of days gives an archive of one day.
        QCOMPARE(two.archiveDays, 1);
        QCOMPARE(two.source.address(), url("http://s.example/two.m3u8?token=abc"));
        // The stream has been read to its end by now, and the file must be gone although the
        // outcome still exists.
        verifyDownloadsRemoved();
    }

    void channelStreamFailures_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<bool>("fails");
        // The entry is valid, but the comment ahead of the header fails the playlist before it can
        // come out.
        QTest::newRow("comment before the header") << QByteArray("# x\n#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n") << true;
        QTest::newRow("movies and episodes only")
            << QByteArray("#EXTM3U\n#EXTINF:-1,Film\nhttp://h/f.mp4\n#EXTINF:-1,Show S01E01\nhttp://h/series/e.mkv\n")
            << false;
    }

    // Both end without a channel, and the downloaded file is gone either way.
    void channelStreamFailures()
    {
        QFETCH(QByteArray, playlist);
        QFETCH(bool, fails);
        // The hash of the text gives each row its own path.
        const QString path = "/end/" + QString::number(qHash(playlist));
        m_server.route(path, LoopbackHttpServer::Response { 200, {}, {}, playlist });
        auto outcome = run(remoteSource(path).streamChannels());
        // The call succeeds even for a playlist without a header; that failure comes out of the
        // stream in pullAll().
        QVERIFY(!outcome.error);
        std::exception_ptr error;
        QVERIFY(pullAll(*outcome.value, &error).isEmpty());
        QCOMPARE(bool(error), fails);
        if (fails)
            QCOMPARE(errorOf<M3UParseError>(error).errorCase(), M3UParseError::Case::missingHeader);
        verifyDownloadsRemoved();
    }

    // A failed playlist download is the playlist's failure, with its messages, never the
    // portal's ("Benutzername oder Passwort sind falsch." for a 401 would blame a login that a
    // playlist does not have).
    void downloadFailureFailsTheCall_data()
    {
        // With closedPort set the status is not used, because the request never reaches a server.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closedPort");
        QTest::addColumn<M3UPlaylistError>("expected");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << 404 << false << M3UPlaylistError::httpStatus(404)
                             << QStringLiteral("Der Server hat mit Fehler 404 geantwortet.");
        QTest::newRow("401") << 401 << false << M3UPlaylistError::httpStatus(401)
                             << QStringLiteral("Der Server hat mit Fehler 401 geantwortet.");
        QTest::newRow("403") << 403 << false << M3UPlaylistError::httpStatus(403)
                             << QStringLiteral("Der Server hat mit Fehler 403 geantwortet.");
        QTest::newRow("no connection") << 0 << true << M3UPlaylistError::network(URLError::cannotConnectToHost)
                                       << QStringLiteral("Die Playlist ist nicht erreichbar.");
    }

    void downloadFailureFailsTheCall()
    {
        QFETCH(int, status);
        QFETCH(bool, closedPort);
        QFETCH(M3UPlaylistError, expected);
        QFETCH(QString, message);
        m_server.route("/gone.m3u", LoopbackHttpServer::Response { status, {}, {}, "gone" });
        QString address = m_server.address("/gone.m3u");
        if (closedPort) {
            // This server lives only until the end of the block, so its address is refused by the
            // time the source asks for it.
            LoopbackHttpServer closed;
            QVERIFY(closed.listen());
            address = QStringLiteral("http://127.0.0.1:%1/gone.m3u").arg(closed.port());
        }
        // A failed download fails the call itself, before there is a stream, unlike a fault in the
        // playlist's text.
        const auto outcome = run(source(url(address)).streamChannels());
        const auto error = errorOf<M3UPlaylistError>(outcome.error);
        QCOMPARE(error, expected);
        QCOMPARE(error.userMessage(), message);
        QVERIFY(m_downloads->isEmpty());
    }

    void droppedStreamRemovesTheDownload()
    {
        // 20,000 entries make about 800 KB, so most of the playlist is still unread when the
        // stream is dropped.
        QByteArray playlist = "#EXTM3U\n";
        for (int i = 0; i < 20000; ++i)
            playlist += "#EXTINF:-1,C" + QByteArray::number(i) + "\nhttp://h/live/" + QByteArray::number(i) + ".ts\n";
        m_server.route("/big.m3u", LoopbackHttpServer::Response { 200, {}, {}, playlist });
        {
            auto outcome = run(remoteSource("/big.m3u").streamChannels());
            QVERIFY(!outcome.error);
            // One channel is pulled, and then the closing brace destroys the stream. The check
            // follows at once, so the file has to be gone when the destructor returns.
            QCOMPARE(outcome.value->nextBlocking()->name, QStringLiteral("C0"));
        }
        verifyDownloadsRemoved();
    }

    void localPlaylistIsKept()
    {
        const QString path = writeFile(m_dir.filePath("mine.m3u"), kMixedPlaylist);
        auto outcome = run(source(*Url::fromLocalFile(path)).streamChannels());
        QVERIFY(!outcome.error);
        QCOMPARE(pullAll(*outcome.value).size(), 2);
        QVERIFY(QFile::exists(path));
        // A local playlist is read in place, without the downloader, and therefore is not removed
        // like a download.
        QVERIFY(m_downloads->isEmpty());
    }

    // A playlist long enough to be read in blocks on several threads and handed over in batches
    // gives the channels of the plain one-thread road, field for field and in order.
    void largePlaylistStreamsThePlainRoadsChannels()
    {
        QByteArray playlist = "#EXTM3U\n";
        // Five kinds of entry take turns, 1,600 of each. Kinds 0 and 3 are live, which gives the
        // 3,200 channels expected below; the others must be left out without disturbing the order.
        for (int i = 0; i < 8000; ++i) {
            const QByteArray n = QByteArray::number(i);
            switch (i % 5) {
            case 0:
                playlist += "#EXTINF:-1 tvg-id=\"c" + n + ".ch\" tvg-logo=\"http://img.example/" + n
                    + ".png\" group-title=\"Gruppe " + QByteArray::number(i % 37) + "\" catchup=\"default\",Sender " + n
                    + "\nhttp://s.example:8080/live/u/p/" + n + ".ts\n";
                break;
            case 1:
                playlist += "#EXTINF:-1 tvg-name=\"Film " + n + "\",Film " + n + " (2001)\nhttp://s.example/movie/u/p/"
                    + n + ".mkv\n";
                break;
            case 2:
                playlist += "#EXTINF:-1,Show S01E" + n + "\nhttp://s.example/series/u/p/" + n + ".mp4\n";
                break;
            case 3:
                // The group stands before its #EXTINF and so has no effect. The umlauts take two
                // bytes each in UTF-8, so a cut between bytes can fall inside a character.
                playlist += "#EXTGRP:Zürich " + QByteArray::number(i % 3) + "\n#EXTINF:-1 tvg-chno=\"" + n
                    + "\",Kanal \xC3\xA4 " + n + "\nhttp://h" + n + ".example/stream?token=" + n + "&b=2\n";
                break;
            default:
                // The line after #EXTINF is no address, so this entry is skipped and must not take
                // the address of the next one.
                playlist += "#EXTINF:-1,Ohne Adresse\nkeine adresse\n";
                break;
            }
        }
        const QString path = writeFile(m_dir.filePath("large.m3u"), playlist);
        // The playlist has to span more than two blocks, or the road with several threads would
        // not be tested. Raising the block size may call for more entries.
        QVERIFY(playlist.size() > 2 * M3UParallelParser::Options().blockSize);

        QList<Channel> plain;
        M3UStreamParser::parseFile(path, [&plain](PlaylistEntry &&entry) {
            // The entry is classified before it is moved from; the other way round, isLive would
            // look at an emptied one.
            if (M3UMediaClassifier::isLive(entry))
                plain.append(Channel::fromPlaylistEntry(std::move(entry)));
        });
        QVERIFY(plain.size() >= 3200);

        auto outcome = run(source(*Url::fromLocalFile(path)).streamChannels());
        QVERIFY(!outcome.error);
        const QList<Channel> streamed = pullAll(*outcome.value);
        QCOMPARE(streamed.size(), plain.size());
        // Comparing one by one names the first channel that differs; the equal sizes checked above
        // keep the index in range.
        for (qsizetype i = 0; i < plain.size(); ++i)
            QVERIFY2(streamed.at(i) == plain.at(i), qPrintable(plain.at(i).name));
    }

    // The real consumer pulls with next() from the main thread.
    void channelsPulledAsynchronously()
    {
        const QString path = writeFile(m_dir.filePath("async.m3u"), kMixedPlaylist);
        auto outcome = run(source(*Url::fromLocalFile(path)).streamChannels());
        QVERIFY(!outcome.error);
        QStringList names;
        // An empty result marks the end of the stream and stops the loop.
        while (auto channel = awaitTask(outcome.value->next()))
            names.append(channel->name);
        QCOMPARE(names, (QStringList { "One", "Two" }));
    }

    // Asking for "one.ch" alone must leave "Noon" out, so the second row checks the choice of
    // channels as well as the compression.
    void guide_data()
    {
        QTest::addColumn<bool>("compressed");
        QTest::addColumn<QStringList>("channelIDs");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("plain") << false << QStringList { "one.ch", "two.ch" } << QStringList { "Morning", "Noon" };
        QTest::newRow("gzip") << true << QStringList { "one.ch" } << QStringList { "Morning" };
    }

    void guide()
    {
        QFETCH(bool, compressed);
        QFETCH(QStringList, channelIDs);
        QFETCH(QStringList, titles);
        const QByteArray guide = TestSupport::readFile(TestSupport::dataPath("m3u/guide.xml"));
        m_server.route("/guide.xml", LoopbackHttpServer::Response { 200, {}, {}, guide });
        // Here the file itself is compressed, not just its transfer, so the source has to unpack
        // it after the download.
        m_server.route("/guide.xml.gz", LoopbackHttpServer::Response { 200, {}, {}, LoopbackHttpServer::gzip(guide) });
        const QString first = m_server.address(compressed ? "/guide.xml.gz" : "/guide.xml");
        // Two guides are listed, and the first is the one to use; the request count below shows
        // that the second is never asked for.
        const QString playlist = "#EXTM3U url-tvg=\"" + first + "," + m_server.address("/second.xml") + "\"\n";
        m_server.route("/guided.m3u", LoopbackHttpServer::Response { 200, {}, {}, playlist.toUtf8() });

        auto outcome = run(
            remoteSource("/guided.m3u").fetchProgrammes(QSet<QString>(channelIDs.begin(), channelIDs.end()), kMorning));
        QVERIFY(!outcome.error);
        QStringList read;
        for (const EPGProgramme &programme : pullAll(*outcome.value))
            read.append(programme.title);
        // Sorted so that the comparison does not depend on the order in which the programmes come
        // out.
        read.sort();
        QCOMPARE(read, titles);
        QCOMPARE(m_server.requestCount("/second.xml"), 0);
        verifyDownloadsRemoved();
    }

    void guideAddressesNotFollowed_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::newRow("none") << QByteArray("#EXTM3U");
        QTest::newRow("empty url-tvg hides x-tvg-url")
            << QByteArray("#EXTM3U url-tvg=\"\" x-tvg-url=\"http://g/x.xml\"");
        // A playlist from the network must not lead to a file on this machine. localGuide shows
        // that a local playlist may name one.
        QTest::newRow("file guide of a playlist from the network")
            << QByteArray("#EXTM3U url-tvg=\"file:///etc/hostname\"");
        // The header reader keeps such an address, but here it does not count as a guide.
        QTest::newRow("relative guide") << QByteArray("#EXTM3U url-tvg=\"guide.xml\"");
        QTest::newRow("other scheme") << QByteArray("#EXTM3U url-tvg=\"ftp://g/guide.xml\"");
    }

    void guideAddressesNotFollowed()
    {
        QFETCH(QByteArray, header);
        const QString path = "/noguide/" + QString::number(qHash(header));
        m_server.route(path, LoopbackHttpServer::Response { 200, {}, {}, header + "\n" });
        const auto outcome = run(remoteSource(path).fetchProgrammes({ "one.ch" }, kMorning));
        QCOMPARE(errorOf<M3UPlaylistError>(outcome.error), M3UPlaylistError::noEPGSource());
        // No file came from the downloader passed in: the header is read by another road, and no
        // guide was fetched.
        QVERIFY(m_downloads->isEmpty());
    }

    void guideDownloadFailure()
    {
        m_server.route("/missing-guide.m3u",
            LoopbackHttpServer::Response {
                200, {}, {}, "#EXTM3U url-tvg=\"" + m_server.address("/nothing.xml").toUtf8() + "\"\n" });
        m_server.route("/nothing.xml", LoopbackHttpServer::Response { 500, {}, {}, "" });
        // The guide's failed download is reported by the call itself, as a playlist error with the
        // guide's status.
        const auto outcome = run(remoteSource("/missing-guide.m3u").fetchProgrammes({ "one.ch" }, kMorning));
        QCOMPARE(errorOf<M3UPlaylistError>(outcome.error), M3UPlaylistError::httpStatus(500));
    }

    // The user's own guide file is copied, so the programme stream cannot remove it.
    void localGuide()
    {
        const QString guide = m_dir.filePath("guide.xml");
        // The test works on a copy, so the shared fixture is not at risk if the guide were
        // removed.
        QFile::copy(TestSupport::dataPath("m3u/guide.xml"), guide);
        const QString playlist = writeFile(
            m_dir.filePath("guided.m3u"), "#EXTM3U url-tvg=\"" + Url::fromLocalFile(guide)->text().toUtf8() + "\"\n");
        auto outcome = run(source(*Url::fromLocalFile(playlist)).fetchProgrammes({ "two.ch" }, kMorning));
        QVERIFY(!outcome.error);
        const QList<EPGProgramme> programmes = pullAll(*outcome.value);
        QCOMPARE(programmes.size(), 1);
        QCOMPARE(programmes.at(0).title, QStringLiteral("Noon"));
        // The stream has been drained, the point at which a downloaded file would be gone, and the
        // user's guide is still there.
        QVERIFY(QFile::exists(guide));
    }

    // The pipe row gives only a path; the test creates the pipe itself.
    void localGuideMustBeARegularFile_data()
    {
        QTest::addColumn<QString>("guide");
        QTest::newRow("folder") << m_dir.path();
        QTest::newRow("pipe") << m_dir.filePath("pipe");
        QTest::newRow("missing") << m_dir.filePath("absent.xml");
    }

    void localGuideMustBeARegularFile()
    {
        QFETCH(QString, guide);
        // Opening a pipe for reading waits for a writer, and here there is none, so the source has
        // to look at the kind of file before it opens it.
        if (guide.endsWith("pipe") && !QFile::exists(guide))
            QCOMPARE(mkfifo(guide.toLocal8Bit().constData(), 0600), 0);
        const QString playlist = writeFile(
            m_dir.filePath("odd.m3u"), "#EXTM3U url-tvg=\"" + Url::fromLocalFile(guide)->text().toUtf8() + "\"\n");
        const auto outcome = run(source(*Url::fromLocalFile(playlist)).fetchProgrammes({ "one.ch" }, kMorning));
        // All three rows end as a playlist without a guide, not as a file error.
        QCOMPARE(errorOf<M3UPlaylistError>(outcome.error), M3UPlaylistError::noEPGSource());
    }
};

// Streams and tasks need an event loop but no GUI.
QTEST_GUILESS_MAIN(M3UPlaylistSourceTest)
#include "M3UPlaylistSourceTest.moc"
