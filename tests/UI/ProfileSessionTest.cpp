/*
 * Runs a ProfileSession made of the real models over fake repositories, providers and playback
 * engines, and checks what crosses from one model to another: settings, parental locks, deep
 * links, clearing, reloads and the handover between players. Each test builds its own Rig, acts
 * through the session or one of its models, and reads the result from the models or from counters
 * in the fakes. Time comes from the rig's ManualClock, so a slow deletion ends when the test
 * advances it. Tasks are either awaited to their end or started and held, which lets two requests
 * overlap.
 */
#include "UI/App/ProfileSession.h"

#include "Core/Records/DeepLink.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Settings/SettingsModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace RecordBuilders;

namespace {

// Shared by the profile, its stored credentials, the parental control and the progress a test
// saves, so that they refer to the same profile.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{6A1F4C2E-8D3B-4F7A-9C5E-2B1D0E3F4A5B}"));

// Counts what the session asks of the watch progress: home loads and history deletions.
class CountingProgress : public FakeProgressRepository
{
public:
    // The base gets a copy of the pointer before the member takes the argument by move. Bases are
    // initialised first, so the base still sees a valid clock.
    explicit CountingProgress(std::shared_ptr<Clock> clock)
        : FakeProgressRepository(clock)
        , clock(std::move(clock))
    { }
    // Kept for the sleep in clearProgress().
    std::shared_ptr<Clock> clock;
    int continueWatchingCalls = 0;
    int clearCalls = 0;
    // Seconds on the clock that deleting the history takes.
    double clearDelay = 0;

    // Not a coroutine itself: it counts at the call and passes the base class's task on to the
    // caller.
    QCoro::Task<QList<WatchProgress>> continueWatching(QUuid profileID, qint64 limit) override
    {
        ++continueWatchingCalls;
        return FakeProgressRepository::continueWatching(profileID, limit);
    }
    // The call is counted before the sleep, so a deletion still under way already shows in
    // clearCalls. With clearDelay at 5 the task stays suspended until the manual clock has moved
    // on 5 seconds, which leaves room for a second request. At 0 it goes straight on to the base
    // class.
    QCoro::Task<> clearProgress(QUuid profileID) override
    {
        ++clearCalls;
        if (clearDelay > 0)
            co_await clock->sleep(clearDelay);
        co_await FakeProgressRepository::clearProgress(profileID);
    }
};

// The group is what a parental lock on the movie area is matched against: the deep link test locks
// film 42 by locking "Krimi". The kind and the id return in a link as movie-42.
PlaybackTarget movieTarget(qint64 id, const QString &group)
{
    PlaybackTarget target;
    target.kind = PlaybackTargetKind::movie;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film %1").arg(id);
    target.groupName = group;
    return target;
}

// Each call makes a new engine with two new fakes inside, so the live player, the movie player and
// whatever the multiview asks for share a clock but no playback state.
std::shared_ptr<HybridPlaybackEngine> fakeHybrid(const std::shared_ptr<Clock> &clock)
{
    return std::make_shared<HybridPlaybackEngine>(
        std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
}

// One portal profile's session over fakes, on a manual clock.
struct Rig
{
    // Members are built in this order and destroyed in reverse. The clock has to come before the
    // fakes that take it, and the session comes last so that it goes first, while the settings,
    // clearData and the directory it was given still exist.
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>(clock);
    std::shared_ptr<FakeEPGRepository> guide = std::make_shared<FakeEPGRepository>(clock);
    std::shared_ptr<FakeVODRepository> library = std::make_shared<FakeVODRepository>(clock);
    std::shared_ptr<CountingProgress> progress = std::make_shared<CountingProgress>(clock);
    std::shared_ptr<FakeLiveChannelProvider> live = std::make_shared<FakeLiveChannelProvider>();
    std::shared_ptr<FakeVODProvider> vod = std::make_shared<FakeVODProvider>();
    std::shared_ptr<FakePINStore> pins = std::make_shared<FakePINStore>();
    std::unique_ptr<SettingsModel> settings;
    std::shared_ptr<HybridPlaybackEngine> liveEngine = fakeHybrid(clock);
    std::shared_ptr<HybridPlaybackEngine> movieEngine = fakeHybrid(clock);
    // Called by the session through a lambda that looks it up at that moment, so a test can
    // replace it after the rig is built. It must not be replaced while a task it returned is
    // suspended, as that coroutine still reads the captures stored in here.
    std::function<QCoro::Task<>(QUuid)> clearData;
    // Raised by the default clearData. A replacement has to count for itself.
    int clearDataCalls = 0;
    std::unique_ptr<ProfileSession> session;

    // The default clearData and the session's callback both capture this, so a rig must stay where
    // it was built and cannot be copied or moved. The tests keep it as a local.
    Rig()
    {
        settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        credentials->saveCredentials(portal(), kProfileID);
        // Ends at once. The co_return is needed even so: it makes the lambda a coroutine, where a
        // plain function would run off its end without a task to return.
        clearData = [this](QUuid) -> QCoro::Task<> {
            ++clearDataCalls;
            co_return;
        };
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
        auto epg = std::make_unique<EPGModel>(
            profile, guide, catalog, credentials, [](const XtreamCredentials &) { return nullptr; },
            [](const Url &) { return nullptr; }, clock, 21600, [] { return 0.0; });
        // The controller, the view model and the rig share one engine, so a test can read on
        // liveEngine what the session did to it. The movie side is set up the same way with
        // movieEngine.
        auto liveController = std::make_shared<PlaybackController>(liveEngine, ReconnectPolicy::standard(), clock, 0.4);
        auto liveModel = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [provider = live](const XtreamCredentials &) { return provider; }, liveController, liveEngine, epg.get(),
            [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        // The view model was given a plain pointer, so ownership is passed on by making the guide
        // model its child. The unique_ptr has to let go with release(), or the guide model would
        // be deleted twice.
        epg.release()->setParent(liveModel.get());
        // Used once for movies and once for series, over the same provider, so vod->itemRequests
        // holds the requests of both in the order they came.
        auto catalogModel = [&](VODKind kind) {
            return std::make_unique<VODCatalogModel>(
                kind, profile, library, credentials, [provider = vod](XtreamCredentials) { return provider; },
                [] { return false; }, clock, nullptr);
        };
        auto movieController = std::make_shared<PlaybackController>(movieEngine, ReconnectPolicy::standard(), clock, 0);
        // The player and the home model below get the same progress repository, so an entry a test
        // saves there can be found by home and then played.
        auto player = std::make_unique<VODPlayerModel>(
            profile, credentials, progress, movieController, movieEngine, [] { return false; }, 8.0, clock,
            [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; });
        auto parental = std::make_unique<ParentalControl>(kProfileID, settings.get(), pins, clock);
        parental->refreshHasPIN();
        auto home = std::make_unique<HomeModel>(
            profile, progress, nullptr, [] { return false; }, [](const WatchProgress &) { return true; }, library,
            clock);
        // Search takes the plain pointer here, before parental moves into the session. The move
        // changes the owner and not the address, so the pointer stays good as long as the session
        // keeps the object.
        auto search = std::make_unique<SearchModel>(
            profile, catalog, library, guide, clock, [] { return 0.0; }, parental.get(), std::nullopt);
        auto organization
            = std::make_unique<OrganizationModel>(profile, std::make_shared<FakeOrganizationRepository>(), catalog);
        // The defaults go to a file in the rig's temporary directory, so a run neither reads nor
        // leaves behind settings of the user. The engine factory holds its own copy of the clock
        // pointer and does not depend on the rig.
        auto multiview = std::make_unique<MultiviewModel>(
            profile, credentials, catalog, [clock = clock] { return fakeHybrid(clock); }, clock,
            UserDefaults::inFile(dir.filePath(QStringLiteral("defaults.ini"))));
        // The models change owner here: the local pointers are empty afterwards, and tests reach
        // the models through the session.
        session = std::make_unique<ProfileSession>(profile, std::move(liveModel), catalogModel(VODKind::movie),
            catalogModel(VODKind::series), std::move(player), std::move(home), std::move(search), std::move(parental),
            std::move(organization), std::move(multiview), std::make_shared<FakeSyncMonitor>(),
            [this](QUuid id) { return clearData(id); });
    }

    // Goes through the live model, which owns the guide model. Not to be called once the session
    // has been reset, as it would go through a null pointer.
    EPGModel *epg() const { return session->live()->epg(); }
};

} // namespace

class ProfileSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Four calls, of which one may throw guide data away: the first records an offset of 0, the
    // second changes the aspect alone, the third moves the offset by 60 minutes, and the fourth
    // repeats the third.
    void applyingSettingsReachesBothEnginesAndThrowsAwayStaleGuideData()
    {
        Rig rig;
        // An empty NowNext is enough, since the test asks whether the map still has its entry and
        // not what is in it.
        rig.epg()->setNowNext({ { QStringLiteral("ard"), NowNext {} } });
        // Taken once the entry is in, so that a rise from here on comes from applySettings().
        const int revision = rig.epg()->revision();

        AppSettings settings;
        settings.bufferSeconds = 7;
        settings.aspect = AspectMode::fill;
        rig.session->applySettings(settings);
        // The first call only records the offset.
        QCOMPARE(rig.session->lastEPGOffset(), std::optional<double>(0));
        QCOMPARE(rig.epg()->revision(), revision);
        QCOMPARE(rig.epg()->nowNextMap().size(), 1);
        for (const auto &engine : { rig.liveEngine, rig.movieEngine }) {
            QCOMPARE(engine->bufferDuration(), 7.0);
            QCOMPARE(engine->aspect(), PlayerAspect(PlayerAspect::fill));
        }

        // The offset is still the recorded 0, so the new aspect reaches the engine and the guide
        // keeps its entry and revision.
        settings.aspect = AspectMode::fit;
        rig.session->applySettings(settings);
        QCOMPARE(rig.epg()->revision(), revision);
        QCOMPARE(rig.liveEngine->aspect(), PlayerAspect(PlayerAspect::fit));

        // The settings hold minutes and the session seconds: 60 becomes 3600. That differs from
        // the recorded 0, so the now/next entries are dropped and the revision goes up by one.
        settings.epgOffsetMinutes = 60;
        rig.session->applySettings(settings);
        QCOMPARE(rig.session->lastEPGOffset(), std::optional<double>(3600));
        QCOMPARE(rig.epg()->revision(), revision + 1);
        QVERIFY(rig.epg()->nowNextMap().isEmpty());

        // The offset equals the recorded 3600 this time, so nothing is thrown away again.
        rig.session->applySettings(settings);
        QCOMPARE(rig.epg()->revision(), revision + 1);
    }

    void eligibleGroupsFollowOrderHidingAndTheLock_data()
    {
        QTest::addColumn<bool>("withPIN");
        // Above 0, the test unlocks with the PIN before it asks for the groups.
        QTest::addColumn<double>("windowSeconds");
        QTest::addColumn<QStringList>("expected");

        // News is missing because the test hides it in every row. Sport is locked in every row
        // too, but drops out just where a PIN is set and has not been entered.
        const QStringList all { QStringLiteral("Sport"), QStringLiteral("Kinder"), QStringLiteral("Film") };
        QTest::newRow("no PIN: visible groups in the user's order") << false << 0.0 << all;
        QTest::newRow("PIN, window open") << true << 600.0 << all;
        QTest::newRow("PIN, no window") << true << 0.0
                                        << QStringList { QStringLiteral("Kinder"), QStringLiteral("Film") };
    }

    void eligibleGroupsFollowOrderHidingAndTheLock()
    {
        QFETCH(bool, withPIN);
        QFETCH(double, windowSeconds);
        QFETCH(QStringList, expected);

        Rig rig;
        OrganizationModel *organization = rig.session->organization();
        awaitTask(organization->saveGroupOrder(
            { QStringLiteral("Sport"), QStringLiteral("Kinder"), QStringLiteral("News"), QStringLiteral("Film") },
            GroupArea::live));
        awaitTask(organization->setGroupHidden(true, QStringLiteral("News"), GroupArea::live));
        ParentalControl *parental = rig.session->parental();
        parental->setLocked(true, GroupArea::live, QStringLiteral("Sport"));
        // A lock in another area leaves the live group of that name alone.
        parental->setLocked(true, GroupArea::movie, QStringLiteral("Kinder"));
        // The lock on Sport is in place by now, but has no effect until a PIN exists. Setting the
        // PIN does not open the lock for the user, so the row with an open window has to enter it
        // as well.
        if (withPIN) {
            QVERIFY(parental->setPIN(QStringLiteral("1234")));
            if (windowSeconds > 0)
                QVERIFY(parental->unlock(QStringLiteral("1234")));
        }
        QCOMPARE(parental->hasPIN(), withPIN);

        // Given in an order unlike the saved one, with the hidden group among them. Sport, Kinder,
        // Film can therefore come out only if the saved order and the hiding are both applied.
        const QList<ChannelGroup> groups { { QStringLiteral("Film"), 3 }, { QStringLiteral("News"), 1 },
            { QStringLiteral("Kinder"), 2 }, { QStringLiteral("Sport"), 4 } };
        // The rig gives the live model neither the organization nor the parental control, so a
        // right answer also shows that the session has tied them together.
        QStringList names;
        for (const ChannelGroup &group : rig.session->live()->eligibleGroups()(groups))
            names.append(group.name);
        QCOMPARE(names, expected);
    }

    void deepLinksPlayOnlyUnlockedContinueWatchingEntries_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("locked");
        // Tells how far a link gets. At 0 it is turned down by its host or its missing item,
        // before the continue watching list is loaded. At 1 the list was loaded to look for the
        // item: movie-7 comes that far, is not in it, and so neither plays nor prompts.
        QTest::addColumn<int>("homeLoads");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<bool>("prompts");

        QTest::newRow("entry") << QStringLiteral("zuvotv://play?item=movie-42") << false << 1 << true << false;
        QTest::newRow("locked entry") << QStringLiteral("zuvotv://play?item=movie-42") << true << 1 << false << true;
        QTest::newRow("not watched") << QStringLiteral("zuvotv://play?item=movie-7") << false << 1 << false << false;
        QTest::newRow("other host") << QStringLiteral("zuvotv://open?item=movie-42") << false << 0 << false << false;
        QTest::newRow("no item") << QStringLiteral("zuvotv://play?id=movie-42") << false << 0 << false << false;
        QTest::newRow("empty item") << QStringLiteral("zuvotv://play?item=") << false << 0 << false << false;
    }

    void deepLinksPlayOnlyUnlockedContinueWatchingEntries()
    {
        QFETCH(QString, link);
        QFETCH(bool, locked);
        QFETCH(int, homeLoads);
        QFETCH(bool, plays);
        QFETCH(bool, prompts);

        Rig rig;
        // Makes film 42 the one entry of the list, saved under the profile the home model was
        // built for.
        awaitTask(rig.progress->saveProgress(
            WatchProgress(movieTarget(42, QStringLiteral("Krimi")), 600, 5400, false, rig.clock->now()), kProfileID));
        // The lock is on the film's group, and the PIN gives it effect. With both, the link finds
        // its entry but asks for the PIN instead of playing.
        if (locked) {
            rig.session->parental()->setLocked(true, GroupArea::movie, QStringLiteral("Krimi"));
            QVERIFY(rig.session->parental()->setPIN(QStringLiteral("1234")));
        }

        // The refused links are well-formed too, as value() needs a parsed URL. Turning them down
        // is left to openDeepLink().
        awaitTask(rig.session->openDeepLink(Url::parse(link).value()));
        QCOMPARE(rig.progress->continueWatchingCalls, homeLoads);
        QCOMPARE(rig.session->vodPlayer()->nowPlaying().has_value(), plays);
        QCOMPARE(rig.session->parental()->isPromptingPIN(), prompts);
    }

    // The error has to come out of clearCache() unchanged, and the fetching that follows a
    // deletion must not start.
    void aFailedCacheDeletionStopsTheClearing()
    {
        Rig rig;
        rig.clearData = [](QUuid) -> QCoro::Task<> {
            // The co_return below is not reached, yet it makes the lambda a coroutine: the error
            // is kept in the task and rethrown to whoever awaits it, instead of leaving at the
            // call.
            throw FakeError(QStringLiteral("Speicher gesperrt"));
            co_return;
        };
        const TaskOutcome<void> outcome = waitForOutcome(rig.session->clearCache());
        const std::optional<FakeError> error = outcome.errorAs<FakeError>();
        QVERIFY(error);
        QCOMPARE(error->userMessage(), QStringLiteral("Speicher gesperrt"));
        // No catalog was fetched again.
        QCOMPARE(rig.live->calls, 0);
        QVERIFY(rig.vod->itemRequests.isEmpty());
    }

    void aSecondClearingJoinsTheRunningOne()
    {
        Rig rig;
        // Sleeps for 5 seconds of the manual clock, so the second request falls while the first
        // deletion is still running.
        rig.clearData = [&rig](QUuid) -> QCoro::Task<> {
            ++rig.clearDataCalls;
            co_await rig.clock->sleep(5);
        };
        StartedTask<void> first(rig.session->clearCache());
        StartedTask<void> second(rig.session->clearCache());
        // Although it starts no deletion of its own, the second task must not end before the one
        // it joined.
        QVERIFY(!second.isDone());
        rig.clock->advance(5);
        first.result();
        second.result();
        QCOMPARE(rig.clearDataCalls, 1);
        // Every catalog is fetched again once: live, then movies and series.
        QCOMPARE(rig.live->calls, 1);
        QCOMPARE(rig.vod->itemRequests, (QList<VODKind> { VODKind::movie, VODKind::series }));

        // The history is deleted through the progress repository, so its own delay now keeps the
        // first request open while the second one joins.
        rig.progress->clearDelay = 5;
        StartedTask<void> history(rig.session->clearHistory());
        StartedTask<void> again(rig.session->clearHistory());
        rig.clock->advance(5);
        history.result();
        again.result();
        QCOMPARE(rig.progress->clearCalls, 1);
    }

    void reloadAfterSyncRaisesTheProgressRevision()
    {
        Rig rig;
        // Attached after the rig is built, so that just the signals of the reload are counted.
        QSignalSpy revisions(rig.session->vodPlayer(), &VODPlayerModel::progressRevisionChanged);
        const qint64 before = rig.session->vodPlayer()->progressRevision();
        awaitTask(rig.session->reloadAfterSync());
        QCOMPARE(rig.session->vodPlayer()->progressRevision(), before + 1);
        QCOMPARE(revisions.count(), 1);
        // Counted from the building of the rig, which loads no home list: the refused deep links
        // leave this at 0. The one load is the reload's.
        QCOMPARE(rig.progress->continueWatchingCalls, 1);
    }

    void modelsAreWiredAndGoWithTheSession()
    {
        Rig rig;
        const Channel channel = RecordBuilders::channel(QStringLiteral("ard"), QStringLiteral("Sport"));
        rig.session->live()->play(channel, { channel }, true);
        QVERIFY(rig.session->live()->isPlayerPresented());
        // The rig passes neither of these two models to the other, so the live player closing here
        // is the session's work.
        rig.session->multiview()->present();
        QVERIFY(!rig.session->live()->isPlayerPresented());
        QVERIFY(rig.session->multiview()->isPresented());

        // A movie takes the screen from the multiview too.
        awaitTask(rig.session->vodPlayer()->play(movieTarget(42, QStringLiteral("Krimi"))));
        QVERIFY(rig.session->vodPlayer()->nowPlaying().has_value());
        QVERIFY(!rig.session->multiview()->isPresented());

        // A QPointer turns null when its object is destroyed, so it can be asked after the session
        // is gone. The guide model is the further one to reach: it goes as a child of the live
        // model, which goes with the session.
        const QPointer<EPGModel> epg = rig.epg();
        const QPointer<HomeModel> home = rig.session->home();
        rig.session.reset();
        QVERIFY(!epg);
        QVERIFY(!home);
    }

    // One player giving way to another, and everything closing at once, is told once, with the
    // players as they end: a cover that followed each step would show no player, or the one
    // underneath, for a moment in between (and leave full screen and come back).
    void aChangeOfPlayerIsToldOnceWhenDone()
    {
        Rig rig;
        ProfileSession *session = rig.session.get();
        // One entry for each signal, naming the players that were up at that moment. A signal sent
        // halfway through a change would show as an extra entry.
        QStringList told;
        QObject::connect(session, &ProfileSession::playerCoverChanged, [&] {
            // Filled in a fixed order, so that a state has one spelling, such as
            // multiview+live+movie.
            QStringList shown;
            if (session->multiview()->isPresented())
                shown << QStringLiteral("multiview");
            if (session->live()->isPlayerPresented())
                shown << QStringLiteral("live");
            if (session->vodPlayer()->isPresented())
                shown << QStringLiteral("movie");
            // "none" is a signal with no player left, which differs from no signal: that leaves
            // the list empty, as the last step expects.
            told << (shown.isEmpty() ? QStringLiteral("none") : shown.join(u'+'));
        });
        const Channel channel = RecordBuilders::channel(QStringLiteral("ard"), QStringLiteral("Sport"));
        // Each step starts from the players the one before left open, so their order matters. The
        // multiview replaces the live player but lies over a film, which stays presented: hence
        // multiview+movie. Closing then starts with three players up and must still be told once.
        const struct
        {
            const char *step;
            std::function<void()> act;
            QStringList told;
        } steps[] = {
            { "the live player", [&] { session->live()->play(channel, { channel }, true); }, { "live" } },
            { "the multiview from the live player", [&] { session->multiview()->present(); }, { "multiview" } },
            { "a film from the multiview",
                [&] { awaitTask(session->vodPlayer()->play(movieTarget(42, QStringLiteral("Krimi")))); }, { "movie" } },
            { "the multiview over the film", [&] { session->multiview()->present(); }, { "multiview+movie" } },
            { "the live player under it", [&] { session->live()->play(channel, { channel }, true); },
                { "multiview+live+movie" } },
            { "all closed at once", [&] { session->dismissPlayerCover(); }, { "none" } },
            { "nothing to close", [&] { session->dismissPlayerCover(); }, {} },
        };
        for (const auto &step : steps) {
            // Drops the signals of the step before, while the players stay as they are.
            told.clear();
            step.act();
            // Compares whole lists, so a signal too many fails as well as a wrong state. The
            // message names the step, which a bare comparison in a loop would not.
            QVERIFY2(told == step.told, qPrintable(QStringLiteral("%1: %2").arg(step.step, told.join(u','))));
        }
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output is included after it. Without
// that its meta-object would be missing when linking.
QTEST_MAIN(ProfileSessionTest)
#include "ProfileSessionTest.moc"
