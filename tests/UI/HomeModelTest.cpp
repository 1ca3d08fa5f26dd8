/*
 * Checks how HomeModel turns stored watch progress and imported titles into the rows of the home
 * page and into the snapshots it publishes for the shelf. init() fills the fixture with new stores
 * and a fake shelf; a test then saves progress, builds a model from those members, awaits load()
 * and looks at the rows and the published list. The lock and shelf switches stay in the fixture
 * and are read through callbacks, so a test may change them later and call shelfRulesChanged().
 * The static shelfItem() and featured() are tested from data tables without a load.
 */
#include "UI/Home/HomeModel.h"

#include "Data/Library/PersistedVODRepository.h"
#include "Data/Shelf/TopShelfStore.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeTopShelfPublisher.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Progress and titles are stored under this id and the model gets a profile with the same id,
// which is what lets its load find them.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5b9d3e2a-7c1f-4a8e-b6d0-2e4f6a8c0b1d}"));

// Id and title follow from the number: 4 gives the title Film 4 and later the row and shelf id
// movie-4. A test that needs an episode changes kind on the result, and the prefix becomes
// episode-.
PlaybackTarget movieTarget(qint64 id, const QString &group)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film %1").arg(id);
    target.groupName = group;
    return target;
}

// Channels made here share one group, so two with the same id compare as equal. The featured()
// cases need that to show when a favourite is skipped.
Channel live(const QString &id)
{
    return channel(id, QStringLiteral("News"));
}

}

class HomeModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Time moves when a test advances it and not by itself, so a snapshot's date can be compared
    // with now() exactly.
    std::shared_ptr<ManualClock> m_clock;
    // Optional because the store comes from open() in init(); the progress store is built on it
    // and has to be released first.
    std::optional<PersistedProfileRepository> m_profiles;
    // Held by interface so that failedReadsKeepTheRows() can put a fake in its place.
    std::shared_ptr<ProgressRepository> m_progress;
    std::shared_ptr<VODRepository> m_vod;
    // Kept as the fake's own type because the tests read its published list, which gains one
    // snapshot per write.
    std::shared_ptr<FakeTopShelfPublisher> m_shelf;
    // This switch and the locked groups are read at the moment the model asks, not copied when it
    // is built.
    bool m_shelfEnabled = true;
    QSet<QString> m_lockedGroups;
    // Not reset between tests: the rising number is what gives each run of init() store names of
    // its own.
    int m_storeCount = 0;

    // Hands over whatever the members hold at this moment, so a test that swaps a repository has
    // to do so before the call. Both callbacks capture the fixture, so the model must not outlive
    // it; the tests keep it in a local variable.
    std::unique_ptr<HomeModel> model()
    {
        Profile profile;
        profile.id = kProfileID;
        return std::make_unique<HomeModel>(
            profile, m_progress, m_shelf, [this] { return m_shelfEnabled; },
            [this](const WatchProgress &progress) {
                // True lets the title onto the shelf. The rows do not depend on it: the first test
                // expects all 15 of them although three titles are locked.
                return !m_lockedGroups.contains(progress.target.groupName.value_or(QString()));
            },
            m_vod, m_clock);
    }

    // Each a minute newer than the one before, so the newest is the last saved.
    void saveProgress(const QList<WatchProgress> &entries)
    {
        for (const WatchProgress &entry : entries) {
            m_clock->advance(60);
            // The caller's date is replaced on a copy, which is why the tests can pass an empty
            // Instant(). Given A and then B, B is stamped 60 seconds after A and so comes before
            // it in a list that starts with the newest.
            WatchProgress stamped = entry;
            stamped.updatedAt = m_clock->now();
            awaitTask(m_progress->saveProgress(stamped, kProfileID));
        }
    }

    // Reduces a snapshot to its ids, so that one comparison checks both the choice and the order
    // of the items.
    static QStringList ids(const QList<TopShelfItem> &items)
    {
        QStringList result;
        for (const TopShelfItem &item : items)
            result.append(item.id);
        return result;
    }

private Q_SLOTS:
    // QtTest runs this before each test function and again before each row of a data-driven one,
    // so no test sees what another has stored or published.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_clock = std::make_shared<ManualClock>();
        StoreConfiguration configuration;
        configuration.folder = m_folder.path();
        // The folder is shared by all tests, so the names have to differ: the first run opens
        // UserData1 and VOD1, the second UserData2 and VOD2. The number is raised here once and
        // reused for the VOD store.
        configuration.name = QStringLiteral("UserData%1").arg(++m_storeCount);
        m_profiles = PersistedProfileRepository::open(configuration, m_clock);
        m_progress = std::make_shared<PersistedProgressRepository>(*m_profiles, QStringLiteral("DEVICE-A"), m_clock);
        configuration.name = QStringLiteral("VOD%1").arg(m_storeCount);
        m_vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration, m_clock));
        m_shelf = std::make_shared<FakeTopShelfPublisher>();
        // The fixture object lives through all tests, so switches that one test has changed must
        // be put back.
        m_shelfEnabled = true;
        m_lockedGroups.clear();
    }

    // The progress store was made from *m_profiles and therefore goes before it. Models are locals
    // of the tests and have already given up their share of the repositories by now.
    void cleanup()
    {
        m_progress.reset();
        m_vod.reset();
        m_profiles.reset();
    }

    void loadReadsRowsAndPublishesTheShelf()
    {
        QList<WatchProgress> entries;
        // Prepending puts film 15 first and film 1 last, so film 1 gets the latest stamp and leads
        // the rows. Films 1 to 3 belong to the group that is locked below.
        for (int i = 1; i <= 15; ++i)
            entries.prepend(
                WatchProgress(movieTarget(i, i <= 3 ? QStringLiteral("Erwachsene") : QStringLiteral("Krimi")), 600,
                    3600, false, Instant()));
        saveProgress(entries);
        // Film 2 has no date and does not count as recent. Two of the three films remain, film 3
        // with 300 ahead of film 1 with 100.
        awaitTask(m_vod->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::movie, 1, QStringLiteral("A"), Instant(100)),
                vodItem(VODKind::movie, 2, QStringLiteral("A")),
                vodItem(VODKind::movie, 3, QStringLiteral("A"), Instant(300)) })));
        awaitTask(m_vod->importItems(kProfileID, VODKind::series,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::series, 9, QStringLiteral("B"), Instant(50)) })));
        m_lockedGroups = { QStringLiteral("Erwachsene") };

        auto home = model();
        // Attached before the load so that it watches the list while the rows arrive; a breach of
        // the item model rules is reported as a test failure.
        QAbstractItemModelTester tester(
            home->continueWatchingList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        awaitTask(home->load());
        QCOMPARE(home->continueWatching().size(), 15);
        QCOMPARE(home->continueWatchingList()->rowCount(), 15);
        QCOMPARE(home->continueWatchingList()->index(0).data(PosterList::IdRole).toString(), QStringLiteral("movie-1"));
        QCOMPARE(home->continueWatchingList()->index(0).data(PosterList::FractionRole).toDouble(), 600.0 / 3600.0);
        QCOMPARE(home->recentMovieList()->index(0).data(PosterList::IdRole).toString(), QStringLiteral("movie-3"));
        QCOMPARE(home->continueWatching().first().target.streamID, 1);
        QVERIFY(!home->loadFailed());
        QCOMPARE(m_shelf->published.size(), 1);
        const TopShelfSnapshot &snapshot = m_shelf->published.first();
        QStringList expected;
        // The three locked films are skipped and the shelf takes ten of the twelve others, so
        // movie-14 and movie-15, the oldest, fall off.
        for (int i = 4; i <= 13; ++i)
            expected.append(QStringLiteral("movie-%1").arg(i));
        QCOMPARE(ids(snapshot.items), expected);
        QCOMPARE(snapshot.updatedAt, m_clock->now());
        QCOMPARE(snapshot.items.first().deepLink.text(), QStringLiteral("zuvotv://play?item=movie-4"));
        QCOMPARE(snapshot.items.first().progress, 600.0 / 3600.0);
        QCOMPARE(home->recentMovies().size(), 2);
        QCOMPARE(home->recentMovies().first().sourceID, 3);
        QCOMPARE(home->recentSeries().size(), 1);
    }

    // Follows the number of snapshots step by step: 0 before the first load, 1 after it, 2 after
    // the lock, 3 once the shelf is switched off and 4 after the second load.
    void shelfFollowsItsRules()
    {
        // Film 2 is saved last, is therefore the newest and stands first on the shelf.
        saveProgress({ WatchProgress(movieTarget(1, QStringLiteral("Krimi")), 600, 3600, false, Instant()),
            WatchProgress(movieTarget(2, QStringLiteral("Drama")), 600, 3600, false, Instant()) });
        auto home = model();
        // Nothing was published yet: a rule change alone writes no shelf.
        home->shelfRulesChanged();
        QCOMPARE(m_shelf->published.size(), 0);
        awaitTask(home->load());
        QCOMPARE(ids(m_shelf->published.last().items),
            (QStringList { QStringLiteral("movie-2"), QStringLiteral("movie-1") }));

        // A category locked now leaves the shelf at once; a change that moves nothing writes nothing.
        m_lockedGroups = { QStringLiteral("Krimi") };
        home->shelfRulesChanged();
        QCOMPARE(m_shelf->published.size(), 2);
        QCOMPARE(ids(m_shelf->published.last().items), QStringList { QStringLiteral("movie-2") });
        home->shelfRulesChanged();
        QCOMPARE(m_shelf->published.size(), 2);

        // Switched off, the shelf is emptied, and every load writes it empty with a fresh date.
        m_shelfEnabled = false;
        home->shelfRulesChanged();
        QCOMPARE(m_shelf->published.size(), 3);
        QVERIFY(m_shelf->published.last().items.isEmpty());
        // Without this step the date check below could not tell a new snapshot from the one before
        // it.
        m_clock->advance(30);
        awaitTask(home->load());
        QCOMPARE(m_shelf->published.size(), 4);
        QVERIFY(m_shelf->published.last().items.isEmpty());
        QCOMPARE(m_shelf->published.last().updatedAt, m_clock->now());
    }

    void shelfFollowsTheSettingsAndTheLockList()
    {
        // Shares its group name with the film but is of another kind, so the test can tell a lock
        // on a series group from one on a movie group.
        PlaybackTarget episode = movieTarget(3, QStringLiteral("Krimi"));
        episode.kind = PlaybackTarget::Kind::episode;
        saveProgress({ WatchProgress(movieTarget(1, QStringLiteral("Krimi")), 600, 3600, false, Instant()),
            WatchProgress(episode, 600, 3600, false, Instant()) });
        // Settings and parental control are declared before the model, which receives pointers to
        // both. Locals are destroyed in reverse order, so the model goes first.
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        auto pins = std::make_shared<FakePINStore>();
        pins->setPIN(QStringLiteral("1234"));
        ParentalControl parental(kProfileID, &settings, pins, m_clock);
        Profile profile;
        profile.id = kProfileID;
        // Takes the two objects in place of the callbacks. The test never calls
        // shelfRulesChanged(), so the snapshots that follow show that the model reacts to changes
        // in both by itself.
        HomeModel home(profile, m_progress, m_shelf, &settings, &parental, m_vod, m_clock);
        awaitTask(home.load());
        QCOMPARE(ids(m_shelf->published.last().items),
            (QStringList { QStringLiteral("episode-3"), QStringLiteral("movie-1") }));

        // A series group of the name locks the episode only; an open unlock window changes nothing.
        parental.setLocked(true, GroupArea::series, QStringLiteral("Krimi"));
        QCOMPARE(ids(m_shelf->published.last().items), QStringList { QStringLiteral("movie-1") });
        QVERIFY(parental.unlock(QStringLiteral("1234")));
        QCOMPARE(ids(m_shelf->published.last().items), QStringList { QStringLiteral("movie-1") });
        // Counted from here because the lines above check what the last shelf holds, not how many
        // were written.
        const qsizetype published = m_shelf->published.size();
        settings.update([](AppSettings &changed) { changed.topShelfEnabled = false; });
        QCOMPARE(m_shelf->published.size(), published + 1);
        QVERIFY(m_shelf->published.last().items.isEmpty());
    }

    // Progress is position divided by duration and ends at 1: 900 of 1800 gives 0.5, while 2000 of
    // 1800 would give 1.11 and is cut. Without a duration there is nothing to divide, so the
    // result is 0, or 1 if the title is marked as watched.
    void shelfItems_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("progress");
        QTest::newRow("no duration") << 600.0 << 0.0 << false << 0.0;
        QTest::newRow("watched") << 0.0 << 0.0 << true << 1.0;
        QTest::newRow("half") << 900.0 << 1800.0 << false << 0.5;
        QTest::newRow("past the end") << 2000.0 << 1800.0 << false << 1.0;
    }

    void shelfItems()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, watched);
        QFETCH(double, progress);
        PlaybackTarget target = movieTarget(5, QStringLiteral("Krimi"));
        // The title stays Film 5, but the item's id and its deep link now have to start with
        // episode-.
        target.kind = PlaybackTarget::Kind::episode;
        target.subtitle = QStringLiteral("Bergdoktor · S1 E2");
        target.posterURL = url(QStringLiteral("http://posters.example/5.jpg"));
        const TopShelfItem item = HomeModel::shelfItem(WatchProgress(target, position, duration, watched, Instant()));
        QCOMPARE(item.id, QStringLiteral("episode-5"));
        QCOMPARE(item.title, QStringLiteral("Film 5"));
        QCOMPARE(item.subtitle, target.subtitle);
        QCOMPARE(item.imageURL, target.posterURL);
        QCOMPARE(item.progress, progress);
        QCOMPARE(item.deepLink.text(), QStringLiteral("zuvotv://play?item=episode-5"));
    }

    void failedReadsKeepTheRows()
    {
        auto fakeProgress = std::make_shared<FakeProgressRepository>();
        auto fakeVOD = std::make_shared<FakeVODRepository>(m_clock);
        // Must happen before model() is called. The two local pointers keep the concrete types,
        // since failWith() is called through them.
        m_progress = fakeProgress;
        m_vod = fakeVOD;
        saveProgress({ WatchProgress(movieTarget(1, QStringLiteral("Krimi")), 600, 3600, false, Instant()) });
        awaitTask(fakeVOD->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::movie, 1, QStringLiteral("A"), Instant(100)) })));
        awaitTask(fakeVOD->importItems(kProfileID, VODKind::series,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::series, 2, QStringLiteral("A"), Instant(100)) })));
        auto home = model();
        awaitTask(home->load());
        QCOMPARE(m_shelf->published.size(), 1);

        // The continue-watching read fails: nothing changes, no shelf, no recent rows read.
        fakeProgress->failWith(FakeError::make());
        // Stays set through the third load too, where the progress read works again and this
        // failure is the one that shows.
        fakeVOD->failWith(FakeError::make());
        // Created after the successful load, so the one signal it counts is the change of
        // loadFailed from false to true.
        QSignalSpy failedChanged(home.get(), &HomeModel::loadFailedChanged);
        awaitTask(home->load());
        QVERIFY(home->loadFailed());
        QCOMPARE(failedChanged.count(), 1);
        QCOMPARE(home->continueWatching().size(), 1);
        QCOMPARE(m_shelf->published.size(), 1);

        // The recent movies fail: one line, both rows as they were.
        fakeProgress->failWith(nullptr);
        QtMessageRecorder messages;
        awaitTask(home->load());
        // Recent titles that can't be read are not a failure of the page: the flag goes back as
        // soon as the progress read succeeds.
        QVERIFY(!home->loadFailed());
        QCOMPARE(home->recentMovies().size(), 1);
        QCOMPARE(home->recentSeries().size(), 1);
        // Counts the messages that contain this text; a second line for the series would make it
        // 2.
        QCOMPARE(messages.messages().filter(QStringLiteral("Neuheiten nicht gelesen: ")).size(), 1);
    }

    // Replaces the fake shelf with the real store and reads the snapshot back through load(). The
    // null VOD repository leaves the recent rows empty and does not keep the shelf from being
    // written.
    void writesTheShelfFile()
    {
        saveProgress({ WatchProgress(movieTarget(1, QStringLiteral("Krimi")), 600, 3600, false, Instant()) });
        auto store = std::make_shared<TopShelfStore>(m_folder.filePath(QStringLiteral("topshelf.json")));
        Profile profile;
        profile.id = kProfileID;
        HomeModel home(
            profile, m_progress, store, [] { return true; }, [](const WatchProgress &) { return true; }, nullptr,
            m_clock);
        awaitTask(home.load());
        const std::optional<TopShelfSnapshot> written = store->load();
        QVERIFY(written);
        QCOMPARE(ids(written->items), QStringList { QStringLiteral("movie-1") });
        QVERIFY(home.recentMovies().isEmpty());
    }

    // Slides are titles to resume, then the last channel, then favourites, cut at the limit. In
    // the first row four titles give three slides, b follows as the last channel and is skipped as
    // a favourite, c takes the fifth place and d finds none.
    void featured_data()
    {
        QTest::addColumn<int>("progressCount");
        QTest::addColumn<std::optional<Channel>>("last");
        QTest::addColumn<QList<Channel>>("favorites");
        // A cell must have exactly the type of its column, hence qsizetype(5) and the explicit
        // std::optional below. A plain 5 is an int, which QtTest rejects where the two types
        // differ.
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QStringList>("slides");
        QTest::newRow("resume, last channel, a favourite")
            << 4 << std::optional(live(QStringLiteral("b"))) << QList<Channel> { live("b"), live("c"), live("d") }
            << qsizetype(5) << QStringList { "movie-1", "movie-2", "movie-3", "b", "c" };
        QTest::newRow("nothing") << 0 << std::optional<Channel>() << QList<Channel>() << qsizetype(5) << QStringList();
        // Favourites are compared with the last channel but not with one another, so c comes
        // twice.
        QTest::newRow("favourites repeat without a last channel")
            << 1 << std::optional<Channel>() << QList<Channel> { live("c"), live("c") } << qsizetype(5)
            << QStringList { "movie-1", "c", "c" };
        // Same id but another group: the comparison looks at more than the id, and both channels
        // stay.
        QTest::newRow("last channel differs from its favourite")
            << 0 << std::optional(channel(QStringLiteral("b"), QStringLiteral("Sport"))) << QList<Channel> { live("b") }
            << qsizetype(5) << QStringList { "b", "b" };
        // The limit holds for titles too: two of the three are left and the channel gets no place.
        QTest::newRow("limit") << 3 << std::optional(live("b")) << QList<Channel>() << qsizetype(2)
                               << QStringList { "movie-1", "movie-2" };
    }

    void featured()
    {
        QFETCH(int, progressCount);
        QFETCH(std::optional<Channel>, last);
        QFETCH(QList<Channel>, favorites);
        QFETCH(qsizetype, limit);
        QFETCH(QStringList, slides);
        QList<WatchProgress> progress;
        for (int i = 1; i <= progressCount; ++i)
            progress.append(WatchProgress(movieTarget(i, QStringLiteral("Krimi")), 600, 3600, false, Instant()));
        QStringList identities;
        const QList<HomeFeatured> result = HomeModel::featured(progress, last, favorites, limit);
        for (const HomeFeatured &slide : result)
            identities.append(slide.identity());
        QCOMPARE(identities, slides);
        // A slide has to hash like its identity(). The guard is needed because first() must not be
        // called on an empty list, which the row "nothing" produces.
        if (!result.isEmpty())
            QCOMPARE(qHash(result.first()), qHash(result.first().identity()));
    }
};

// Generates main(), which runs the private slots. The moc include has to follow because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(HomeModelTest)
#include "HomeModelTest.moc"
