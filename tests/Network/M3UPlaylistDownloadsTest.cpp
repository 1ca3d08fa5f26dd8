#include "Network/M3U/M3UPlaylistDownloads.h"

#include "Core/Runtime/TemporaryFile.h"
#include "Network/Http/DownloadError.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/M3U/M3UVODIndexRegistry.h"
#include "Network/M3U/M3UVODProvider.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// One download of a playlist for everything that reads it in one sign-in or one refresh: the
// requests are counted where they arrive, at a loopback server.

namespace {

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

template <class T> QList<T> pullAll(Stream<T> &stream)
{
    QList<T> elements;
    while (auto element = stream.nextBlocking())
        elements.append(std::move(*element));
    return elements;
}

std::optional<int> statusOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const DownloadError &error) {
        return error.statusCode();
    } catch (...) { }
    return std::nullopt;
}

// 09:00 to 13:00 UTC on 1 January 2024.
const DateInterval kMorning { Instant(1704099600), 4 * 3600 };

const QByteArray kGuide = "<tv><programme start=\"20240101100000 +0000\" stop=\"20240101110000 +0000\" "
                          "channel=\"one.ch\"><title>Morning</title></programme></tv>";

} // namespace

class M3UPlaylistDownloadsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_temporary;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<M3UPlaylistDownloads> m_playlists;

    QByteArray playlist() const
    {
        return "#EXTM3U url-tvg=\"" + m_server->address(QStringLiteral("/guide.xml")).toUtf8()
            + "\"\n"
              "#EXTINF:-1 tvg-id=\"one.ch\" group-title=\"News\",One\n"
              "http://s.example/live/u/p/1.ts\n"
              "#EXTINF:-1 group-title=\"Filme\",Film (2001)\n"
              "http://s.example/movie/u/p/2.mkv\n"
              "#EXTINF:-1 group-title=\"Serien\",Show S01E02\n"
              "http://s.example/series/u/p/3.mp4\n";
    }

    Url playlistURL() const { return url(m_server->address(QStringLiteral("/tv.m3u"))); }
    qsizetype playlistRequests() const { return m_server->requestCount(QStringLiteral("/tv.m3u")); }

    HTTPRequest request() const
    {
        HTTPRequest request;
        request.url = playlistURL();
        return request;
    }

    QStringList leftoverFiles() const
    {
        return QDir(TemporaryFile::privateFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A temporary folder of this test alone, so that a file left behind shows.
        QVERIFY(m_temporary.isValid());
        qputenv("TMPDIR", m_temporary.path().toLocal8Bit());
    }

    void init()
    {
        m_server = std::make_unique<LoopbackHttpServer>();
        QVERIFY(m_server->listen());
        m_server->route(QStringLiteral("/tv.m3u"), LoopbackHttpServer::Response { 200, {}, {}, playlist() });
        m_server->route(QStringLiteral("/guide.xml"), LoopbackHttpServer::Response { 200, {}, {}, kGuide });
        m_clock = std::make_shared<ManualClock>();
        m_playlists = M3UPlaylistDownloads::create(FileDownloader::function(), m_clock);
    }

    void cleanup()
    {
        m_playlists.reset();
        m_server.reset();
        QCOMPARE(leftoverFiles(), QStringList());
    }

    // The sign-in check, the live channels, the guide's header and the movie and series index of
    // one sign-in read one download; the next round after the share window downloads once again.
    void oneSignInAndOneRefreshEachDownloadOnce()
    {
        const M3UPlaylistSource source(playlistURL(), FileDownloader::function(), m_playlists);
        M3UVODIndexRegistry indexes;
        const M3UVODProvider library(playlistURL(), indexes, m_playlists->function(), m_clock);
        const auto round = [&] {
            awaitTask(M3UPlaylistSource::readHeader(playlistURL(), m_playlists));
            Stream<Channel> channels = awaitTask(source.streamChannels());
            QCOMPARE(pullAll(channels).size(), 1);
            Stream<EPGProgramme> programmes = awaitTask(source.fetchProgrammes({ QStringLiteral("one.ch") }, kMorning));
            QCOMPARE(pullAll(programmes).size(), 1);
            QCOMPARE(awaitTask(library.fetchItems(VODKind::movie)).size(), 1);
            QCOMPARE(awaitTask(library.fetchItems(VODKind::series)).size(), 1);
        };
        round();
        QCOMPARE(playlistRequests(), qsizetype(1));
        QCOMPARE(m_server->requestCount(QStringLiteral("/guide.xml")), qsizetype(1));

        m_clock->advance(M3UPlaylistDownloads::kShareWindow);
        round();
        QCOMPARE(playlistRequests(), qsizetype(2));
    }

    // Readers that ask while the download runs wait for it; each gets a file of its own, which it
    // may remove without taking the others' away.
    void readersDuringTheDownloadShareIt()
    {
        const FileDownloader::Function download = m_playlists->function();
        StartedTask<QString> first(download(request(), CancellationToken()));
        StartedTask<QString> second(download(request(), CancellationToken()));
        const QString firstPath = first.result();
        const QString secondPath = second.result();
        QCOMPARE(playlistRequests(), qsizetype(1));
        QVERIFY(firstPath != secondPath);
        QCOMPARE(contentOf(firstPath), playlist());
        QVERIFY(QFile::remove(firstPath));
        QCOMPARE(contentOf(secondPath), playlist());
        QVERIFY(QFile::remove(secondPath));
        const std::optional<QString> recent = m_playlists->recentBody(playlistURL());
        QVERIFY(recent);
        QCOMPARE(contentOf(*recent), playlist());
        QVERIFY(QFile::remove(*recent));
    }

    // A failed download reaches everyone who waited for it and is not kept: the next reader asks
    // the server again.
    void aFailureIsSharedButNotKept()
    {
        m_server->route(QStringLiteral("/tv.m3u"), LoopbackHttpServer::Response { 503, {}, {}, "später" });
        const FileDownloader::Function download = m_playlists->function();
        StartedTask<QString> first(download(request(), CancellationToken()));
        StartedTask<QString> second(download(request(), CancellationToken()));
        QCOMPARE(statusOf(first.failure()), std::optional<int>(503));
        QCOMPARE(statusOf(second.failure()), std::optional<int>(503));
        QCOMPARE(playlistRequests(), qsizetype(1));
        QVERIFY(!m_playlists->recentBody(playlistURL()));

        m_server->route(QStringLiteral("/tv.m3u"), LoopbackHttpServer::Response { 200, {}, {}, playlist() });
        const QString path = awaitTask(download(request(), CancellationToken()));
        QCOMPARE(playlistRequests(), qsizetype(2));
        QVERIFY(QFile::remove(path));
    }

    // Without a download within the window, the guide's header is read on its own and nothing is
    // kept; a clock set back counts as a window that has passed.
    void recentBodyOnlyWithinTheWindow()
    {
        QVERIFY(!m_playlists->recentBody(playlistURL()));
        QVERIFY(QFile::remove(awaitTask(m_playlists->function()(request(), CancellationToken()))));
        m_clock->advance(M3UPlaylistDownloads::kShareWindow - 1);
        const std::optional<QString> recent = m_playlists->recentBody(playlistURL());
        QVERIFY(recent);
        QVERIFY(QFile::remove(*recent));
        m_clock->setNow(m_clock->now().addingSeconds(-3600));
        QVERIFY(!m_playlists->recentBody(playlistURL()));
        QCOMPARE(playlistRequests(), qsizetype(1));
    }
};

QTEST_MAIN(M3UPlaylistDownloadsTest)
#include "M3UPlaylistDownloadsTest.moc"
