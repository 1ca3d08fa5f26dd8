/*
 * Tests how a playlist becomes movie and series lists, and how those lists are loaded, cached and
 * shared between providers. libraryContent() spells out by hand what the sample playlist must
 * yield, and compareItems() checks results against it. Providers made by provider() share one
 * registry, a clock moved by hand and a list of downloaded files. init() renews the clock and the
 * list before each test, while the registry and the server stay, so tests take a new address from
 * route(). The server's request counts then show when a load really took place.
 */
#include "Network/M3U/M3UVODIndex.h"

#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Json.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UPlaylistError.h"
#include "Network/M3U/M3UVODProvider.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Turns an item into compact JSON, so that a failed comparison prints the differing text instead
// of only saying that two items differ.
QByteArray describe(const VODItem &item)
{
    Json::ObjectWriter writer;
    item.writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::compact);
}

// The identity is the hash of the stream address, so a changed address in the expectation changes
// both fields together.
Episode episodeOf(qint64 season, qint64 number, const QString &title, const QString &address, const QString &extension,
    std::optional<Url> image = std::nullopt)
{
    return Episode { ContentIdentity::stableHash(url(address)), season, number, title, std::nullopt, std::nullopt,
        std::move(image), extension, url(address) };
}

// What tests/data/m3u/library.m3u holds.
M3UVODIndex::Content libraryContent()
{
    const auto movie = [](const QString &name, const QString &address, std::optional<Url> poster, const QString &group,
                           std::optional<QString> year, const QString &extension) {
        return VODItem { VODKind::movie, ContentIdentity::stableHash(url(address)), name, std::move(poster), group,
            std::nullopt, std::move(year), extension, std::nullopt, url(address), std::nullopt };
    };
    const auto series
        = [](const QString &name, std::optional<Url> poster, const QString &group, QList<Season> seasons) {
              // A series has no address of its own, so its identity is the hash of a prefix and
              // the lower-cased name: "Alpha" hashes "series:alpha", and "ALPHA" would give the
              // same identity.
              return VODItem { VODKind::series, ContentIdentity::stableHash(QStringLiteral("series:") + name.toLower()),
                  name, std::move(poster), group, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  std::move(seasons) };
          };
    const QString base = QStringLiteral("http://s.example/");
    M3UVODIndex::Content content;
    // The repeated film is intended: equal entries are both kept, in order. The first item shows
    // that the extension is lower-cased (MKV becomes mkv) and that the first year in the name
    // wins; an address without an extension is expected to give mp4.
    content.movies = {
        movie("Station 2049 (2017)", base + "movie/u/p/20.MKV", url("http://img.example/station.jpg"), "Sci-Fi", "2049",
            "mkv"),
        movie("Quiet Film", base + "movie/u/p/21", std::nullopt, "Ohne Gruppe", std::nullopt, "mp4"),
        movie("Quiet Film", base + "movie/u/p/21", std::nullopt, "Ohne Gruppe", std::nullopt, "mp4"),
    };
    // Seasons are ordered as numbers, 1, 2, 10, where text order would put 10 before 2. Episodes
    // are ordered by number too, so 31.mkv, episode 1, comes before 30.mp4, episode 2. The poster
    // of Alpha differs from the image of its first episode.
    content.series = {
        series("Alpha", url("http://img.example/alpha.jpg"), "Shows",
            { Season { 1,
                { episodeOf(1, 1, "Pilot", base + "series/u/p/31.mkv", "mkv", url("http://img.example/other.jpg")),
                    episodeOf(1, 2, "Episode 2", base + "series/u/p/30.mp4", "mp4",
                        url("http://img.example/alpha.jpg")) } } }),
        series("Beta", std::nullopt, "Ohne Gruppe",
            { Season { 1, { episodeOf(1, 3, "Episode 3", base + "series/u/p/42.mp4", "mp4") } },
                Season { 2, { episodeOf(2, 7, "Episode 7", base + "series/u/p/40", "mp4") } },
                Season { 10, { episodeOf(10, 1, "Episode 1", base + "series/u/p/41.avi", "avi") } } }),
    };
    return content;
}

// The sizes are compared first so that at(i) stays in range below. A failed QCOMPARE leaves only
// this helper: the test counts as failed, but the calling function runs on.
void compareItems(const QList<VODItem> &actual, const QList<VODItem> &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QCOMPARE(describe(actual.at(i)), describe(expected.at(i)));
    // Comparing the items themselves also covers whatever the JSON leaves out.
    QCOMPARE(actual, expected);
}

// The parameters are taken by value because the coroutine's frame must own them across the
// co_await. A download that throws leaves the list as it was, so the list holds finished downloads
// only.
QCoro::Task<QString> recordingDownload(HTTPRequest request, CancellationToken token, std::shared_ptr<QStringList> files)
{
    QCoro::Task<QString> downloading = FileDownloader::download(std::move(request), std::move(token));
    const QString path = co_await downloading;
    files->append(path);
    co_return path;
}

} // namespace

class M3UVODIndexTest : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer m_server;
    QTemporaryDir m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<QStringList> m_downloads;
    // Declared after the server, the clock and the list of downloads, and therefore destroyed
    // before them.
    M3UVODIndexRegistry m_indexes;
    int m_routes = 0;

    // A fresh address per test: the indexes live as long as the test object.
    QString route(const LoopbackHttpServer::Response &response)
    {
        const QString path = QStringLiteral("/library/%1.m3u").arg(++m_routes);
        m_server.route(path, response);
        return path;
    }

    M3UVODProvider provider(const Url &url)
    {
        // The lambda holds its own pointer to the list, so a provider goes on writing to the list
        // of the test that made it after init() has replaced the member. The list is handed on as
        // an argument, since a coroutine does not keep the captures of the lambda that started it.
        return M3UVODProvider(
            url, m_indexes,
            [files = m_downloads](HTTPRequest request, CancellationToken token) {
                return recordingDownload(std::move(request), std::move(token), files);
            },
            m_clock);
    }

    M3UVODProvider remote(const QString &path) { return provider(url(m_server.address(path))); }

    // Waits for the fetch to end and returns its value or its error, so that tests can check a
    // failure without catching exceptions.
    static TaskOutcome<QList<VODItem>> items(const M3UVODProvider &provider, VODKind kind)
    {
        return waitForOutcome(provider.fetchItems(kind));
    }

    static QByteArray library() { return TestSupport::readFile(TestSupport::dataPath("m3u/library.m3u")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.listen()); }

    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_downloads = std::make_shared<QStringList>();
    }

    // An empty year stands for no year found. The rows set the limits: "Film 20201" has five
    // digits in a row and "Film2020" has a letter directly before the year, so neither counts.
    void yearInName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("year");
        QTest::newRow("first of two") << "Station 2049 (2017)"
                                      << "2049";
        QTest::newRow("in brackets") << "Film (1999)"
                                     << "1999";
        QTest::newRow("at the start") << "2001: A Space Film"
                                      << "2001";
        QTest::newRow("other century") << "Film 1899"
                                       << "";
        QTest::newRow("glued to a word") << "Film2020"
                                         << "";
        QTest::newRow("five digits") << "Film 20201"
                                     << "";
        QTest::newRow("none") << "Quiet Film"
                              << "";
    }

    void yearInName()
    {
        QFETCH(QString, name);
        QFETCH(QString, year);
        QCOMPARE(M3UVODIndex::yearInName(name).value_or(QString()), year);
    }

    void readsMoviesAndSeries()
    {
        const M3UVODIndex::Content content = M3UVODIndex::read(TestSupport::dataPath("m3u/library.m3u"));
        const M3UVODIndex::Content expected = libraryContent();
        compareItems(content.movies, expected.movies);
        compareItems(content.series, expected.series);
    }

    // A playlist without movies or series is a success with two empty lists, not an error.
    void onlyLiveChannels()
    {
        const QString path = route({ 200, {}, {}, "#EXTM3U\n#EXTINF:-1,News\nhttp://s.example/news.m3u8\n" });
        const M3UVODProvider source = remote(path);
        QCOMPARE(items(source, VODKind::movie).value, QList<VODItem>());
        QCOMPARE(items(source, VODKind::series).value, QList<VODItem>());
    }

    // The movie list and the series list of one visit come from one download; a request 120
    // seconds or more after the last load downloads again.
    void cacheLifetime()
    {
        const QString path = route({ 200, {}, {}, library() });
        const M3UVODProvider source = remote(path);
        compareItems(*items(source, VODKind::movie).value, libraryContent().movies);
        // At 119.5 seconds the first load still serves the series list. The further 0.5 makes
        // exactly 120, which already counts as stale, so the limit itself belongs to the reload
        // side.
        m_clock->advance(119.5);
        compareItems(*items(source, VODKind::series).value, libraryContent().series);
        QCOMPARE(m_server.requestCount(path), 1);
        m_clock->advance(0.5);
        QVERIFY(items(source, VODKind::movie).value);
        QCOMPARE(m_server.requestCount(path), 2);
        // The downloaded files must be gone once their content has been read, after the first load
        // as well as the second.
        for (const QString &file : std::as_const(*m_downloads))
            QVERIFY(!QFile::exists(file));
    }

    // Sharing goes by address, not by content: the third provider serves the same library from
    // another address and gets an index of its own.
    void providersShareTheIndexOfTheirAddress()
    {
        const QString path = route({ 200, {}, {}, library() });
        const M3UVODProvider first = remote(path);
        const M3UVODProvider second = remote(path);
        const M3UVODProvider other = remote(route({ 200, {}, {}, library() }));
        QCOMPARE(first.index(), second.index());
        QVERIFY(first.index() != other.index());
        QVERIFY(items(first, VODKind::movie).value);
        QVERIFY(items(second, VODKind::series).value);
        QCOMPARE(m_server.requestCount(path), 1);
    }

    // Requests that arrive while a load is under way share it.
    void concurrentRequestsShareOneLoad()
    {
        LoopbackHttpServer::Response slow { 200, {}, {}, library() };
        // The delay keeps the first load open long enough for the second request to arrive during
        // it.
        slow.headerDelayMs = 200;
        const QString path = route(slow);
        const M3UVODProvider source = remote(path);
        StartedTask movies(source.fetchItems(VODKind::movie));
        // This provider is a temporary and gone after the statement, so the running fetch must not
        // depend on it.
        StartedTask series(remote(path).fetchItems(VODKind::series));
        const auto seriesOutcome = series.outcome();
        const auto moviesOutcome = movies.outcome();
        compareItems(*moviesOutcome.value, libraryContent().movies);
        compareItems(*seriesOutcome.value, libraryContent().series);
        QCOMPARE(m_server.requestCount(path), 1);
    }

    // Both waiting requests get the error of the one load; the second does not start another
    // attempt.
    void sharedLoadFailureReachesEveryone()
    {
        LoopbackHttpServer::Response failing { 503, {}, {}, "busy" };
        failing.headerDelayMs = 200;
        const QString path = route(failing);
        const M3UVODProvider source = remote(path);
        StartedTask first(source.fetchItems(VODKind::movie));
        StartedTask second(source.fetchItems(VODKind::series));
        QCOMPARE(second.outcome().errorAs<M3UPlaylistError>(), M3UPlaylistError::httpStatus(503));
        QCOMPARE(first.outcome().errorAs<M3UPlaylistError>(), M3UPlaylistError::httpStatus(503));
        QCOMPARE(m_server.requestCount(path), 1);
    }

    // A failed load leaves the earlier result, which is not served once stale.
    void failedLoadKeepsNothingNew()
    {
        const QString path = route({ 200, {}, {}, library() });
        const M3UVODProvider source = remote(path);
        QVERIFY(items(source, VODKind::movie).value);
        m_server.route(path, { 500, {}, {}, "" });
        // 200 seconds is past the limit of 120, so the next request has to load again and meets
        // the failing route.
        m_clock->advance(200);
        QCOMPARE(items(source, VODKind::movie).errorAs<M3UPlaylistError>(), M3UPlaylistError::httpStatus(500));
        // The failure is not cached either: this request goes to the server again.
        QCOMPARE(items(source, VODKind::series).errorAs<M3UPlaylistError>(), M3UPlaylistError::httpStatus(500));
        m_server.route(path, { 200, {}, {}, library() });
        QVERIFY(items(source, VODKind::movie).value);
        // One first load, two failed ones and one after the route recovered make four.
        QCOMPARE(m_server.requestCount(path), 4);
    }

    // The download succeeds here and only the parse fails, as the text starts with an entry
    // instead of #EXTM3U. The file must be removed on this path too.
    void downloadedPlaylistWithoutHeaderIsRemoved()
    {
        const QString path = route({ 200, {}, {}, "#EXTINF:-1,Film\nhttp://s.example/f.mp4\n" });
        const auto outcome = items(remote(path), VODKind::movie);
        QCOMPARE(outcome.errorAs<M3UParseError>(), M3UParseError(M3UParseError::Case::missingHeader));
        QCOMPARE(m_downloads->size(), 1);
        QVERIFY(!QFile::exists(m_downloads->first()));
    }

    // A local playlist belongs to the user: it is read where it lies, without a download, and must
    // still exist afterwards.
    void localPlaylistReadInPlace()
    {
        const QString file = m_dir.filePath("library.m3u");
        QVERIFY(QFile::copy(TestSupport::dataPath("m3u/library.m3u"), file));
        const auto outcome = items(provider(*Url::fromLocalFile(file)), VODKind::series);
        compareItems(*outcome.value, libraryContent().series);
        QVERIFY(QFile::exists(file));
        QVERIFY(m_downloads->isEmpty());

        // A local file that does not exist is reported as a FileError, not as an empty library.
        const auto missing = items(provider(*Url::fromLocalFile(m_dir.filePath("none.m3u"))), VODKind::movie);
        QVERIFY(missing.errorAs<FileError>());
    }

    // Details are built from the item passed in: for a movie only the extension is filled, for a
    // series its seasons are handed on.
    void details()
    {
        const M3UVODProvider source = remote(route({ 200, {}, {}, library() }));
        const M3UVODIndex::Content content = libraryContent();
        MovieDetail movie = *waitForOutcome(source.fetchMovieDetail(content.movies.first())).value;
        QCOMPARE(movie, (MovieDetail { {}, {}, {}, {}, {}, {}, {}, {}, QStringLiteral("mkv") }));
        SeriesDetail series = *waitForOutcome(source.fetchSeriesDetail(content.series.last())).value;
        QCOMPARE(series.seasons, *content.series.last().seasons);
        QCOMPARE(series.plot, std::nullopt);
        // An item without seasons gives an empty list rather than an error.
        VODItem bare = content.series.first();
        bare.seasons.reset();
        QCOMPARE(waitForOutcome(source.fetchSeriesDetail(bare)).value->seasons, QList<Season>());
        QCOMPARE(m_server.requestCount("/library/"), 0);
    }
};

// Runs with a QCoreApplication, which supplies the event loop for the server and the tasks without
// needing a display.
QTEST_GUILESS_MAIN(M3UVODIndexTest)
#include "M3UVODIndexTest.moc"
