/*
 * Loads the library's QML pages into a test scene, drives them with keys and clicks, and checks
 * both what is visible and what the models behind it hold. init() builds new stores, fakes and
 * models for a test and cleanup() takes them apart. A typical test imports items into m_store,
 * loads a page over a catalog model and moves the shared ManualClock on, because posters are
 * fetched only after CategorySplitModel::loadPause. Two kinds of waiting alternate: advance()
 * moves the models' time, while waitFor() and awaitTask() let the event loop finish the work that
 * this sets off. Portal requests end in m_provider and playback in m_engine, where the tests
 * prepare answers or read back what was asked.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Library/CategorySplitModel.h"
#include "UI/Library/MovieDetailModel.h"
#include "UI/Library/SeriesDetailModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Settings/SettingsModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The library pages over the real library and progress stores in a temporary folder, the real
// catalog, detail, organization, parental and movie player models, on the manual clock.

using namespace RecordBuilders;

namespace {

// Credentials, progress, imported items and parental control all use this one id, so what a test
// stores is what the models look up.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{7d1f0c2a-3b4e-4f5a-9c8d-2e1f0a3b4c5d}"));
const QString kPIN = QStringLiteral("2468");

// The library store with one group whose reads take a second on the test's clock, so that a test
// can overtake a load that is under way. Every read of a group is counted.
class SlowGroupStore : public VODRepository
{
public:
    // The clock has to be the one the tests advance; on another clock the delayed read would not
    // wake.
    SlowGroupStore(std::shared_ptr<VODRepository> store, std::shared_ptr<ManualClock> clock)
        : m_store(std::move(store))
        , m_clock(std::move(clock))
    { }

    // Group names in the order they were asked for, duplicates kept. A name is entered before any
    // delay, so a test can tell that a read has begun while its answer is still out.
    QStringList groupReads;

    QCoro::Task<> importItems(QUuid profileID, VODKind kind, Stream<VODItem> items) override
    {
        // The local copy lives in the coroutine's frame and keeps the real store alive across the
        // co_await, even if this wrapper is destroyed in the meantime. The other methods copy for
        // the same reason.
        const std::shared_ptr<VODRepository> store = m_store;
        co_await store->importItems(profileID, kind, std::move(items));
    }
    // Listing the groups is not counted, so groupReads stays empty as long as only the group names
    // have been loaded.
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID, VODKind kind) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->groups(profileID, kind);
    }
    // The answer is the real store's own, at most a second late: only the timing of "Langsam" is
    // altered, not its items.
    QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit) override
    {
        groupReads.append(groupName);
        const std::shared_ptr<VODRepository> store = m_store;
        // Copied before the sleep as well, since the members may be gone by the time the coroutine
        // resumes.
        const std::shared_ptr<ManualClock> clock = m_clock;
        // Other groups skip the sleep, so a group asked for after "Langsam" can still answer
        // before it.
        if (groupName == QStringLiteral("Langsam"))
            co_await clock->sleep(1);
        co_return co_await store->itemsInGroup(profileID, kind, groupName, limit);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_await store->deleteAll(profileID);
    }
    QCoro::Task<QList<VODItem>> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->searchItems(profileID, kind, query, limit);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID, VODKind kind) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->lastUpdated(profileID, kind);
    }
    QCoro::Task<std::optional<VODItem>> item(QUuid profileID, VODKind kind, qint64 sourceID) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->item(profileID, kind, sourceID);
    }
    QCoro::Task<QList<VODItem>> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit) override
    {
        const std::shared_ptr<VODRepository> store = m_store;
        co_return co_await store->recentlyAdded(profileID, kind, limit);
    }

private:
    const std::shared_ptr<VODRepository> m_store;
    const std::shared_ptr<ManualClock> m_clock;
};

// Taking a QObject pointer makes the variant hold that type whatever model is passed in, which QML
// receives as an object.
QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

// False both for a missing item and for a hidden one, and also when a parent is hidden, since
// isVisible() reports the effective state. A negated check therefore passes for a misspelt name
// too.
bool shown(ScreenScene &scene, const QString &name)
{
    const QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

// The season number is stored in the episode as well as in the Season around it. Nothing here
// matches the two, so callers pass the same number to both.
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

// The episodes keep the order they are given in; nothing is sorted here.
Season season(qint64 number, QList<Episode> episodes)
{
    Season s;
    s.number = number;
    s.episodes = std::move(episodes);
    return s;
}

}

// QtTest runs init() and cleanup() around each row of a data-driven test too, so one row does not
// see the models or stores of another.
class LibraryScreensTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // The folder lasts as long as the test object, while stores are opened anew for each test.
    // Counting up gives the first run VOD1 and UserData1, the next VOD2 and UserData2, so no test
    // finds the rows of an earlier one.
    int m_storeCount = 0;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<SlowGroupStore> m_store;
    // Optional because it can only be filled by open() in init(). m_progress is built from it, so
    // it is opened first and reset last of the two.
    std::optional<PersistedProfileRepository> m_profiles;
    std::shared_ptr<PersistedProgressRepository> m_progress;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::shared_ptr<FakeVODProvider> m_provider;
    // Not owned: the engine belongs to the HybridPlaybackEngine that init() hands to the player
    // and its controller. Use it only between init() and the reset of m_player in cleanup().
    FakePlaybackEngine *m_engine = nullptr;
    std::unique_ptr<VODPlayerModel> m_player;
    // m_parental is given a plain pointer to this model, so it has to be created earlier and
    // destroyed later than m_parental.
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<ParentalControl> m_parental;
    std::unique_ptr<OrganizationModel> m_organization;
    std::unique_ptr<VODCatalogModel> m_movies;
    std::unique_ptr<VODCatalogModel> m_series;

    Profile profile() const
    {
        Profile p;
        p.id = kProfileID;
        p.name = QStringLiteral("Zuhause");
        return p;
    }

    // The provider callback reads m_provider when it is called and ignores the credentials, so
    // both catalogs get their answers from the same fake, and a test can change those answers
    // after the model is made. It captures this, so a catalog must not outlive the test object.
    std::unique_ptr<VODCatalogModel> catalog(VODKind kind)
    {
        return std::make_unique<VODCatalogModel>(
            kind, profile(), m_store, m_credentials,
            [this](XtreamCredentials) -> std::shared_ptr<VODProviding> { return m_provider; }, [] { return false; },
            m_clock, VODCatalogModel::PlaylistProviderFactory());
    }

    // Returns only when the import is through, so a page loaded next finds the items. The kind is
    // fixed to movies; the series test imports its item directly.
    void importMovies(const QList<VODItem> &items)
    {
        awaitTask(m_store->importItems(kProfileID, VODKind::movie, FakeStreams::of(items)));
    }

    // The keys have to match the property names of VODBrowseView. The page only borrows the
    // models, which works because each ScreenScene is local to its test and is gone before
    // cleanup() resets them.
    QVariantMap pageOf(VODCatalogModel *catalog)
    {
        return { { QStringLiteral("catalog"), object(catalog) }, { QStringLiteral("player"), object(m_player.get()) },
            { QStringLiteral("organization"), object(m_organization.get()) },
            { QStringLiteral("parental"), object(m_parental.get()) } };
    }

    // The item is used without a null check, so callers first wait until "categorySplit" is shown.
    static CategorySplitModel *splitOf(ScreenScene &scene)
    {
        return scene.find(QStringLiteral("categorySplit"))->property("model").value<CategorySplitModel *>();
    }

    // Ids in row order, such as "movie-1" for the movie with source id 1. Comparing the list
    // therefore checks the order as well as the content.
    static QStringList posters(CategorySplitModel *split)
    {
        QStringList ids;
        for (const RowList::Row &row : split->items()->rows())
            ids.append(row.id);
        return ids;
    }

    // The movies page, loaded, with its first group chosen and its posters shown.
    CategorySplitModel *showMovies(ScreenScene &scene)
    {
        // Only a warning here, because QVERIFY returns without a value and cannot be used in a
        // function that returns a pointer.
        if (!scene.load(QStringLiteral("Ondivo.Library"), QStringLiteral("VODBrowseView"), pageOf(m_movies.get())))
            qWarning().noquote() << scene.errors();
        // The split view has to be there before the clock moves. Advancing earlier would spend the
        // time before the pause had begun, and the posters would then not be fetched.
        ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categorySplit")); });
        CategorySplitModel *split = splitOf(scene);
        m_clock->advance(CategorySplitModel::loadPause);
        // The first group needs at least one item and must not be locked, otherwise no row arrives
        // to end this wait.
        ScreenScene::waitFor([&] { return split->items()->count() > 0; });
        return split;
    }

private Q_SLOTS:
    // The order follows the dependencies: the clock goes into nearly everything, the stores into
    // the models, and the settings into parental control. Credentials, PIN and organization are in
    // place before the catalogs are made.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_clock = std::make_shared<ManualClock>();
        StoreConfiguration vod;
        // Counted up here only; the user data store below reuses the same number.
        vod.name = QStringLiteral("VOD%1").arg(++m_storeCount);
        vod.folder = m_folder.path();
        m_store = std::make_shared<SlowGroupStore>(
            std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(vod, m_clock)), m_clock);
        StoreConfiguration userData;
        userData.name = QStringLiteral("UserData%1").arg(m_storeCount);
        userData.folder = m_folder.path();
        m_profiles = PersistedProfileRepository::open(userData, m_clock);
        m_progress = std::make_shared<PersistedProgressRepository>(*m_profiles, QStringLiteral("DEVICE-A"), m_clock);
        m_credentials = std::make_shared<FakeCredentialStore>();
        m_credentials->saveCredentials(portal(), kProfileID);
        m_provider = std::make_shared<FakeVODProvider>();

        auto primary = std::make_unique<FakePlaybackEngine>(m_clock);
        // The address has to be taken before the move below, which leaves primary empty. The
        // second fake engine is not kept, so tests only see what the primary one was asked to
        // play.
        m_engine = primary.get();
        auto hybrid = std::make_shared<HybridPlaybackEngine>(
            std::move(primary), std::make_unique<FakePlaybackEngine>(m_clock), nullptr);
        auto controller = std::make_shared<PlaybackController>(hybrid, ReconnectPolicy::standard(), m_clock, 0);
        m_player = std::make_unique<VODPlayerModel>(
            profile(), m_credentials, m_progress, controller, hybrid, [] { return false; }, VODPlayerModel::kCountdown,
            m_clock, [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; });

        m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        auto pins = std::make_shared<FakePINStore>();
        // Stored before the tests begin, so that unlock(kPIN) has something to match.
        pins->setPIN(kPIN);
        m_parental = std::make_unique<ParentalControl>(kProfileID, m_settings.get(), pins, m_clock);
        m_organization = std::make_unique<OrganizationModel>(
            profile(), std::make_shared<FakeOrganizationRepository>(), std::make_shared<FakeCatalogRepository>());
        // Awaited so that pages start from a loaded organization rather than one that changes
        // while a test looks at it.
        awaitTask(m_organization->reload());
        m_movies = catalog(VODKind::movie);
        m_series = catalog(VODKind::series);
    }

    // Resets run from the users to what they use: parental control before the settings it points
    // to, the player before the progress store, and the progress store before the profile
    // repository it was built from. The clock, credentials and provider stay until the next init()
    // replaces them.
    void cleanup()
    {
        m_movies.reset();
        m_series.reset();
        m_organization.reset();
        m_parental.reset();
        m_settings.reset();
        m_player.reset();
        m_progress.reset();
        m_profiles.reset();
        m_store.reset();
    }

    // The bar needs a fraction strictly between 0 and 1, so both ends and values outside hide it.
    // The badge depends on isWatched alone, which is why the last row shows both.
    void aPosterCardShowsItsBarAndBadgeOnlyForProgressAndWatched_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("isWatched");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("badge");
        QTest::newRow("not started") << 0.0 << false << false << false;
        QTest::newRow("half watched") << 0.5 << false << true << false;
        // A full fraction hides the bar but does not bring the badge; only isWatched does that.
        QTest::newRow("at the end") << 1.0 << false << false << false;
        QTest::newRow("below nothing") << -0.2 << false << false << false;
        QTest::newRow("beyond the end") << 1.5 << false << false << false;
        QTest::newRow("watched") << 0.0 << true << false << true;
        QTest::newRow("watched and half seen again") << 0.5 << true << true << true;
    }

    void aPosterCardShowsItsBarAndBadgeOnlyForProgressAndWatched()
    {
        QFETCH(double, fraction);
        QFETCH(bool, isWatched);
        QFETCH(bool, bar);
        QFETCH(bool, badge);
        ScreenScene scene;
        QQuickItem *card = scene.load(QStringLiteral("Ondivo.Library"), QStringLiteral("PosterCard"),
            { { QStringLiteral("title"), QStringLiteral("Tatort") }, { QStringLiteral("fraction"), fraction },
                { QStringLiteral("isWatched"), isWatched } });
        QVERIFY2(card, qPrintable(scene.errors()));
        QCOMPARE(shown(scene, QStringLiteral("posterProgress")), bar);
        QCOMPARE(shown(scene, QStringLiteral("posterWatched")), badge);
        // Inset 8 from the artwork's edges, filled as far as the progress goes.
        const QQuickItem *track = scene.find(QStringLiteral("posterProgress"));
        // The artwork is 120 wide and 180 high. With 8 left free on each side the track is 120 - 8
        // - 8 = 104 wide, and its lower edge is at 172. These positions are checked in every row,
        // even when the bar is hidden.
        QCOMPARE(track->x(), 8.0);
        QCOMPARE(track->y() + track->height(), 180.0 - 8);
        QCOMPARE(track->width(), 104.0);
        // The fill is the track's first child, so another child placed before it would break this
        // check. At 0.5 it is 52 wide. Hidden bars are left out because a fraction like -0.2 or
        // 1.5 gives no meaningful width.
        if (bar)
            QCOMPARE(track->childItems().first()->width(), 104.0 * fraction);
        const QQuickItem *check = scene.find(QStringLiteral("posterWatched"));
        QCOMPARE(check->x() + check->width(), 120.0 - 8);
        QCOMPARE(check->y(), 8.0);
    }

    // An empty subtitle and a missing one are different cases: the empty string still takes up its
    // line, while an invalid QVariant removes it.
    void aPosterCardStacksItsLines_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("subtitle");
        QTest::addColumn<bool>("titleShown");
        QTest::addColumn<bool>("subtitleShown");
        QTest::newRow("title and subtitle")
            << QStringLiteral("Tatort") << QVariant(QStringLiteral("2019 · ★ 7.5")) << true << true;
        QTest::newRow("an empty subtitle keeps its line")
            << QStringLiteral("Tatort") << QVariant(QString()) << true << true;
        QTest::newRow("no subtitle") << QStringLiteral("Tatort") << QVariant() << true << false;
        QTest::newRow("artwork only") << QString() << QVariant() << false << false;
    }

    void aPosterCardStacksItsLines()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, subtitle);
        QFETCH(bool, titleShown);
        QFETCH(bool, subtitleShown);
        QVariantMap properties { { QStringLiteral("title"), title } };
        // An invalid subtitle is not passed at all, so the card falls back on its own default
        // instead of receiving a value.
        if (subtitle.isValid())
            properties.insert(QStringLiteral("subtitle"), subtitle);
        ScreenScene scene;
        QQuickItem *card = scene.load(QStringLiteral("Ondivo.Library"), QStringLiteral("PosterCard"), properties);
        QVERIFY2(card, qPrintable(scene.errors()));
        QQuickItem *titleLine = scene.find(QStringLiteral("posterTitle"));
        QQuickItem *subtitleLine = scene.find(QStringLiteral("posterSubtitle"));
        QCOMPARE(titleLine->isVisible(), titleShown);
        QCOMPARE(subtitleLine->isVisible(), subtitleShown);
        // Artwork, title and subtitle 6 apart; the card ends with its last shown line.
        QCOMPARE(titleLine->y(), 186.0);
        // The title starts at 180 + 6 = 186. Without a title the subtitle moves up to that same
        // place, so a hidden title leaves no gap behind, and this holds even while the subtitle is
        // hidden too.
        QCOMPARE(subtitleLine->y(), titleShown ? titleLine->y() + titleLine->height() + 6 : 186.0);
        // With neither line shown the card ends at the artwork's 180, without the gap of 6 that
        // would come before a title.
        const double end = subtitleShown ? subtitleLine->y() + subtitleLine->height()
            : titleShown                 ? titleLine->y() + titleLine->height()
                                         : 180.0;
        QCOMPARE(card->implicitHeight(), end);
    }

    void theSplitViewFollowsTheFocusAfterAPauseAndFetchesWhereItRests()
    {
        // The list shows Krimi, Drama, Komödie and Trickfilm, so three presses of Down lead from
        // the first group to the last, past two that must not be read.
        importMovies({ vodItem(VODKind::movie, 1, QStringLiteral("Krimi")),
            vodItem(VODKind::movie, 2, QStringLiteral("Krimi")), vodItem(VODKind::movie, 3, QStringLiteral("Drama")),
            vodItem(VODKind::movie, 4, QStringLiteral("Komödie")),
            vodItem(VODKind::movie, 5, QStringLiteral("Trickfilm")) });
        ScreenScene scene;
        QVERIFY(scene.load(QStringLiteral("Ondivo.Library"), QStringLiteral("VODBrowseView"), pageOf(m_movies.get())));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categorySplit")); }));
        CategorySplitModel *split = splitOf(scene);

        // Nothing chosen yet: the first group is the one shown, its posters after the pause.
        QCOMPARE(split->selectedName(), QStringLiteral("Krimi"));
        QVERIFY(scene.find(QStringLiteral("group-Krimi"))->property("isSelected").toBool());
        // Real time, not the test's clock: the event loop gets its chance to start a fetch, and
        // none may start while the manual clock stands still.
        QTest::qWait(20);
        QCOMPARE(split->items()->count(), 0);
        QVERIFY(m_store->groupReads.isEmpty());
        m_clock->advance(CategorySplitModel::loadPause);
        QVERIFY(ScreenScene::waitFor([&] { return posters(split) == QStringList { "movie-1", "movie-2" }; }));
        QCOMPARE(scene.find(QStringLiteral("poster-movie-1"))->property("subtitle").toString(), QString());

        // The keyboard runs down the list; only the group where it stops is fetched.
        scene.find(QStringLiteral("groupList"))->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(scene.focusName(), QStringLiteral("group-Krimi"));
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Down);
        // This must stay shorter than loadPause. Focus rests on Komödie here, and a longer step
        // would fetch it and add it to groupReads.
        m_clock->advance(0.1);
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("group-Trickfilm"));
        // The selection follows the focus at once, while the posters of the old group stay until
        // the pause has passed and the new ones are in.
        QCOMPARE(split->selectedName(), QStringLiteral("Trickfilm"));
        QCOMPARE(posters(split), (QStringList { "movie-1", "movie-2" }));
        m_clock->advance(CategorySplitModel::loadPause);
        QVERIFY(ScreenScene::waitFor([&] { return posters(split) == QStringList { "movie-5" }; }));
        // The exact list shows that Drama and Komödie were passed over and that Krimi was read
        // just once.
        QCOMPARE(m_store->groupReads, (QStringList { "Krimi", "Trickfilm" }));

        // Right enters the posters; Return opens the movie's page, Escape returns to the same poster.
        m_provider->movieDetails.insert(5, MovieDetail());
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.focusName(), QStringLiteral("poster-movie-5"));
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("movieDetail")); }));
        QCOMPARE(scene.focusName(), QStringLiteral("playButton"));
        scene.press(Qt::Key_Escape);
        // Waits for the page to leave the scene, not merely to be hidden; only then is the focus
        // checked on the poster it was opened from.
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("movieDetail")); }));
        QCOMPARE(split->selectedName(), QStringLiteral("Trickfilm"));
        QCOMPARE(scene.focusName(), QStringLiteral("poster-movie-5"));
    }

    void aLoadThatAChoiceOvertookWritesNothing()
    {
        // "Langsam" is the one name that SlowGroupStore delays; the other two answer without a
        // wait on the clock.
        importMovies({ vodItem(VODKind::movie, 1, QStringLiteral("Krimi")),
            vodItem(VODKind::movie, 2, QStringLiteral("Langsam")),
            vodItem(VODKind::movie, 3, QStringLiteral("Drama")) });
        ScreenScene scene;
        CategorySplitModel *split = showMovies(scene);

        split->setSelectedID(QStringLiteral("Langsam"));
        m_clock->advance(CategorySplitModel::loadPause);
        // The slow read must have begun before the next choice. Otherwise the click would only
        // replace a pending pause and no load would be overtaken.
        QVERIFY(ScreenScene::waitFor([&] { return m_store->groupReads.contains(QStringLiteral("Langsam")); }));
        scene.click(scene.find(QStringLiteral("group-Drama")));
        // This step also uses up part of the slow group's second, so the test relies on loadPause
        // being shorter than that second.
        m_clock->advance(CategorySplitModel::loadPause);
        QVERIFY(ScreenScene::waitFor([&] { return posters(split) == QStringList { "movie-3" }; }));

        // The slow group answers now, too late.
        m_clock->advance(1);
        // Nothing is expected to change, so there is no condition to wait for; the fixed wait
        // gives the late answer time to arrive and do harm.
        QTest::qWait(50);
        QCOMPARE(posters(split), (QStringList { "movie-3" }));
        // Being overtaken does not count as a failed load.
        QVERIFY(!split->loadFailed());
    }

    void aLockedGroupShowsTheLockPaneAndIsNeverFetched()
    {
        importMovies({ vodItem(VODKind::movie, 1, QStringLiteral("Krimi")),
            vodItem(VODKind::movie, 2, QStringLiteral("Horror")) });
        // The lock is set while parental control is unlocked, and lockNow() then ends that window,
        // so the page opens with Horror closed. Krimi stays open because showMovies() needs
        // posters in the first group.
        QVERIFY(m_parental->unlock(kPIN));
        m_parental->setLocked(true, GroupArea::movie, QStringLiteral("Horror"));
        m_parental->lockNow();
        ScreenScene scene;
        CategorySplitModel *split = showMovies(scene);
        QVERIFY(scene.find(QStringLiteral("group-Horror"))->property("isLocked").toBool());

        scene.click(scene.find(QStringLiteral("group-Horror")));
        QVERIFY(shown(scene, QStringLiteral("lockPane")));
        QVERIFY(!shown(scene, QStringLiteral("posterGrid")));
        QCOMPARE(split->items()->count(), 0);
        // Clock time and event loop turns together give a fetch all it would need to start, so the
        // missing entry in groupReads is not just a matter of timing.
        m_clock->advance(1);
        QTest::qWait(20);
        QVERIFY(!m_store->groupReads.contains(QStringLiteral("Horror")));

        // The button only asks for the PIN. The test then enters it on the model directly instead
        // of typing into the prompt.
        scene.click(scene.find(QStringLiteral("unlockButton")));
        QVERIFY(m_parental->isPromptingPIN());
        QVERIFY(m_parental->unlock(kPIN));
        QVERIFY(!shown(scene, QStringLiteral("lockPane")));
        // After unlocking, the group is loaded like a newly chosen one, again only after the
        // pause.
        m_clock->advance(CategorySplitModel::loadPause);
        QVERIFY(ScreenScene::waitFor([&] { return posters(split) == QStringList { "movie-2" }; }));

        // The unlock window ends: the lock pane is back and the posters go.
        m_parental->lockNow();
        // Checked without waiting: the pane has to be back and the rows gone by the time lockNow()
        // returns.
        QVERIFY(shown(scene, QStringLiteral("lockPane")));
        QCOMPARE(split->items()->count(), 0);
    }

    void aFailedRefreshShowsItsAlertUntilOK()
    {
        importMovies({ vodItem(VODKind::movie, 1, QStringLiteral("Krimi")) });
        ScreenScene scene;
        // The page is loaded before the failure is set, so the only thing that can fail is the
        // refresh started below.
        showMovies(scene);
        m_provider->failure = std::make_exception_ptr(FakeError());

        m_movies->startRefresh();
        QVERIFY(ScreenScene::waitFor(
            [&] { return scene.findObject(QStringLiteral("refreshAlert"))->property("opened").toBool(); }));
        QVERIFY(!m_movies->isRefreshing());
        QVERIFY(shown(scene, QStringLiteral("refreshSymbol")));
        QCOMPARE(
            scene.findObject(QStringLiteral("refreshAlert"))->property("message").toString(), m_movies->errorMessage());
        // Return presses the alert's button, and closing it clears the message in the model, not
        // just the view.
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return m_movies->errorMessage().isEmpty(); }));
    }

    // A refresh that failed before the page was made (the caches cleared from the settings, an
    // empty answer of the portal) shows its alert as soon as the page is.
    void aRefreshThatFailedBeforeThePageShowsItsAlert()
    {
        importMovies({ vodItem(VODKind::movie, 1, QStringLiteral("Krimi")) });
        // Loaded before the provider is emptied, so the movie from the store is already there when
        // the refresh fails.
        awaitTask(m_movies->load());
        m_provider->movies = {};
        // No exception is involved here: the provider answers with an empty list, and the model
        // treats that as a failed refresh.
        awaitTask(m_movies->refresh());
        QCOMPARE(m_movies->errorMessage(), QStringLiteral("Die Inhalte konnten nicht geladen werden."));
        ScreenScene scene;
        showMovies(scene);
        QVERIFY(ScreenScene::waitFor(
            [&] { return scene.findObject(QStringLiteral("refreshAlert"))->property("opened").toBool(); }));
        QCOMPARE(scene.findObject(QStringLiteral("refreshAlert"))->property("message").toString(),
            QStringLiteral("Die Inhalte konnten nicht geladen werden."));
        // The stored list still shows behind it.
        QVERIFY(splitOf(scene)->items()->count() > 0);
    }

    void theMoviePageResumesThroughThePlayer()
    {
        // The item says 2018 and the detail 2019. The fact line expected below shows 2019, so the
        // detail's release date wins over the item's year, while the rating comes from the item.
        VODItem movie = vodItem(VODKind::movie, 9, QStringLiteral("Krimi"), std::nullopt, QStringLiteral("Tatort"));
        movie.year = QStringLiteral("2018");
        movie.rating = 7.5;
        importMovies({ movie });
        MovieDetail detail;
        detail.releaseDate = QStringLiteral("2019-05-02");
        detail.durationSeconds = 5400;
        detail.plot = QStringLiteral("Ein Fall am Bodensee.");
        detail.director = QStringLiteral("Anna Muster");
        m_provider->movieDetails.insert(9, detail);
        const PlaybackTarget target = *PlaybackTarget::forMovie(movie);
        // 1200 of 5400 seconds is 20 minutes, hence "Fortsetzen ab 20:00", and a fraction of about
        // 0.22, which makes the poster show its bar. It is saved before the page opens so that the
        // page finds it.
        awaitTask(m_progress->saveProgress(WatchProgress(target, 1200, 5400, false, m_clock->now()), kProfileID));

        ScreenScene scene;
        showMovies(scene);
        scene.click(scene.find(QStringLiteral("poster-movie-9")));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("plot")); }));
        QCOMPARE(scene.find(QStringLiteral("factLine"))->property("text").toString(),
            QStringLiteral("2019 · 1 Std., 30 Min. · ★ 7.5"));
        QVERIFY(shown(scene, QStringLiteral("director")));
        // The detail sets no cast, so that line stays hidden instead of showing up empty.
        QVERIFY(!shown(scene, QStringLiteral("cast")));
        // Waited for separately, because the resume title depends on the progress store and may
        // come later than the plot.
        QVERIFY(ScreenScene::waitFor([&] {
            return scene.find(QStringLiteral("playButton"))->property("text").toString()
                == QStringLiteral("Fortsetzen ab 20:00");
        }));
        QVERIFY(shown(scene, QStringLiteral("posterProgress")));

        // Return reaches the play button without a click because the detail page gives that button
        // the focus when it opens.
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return m_player->isPresented(); }));
        QCOMPARE(m_player->nowPlaying()->key(), target.key());
        // The player can be presented before the engine has been asked to play, so the list must
        // have an entry before last() is read.
        QVERIFY(ScreenScene::waitFor([&] { return !m_engine->plays().isEmpty(); }));
        QCOMPARE(m_engine->plays().last().startPosition, std::optional<double>(1200));

        // Marked watched: the badge shows, the bar goes, the title is "Abspielen" again.
        scene.click(scene.find(QStringLiteral("watchedButton")));
        QVERIFY(ScreenScene::waitFor([&] {
            return scene.find(QStringLiteral("watchedButton"))->property("text").toString()
                == QStringLiteral("Als nicht gesehen markieren");
        }));
        QVERIFY(shown(scene, QStringLiteral("posterWatched")));
        QVERIFY(!shown(scene, QStringLiteral("posterProgress")));
        QCOMPARE(scene.find(QStringLiteral("playButton"))->property("text").toString(), QStringLiteral("Abspielen"));
    }

    void theSeriesPageSwitchesSeasonsAndFallsBackFromAVanishedOne()
    {
        const VODItem show
            = vodItem(VODKind::series, 7, QStringLiteral("Heimat"), std::nullopt, QStringLiteral("Bergdoktor"));
        awaitTask(m_store->importItems(kProfileID, VODKind::series, FakeStreams::of(QList<VODItem> { show })));
        SeriesDetail detail;
        // Season 2 stands before season 1 on purpose: choosing by the lowest number would give a
        // different result from choosing the first one listed.
        detail.seasons = { season(2, { episode(21, 2, 1), episode(22, 2, 2) }), season(1, { episode(11, 1, 1) }) };
        m_provider->seriesDetails.insert(7, detail);
        const PlaybackTarget second = PlaybackTarget::forEpisode(episode(22, 2, 2), show);
        // 600 of 1200 seconds gives the fraction 0.5 that episode 22 has to show below.
        awaitTask(m_progress->saveProgress(WatchProgress(second, 600, 1200, false, m_clock->now()), kProfileID));

        ScreenScene scene;
        QVERIFY(scene.load(QStringLiteral("Ondivo.Library"), QStringLiteral("VODBrowseView"), pageOf(m_series.get())));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categorySplit")); }));
        m_clock->advance(CategorySplitModel::loadPause);
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("poster-series-7")); }));
        scene.click(scene.find(QStringLiteral("poster-series-7")));

        // The season the source lists first is chosen; a half-watched episode shows its bar.
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("seasonPicker")); }));
        QCOMPARE(scene.find(QStringLiteral("seasonPicker"))->property("text").toString(), QStringLiteral("Staffel 2"));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("episode-22")); }));
        QVERIFY(ScreenScene::waitFor(
            [&] { return scene.find(QStringLiteral("episode-22"))->property("fraction").toDouble() == 0.5; }));

        // The picker's menu chooses season 1.
        scene.find(QStringLiteral("seasonPicker"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);
        // Looked up as an object rather than an item, since a popup in Qt Quick Controls is not
        // itself an Item.
        QObject *menu = scene.findObject(QStringLiteral("seasonMenu"));
        QVERIFY(ScreenScene::waitFor([&] { return menu->property("opened").toBool(); }));
        QQuickItem *first = scene.find(QStringLiteral("season-1"));
        QVERIFY(first);
        scene.click(first);
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("episode-11")); }));
        // The rows of the season left behind have to be gone from the scene, not just covered by
        // the new ones.
        QVERIFY(!scene.find(QStringLiteral("episode-21")));

        // Playing an episode goes through the player.
        scene.click(scene.find(QStringLiteral("episode-11")));
        QVERIFY(ScreenScene::waitFor([&] { return m_player->isPresented(); }));
        QCOMPARE(m_player->nowPlaying()->key(), QStringLiteral("episode-11"));

        // The source drops season 1: the page, shown again, falls back to the first listed season.
        auto *model = scene.find(QStringLiteral("seriesDetail"))->property("model").value<SeriesDetailModel *>();
        // Episode 22 goes as well, so the reload brings a different list even for the season that
        // remains.
        m_provider->seriesDetails[7].seasons = { season(2, { episode(21, 2, 1) }) };
        model->startLoad();
        // Season 1 was selected until now. Once the reload no longer contains it, the choice moves
        // to the first season listed, which is 2.
        QVERIFY(ScreenScene::waitFor([&] { return model->selectedSeasonValue() == 2; }));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("episode-21")); }));
        QVERIFY(!scene.find(QStringLiteral("episode-11")));
    }

    // A card that only measures a row (hidden) is as tall as the cards it stands for, so that a
    // row of posters with two title lines and a fact line leaves room for all of them.
    void aHiddenPosterCardMeasuresAsAShownOne_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("subtitle");

        // This title is meant to break by the card's width, while the next row forces its second
        // line with a line break.
        QTest::newRow("two lines and facts")
            << QStringLiteral("Krimi am Bodensee am Abend") << QVariant(QStringLiteral("2019 · ★ 7.5"));
        QTest::newRow("two lines, empty facts") << QStringLiteral("A\nB") << QVariant(QString());
        QTest::newRow("one line, no facts") << QStringLiteral("Tatort") << QVariant();
        QTest::newRow("nothing but the poster") << QString() << QVariant();
    }

    void aHiddenPosterCardMeasuresAsAShownOne()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, subtitle);

        ScreenScene scene(QSize(400, 400));
        // Both cards sit in one scene with the same bindings and differ only in visible, so a
        // difference in height can only come from being hidden.
        QVERIFY2(scene.loadQml(
                     "import QtQuick\nimport Ondivo.Library\nItem {\n"
                     "    property string title\n"
                     "    property var subtitle\n"
                     "    PosterCard { objectName: \"shownCard\"; title: parent.title; subtitle: parent.subtitle }\n"
                     "    PosterCard { objectName: \"hiddenCard\"; visible: false; title: parent.title;"
                     " subtitle: parent.subtitle }\n"
                     "}\n",
                     { { QStringLiteral("title"), title }, { QStringLiteral("subtitle"), subtitle } }),
            qPrintable(scene.errors()));
        auto *shownCard = scene.find(QStringLiteral("shownCard"));
        auto *hiddenCard = scene.find(QStringLiteral("hiddenCard"));
        QVERIFY(shownCard && hiddenCard);
        // The artwork alone is 180 high. A title starts at 186 and adds its own line, which takes
        // the card past 190; this rules out two cards that agree only because both ignore their
        // text.
        QVERIFY(shownCard->height() >= 180);
        QCOMPARE(hiddenCard->height(), shownCard->height());
        if (!title.isEmpty())
            QVERIFY(shownCard->height() > 190);
    }
};

// The generated file has to be included after the class, because a Q_OBJECT class declared in a
// .cpp file needs its meta-object code in the same translation unit.
QTEST_MAIN(LibraryScreensTest)
#include "LibraryScreensTest.moc"
