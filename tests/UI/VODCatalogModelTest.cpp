/*
 * Drives a VOD catalog model through loading, refreshing, group reads and next-episode lookups,
 * mostly against fakes and once against a real HTTP client talking to a loopback server. Before
 * each test, init() builds a fresh store, credentials and providers; the test then sets lists,
 * delays or a failure, builds the model and awaits its tasks. Store, portal provider and model
 * share one manual clock, so cache ages and queued delays pass only when a test moves it. What the
 * model builder reads while it runs, such as the playlist switch, has to be set before it is
 * called.
 */
#include "UI/Library/VODCatalogModel.h"

#include "Core/Runtime/LiveTVError.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamError.h"
#include "UI/Library/VODLoadErrorMessage.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace RecordBuilders;

namespace {

// Store, credentials and model are all addressed with this one ID. A test that used another for
// one of them would look at an empty cache or find no credentials.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{0d5e8a61-2f3b-4c7d-9e10-7a4b6c2d8f93}"));

// A source whose answers to the whole list wait on the clock while delays are queued.
class SlowProvider : public FakeVODProvider
{
public:
    // Not owned. While it is null, queued delays are ignored and the answer comes without a wait;
    // init() sets it for the portal provider only.
    ManualClock *clock = nullptr;
    // Seconds, one entry used up per fetch in call order. Once the list is empty, later fetches
    // answer without waiting.
    QList<double> delays;

    // The base class is asked only after the wait, so the list or failure it answers with is the
    // one set when the delay ends, not the one set when the fetch began.
    QCoro::Task<QList<VODItem>> fetchItems(VODKind kind) const override
    {
        // The interface makes fetching const, but a queued delay has to be removed when it is
        // used, or every later fetch would wait for the same one.
        auto *self = const_cast<SlowProvider *>(this);
        if (clock && !self->delays.isEmpty())
            co_await clock->sleep(self->delays.takeFirst());
        co_return co_await FakeVODProvider::fetchItems(kind);
    }
};

// A library store whose group reads wait on the clock for the delay set per group, and fail for
// the groups listed as failing.
class SlowGroupStore : public FakeVODRepository
{
public:
    using FakeVODRepository::FakeVODRepository;

    // Not owned. It has to be set before a group with a delay is read, because the read uses it
    // without a null check.
    ManualClock *clock = nullptr;
    // Seconds by group name. Unlike the provider's queue these are not used up: each read of the
    // group waits again until the test removes the entry.
    QHash<QString, double> delays;
    QSet<QString> failing;

    // Delay and failure are both looked up before the wait. A test can therefore change either
    // while a read is held, and the held read still ends the way it was set up when it began.
    QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit) override
    {
        const double delay = delays.value(groupName);
        const bool fails = failing.contains(groupName);
        if (delay > 0)
            co_await clock->sleep(delay);
        // Thrown after the wait, so a group with both settings fails late rather than at once.
        if (fails)
            throw FakeError(QStringLiteral("Die Gruppe ist weg."));
        co_return co_await FakeVODRepository::itemsInGroup(profileID, kind, groupName, limit);
    }
};

// Keeps the order of the rows, so comparing the result checks both which posters are shown and how
// they are sorted.
QStringList rowIDs(const RowList &list)
{
    QStringList ids;
    for (const RowList::Row &row : list.rows())
        ids.append(row.id);
    return ids;
}

// The ID is independent of season and number, which lets a test list episodes out of order and
// still tell by ID which one was picked.
Episode episode(qint64 id, qint64 season, qint64 number)
{
    Episode e;
    e.id = id;
    e.seasonNumber = season;
    e.episodeNumber = number;
    e.title = QStringLiteral("Folge %1").arg(number);
    e.containerExtension = QStringLiteral("mkv");
    return e;
}

// The default series ID 77 is the one the tests register details for. Series and group name differ
// on purpose from those of the cached series in nextEpisode(), so a test can tell whether a name
// came from the cache or from this target.
PlaybackTarget endedEpisode(qint64 id, std::optional<qint64> seriesID = 77)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::episode;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mkv");
    target.title = QStringLiteral("Folge");
    target.seriesID = seriesID;
    target.seriesName = QStringLiteral("Bergdoktor");
    target.groupName = QStringLiteral("Heimat");
    return target;
}

}

// Holds the parts a model is built from, so that a test can change them before and after building
// it. Qt Test keeps one object for the whole run, which is why init() has to put every switch and
// fake back to its default.
class VODCatalogModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<PersistedVODRepository> m_store;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::shared_ptr<SlowProvider> m_provider;
    std::shared_ptr<SlowProvider> m_playlistProvider;
    // Read through a callback whenever the model asks, so a change also reaches a model that
    // already exists.
    bool m_autoRefresh = true;
    // Read once, when model() builds the factory. Changing it afterwards has no effect on a model
    // already built.
    bool m_playlistLibrary = false;
    // Numbers the stores. The folder is shared by the whole run, so a reused name would let one
    // test find the items another one imported.
    int m_storeCount = 0;

    // The callbacks capture this object and read its members at call time, so a provider replaced
    // after building is the one used next. Without a repository of its own a test gets the
    // persisted store that importCached() fills.
    std::unique_ptr<VODCatalogModel> model(
        VODKind kind = VODKind::movie, std::shared_ptr<VODRepository> repository = nullptr)
    {
        Profile profile;
        profile.id = kProfileID;
        profile.name = QStringLiteral("Zuhause");
        // Left empty unless the playlist switch is on. An empty factory is how the model learns
        // that a playlist source offers no library.
        VODCatalogModel::PlaylistProviderFactory playlist;
        if (m_playlistLibrary)
            playlist = [this](Url) -> std::shared_ptr<VODProviding> { return m_playlistProvider; };
        return std::make_unique<VODCatalogModel>(
            kind, profile, repository ? repository : m_store, m_credentials,
            [this](XtreamCredentials) -> std::shared_ptr<VODProviding> { return m_provider; },
            [this] { return m_autoRefresh; }, m_clock, playlist);
    }

    // Fills the store as if the import had happened earlier. The clock goes back by the age, the
    // import is stamped, and the clock returns: with an age of 86400 the cache is exactly one day
    // old. A negative age stamps it in the future.
    void importCached(QList<VODItem> items, double ageSeconds, VODKind kind = VODKind::movie)
    {
        const Instant now = m_clock->now();
        m_clock->setNow(now.addingSeconds(-ageSeconds));
        // The import has to be finished before the clock is put back, or it could be stamped with
        // the present time and the age would be lost.
        awaitTask(m_store->importItems(kProfileID, kind, FakeStreams::of(std::move(items))));
        m_clock->setNow(now);
    }

    // Gives two groups with the defaults: two items in the first and one in the second. Tests rely
    // on these counts, on that group order and on the IDs 1 to 3.
    static QList<VODItem> movies(const QString &group = QStringLiteral("Krimi"))
    {
        return { vodItem(VODKind::movie, 1, group), vodItem(VODKind::movie, 2, group),
            vodItem(VODKind::movie, 3, QStringLiteral("Drama")) };
    }

    // Listed out of order at both levels: season 2 before season 1, and episode 12 before 11. The
    // expected path is 12, 11, 21, 22, so seasons go by number while the episodes inside a season
    // keep the order of the source.
    static SeriesDetail seasonsTwoThenOne()
    {
        SeriesDetail detail;
        Season two;
        two.number = 2;
        two.episodes = { episode(21, 2, 1), episode(22, 2, 2) };
        Season one;
        one.number = 1;
        one.episodes = { episode(12, 1, 2), episode(11, 1, 1) };
        detail.seasons = { two, one };
        return detail;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and again before every data row, so rows cannot
    // influence each other through the store or the fakes.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_clock = std::make_shared<ManualClock>();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("VOD%1").arg(++m_storeCount);
        configuration.folder = m_folder.path();
        // The store gets the manual clock too. Import times and the model's idea of now then come
        // from the same source, which the age checks depend on.
        m_store = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration, m_clock));
        m_credentials = std::make_shared<FakeCredentialStore>();
        // Portal credentials are the default; tests of a playlist or of missing credentials
        // overwrite or delete them before loading.
        m_credentials->saveCredentials(portal(), kProfileID);
        m_provider = std::make_shared<SlowProvider>();
        m_provider->clock = m_clock.get();
        m_playlistProvider = std::make_shared<SlowProvider>();
        m_autoRefresh = true;
        m_playlistLibrary = false;
    }

    // An absent cache age means nothing was imported before. The source column is a keyword that
    // firstLoad() turns into lists, failures and credentials, and fetches counts the requests of
    // both providers together.
    void firstLoad_data()
    {
        QTest::addColumn<std::optional<double>>("cacheAge");
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<QString>("source");
        QTest::addColumn<LoadPhase>("phase");
        QTest::addColumn<int>("fetches");
        QTest::addColumn<QStringList>("groups");

        // The cached and the imported list differ in their first group, so the group names alone
        // show which of the two ended up on screen.
        const QStringList imported { QStringLiteral("Neu"), QStringLiteral("Drama") };
        const QStringList cached { QStringLiteral("Krimi"), QStringLiteral("Drama") };
        const LoadPhase ready = LoadPhase::readyPhase();
        QTest::newRow("empty cache imports") << std::optional<double>() << true << "portal" << ready << 1 << imported;
        // The switch governs only the renewal of an old cache. With nothing stored the first load
        // has to fetch anyway, or the page would stay empty.
        QTest::newRow("empty cache, automatic refresh off")
            << std::optional<double>() << false << "portal" << ready << 1 << imported;
        QTest::newRow("empty source is ready and empty")
            << std::optional<double>() << true << "empty" << ready << 1 << QStringList();
        // The limit is one day, inclusive: at 86399 seconds the cache is used as it is, at 86400
        // it is fetched again.
        QTest::newRow("fresh cache") << std::optional<double>(86399) << true << "portal" << ready << 0 << cached;
        QTest::newRow("day-old cache") << std::optional<double>(86400) << true << "portal" << ready << 1 << imported;
        QTest::newRow("day-old cache, automatic refresh off")
            << std::optional<double>(86400) << false << "portal" << ready << 0 << cached;
        // A negative age, as after the system clock was set back, counts as fresh and causes no
        // fetch.
        QTest::newRow("cache from the future")
            << std::optional<double>(-600) << true << "portal" << ready << 0 << cached;
        // One fetch is made and fails, yet the phase is ready, because there are stored items to
        // show.
        QTest::newRow("day-old cache, failing source")
            << std::optional<double>(90000) << true << "failing" << ready << 1 << cached;
        // Missing credentials end the load before any provider is asked, hence zero fetches. The
        // same goes for a playlist without a library.
        QTest::newRow("no credentials") << std::optional<double>() << true << "none"
                                        << LoadPhase::failure(QStringLiteral(
                                               "Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden."))
                                        << 0 << QStringList();
        QTest::newRow("playlist without library")
            << std::optional<double>() << true << "playlist"
            << LoadPhase::failure(QStringLiteral("Diese Quelle enthält keine Filme und Serien.")) << 0 << QStringList();
        QTest::newRow("playlist with library")
            << std::optional<double>() << true << "playlist library" << ready << 1 << imported;
        QTest::newRow("source fails with its message")
            << std::optional<double>() << true << "failing"
            << LoadPhase::failure(QStringLiteral("Der Server ist nicht erreichbar.")) << 1 << QStringList();
        // The exception here is a plain standard one, whose text is not meant for users, so the
        // general sentence is expected instead of it.
        QTest::newRow("source fails without a message")
            << std::optional<double>() << true << "broken"
            << LoadPhase::failure(QStringLiteral("Die Inhalte konnten nicht geladen werden.")) << 1 << QStringList();
    }

    void firstLoad()
    {
        QFETCH(std::optional<double>, cacheAge);
        QFETCH(bool, autoRefresh);
        QFETCH(QString, source);
        QFETCH(LoadPhase, phase);
        QFETCH(int, fetches);
        QFETCH(QStringList, groups);

        if (cacheAge)
            importCached(movies(), *cacheAge);
        m_autoRefresh = autoRefresh;
        const QList<VODItem> fromSource { vodItem(VODKind::movie, 5, QStringLiteral("Neu")),
            vodItem(VODKind::movie, 6, QStringLiteral("Drama")) };
        // The source answers with items 5 and 6, which are not in the cached list, so an import
        // replaces the first group and cuts the other to a new item.
        m_provider->movies = source == QStringLiteral("empty") ? QList<VODItem>() : fromSource;
        m_playlistProvider->movies = fromSource;
        if (source == QStringLiteral("failing"))
            m_provider->failure = FakeError::make(QStringLiteral("Der Server ist nicht erreichbar."));
        if (source == QStringLiteral("broken"))
            m_provider->failure = std::make_exception_ptr(std::runtime_error("socket"));
        if (source == QStringLiteral("none"))
            m_credentials->deleteCredentials(kProfileID);
        // Matches both playlist keywords. Only the factory set up below separates a playlist with
        // a library from one without.
        if (source.startsWith(QStringLiteral("playlist")))
            m_credentials->saveCredentials(remotePlaylist(), kProfileID);
        m_playlistLibrary = source == QStringLiteral("playlist library");

        // Built only now, because the builder looks at the playlist switch and the stored
        // credentials should already be those of the row.
        auto catalog = model();
        // A new model is loading before anyone calls load(), so the page never starts with an
        // empty ready state.
        QCOMPARE(catalog->phase(), LoadPhase::loadingPhase());
        awaitTask(catalog->load());

        QCOMPARE(catalog->phase(), phase);
        // The sum is enough: it proves the number of fetches, while the group names prove that
        // items arrived from the expected side.
        QCOMPARE(int(m_provider->itemRequests.size() + m_playlistProvider->itemRequests.size()), fetches);
        QStringList names;
        for (const ChannelGroup &group : catalog->groups())
            names.append(group.name);
        QCOMPARE(names, groups);
        QVERIFY(!catalog->isRefreshing());
        // A stale refresh that failed tells through errorMessage and leaves the cache shown.
        QCOMPARE(catalog->hasError(), cacheAge && source == QStringLiteral("failing"));
    }

    // A failed phase is left by calling load() again, whereas a ready phase makes load() a no-op.
    // The row counts of the list model are checked along with the groups, since both have to
    // follow the import.
    void readyLoadDoesNothingAndFailedLoadRetries()
    {
        m_provider->movies = movies();
        m_provider->failure = FakeError::make(QStringLiteral("Der Server ist nicht erreichbar."));
        auto catalog = model();
        // Checks the model's signals against its contents during the whole test and reports a
        // mismatch as a test failure, which a comparison of the final rows would miss.
        QAbstractItemModelTester tester(catalog->groupList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        awaitTask(catalog->load());
        QCOMPARE(catalog->phase().phaseCase(), LoadPhase::failed);

        QSignalSpy phases(catalog.get(), &VODCatalogModel::phaseChanged);
        m_provider->failure = nullptr;
        awaitTask(catalog->load());
        QCOMPARE(catalog->phase(), LoadPhase::readyPhase());
        // Two changes mean the retry does not jump from failed to ready: it passes through one
        // phase in between, so the page can show that work is going on.
        QCOMPARE(phases.count(), 2);
        QCOMPARE(catalog->groups().size(), 2);
        QCOMPARE(catalog->groups().first().channelCount, 2);
        QCOMPARE(catalog->groupList()->rowCount(), 2);
        QCOMPARE(catalog->groupList()->index(0).data(VODGroupList::CountRole).toLongLong(), 2);

        // Once ready, a load looks at nothing, not even the age of the cache.
        m_clock->advance(200000);
        awaitTask(catalog->load());
        // One request failed and one succeeded; the third load added none.
        QCOMPARE(m_provider->itemRequests.size(), 2);
    }

    void failedRefreshKeepsWhatIsShown()
    {
        importCached(movies(), 10);
        auto catalog = model();
        awaitTask(catalog->load());
        // Attached after the first load, so that it counts only the refresh: one change when it
        // starts and one when it ends, even though it fails.
        QSignalSpy refreshing(catalog.get(), &VODCatalogModel::isRefreshingChanged);
        m_provider->failure = FakeError::make(QStringLiteral("Der Server ist nicht erreichbar."));
        awaitTask(catalog->refresh());
        QCOMPARE(catalog->phase(), LoadPhase::readyPhase());
        QCOMPARE(catalog->groups().size(), 2);
        QCOMPARE(catalog->errorMessage(), QStringLiteral("Der Server ist nicht erreichbar."));
        QVERIFY(!catalog->isRefreshing());
        QCOMPARE(refreshing.count(), 2);

        // A later refresh that works leaves the message to the screen that shows it.
        m_provider->failure = nullptr;
        m_provider->movies = { vodItem(VODKind::movie, 9, QStringLiteral("Neu")) };
        awaitTask(catalog->refresh());
        QCOMPARE(catalog->groups().size(), 1);
        QVERIFY(catalog->hasError());
        catalog->clearError();
        QCOMPARE(catalog->errorMessage(), QString());
    }

    // A list without a single item, where items are stored, is a bad answer: the stored list
    // stays, in the store and on screen, and the refresh fails with the library's words.
    void anEmptyAnswerKeepsTheStoredListAndFails()
    {
        // Ten seconds old, so load() makes no request and the single one counted below belongs to
        // the refresh.
        importCached(movies(), 10);
        auto catalog = model();
        awaitTask(catalog->load());
        const QList<ChannelGroup> shown = catalog->groups();
        QCOMPARE(shown.size(), 2);
        m_provider->movies = {};
        awaitTask(catalog->refresh());
        QCOMPARE(m_provider->itemRequests.size(), 1);
        QCOMPARE(catalog->groups(), shown);
        // Read from the store itself, because a model that merely kept its old groups on screen
        // would pass the previous check even if the stored items were gone.
        QCOMPARE(awaitTask(m_store->groups(kProfileID, VODKind::movie)), shown);
        QCOMPARE(catalog->errorMessage(), QStringLiteral("Die Inhalte konnten nicht geladen werden."));
    }

    // Four callers, one fetch. Whoever arrives while an import runs waits for that import and gets
    // its outcome, whether it succeeded or failed.
    void overlappingRefreshesAndLoadsJoin()
    {
        m_provider->movies = movies();
        // Only one delay is queued. It keeps the first fetch open while the other three callers
        // arrive; without it the load would be over before they could join.
        m_provider->delays = { 5 };
        auto catalog = model();
        StartedTask<void> load(catalog->load());
        StartedTask<void> secondLoad(catalog->load());
        StartedTask<void> refresh(catalog->refresh());
        StartedTask<void> secondRefresh(catalog->refresh());
        QVERIFY(catalog->isRefreshing());
        QCOMPARE(catalog->phase(), LoadPhase::loadingPhase());
        m_clock->advance(5);
        load.result();
        secondLoad.result();
        refresh.result();
        secondRefresh.result();
        QCOMPARE(m_provider->itemRequests.size(), 1);
        QCOMPARE(catalog->phase(), LoadPhase::readyPhase());
        QVERIFY(!catalog->isRefreshing());

        // A refresh that starts while another is running shares its failure.
        m_provider->delays = { 5 };
        m_provider->failure = FakeError::make(QStringLiteral("Der Server ist nicht erreichbar."));
        StartedTask<void> first(catalog->refresh());
        StartedTask<void> joined(catalog->refresh());
        m_clock->advance(5);
        first.result();
        joined.result();
        // One request from the first half and one here, although two refreshes were started.
        QCOMPARE(m_provider->itemRequests.size(), 2);
        QVERIFY(catalog->hasError());
        QVERIFY(!catalog->isRefreshing());
    }

    // Destroys the model while one refresh is running and two callers have joined. None of the
    // tasks may hang or touch the model afterwards.
    void modelGoneWhileJoined()
    {
        m_provider->movies = movies();
        m_provider->delays = { 5 };
        auto catalog = model();
        StartedTask<void> refresh(catalog->refresh());
        StartedTask<void> joined(catalog->refresh());
        StartedTask<void> load(catalog->load());
        catalog.reset();
        // Callers that waited for the running import end with the model.
        QVERIFY(joined.isDone());
        // The import itself is still asleep on the clock. Moving the clock wakes it without its
        // model, and it has to come to an end all the same.
        m_clock->advance(5);
        refresh.result();
        load.result();
    }

    void itemsOfAGroup()
    {
        QList<VODItem> many;
        // One more than the limit of 300 the model passes on for a group, so the cut can be seen.
        for (int i = 1; i <= 301; ++i)
            many.append(vodItem(VODKind::series, i, QStringLiteral("Krimi")));
        importCached(many, 10, VODKind::series);
        auto catalog = model(VODKind::series);
        const QList<VODItem> items = awaitTask(catalog->items(QStringLiteral("Krimi")));
        QCOMPARE(items.size(), 300);
        QCOMPARE(items.first().sourceID, 1);
        // Group names are matched exactly, including case.
        QVERIFY(awaitTask(catalog->items(QStringLiteral("krimi"))).isEmpty());
    }

    // Loading posters returns no task, so the outcome is awaited through the list and the failure
    // flag. Each load has to be tied to the latest chosen group, since answers can arrive in
    // another order than the requests.
    void postersOfTheShownGroup()
    {
        auto store = std::make_shared<SlowGroupStore>(m_clock);
        store->clock = m_clock.get();
        awaitTask(store->importItems(kProfileID, VODKind::movie, FakeStreams::of(movies())));
        auto catalog = model(VODKind::movie, store);
        QAbstractItemModelTester tester(catalog->itemList(), QAbstractItemModelTester::FailureReportingMode::QtTest);

        // A slow answer for a group the user has left never replaces the posters of the one shown.
        store->delays.insert(QStringLiteral("Krimi"), 5);
        // This read sleeps for five seconds on the clock; the one started next has no delay and
        // overtakes it.
        catalog->loadItems(QStringLiteral("Krimi"));
        catalog->loadItems(QStringLiteral("Drama"));
        QTRY_COMPARE(rowIDs(*catalog->itemList()), QStringList { QStringLiteral("movie-3") });
        m_clock->advance(5);
        // Gives the late answer the chance to arrive. Without it the next check could pass only
        // because the answer was still on its way.
        QCoreApplication::processEvents();
        QCOMPARE(rowIDs(*catalog->itemList()), QStringList { QStringLiteral("movie-3") });
        QCOMPARE(catalog->shownItem(QStringLiteral("movie-3"))->name, QStringLiteral("movie 3"));
        // The lookup covers the shown posters only: this item exists in the store, but in the
        // group that was left.
        QCOMPARE(catalog->shownItem(QStringLiteral("movie-1")), std::nullopt);

        // A failed load keeps what is shown and tells the page only, not the alert.
        store->delays.clear();
        store->failing.insert(QStringLiteral("Krimi"));
        catalog->loadItems(QStringLiteral("Krimi"));
        QTRY_VERIFY(catalog->itemsFailed());
        QCOMPARE(rowIDs(*catalog->itemList()), QStringList { QStringLiteral("movie-3") });
        QCOMPARE(catalog->errorMessage(), QString());

        // No group to show empties the grid; the failure stays until a load works.
        catalog->clearItems();
        QCOMPARE(rowIDs(*catalog->itemList()), QStringList());
        QVERIFY(catalog->itemsFailed());
        catalog->loadItems(QStringLiteral("Drama"));
        QTRY_VERIFY(!catalog->itemsFailed());
        QCOMPARE(rowIDs(*catalog->itemList()), QStringList { QStringLiteral("movie-3") });
    }

    // The expected value is the stream ID of the following episode, or nothing. The last row uses
    // an ID that the series does not list.
    void nextEpisode_data()
    {
        QTest::addColumn<PlaybackTarget>("ended");
        QTest::addColumn<std::optional<qint64>>("next");
        PlaybackTarget movie = endedEpisode(11);
        movie.kind = PlaybackTarget::Kind::movie;
        QTest::newRow("movie") << movie << std::optional<qint64>();
        QTest::newRow("episode without series") << endedEpisode(11, std::nullopt) << std::optional<qint64>();
        QTest::newRow("within a season, as listed") << endedEpisode(12) << std::optional<qint64>(11);
        QTest::newRow("last of season one") << endedEpisode(11) << std::optional<qint64>(21);
        QTest::newRow("last of the last season") << endedEpisode(22) << std::optional<qint64>();
        QTest::newRow("unknown episode") << endedEpisode(99) << std::optional<qint64>();
    }

    void nextEpisode()
    {
        QFETCH(PlaybackTarget, ended);
        QFETCH(std::optional<qint64>, next);
        // Name and group differ from those in the ended target, which makes visible that the
        // cached series wins over what the target says.
        VODItem series
            = vodItem(VODKind::series, 77, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Der Doktor"));
        series.posterURL = url(QStringLiteral("http://posters.example/77.jpg"));
        importCached({ series }, 10, VODKind::series);
        m_provider->seriesDetails.insert(77, seasonsTwoThenOne());
        auto catalog = model(VODKind::series);

        const std::optional<PlaybackTarget> target = awaitTask(catalog->nextEpisode(ended));
        // Reduced to the ID because the data table knows only that; names and poster are checked
        // separately below.
        QCOMPARE(target ? std::optional(target->streamID) : std::nullopt, next);
        if (target) {
            // The series as the cache has it.
            QCOMPARE(target->seriesName, std::optional(QStringLiteral("Der Doktor")));
            QCOMPARE(target->groupName, std::optional(QStringLiteral("Drama")));
            QCOMPARE(target->posterURL, series.posterURL);
            QCOMPARE(target->subtitle.value_or(QString()).startsWith(QStringLiteral("Der Doktor · S")), true);
        }
    }

    // Series details are fetched once and kept by series ID until an import succeeds. Nothing is
    // imported here at first, so the names have to be taken over from the ended target.
    void nextEpisodeCachesTheSeries()
    {
        m_provider->seriesDetails.insert(77, seasonsTwoThenOne());
        auto catalog = model(VODKind::series);
        // Not in the cache: the ended target names the series.
        const std::optional<PlaybackTarget> next = awaitTask(catalog->nextEpisode(endedEpisode(21)));
        QVERIFY(next);
        QCOMPARE(next->streamID, 22);
        QCOMPARE(next->seriesName, std::optional(QStringLiteral("Bergdoktor")));
        QCOMPARE(next->groupName, std::optional(QStringLiteral("Heimat")));
        QCOMPARE(next->subtitle, std::optional(QStringLiteral("Bergdoktor · S2 E2")));
        QCOMPARE(catalog->seriesCache().keys(), QList<qint64> { 77 });

        awaitTask(catalog->nextEpisode(endedEpisode(11)));
        // The lookup for another episode of the same series was answered from the cache.
        QCOMPARE(m_provider->detailRequests.size(), 1);

        // A new import may list other episodes: the cache goes with every successful sync.
        m_provider->series = { vodItem(VODKind::series, 77, QStringLiteral("Heimat")) };
        awaitTask(catalog->refresh());
        QVERIFY(catalog->seriesCache().isEmpty());
        awaitTask(catalog->nextEpisode(endedEpisode(11)));
        QCOMPARE(m_provider->detailRequests.size(), 2);
    }

    // An unknown series and missing credentials both give no next episode instead of an exception,
    // since the end of an episode must not turn into an error for the viewer.
    void nextEpisodeFailuresGiveNone()
    {
        auto catalog = model(VODKind::series);
        // The source does not know the series: logged, nothing cached, the next lookup asks again.
        QVERIFY(!awaitTask(catalog->nextEpisode(endedEpisode(11))));
        QVERIFY(catalog->seriesCache().isEmpty());
        m_credentials->deleteCredentials(kProfileID);
        QVERIFY(!awaitTask(catalog->nextEpisode(endedEpisode(11))));
        // Only the first lookup reached the source. It left nothing in the cache, and the second
        // ended earlier, at the missing credentials.
        QCOMPARE(m_provider->detailRequests.size(), 1);
    }

    // Runs the model with the real client instead of a fake provider, so requests, JSON decoding,
    // storing and error texts are checked as one chain.
    void loadsFromAPortal()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // One path serves all actions, so the handler tells them apart by the query. Unknown
        // actions get 404, which would make a wrong request show up as a failure.
        server.route(QStringLiteral("/player_api.php"), [](const LoopbackHttpServer::Request &request) {
            LoopbackHttpServer::Response response;
            response.headers = { { "Content-Type", "application/json" } };
            if (request.query.endsWith(QStringLiteral("action=get_vod_categories")))
                response.body = R"([{"category_id":"3","category_name":"Krimi"}])";
            else if (request.query.endsWith(QStringLiteral("action=get_vod_streams")))
                response.body = R"([{"name":"Tatort","stream_id":7,"category_id":"3","added":"1700000000"},
                    {"name":"Polizeiruf","stream_id":8,"category_id":"3"}])";
            else if (request.query.contains(QStringLiteral("action=get_vod_info")))
                response.body
                    = R"({"info":{"plot":"Ein Fall."},"movie_data":{"stream_id":7,"container_extension":"mkv"}})";
            else
                response.status = 404;
            return response;
        });
        auto http = std::make_shared<URLSessionHTTPClient>(20);
        const XtreamCredentials credentials { url(server.address()), QStringLiteral("anna"), QStringLiteral("geheim") };
        m_credentials->saveCredentials(SourceCredentials::xtream(credentials), kProfileID);
        Profile profile;
        profile.id = kProfileID;
        // Built by hand because the shared builder always hands out the fake provider. The client
        // factory holds the HTTP client by shared pointer, so the client lives as long as the
        // factory does.
        VODCatalogModel catalog(
            VODKind::movie, profile, m_store, m_credentials,
            [http](XtreamCredentials portal) -> std::shared_ptr<VODProviding> {
                return std::make_shared<XtreamClient>(portal, http);
            },
            [] { return true; }, m_clock, {});
        awaitTask(catalog.load());
        QCOMPARE(catalog.phase(), LoadPhase::readyPhase());
        // The streams carry only category ID 3; the name comes from the category list, so both
        // answers had to be joined.
        QCOMPARE(catalog.groups(), (QList<ChannelGroup> { ChannelGroup { QStringLiteral("Krimi"), 2 } }));
        const QList<VODItem> items = awaitTask(catalog.items(QStringLiteral("Krimi")));
        QCOMPARE(items.size(), 2);
        // The server gives the same details for either item, so the check does not depend on which
        // of the two comes first.
        const MovieDetail detail = awaitTask(catalog.movieDetail(items.first()));
        QCOMPARE(detail.plot, std::optional(QStringLiteral("Ein Fall.")));
        QCOMPARE(detail.containerExtension, std::optional(QStringLiteral("mkv")));

        // A portal that refuses the account tells the user in its own words.
        server.route(QStringLiteral("/player_api.php"), LoopbackHttpServer::Response { 401 });
        awaitTask(catalog.refresh());
        QCOMPARE(catalog.errorMessage(), XtreamError::invalidCredentials().userMessage());
    }

    // An error that brings its own user text keeps it; one without such a text, whether from the
    // application or foreign, gets the general sentence.
    void errorMessages_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("own message") << FakeError::make(QStringLiteral("Kaputt.")) << QStringLiteral("Kaputt.");
        QTest::newRow("missing credentials")
            << std::make_exception_ptr(LiveTVError::missingCredentials())
            << QStringLiteral("Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.");
        QTest::newRow("generic application error")
            << std::make_exception_ptr(AppError()) << QStringLiteral("Die Inhalte konnten nicht geladen werden.");
        QTest::newRow("foreign error") << std::make_exception_ptr(std::runtime_error("x"))
                                       << QStringLiteral("Die Inhalte konnten nicht geladen werden.");
    }

    void errorMessages()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, message);
        QCOMPARE(vodLoadErrorMessage(failure), message);
    }
};

// Supplies the main function and the application object whose event loop the waiting tests need.
// The moc file has to be included below because the class with Q_OBJECT is declared in a source
// file and not in a header.
QTEST_MAIN(VODCatalogModelTest)
#include "VODCatalogModelTest.moc"
