/*
 * Drives the live TV view model through loading, playing, zapping, number entry, catch-up and
 * resuming, against real stores in a temporary folder and fakes for portal, engine, guide and
 * clock. Wrappers around the two stores forward calls, log some of them and throw on demand, so a
 * test can count reads and writes or break one operation. Time moves when a test advances the
 * manual clock, which makes debounces and timeouts exact. Store answers arrive from other threads,
 * so tests await a task, poll for a result or pump the event loop before they check. Settings such
 * as hidden groups, the guide offset and the resume switch sit in fixture fields that the model's
 * closures read at call time. Two fields concerning the playlist source are read while the model
 * is being built and need a new model after a change.
 */
#include "UI/Live/LiveTVViewModel.h"

#include "Core/Runtime/LiveTVError.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Store/StoreConfiguration.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/Xtream/XtreamClient.h"
#include "UI/Live/LiveTVGuideSource.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeLiveCatalogStreaming.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace RecordBuilders;

namespace {

// Shared by the stored profile, the credentials, the catalog and the resume state. A test that
// writes to a store directly has to use this ID, or the model will not see the data.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5d1c6a0e-7b8f-4c2d-9e3a-1f2b3c4d5e6f}"));

// The real channel store with a way to make single operations fail and a log of the groups read.
class ObservedCatalog : public CatalogRepository
{
public:
    explicit ObservedCatalog(std::shared_ptr<CatalogRepository> real)
        : store(std::move(real))
    { }

    std::shared_ptr<CatalogRepository> store;
    // Holds method names, compared as plain text with the string each method hands to failIf.
    // deleteAll, epgChannelIDs, channelsWithIDs and renumberByGroups make no such check, so
    // putting their names here has no effect.
    QSet<QString> failing;
    // A group is logged before the failure check, so a read that is made to fail is counted as
    // well.
    QStringList groupsRead;
    int groupListReads = 0;
    // Two levels are needed: an empty outer value forwards to the real store, while a filled outer
    // value with an empty inner one answers that the catalog has no import date.
    std::optional<std::optional<Instant>> updatedOverride;

    // The overriding methods are plain functions that return a task, not coroutines. The error is
    // therefore thrown by the call itself, before a task exists. A coroutine that calls and awaits
    // in one expression sees it at the same place as an error from the awaited task.
    void failIf(const char *operation) const
    {
        if (failing.contains(QLatin1String(operation)))
            throw FakeError(QStringLiteral("Speicher defekt"));
    }

    QCoro::Task<> importChannels(QUuid profileID, Stream<Channel> channels) override
    {
        failIf("importChannels");
        return store->importChannels(profileID, std::move(channels));
    }
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID) override
    {
        ++groupListReads;
        failIf("groups");
        return store->groups(profileID);
    }
    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override
    {
        groupsRead.append(groupName);
        failIf("channelsInGroup");
        return store->channelsInGroup(profileID, groupName, limit);
    }
    QCoro::Task<std::optional<Channel>> channel(QString channelID, QUuid profileID) override
    {
        failIf("channel");
        return store->channel(channelID, profileID);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override { return store->deleteAll(profileID); }
    QCoro::Task<QSet<QString>> epgChannelIDs(QUuid profileID) override { return store->epgChannelIDs(profileID); }
    QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) override
    {
        failIf("searchChannels");
        return store->searchChannels(profileID, query, limit);
    }
    QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList ids, QUuid profileID) override
    {
        return store->channelsWithIDs(ids, profileID);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override
    {
        failIf("lastUpdated");
        // The failure check comes first, so an operation marked as failing throws even when an
        // override is set.
        if (updatedOverride)
            return answer(*updatedOverride);
        return store->lastUpdated(profileID);
    }
    QCoro::Task<std::optional<Channel>> channelWithNumber(qint64 number, QUuid profileID) override
    {
        failIf("channelWithNumber");
        return store->channelWithNumber(number, profileID);
    }
    QCoro::Task<std::optional<Channel>> firstNumberedChannel(QUuid profileID) override
    {
        failIf("firstNumberedChannel");
        return store->firstNumberedChannel(profileID);
    }
    QCoro::Task<> setChannelNumber(qint64 number, QString channelID, QUuid profileID) override
    {
        failIf("setChannelNumber");
        return store->setChannelNumber(number, channelID, profileID);
    }
    QCoro::Task<> renumberByGroups(QStringList groupNames, QUuid profileID) override
    {
        return store->renumberByGroups(groupNames, profileID);
    }

private:
    // lastUpdated hands on the store's task with a plain return and so cannot use co_return
    // itself. This small coroutine wraps the fixed value in a task, and takes it by value so that
    // the coroutine frame owns it.
    static QCoro::Task<std::optional<Instant>> answer(std::optional<Instant> value) { co_return value; }
};

// The real profile store; records every resume point in the order it reached the store and can
// fail chosen writes (counted from 1).
class ObservedProfiles : public ProfileRepository
{
public:
    explicit ObservedProfiles(std::shared_ptr<ProfileRepository> real)
        : store(std::move(real))
    { }

    std::shared_ptr<ProfileRepository> store;
    // An empty entry stands for a write that clears the resume point. Failed writes are listed
    // too, because the entry is added before the failure is decided.
    QList<std::optional<LiveResumeState>> written;
    // Positions refer to the size of the written list after the append: { 2 } lets the first write
    // pass, fails the second and lets the third pass. Clearing the written list starts the count
    // again at 1.
    QSet<int> failingWrites;
    bool failReads = false;

    QCoro::Task<QList<Profile>> profiles() override { return store->profiles(); }
    QCoro::Task<> addProfile(Profile profile) override { return store->addProfile(profile); }
    QCoro::Task<> deleteProfile(QUuid profileID) override { return store->deleteProfile(profileID); }
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override
    {
        if (failReads)
            throw FakeError();
        return store->liveResumeState(profileID);
    }
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override
    {
        written.append(state);
        // The check relies on the append above it: the first write sees size 1. Swapping the two
        // lines would shift every position by one and drop failed writes from the log.
        if (failingWrites.contains(int(written.size())))
            throw FakeError(QStringLiteral("Speicher voll"));
        return store->saveLiveResumeState(state, profileID);
    }
};

// What the portal closures of the composition root would answer.
struct Portal
{
    std::shared_ptr<Clock> clock;
    // Seconds on the clock before the zone lookup answers.
    double zoneDelay = 0;
    // Empty means that the portal answered but named no zone, which differs from a lookup that
    // fails. The model may remember the first and has to ask again after the second.
    std::optional<QTimeZone> zone;
    bool zoneFails = false;
    int zoneAsked = 0;
    // Empty plays the part of a portal that gives no account answer; the model then reports the
    // source as unreachable.
    std::optional<XtreamAccountInfo> account;
    int accountAsked = 0;
};

// The shared pointer is taken by value so that the coroutine frame keeps the portal alive while it
// sleeps, even if the model that asked is destroyed meanwhile. The call is counted before the
// delay and the failure, so unfinished and failed lookups show up in zoneAsked.
QCoro::Task<std::optional<QTimeZone>> askZone(std::shared_ptr<Portal> portal)
{
    ++portal->zoneAsked;
    if (portal->zoneDelay > 0)
        co_await portal->clock->sleep(portal->zoneDelay);
    if (portal->zoneFails)
        throw FakeError();
    co_return portal->zone;
}

QCoro::Task<std::optional<XtreamAccountInfo>> askAccount(std::shared_ptr<Portal> portal)
{
    ++portal->accountAsked;
    co_return portal->account;
}

QStringList idsOf(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

// Has to match the address that the channel builder gives its records: for n1 the path ends in
// live/n1.ts. A change in the builder needs the same change here.
QString addressOf(const QString &id)
{
    return QStringLiteral("http://example.test/live/") + id + QStringLiteral(".ts");
}

} // namespace

// Qt Test runs init before and cleanup after each test function and each of its data rows, all on
// one instance of this class. Whatever a test changes in a field therefore has to be rebuilt or
// reset in init. The helpers above the private slots are not run as tests.
class LiveTVViewModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<ObservedCatalog> m_catalog;
    std::shared_ptr<ObservedProfiles> m_profiles;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::shared_ptr<FakeLiveChannelProvider> m_provider;
    std::shared_ptr<FakeLiveCatalogStreaming> m_playlist;
    std::shared_ptr<Portal> m_portal;
    std::shared_ptr<FakePlaybackEngine> m_engine;
    std::shared_ptr<PlaybackController> m_controller;
    std::shared_ptr<FakeEPGProvider> m_guideProvider;
    std::shared_ptr<FakeEPGRepository> m_guide;
    std::unique_ptr<EPGModel> m_epg;
    std::unique_ptr<LiveTVViewModel> m_model;
    // Seconds by which the guide shows programmes later than the source has them; negative values
    // show them earlier. The guide model reads it through a closure, so a test can set it after
    // init.
    double m_offset = 0;
    bool m_resume = false;
    bool m_autoRefresh = false;
    // Read while makeModel runs. Setting it to false makes the model get an empty factory, but
    // only from the next makeModel call on.
    bool m_withPlaylistSource = true;
    // When set, replaces the fake playlist source.
    LiveTVViewModel::PlaylistSourceFactory m_playlistFactory;
    // The model's group filter looks here each time it is called. Tests can therefore hide groups
    // after the catalog is loaded and see the effect at the next action, without a reload.
    QSet<QString> m_hiddenGroups;

    Profile profile() const { return Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} }; }

    // Replaces the model while keeping stores, clock, engine and controller, so a new model meets
    // the data the former one left behind. Without an argument it uses the fake channel provider.
    // Calling it also discards what the former model remembered, such as its server zone.
    void makeModel(LiveTVViewModel::ProviderFactory makeProvider = nullptr)
    {
        // The former model goes first, so that two models are not attached to the same controller
        // and engine while the new one is constructed.
        m_model.reset();
        if (!makeProvider)
            makeProvider = [provider = m_provider](const XtreamCredentials &) { return provider; };
        LiveTVViewModel::PlaylistSourceFactory playlistSource = m_playlistFactory;
        // A factory set by the test wins over the fake. If there is none and the playlist source
        // is switched off, the function stays empty, which is how the model learns that playlists
        // cannot be read.
        if (m_withPlaylistSource && !playlistSource)
            playlistSource = [source = m_playlist](const Url &) { return source; };
        // The guide model is passed as a raw pointer and the two setting closures hold the
        // fixture, so both have to outlive the view model. The portal closures hold their own
        // reference to the portal, so a lookup still running after a reset has something to work
        // on.
        m_model = std::make_unique<LiveTVViewModel>(
            profile(), m_catalog, m_profiles, m_credentials, std::move(makeProvider), m_controller, m_engine,
            m_epg.get(), [this] { return m_resume; }, [this] { return m_autoRefresh; }, m_clock,
            std::move(playlistSource), [portal = m_portal](XtreamCredentials) { return askZone(portal); },
            [portal = m_portal](XtreamCredentials) { return askAccount(portal); });
        // The filter keeps the order of the groups it receives. Group switching counts positions
        // in this filtered list, so reordering here would change the neighbours and the numbers in
        // the banner.
        m_model->setEligibleGroups([this](const QList<ChannelGroup> &groups) {
            QList<ChannelGroup> eligible;
            for (const ChannelGroup &group : groups) {
                if (!m_hiddenGroups.contains(group.name))
                    eligible.append(group);
            }
            return eligible;
        });
    }

    // Goes straight to the wrapped store, past failure switches and logs, so preparing a test
    // neither fails nor disturbs its counters.
    void importCatalog(const QList<Channel> &channels)
    {
        awaitTask(m_catalog->store->importChannels(kProfileID, FakeStreams::of(channels)));
    }

    // Dereferences the answer without a check, so the ID has to be in the catalog. It asks the
    // wrapped store and therefore works while the test makes the model's own reads fail.
    Channel stored(const QString &id) { return *awaitTask(m_catalog->store->channel(id, kProfileID)); }

    // Three groups: News 1-3, Sport 4-5, Kinder 6.
    void importStandardCatalog()
    {
        importCatalog({ channel(QStringLiteral("n1"), QStringLiteral("News"), 1),
            channel(QStringLiteral("n2"), QStringLiteral("News"), 2),
            channel(QStringLiteral("n3"), QStringLiteral("News"), 3),
            channel(QStringLiteral("s1"), QStringLiteral("Sport"), 4),
            channel(QStringLiteral("s2"), QStringLiteral("Sport"), 5),
            channel(QStringLiteral("k1"), QStringLiteral("Kinder"), 6) });
    }

    // Loads without starting playback, unlike start. With a filled catalog the groups come from
    // the store; with an empty one the model turns to the source.
    void loadModel()
    {
        awaitTask(m_model->load());
        QCOMPARE(m_model->phaseCase(), LiveTVViewModel::PhaseCase::ready);
    }

    // Lets store answers (other threads) and zap debounces (the manual clock) come through.
    void settle()
    {
        // Several rounds are needed because one answer can set off the next read or timer. The
        // number is fixed and no result is waited for, so tests that depend on a certain answer
        // use the QTRY macros instead, and use this to give unwanted effects a chance to appear.
        for (int round = 0; round < 5; ++round) {
            QCoreApplication::processEvents();
            m_clock->advance(0);
        }
    }

    // Empty when the engine has nothing current, so comparing with an expected address fails
    // cleanly instead of dereferencing nothing.
    QString playingAddress() const { return m_engine->current() ? m_engine->current()->url.text() : QString(); }

    void advance(double seconds) { m_clock->advance(seconds); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The tests' present moment is 20:00 on the builders' day. Hours below zero count back
        // into the day before: at(-4) is exactly 24 hours earlier.
        m_clock = std::make_shared<ManualClock>(at(20));
        StoreConfiguration catalogStore;
        catalogStore.name = QStringLiteral("Catalog");
        catalogStore.folder = m_dir->path();
        m_catalog = std::make_shared<ObservedCatalog>(
            std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(catalogStore, m_clock)));
        StoreConfiguration userStore;
        userStore.name = QStringLiteral("UserData");
        userStore.folder = m_dir->path();
        m_profiles = std::make_shared<ObservedProfiles>(
            std::make_shared<PersistedProfileRepository>(PersistedProfileRepository::open(userStore, m_clock)));
        awaitTask(m_profiles->addProfile(profile()));
        m_credentials = std::make_shared<FakeCredentialStore>();
        // The profile starts out as a portal login. Tests about playlists or lost logins overwrite
        // or clear this entry, and the model sees the change when it next reads the credentials.
        m_credentials->saveCredentials(portal(), kProfileID);
        m_provider = std::make_shared<FakeLiveChannelProvider>();
        m_playlist = std::make_shared<FakeLiveCatalogStreaming>();
        m_portal = std::make_shared<Portal>();
        m_portal->clock = m_clock;
        m_engine = std::make_shared<FakePlaybackEngine>(m_clock);
        // The last argument is the zap delay: a first play opens its stream at once, while one
        // that follows quickly is held until 0.4 seconds have passed. That is why tests advance by
        // 0.4 before they look at the address after a quick change.
        m_controller = std::make_shared<PlaybackController>(
            m_engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, m_clock, 0.4);
        m_guideProvider = std::make_shared<FakeEPGProvider>();
        m_guide = std::make_shared<FakeEPGRepository>();
        // The guide model reads channels through the same observed catalog as the view model. Its
        // playlist factory is empty; the guide tests here work with the portal provider.
        m_epg = std::make_unique<EPGModel>(
            profile(), m_guide, m_catalog, m_credentials,
            [provider = m_guideProvider](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), m_clock, EPGModel::kStaleAfter, [this] { return m_offset; });
        // The fixture object is shared by all tests, so these fields would carry over from the one
        // before. They have to be reset ahead of makeModel, which reads the two playlist fields
        // during construction.
        m_offset = 0;
        m_resume = false;
        m_autoRefresh = false;
        m_withPlaylistSource = true;
        m_playlistFactory = nullptr;
        m_hiddenGroups.clear();
        makeModel();
    }

    // Takes things apart from the user down to the used: the model holds a raw pointer to the
    // guide model and has to go before it, and both stores are released before the temporary
    // folder that contains their files is removed.
    void cleanup()
    {
        // Waits for resume points still on their way to the store, so that no write runs on into
        // the teardown. The check is needed because some tests have already destroyed the model
        // themselves.
        if (m_model)
            awaitTask(m_model->flushResumeState());
        m_model.reset();
        m_controller.reset();
        m_engine.reset();
        m_epg.reset();
        m_catalog.reset();
        m_profiles.reset();
        m_dir.reset();
    }

    // MARK: Loading

    void concurrentStartsLoadOnceAndPlayTheStartChannelOnce()
    {
        importStandardCatalog();
        // Both calls are under way before either result is awaited. The second has to join the
        // first; if it ran on its own, the group list would be read twice and the engine could get
        // a second play.
        StartedTask<void> first(m_model->start());
        StartedTask<void> second(m_model->start());
        first.result();
        second.result();

        QCOMPARE(m_catalog->groupListReads, 1);
        QCOMPARE(m_model->phase(), LiveTVViewModel::Phase(LiveTVViewModel::PhaseCase::ready));
        QCOMPARE(m_model->groups().size(), 3);
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
        QVERIFY(m_model->isPlayerPresented());
        QVERIFY(m_model->didAutoResume());
        QCOMPARE(m_engine->plays().size(), 1);
        QCOMPARE(playingAddress(), addressOf(QStringLiteral("n1")));
        // Portal credentials without account lookup answer: the source is not reachable.
        QCOMPARE(m_model->health(),
            LiveTVViewModel::Health(LiveTVViewModel::HealthCase::problem, LiveTVViewModel::unreachableMessage()));

        // A loaded catalog is never read again by load.
        awaitTask(m_model->load());
        QCOMPARE(m_catalog->groupListReads, 1);
    }

    // The store has no groups for this profile, so load asks the provider once, imports the answer
    // and reads the groups back. The whole import counts as one catalog revision, not one per
    // channel or group.
    void emptyCatalogIsSynchronisedFromTheSource()
    {
        m_provider->channels = { channel(QStringLiteral("a"), QStringLiteral("Eins"), 1, QStringLiteral("ard.de")),
            channel(QStringLiteral("b"), QStringLiteral("Zwei"), 2) };
        QSignalSpy revisions(m_model.get(), &LiveTVViewModel::catalogRevisionChanged);
        loadModel();
        QCOMPARE(m_provider->calls, 1);
        QCOMPARE(
            m_model->groups(), (QList<ChannelGroup> { { QStringLiteral("Eins"), 1 }, { QStringLiteral("Zwei"), 1 } }));
        QCOMPARE(m_model->catalogRevision(), quint64(1));
        QCOMPARE(revisions.size(), 1);
        // The guide is brought up to date in the background.
        QTRY_COMPARE(m_guideProvider->requests.size(), 1);
    }

    // News is filtered out by the grid's own group filter, so the first group left, Sport, becomes
    // the selection. The grid holds a source with a raw pointer to the model; as a local variable
    // it ends before cleanup destroys that model.
    void guideGridSeesTheLiveGroups()
    {
        importStandardCatalog();
        loadModel();
        GuideViewModel guide(
            std::make_shared<LiveTVGuideSource>(m_model.get()), m_clock,
            [](const ChannelGroup &group) { return group.name != u"News"; }, [](const Channel &) { return true; });
        awaitTask(guide.load());
        QCOMPARE(guide.selectedGroupName(), QStringLiteral("Sport"));
        QCOMPARE(idsOf(guide.channels()), (QStringList { "s1", "s2" }));
    }

    void playLoadsNowAndNextForTheBanner()
    {
        importCatalog({ channel(QStringLiteral("a"), QStringLiteral("A"), 1, QStringLiteral("ard.de")) });
        // At 20:00 the programme from 19:30 to 20:15 is the running one and the one from 20:15 to
        // 21:00 is next.
        m_guideProvider->programmes = { programme(QStringLiteral("ard.de"), at(19, 30), at(20, 15)),
            programme(QStringLiteral("ard.de"), at(20, 15), at(21)) };
        loadModel();
        // The guide is filled in the background after the load. Waiting for its first revision
        // makes sure that the programmes are stored before play asks for them.
        QTRY_COMPARE(m_epg->revision(), 1);
        const Channel a = stored(QStringLiteral("a"));
        m_model->play(a, { a }, true);
        QTRY_VERIFY(m_epg->nowNext(a));
        QCOMPARE(m_epg->nowNext(a)->now->start, at(19, 30));
        QCOMPARE(m_epg->nowNext(a)->next->start, at(20, 15));
    }

    void aRestoredLastChannelLoadsItsNowAndNext()
    {
        importCatalog({ channel(QStringLiteral("a"), QStringLiteral("A"), 1, QStringLiteral("ard.de")),
            channel(QStringLiteral("b"), QStringLiteral("A"), 2, QStringLiteral("zdf.de")) });
        m_guideProvider->programmes = { programme(QStringLiteral("ard.de"), at(19, 30), at(20, 15)),
            programme(QStringLiteral("zdf.de"), at(19, 30), at(20, 15)) };
        // Saved in the wrapped store ahead of the load, since load is the step that restores the
        // last channel. Nothing is played here, so the now and next entry has to come from the
        // restore itself.
        awaitTask(
            m_profiles->store->saveLiveResumeState(LiveResumeState { QStringLiteral("a"), {}, at(19) }, kProfileID));
        loadModel();
        QCOMPARE(m_model->lastChannel()->id, QStringLiteral("a"));
        QVERIFY(!m_model->nowPlaying());
        QTRY_VERIFY(m_epg->nowNext(stored(QStringLiteral("a"))));
        QCOMPARE(m_epg->nowNext(stored(QStringLiteral("a")))->now->start, at(19, 30));
        // Only the channel the row shows is asked for.
        QVERIFY(!m_epg->nowNext(stored(QStringLiteral("b"))));
    }

    void failedLoad_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("groups unreadable") << "groups"
                                           << "Speicher defekt";
        QTest::newRow("portal fails") << "portal"
                                      << "Portal weg";
        QTest::newRow("no credentials") << "credentials"
                                        << "Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.";
        QTest::newRow("playlist without source") << "playlist"
                                                 << "Die Senderliste dieser Quelle kann nicht gelesen werden.";
        // An exception that carries no message for users must not show its raw text, here "boom".
        // The model falls back to a general sentence, while the other rows pass on a message of
        // their own.
        QTest::newRow("error without text") << "generic"
                                            << "Die Senderliste konnte nicht geladen werden.";
    }

    // The failures hit different stages: the group list is read before the source is considered,
    // whereas the others matter because the catalog is empty and the model has to turn to the
    // source. In all rows the same message appears in the phase and in the health state.
    void failedLoad()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        if (failure == u"groups")
            m_catalog->failing = { QStringLiteral("groups") };
        if (failure == u"portal")
            m_provider->failure = FakeError::make(QStringLiteral("Portal weg"));
        if (failure == u"generic")
            m_provider->failure = std::make_exception_ptr(std::runtime_error("boom"));
        if (failure == u"credentials")
            m_credentials->items.clear();
        if (failure == u"playlist") {
            // The credentials are replaced before the new model is made, and the new model is
            // needed because the switch for the playlist source takes effect at construction.
            m_credentials->saveCredentials(remotePlaylist(), kProfileID);
            m_withPlaylistSource = false;
            makeModel();
        }

        awaitTask(m_model->start());
        QCOMPARE(m_model->phase(), LiveTVViewModel::Phase(LiveTVViewModel::PhaseCase::failed, message));
        QCOMPARE(m_model->health(), LiveTVViewModel::Health(LiveTVViewModel::HealthCase::problem, message));
        QVERIFY(!m_model->nowPlaying());
        QVERIFY(!m_model->didAutoResume());
        // A start whose load fails ends before the account lookup, so the health state keeps the
        // cause of the failure and is not overwritten by an account answer.
        QCOMPARE(m_portal->accountAsked, 0);

        // The next start loads again and then plays.
        m_catalog->failing.clear();
        m_provider->failure = nullptr;
        // In the credentials and playlist rows the source is still unusable at this point. Filling
        // the store lets the second start succeed in every row, because a stored catalog loads
        // without asking the source.
        importStandardCatalog();
        awaitTask(m_model->start());
        QCOMPARE(m_model->phaseCase(), LiveTVViewModel::PhaseCase::ready);
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
    }

    // Destroys the model twice while a task of it is suspended, first in start and then in
    // refresh. Both tasks still have to finish, so after each suspension the model's coroutines
    // have to find out whether the model still exists before they touch it.
    void modelGoneWhileLoadingAndPlaying()
    {
        importStandardCatalog();
        m_provider->channels = { channel(QStringLiteral("x"), QStringLiteral("Neu"), 1) };
        StartedTask<void> loading(m_model->start());
        m_model.reset();
        loading.result();
        makeModel();
        loadModel();
        m_model->play(stored("n1"), { stored("n1") }, true);
        StartedTask<void> refreshing(m_model->refresh());
        m_model.reset();
        refreshing.result();
        settle();
        // The one read comes from play, which widens the queue of n1 to its group. Had the
        // abandoned start gone on to play n1, News would appear twice.
        QCOMPARE(m_catalog->groupsRead, QStringList { "News" });
    }

    void startChannel_data()
    {
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("expected");
        QTest::newRow("every group: lowest number of the catalog") << QStringList() << "n1";
        QTest::newRow("one group filtered: lowest first channel of the rest") << QStringList { "News" } << "s1";
        QTest::newRow("the lower of two first channels") << QStringList { "News", "Sport" } << "k1";
        QTest::newRow("nothing eligible") << QStringList { "News", "Sport", "Kinder", "Ohne" } << "";
    }

    // With nothing hidden, the lowest number in the catalog wins, n1 with 1. Without News the
    // first channels of the other groups compete with 20, 9 and 3, so s1 wins; without Sport as
    // well it is 9 against 20, so k1. With every group hidden there is no start channel.
    void startChannel()
    {
        QFETCH(QStringList, hidden);
        QFETCH(QString, expected);
        importCatalog({ channel(QStringLiteral("u1"), QStringLiteral("Ohne"), 20),
            channel(QStringLiteral("k1"), QStringLiteral("Kinder"), 9),
            channel(QStringLiteral("n1"), QStringLiteral("News"), 1),
            channel(QStringLiteral("s1"), QStringLiteral("Sport"), 3) });
        loadModel();
        // Set after the load to show that eligibility is judged when the start channel is sought
        // and not stored with the loaded groups.
        m_hiddenGroups = QSet<QString>(hidden.cbegin(), hidden.cend());
        const std::optional<Channel> start = awaitTask(m_model->startChannel());
        QCOMPARE(start ? start->id : QString(), expected);
    }

    void firstStartResumesOrPlaysTheStartChannel_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("resume off") << false << "s2"
                                    << "n1";
        QTest::newRow("resume on, nothing stored") << true << ""
                                                   << "n1";
        QTest::newRow("resume on") << true << "s2"
                                   << "s2";
        QTest::newRow("stored channel gone") << true << "weg"
                                             << "n1";
        QTest::newRow("stored channel in a locked group") << true << "k1"
                                                          << "n1";
    }

    // A stored channel is resumed when the setting is on, the catalog still has it and its group
    // is eligible. If one of these is not met, the start falls back to n1 and still opens the
    // player.
    void firstStartResumesOrPlaysTheStartChannel()
    {
        QFETCH(bool, resume);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        importStandardCatalog();
        m_hiddenGroups = { QStringLiteral("Kinder") };
        // Written before start, because the stored state is read during the load that start
        // performs.
        if (!stored.isEmpty())
            awaitTask(m_profiles->store->saveLiveResumeState(LiveResumeState { stored, {}, at(19) }, kProfileID));
        m_resume = resume;
        awaitTask(m_model->start());
        QCOMPARE(m_model->nowPlaying()->id, expected);
        QVERIFY(m_model->isPlayerPresented());
        // The automatic playback happens once per model.
        const int plays = int(m_engine->plays().size());
        // The count of plays must not change: a repeated start, such as on returning to the
        // screen, must not interrupt what the viewer has chosen since.
        awaitTask(m_model->start());
        settle();
        QCOMPARE(m_engine->plays().size(), plays);
    }

    void refreshIfStale_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("refreshed");
        // The limit is a full day and includes it: at 86400 seconds the list is fetched again, at
        // 86399 it is not. A negative age gives an import date ahead of the clock, which counts as
        // fresh.
        QTest::newRow("a day old") << true << 86400.0 << true;
        QTest::newRow("a second younger") << true << 86399.0 << false;
        QTest::newRow("dated in the future") << true << -10.0 << false;
        QTest::newRow("no import date") << true << std::numeric_limits<double>::quiet_NaN() << true;
        QTest::newRow("setting off") << false << 90000.0 << false;
    }

    void refreshIfStale()
    {
        QFETCH(bool, setting);
        QFETCH(double, age);
        QFETCH(bool, refreshed);
        importStandardCatalog();
        m_autoRefresh = setting;
        m_provider->channels = { channel(QStringLiteral("x"), QStringLiteral("Neu"), 1) };
        loadModel();
        // A NaN age produces an empty inner value, which still fills the outer optional. The model
        // is then told that no import date exists, instead of getting the real date of the import
        // a few lines up.
        m_catalog->updatedOverride = std::isnan(age) ? std::optional<Instant>() : m_clock->now().addingSeconds(-age);
        awaitTask(m_model->refreshIfStale());
        QCOMPARE(m_provider->calls, refreshed ? 1 : 0);
        // A refresh replaces the catalog as a whole, so News is gone and Neu is the first group,
        // rather than being added behind the old ones.
        QCOMPARE(m_model->groups().first().name, refreshed ? QStringLiteral("Neu") : QStringLiteral("News"));
    }

    // An error while reading the age is logged and ends the check. It is not treated like a
    // catalog without a date, which would be refreshed.
    void unreadableImportDateRefreshesNothing()
    {
        importStandardCatalog();
        m_autoRefresh = true;
        loadModel();
        m_catalog->failing = { QStringLiteral("lastUpdated") };
        QtMessageRecorder log;
        awaitTask(m_model->refreshIfStale());
        QCOMPARE(m_provider->calls, 0);
        QVERIFY(log.messages().contains(QStringLiteral("Alter der Senderliste unbekannt: Speicher defekt")));
    }

    // A refresh that comes while one is running waits for that one instead of asking the provider
    // again. The busy flag changes twice in total, on and off, although there were two callers.
    void overlappingRefreshesJoinTheRunningOne()
    {
        importStandardCatalog();
        loadModel();
        m_provider->channels = { channel(QStringLiteral("x"), QStringLiteral("Neu"), 1) };
        QSignalSpy refreshing(m_model.get(), &LiveTVViewModel::isRefreshingChanged);
        StartedTask<void> first(m_model->refresh());
        StartedTask<void> second(m_model->refresh());
        QVERIFY(m_model->isRefreshing());
        first.result();
        // Either both callers finish together or the flag is still set while the second one waits.
        // The flag must not drop as long as the shared work goes on.
        QVERIFY(second.isDone() || m_model->isRefreshing());
        second.result();
        QVERIFY(!m_model->isRefreshing());
        QCOMPARE(m_provider->calls, 1);
        QCOMPARE(refreshing.size(), 2);
    }

    // A failed refresh touches neither the groups nor the ready phase; it shows in the error
    // message and in the health state.
    void failedRefreshKeepsTheCatalogAndItsMessage()
    {
        importStandardCatalog();
        loadModel();
        const QList<ChannelGroup> groups = m_model->groups();
        m_provider->failure = FakeError::make(QStringLiteral("Portal weg"));
        awaitTask(m_model->refresh());
        QCOMPARE(m_model->groups(), groups);
        QCOMPARE(m_model->phaseCase(), LiveTVViewModel::PhaseCase::ready);
        QCOMPARE(m_model->errorMessage(), QStringLiteral("Portal weg"));
        QCOMPARE(m_model->health(),
            LiveTVViewModel::Health(LiveTVViewModel::HealthCase::problem, QStringLiteral("Portal weg")));

        m_provider->failure = nullptr;
        m_provider->channels = { channel(QStringLiteral("n1"), QStringLiteral("News"), 1) };
        // Without an account answer the health state would report an unreachable portal even after
        // a good refresh. The account is supplied so that a change to ok can be observed.
        m_portal->account
            = XtreamAccountInfo { .username = QStringLiteral("anna"), .status = QStringLiteral("Active") };
        awaitTask(m_model->refresh());
        // The two reports have different lifetimes: a later success corrects the health state, but
        // the message stays, so an alert that has not been read does not vanish by itself.
        QCOMPARE(m_model->errorMessage(), QStringLiteral("Portal weg"));
        QCOMPARE(m_model->health().stageCase(), LiveTVViewModel::HealthCase::ok);
    }

    // An answer without a single live channel, a portal's or a playlist's (served on loopback,
    // holding a film only), keeps the stored list in the store and on screen and fails the
    // refresh with the list's words, in the alert and the status dot.
    void anEmptyAnswerKeepsTheStoredCatalogAndFails_data()
    {
        QTest::addColumn<bool>("playlist");
        QTest::newRow("portal") << false;
        QTest::newRow("playlist") << true;
    }

    void anEmptyAnswerKeepsTheStoredCatalogAndFails()
    {
        QFETCH(bool, playlist);
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The answer is a valid playlist with a single entry whose path marks it as a film. The
        // download and the parsing succeed, and yet no live channel comes out.
        server.route(QStringLiteral("/tv.m3u"),
            LoopbackHttpServer::Response {
                200, {}, {}, "#EXTM3U\n#EXTINF:-1,Film (2001)\nhttp://s.example/movie/u/p/2.mkv\n" });
        if (playlist) {
            m_credentials->saveCredentials(
                SourceCredentials::m3uURL(url(server.address(QStringLiteral("/tv.m3u")))), kProfileID);
            m_playlistFactory = [](const Url &address) {
                return std::make_shared<M3UPlaylistSource>(address, FileDownloader::function());
            };
            makeModel();
        }
        importStandardCatalog();
        loadModel();
        const QList<ChannelGroup> groups = m_model->groups();
        QCOMPARE(groups.size(), 3);
        const std::optional<Instant> updated = awaitTask(m_catalog->lastUpdated(kProfileID));

        // Moves the clock so that a new import would carry another date. Without this step the
        // later comparison of the import dates could pass even if the catalog had been written
        // again.
        m_clock->advance(60);
        awaitTask(m_model->refresh());
        // Shows that the playlist was really fetched. Otherwise the unchanged groups could just
        // mean that the refresh did not get as far as the source.
        QCOMPARE(server.requestCount(QStringLiteral("/tv.m3u")), qsizetype(playlist ? 1 : 0));
        QCOMPARE(m_model->groups(), groups);
        QCOMPARE(awaitTask(m_catalog->groups(kProfileID)), groups);
        QCOMPARE(awaitTask(m_catalog->lastUpdated(kProfileID)), updated);
        QCOMPARE(stored(QStringLiteral("s2")).name, QStringLiteral("Channel s2"));
        const QString message = QStringLiteral("Die Senderliste konnte nicht geladen werden.");
        QCOMPARE(m_model->errorMessage(), message);
        QCOMPARE(m_model->health(), LiveTVViewModel::Health(LiveTVViewModel::HealthCase::problem, message));
    }

    // A source that never had a live channel (a playlist of films) loads as an empty list: nothing
    // stored is lost, and the screen shows its empty state.
    void aSourceWithoutChannelsLoadsEmpty()
    {
        // The fake provider is left without channels and the store is empty as well. In this
        // combination an empty answer is a normal result and gives the ready phase without a
        // message, in contrast to a refresh over a filled store.
        awaitTask(m_model->load());
        QCOMPARE(m_model->phaseCase(), LiveTVViewModel::PhaseCase::ready);
        QVERIFY(m_model->groups().isEmpty());
        QCOMPARE(m_model->errorMessage(), QString());
    }

    void accountHealth_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<QString>("problem");
        const double never = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("playlist") << "playlist"
                                  << "" << never << "";
        QTest::newRow("no credentials") << "none"
                                        << "" << never << "Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.";
        QTest::newRow("no answer") << "portal"
                                   << "" << never << "Der Anbieter ist nicht erreichbar.";
        QTest::newRow("active in any case") << "portal"
                                            << "ACTIVE" << 1.0 << "";
        // The expiry instant itself already counts as expired: 0 seconds is a problem, 1 second is
        // not. Expiry is judged before the status, so an account that is both over and inactive
        // gets the message about the expired subscription.
        QTest::newRow("expired exactly now") << "portal"
                                             << "Active" << 0.0 << "Das Abo ist abgelaufen.";
        QTest::newRow("expired and banned") << "portal"
                                            << "Expired" << -5.0 << "Das Abo ist abgelaufen.";
        QTest::newRow("banned") << "portal"
                                << "Banned" << never << "Das Konto ist nicht aktiv.";
    }

    void accountHealth()
    {
        QFETCH(QString, source);
        QFETCH(QString, status);
        QFETCH(double, expiresIn);
        QFETCH(QString, problem);
        if (source == u"playlist")
            m_credentials->saveCredentials(remotePlaylist(), kProfileID);
        if (source == u"none")
            m_credentials->items.clear();
        // An empty status leaves the portal without an account answer. That separates a source
        // that does not respond from one that responds with an inactive account.
        if (!status.isEmpty()) {
            XtreamAccountInfo info { .username = QStringLiteral("anna"), .status = status };
            if (!std::isnan(expiresIn))
                info.expirationDate = m_clock->now().addingSeconds(expiresIn);
            m_portal->account = info;
        }
        awaitTask(m_model->checkAccountHealth());
        if (problem.isEmpty())
            QCOMPARE(m_model->health(), LiveTVViewModel::Health(LiveTVViewModel::HealthCase::ok));
        else
            QCOMPARE(m_model->health(), LiveTVViewModel::Health(LiveTVViewModel::HealthCase::problem, problem));
        // Only a portal login leads to a lookup. A playlist counts as ok without one, and absent
        // credentials are reported before the portal could be asked.
        QCOMPARE(m_portal->accountAsked, source == u"portal" ? 1 : 0);
        if (!std::isnan(expiresIn))
            QCOMPARE(m_model->accountExpiry(), std::optional<Instant>(m_clock->now().addingSeconds(expiresIn)));
    }

    // MARK: Playing

    void playSetsTheQueueAndWidensItToTheGroup()
    {
        importStandardCatalog();
        loadModel();
        const Channel n2 = stored(QStringLiteral("n2"));
        QSignalSpy banner(m_model.get(), &LiveTVViewModel::bannerTokenChanged);
        // A queue of one channel makes play read the channel's group in the background. The queue
        // is n2 alone at first and becomes n1, n2, n3 when the answer arrives, which is why it is
        // polled.
        m_model->play(n2, { n2 }, true);
        QCOMPARE(m_model->nowPlaying(), std::optional<Channel>(n2));
        QCOMPARE(m_model->lastChannel(), std::optional<Channel>(n2));
        QCOMPARE(m_model->resumeState()->channelID, QStringLiteral("n2"));
        QVERIFY(!m_model->resumeState()->timeshiftInstant);
        QCOMPARE(banner.size(), 1);
        QCOMPARE(playingAddress(), addressOf(QStringLiteral("n2")));
        QTRY_COMPARE(idsOf(m_model->queue()), (QStringList { "n1", "n2", "n3" }));

        // Again the same channel: the banner shows again, the previous channel stays unknown.
        m_model->play(n2, m_model->queue(), true);
        QCOMPARE(banner.size(), 2);
        QVERIFY(!m_model->previousChannel());
        // The repeated play came within the zap delay and was held back. After 0.4 seconds it
        // opens the stream again, which makes two plays.
        advance(0.4);
        QCOMPARE(m_engine->plays().size(), 2);

        // A newer play before the group was read keeps its own queue.
        const Channel s1 = stored(QStringLiteral("s1"));
        const Channel k1 = stored(QStringLiteral("k1"));
        // Starts a read of Sport to widen the queue of s1. The next play follows at once, so the
        // answer arrives when k1 is already playing with a queue of two, and it must be dropped.
        m_model->play(s1, { s1 }, true);
        const QList<Channel> own { k1, s1 };
        m_model->play(k1, own, true);
        settle();
        QTRY_COMPARE(m_catalog->groupsRead.count(QStringLiteral("Sport")), 1);
        settle();
        QCOMPARE(m_model->queue(), own);
        // s1 counts as the previous channel although the zap delay kept its stream from opening.
        // The history follows what was chosen, not what the engine played.
        QCOMPARE(m_model->previousChannel(), std::optional<Channel>(s1));
        // Only the last of the quick zaps opens a stream.
        advance(0.4);
        QCOMPARE(playingAddress(), addressOf(QStringLiteral("k1")));
    }

    void changeChannel_data()
    {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("expected");
        QTest::newRow("down wraps to the top") << "n3" << 1 << "n1";
        QTest::newRow("up wraps to the bottom") << "n1" << -1 << "n3";
        QTest::newRow("four down from the top") << "n1" << 4 << "n2";
        // The position is taken modulo the queue length, for steps of any size. From n1 at index
        // 0, four down gives 4 mod 3 = 1, so n2; from n2 at index 1, seven up gives -6, which is
        // index 0, so n1. One up from index 0 gives -1 and has to become 2, so n3.
        QTest::newRow("seven up") << "n2" << -7 << "n1";
    }

    void changeChannel()
    {
        QFETCH(QString, playing);
        QFETCH(int, step);
        QFETCH(QString, expected);
        importStandardCatalog();
        loadModel();
        const QList<Channel> queue { stored("n1"), stored("n2"), stored("n3") };
        m_model->play(stored(playing), queue, true);
        m_model->changeChannel(step);
        QCOMPARE(m_model->nowPlaying()->id, expected);
        QCOMPARE(m_model->queue(), queue);
        QCOMPARE(m_model->previousChannel()->id, playing);
    }

    void zappingNeedsTwoChannelsAndThePlayingOne()
    {
        importStandardCatalog();
        loadModel();
        m_model->changeChannel(1);
        QVERIFY(!m_model->nowPlaying());
        // With the group unreadable the queue stays at k1 alone. Zapping in it leads back to the
        // same channel and so does nothing, and the channel must not be recorded as its own
        // previous one.
        m_catalog->failing = { QStringLiteral("channelsInGroup") };
        const Channel k1 = stored(QStringLiteral("k1"));
        m_model->play(k1, { k1 }, true);
        settle();
        m_model->changeChannel(1);
        QCOMPARE(m_model->nowPlaying(), std::optional<Channel>(k1));
        QVERIFY(!m_model->previousChannel());
    }

    // Numbers are unique, so an edit swaps: n3 takes 1 from n1 and n1 gets 3. The edit returns the
    // changed record, and the playing record is updated although it was not the one edited.
    void numberEditKeepsZappingAndShowsTheNewNumber()
    {
        importStandardCatalog();
        loadModel();
        const QList<Channel> queue { stored("n1"), stored("n2"), stored("n3") };
        m_model->play(queue[0], queue, true);
        // n3 takes number 1: the playing channel loses it in the swap.
        const std::optional<Channel> edited = awaitTask(m_model->setNumber(1, queue[2]));
        QCOMPARE(edited->number, std::optional<qint64>(1));
        QCOMPARE(m_model->nowPlaying()->number, std::optional<qint64>(3));
        // Going down from n1 still reaches n2, so the queue keeps its order. Sorted by the new
        // numbers it would be n3, n2, n1, and the step would wrap around to n3.
        m_model->changeChannel(1);
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n2"));

        m_catalog->failing = { QStringLiteral("setChannelNumber") };
        QtMessageRecorder log;
        // A number that cannot be stored gives an empty result and a log line instead of an
        // exception, so the caller needs no error handling of its own.
        QVERIFY(!awaitTask(m_model->setNumber(7, queue[1])));
        QVERIFY(log.messages().contains(QStringLiteral("Kanalnummer nicht geändert: Speicher defekt")));
    }

    // The groups named go first and the rest follows: k1 drops from 6 to 1 and n1 moves from 1 to
    // 2. The playing record is a copy from before and has to be read again to show its new number.
    void renumberAllRereadsThePlayingChannel()
    {
        importStandardCatalog();
        loadModel();
        m_model->play(stored("k1"), { stored("k1") }, true);
        awaitTask(m_model->renumberAll({ QStringLiteral("Kinder") }));
        QCOMPARE(m_model->nowPlaying()->number, std::optional<qint64>(1));
        QCOMPARE(stored(QStringLiteral("n1")).number, std::optional<qint64>(2));
    }

    void searchTrimsAndSkipsEmptyQueries()
    {
        importStandardCatalog();
        loadModel();
        // The store's search is made to fail so that it acts as a detector: the blank query
        // returns an empty list and cannot have reached the store, while the real query passes the
        // store's error on to the caller.
        m_catalog->failing = { QStringLiteral("searchChannels") };
        QCOMPARE(awaitTask(m_model->search(QStringLiteral(" \n\t "), 40)), QList<Channel>());
        QVERIFY(waitForOutcome(m_model->search(QStringLiteral("Channel"), 40)).errorAs<FakeError>());
        m_catalog->failing.clear();
        // The leading spaces are trimmed away and letter case is ignored, so "channel s" finds the
        // names Channel s1 and Channel s2.
        QCOMPARE(idsOf(awaitTask(m_model->search(QStringLiteral("  channel s"), 40))), (QStringList { "s1", "s2" }));
    }

    // MARK: Groups and numbers

    void changeGroup_data()
    {
        QTest::addColumn<QString>("playing");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("started");
        QTest::newRow("two presses from group 3")
            << "g3" << QStringList() << QList<int> { 1, 1 } << "G5" << 5 << 10 << "g5";
        QTest::newRow("left from the first wraps")
            << "g1" << QStringList() << QList<int> { -1 } << "G10" << 10 << 10 << "g10";
        // When the playing channel's group is hidden there is no place to count from. Right then
        // goes to the first of the nine groups left and left to the last, G10, which has position
        // 9 there and not 10.
        QTest::newRow("unreachable group, right")
            << "g3" << QStringList { "G3" } << QList<int> { 1 } << "G1" << 1 << 9 << "g1";
        QTest::newRow("unreachable group, left")
            << "g3" << QStringList { "G3" } << QList<int> { -1 } << "G10" << 9 << 9 << "g10";
        QTest::newRow("nothing playing") << "" << QStringList() << QList<int> { 1 } << "G1" << 1 << 10 << "g1";
    }

    // Each press moves the target and starts the waiting time anew. The test leaves 0.1 seconds
    // after every press and 0.15 more at the end, so the last press has waited 0.25 seconds when
    // the switch happens.
    void changeGroup()
    {
        QFETCH(QString, playing);
        QFETCH(QStringList, hidden);
        QFETCH(QList<int>, presses);
        QFETCH(QString, banner);
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, started);
        QList<Channel> channels;
        for (int group = 1; group <= 10; ++group)
            channels.append(channel(QStringLiteral("g%1").arg(group), QStringLiteral("G%1").arg(group), group));
        importCatalog(channels);
        loadModel();
        m_hiddenGroups = QSet<QString>(hidden.cbegin(), hidden.cend());
        if (!playing.isEmpty()) {
            m_model->play(stored(playing), { stored(playing) }, true);
            settle();
        }
        // Starting the first channel has read its own group to widen the queue. That entry is
        // removed so that the log holds just what the presses cause.
        m_catalog->groupsRead.clear();
        for (int press : presses) {
            m_model->changeGroup(press);
            advance(0.1);
        }
        QCOMPARE(m_model->groupBanner(), std::optional(ChannelNavigator::GroupPosition { banner, position, count }));
        QCOMPARE(m_model->pendingGroup(), m_model->groupBanner());
        advance(0.15);
        QTRY_COMPARE(m_model->nowPlaying() ? m_model->nowPlaying()->id : QString(), started);
        // Only the last target is read (twice: the switch, then the one-channel queue's widening).
        QCOMPARE(QSet<QString>(m_catalog->groupsRead.cbegin(), m_catalog->groupsRead.cend()), QSet<QString> { banner });
        QVERIFY(!m_model->pendingGroup());
        // The pending target ends with the switch, but the banner outlasts it so that the viewer
        // can read where they landed. Two seconds later it is gone.
        QVERIFY(m_model->groupBanner());
        advance(2);
        QVERIFY(!m_model->groupBanner());
    }

    void aSwitchOvertakenWhileLoadingStartsNothing()
    {
        importStandardCatalog();
        loadModel();
        m_model->play(stored("n1"), { stored("n1") }, true);
        // Waits until the queue of n1 has been widened, so that this read of News cannot turn up
        // in the log after it is cleared.
        QTRY_COMPARE(m_model->queue().size(), 3);
        m_catalog->groupsRead.clear();
        m_model->changeGroup(1);
        // The delay runs out and the read of Sport begins. Its answer needs the event loop, which
        // is not run before the next press, so the switch is certain to be caught halfway.
        advance(0.25);
        QCOMPARE(m_catalog->groupsRead, QStringList { "Sport" });
        // The next press comes while Sport is still being read.
        m_model->changeGroup(1);
        // The second press counts from the pending target and not from the playing channel: Sport
        // plus one is Kinder. Counted from News, it would be Sport again.
        QCOMPARE(m_model->pendingGroup()->name, QStringLiteral("Kinder"));
        settle();
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
        QCOMPARE(m_model->pendingGroup()->name, QStringLiteral("Kinder"));
        advance(0.25);
        QTRY_COMPARE(m_model->nowPlaying()->id, QStringLiteral("k1"));
        QVERIFY(!m_model->pendingGroup());
        settle();
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("k1"));
        // s1 must not turn up as the previous channel, since the overtaken switch to Sport did not
        // start anything.
        QVERIFY(!m_model->previousChannel() || m_model->previousChannel()->id == u"n1");
    }

    void groupSwitchWithoutChannelsOrReachableGroups()
    {
        importCatalog({ channel(QStringLiteral("a1"), QStringLiteral("A"), 1),
            channel(QStringLiteral("b1"), QStringLiteral("B"), 2) });
        loadModel();
        m_model->play(stored("a1"), { stored("a1") }, true);
        settle();
        // With every group hidden a press has no target. It shows no banner and starts no timer,
        // which the count of pending sleeps confirms.
        m_hiddenGroups = { QStringLiteral("A"), QStringLiteral("B") };
        m_model->changeGroup(1);
        QVERIFY(!m_model->groupBanner());
        QCOMPARE(m_clock->pendingSleeps(), 0);

        // A reachable group whose load fails: the banner shows, nothing plays.
        m_hiddenGroups.clear();
        m_catalog->failing = { QStringLiteral("channelsInGroup") };
        m_model->changeGroup(1);
        QCOMPARE(m_model->groupBannerName(), QStringLiteral("B"));
        advance(0.25);
        QTRY_VERIFY(!m_model->pendingGroup());
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("a1"));
        // The next press starts again from the playing channel's group.
        m_model->changeGroup(1);
        // The failed switch did not move the starting point: from A the next group is B again. Had
        // the model counted on from B, it would have wrapped around to A.
        QCOMPARE(m_model->groupBannerName(), QStringLiteral("B"));

        // Closing cancels the pending switch.
        m_catalog->failing.clear();
        m_model->closePlayer();
        advance(1);
        settle();
        QVERIFY(!m_model->nowPlaying());
        QVERIFY(!m_model->groupBanner());
    }

    void numberEntry_data()
    {
        QTest::addColumn<QList<int>>("digits");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("started");
        QTest::addColumn<QString>("message");
        // A zero as first digit leaves the entry empty and starts no timer. Later zeros count, as
        // 1 and 0 make 10. The entry holds at most four digits, and values outside 0 to 9 are
        // dropped.
        QTest::newRow("a leading zero is ignored") << QList<int> { 0, 5 } << QStringList { "", "5" } << "s2"
                                                   << "";
        QTest::newRow("one then zero is ten") << QList<int> { 1, 0 } << QStringList { "1", "10" } << ""
                                              << "Kanal 10 nicht vorhanden";
        QTest::newRow("a fifth digit is dropped")
            << QList<int> { 1, 2, 3, 4, 5 } << QStringList { "1", "12", "123", "1234", "1234" } << ""
            << "Kanal 1234 nicht vorhanden";
        QTest::newRow("out of range digits") << QList<int> { 12, -1, 3 } << QStringList { "", "", "3" } << "n3"
                                             << "";
        // Channel 6 exists but its group is hidden. The message is the same as for a number that
        // does not exist, so it does not reveal the locked channel.
        QTest::newRow("a channel of a locked group") << QList<int> { 6 } << QStringList { "6" } << ""
                                                     << "Kanal 6 nicht vorhanden";
    }

    void numberEntry()
    {
        QFETCH(QList<int>, digits);
        QFETCH(QStringList, entries);
        QFETCH(QString, started);
        QFETCH(QString, message);
        importStandardCatalog();
        loadModel();
        m_hiddenGroups = { QStringLiteral("Kinder") };
        m_model->play(stored("n1"), { stored("n1") }, true);
        settle();
        // Timers from the play above may still be pending, so the test compares with this count
        // and not with zero.
        const int sleepsBefore = m_clock->pendingSleeps();
        for (qsizetype index = 0; index < digits.size(); ++index) {
            m_model->enterDigit(digits[index]);
            QCOMPARE(m_model->numberEntry(), entries[index]);
            if (entries[index].isEmpty())
                QCOMPARE(m_clock->pendingSleeps(), sleepsBefore);
            // Each accepted digit restarts a wait of two seconds. Gaps of 1.5 seconds therefore
            // keep the entry open: 1 and 0 take three seconds in all and still become 10. After
            // the last digit 1.5 and 0.5 seconds complete the wait.
            advance(1.5);
        }
        QVERIFY(m_model->nowPlaying()->id == QStringLiteral("n1"));
        advance(0.5);
        QCOMPARE(m_model->numberEntry(), QString());
        if (!started.isEmpty())
            QTRY_COMPARE(m_model->nowPlaying()->id, started);
        if (!message.isEmpty()) {
            QTRY_COMPARE(m_model->numberMessage(), std::optional<QString>(message));
            QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
            // The next digit removes the message at once, so an old notice does not stand beside a
            // new entry.
            m_model->enterDigit(2);
            QVERIFY(!m_model->numberMessage());
        }
    }

    void numberMessageEndsAfterTwoSeconds()
    {
        importStandardCatalog();
        loadModel();
        m_model->enterDigit(9);
        QSignalSpy messages(m_model.get(), &LiveTVViewModel::numberMessageChanged);
        // Commits by hand instead of waiting for the timer. If the digit timer went on running, it
        // could commit a second time and change the message; the signal count of two, shown and
        // cleared, rules that out.
        awaitTask(m_model->commitNumber());
        QCOMPARE(m_model->numberMessageText(), QStringLiteral("Kanal 9 nicht vorhanden"));
        // The digit timer was cancelled by the commit.
        advance(1.9);
        QVERIFY(m_model->numberMessage());
        advance(0.1);
        QVERIFY(!m_model->numberMessage());
        QCOMPARE(messages.size(), 2);
    }

    // A number found in the current queue keeps that queue, as 3 does in News. For 5 the queue
    // becomes the group of s2. If this group cannot be read, s2 still plays, alone in its queue.
    void typedNumberChoosesItsQueue_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<bool>("groupFails");
        QTest::addColumn<QStringList>("expectedQueue");
        QTest::newRow("in the queue") << 3 << QStringList { "n1", "n2", "n3" } << false
                                      << QStringList { "n1", "n2", "n3" };
        QTest::newRow("its group") << 5 << QStringList { "n1", "n2", "n3" } << false << QStringList { "s1", "s2" };
        QTest::newRow("alone when the group fails")
            << 5 << QStringList { "n1", "n2", "n3" } << true << QStringList { "s2" };
    }

    void typedNumberChoosesItsQueue()
    {
        QFETCH(int, number);
        QFETCH(QStringList, queue);
        QFETCH(bool, groupFails);
        QFETCH(QStringList, expectedQueue);
        importStandardCatalog();
        loadModel();
        QList<Channel> list;
        for (const QString &id : queue)
            list.append(stored(id));
        // Plays with all three News channels so that no widening starts here; a queue seen later
        // is then the work of the number entry.
        m_model->play(list.first(), list, true);
        if (groupFails)
            m_catalog->failing = { QStringLiteral("channelsInGroup") };
        for (const QChar digit : QString::number(number))
            m_model->enterDigit(digit.digitValue());
        awaitTask(m_model->commitNumber());
        QCOMPARE(m_model->nowPlaying()->number, std::optional<qint64>(number));
        QCOMPARE(idsOf(m_model->queue()), expectedQueue);
    }

    void typingThePlayingNumberShowsTheBannerOnly()
    {
        importStandardCatalog();
        loadModel();
        m_model->play(stored("n2"), { stored("n2") }, true);
        settle();
        const int token = m_model->bannerToken();
        const qsizetype plays = m_engine->plays().size();
        m_model->enterDigit(2);
        awaitTask(m_model->commitNumber());
        QCOMPARE(m_model->bannerToken(), token + 1);
        // Waits well past the zap delay of 0.4 seconds, so a stream that had merely been held back
        // would show up in the count of plays.
        advance(1);
        QCOMPARE(m_engine->plays().size(), plays);
    }

    void closingDuringANumberLookupPlaysNothing()
    {
        importStandardCatalog();
        loadModel();
        m_model->play(stored("n1"), { stored("n1") }, true);
        settle();
        m_model->enterDigit(5);
        StartedTask<void> commit(m_model->commitNumber());
        // The lookup for channel 5 is still under way when the player closes. Its answer arrives
        // afterwards and has to be discarded, or the player would open again by itself.
        m_model->closePlayer();
        commit.result();
        settle();
        QVERIFY(!m_model->nowPlaying());
        QVERIFY(!m_model->isPlayerPresented());
    }

    // Recall swaps the playing and the previous channel, so repeating it goes back and forth.
    // After n1, s1 and n3 the previous one is s1; the first recall plays s1, the second n3 again.
    // Without a previous channel it does nothing.
    void recallSwitchesBetweenTwoChannels()
    {
        importStandardCatalog();
        loadModel();
        m_model->recallPreviousChannel();
        QVERIFY(!m_model->nowPlaying());
        const QList<Channel> news { stored("n1"), stored("n2"), stored("n3") };
        m_model->play(news[0], news, true);
        m_model->play(stored("s1"), { stored("s1") }, true);
        m_model->play(news[2], news, true);
        m_model->recallPreviousChannel();
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("s1"));
        m_model->recallPreviousChannel();
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n3"));
        // Recall knows the channel but not its old queue, so the queue starts small and is widened
        // to News in the background.
        QTRY_COMPARE(m_model->queue(), news);

        // After a close the closed channel is not recorded by the next play.
        m_model->closePlayer();
        // Nothing is playing after the close, so this play leaves the history alone. The previous
        // channel is still s1, and the recall goes there and not to n3, which was closed.
        m_model->play(news[1], news, true);
        m_model->recallPreviousChannel();
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("s1"));
    }

    void retryAndClose()
    {
        importStandardCatalog();
        loadModel();
        m_model->retryPlayback();
        QCOMPARE(m_engine->plays().size(), 0);
        m_model->play(stored("n1"), { stored("n1") }, true);
        const int token = m_model->bannerToken();
        // Lets the zap delay pass so that the retry opens its stream at once and can be counted
        // without moving the clock again. A retry is no change of channel and leaves the banner
        // token alone.
        advance(2);
        m_model->retryPlayback();
        QCOMPARE(m_engine->plays().size(), 2);
        QCOMPARE(playingAddress(), addressOf(QStringLiteral("n1")));
        QCOMPARE(m_model->bannerToken(), token);

        m_model->closePlayer();
        QVERIFY(!m_model->isPlayerPresented());
        QVERIFY(!m_model->nowPlaying());
        QCOMPARE(m_controller->status(), PlaybackController::Status::idle());
        QCOMPARE(m_model->lastChannel()->id, QStringLiteral("n1"));
        // The comma expression flushes before it takes the size. Counted earlier, a write still on
        // its way would look like one caused by the second close.
        const qsizetype writes = (awaitTask(m_model->flushResumeState()), m_profiles->written.size());
        // A second close stores nothing and stops again.
        m_model->closePlayer();
        awaitTask(m_model->flushResumeState());
        QCOMPARE(m_profiles->written.size(), writes);
        QCOMPARE(m_engine->stopCount(), 2);
    }

    // The portal channel gets its address from the portal login, so playlist credentials cannot
    // resolve it. The failure ends up in the controller's status and not in an exception from
    // play. No catalog is loaded, since playing does not need one.
    void resolverFailuresReachTheController()
    {
        m_credentials->saveCredentials(remotePlaylist(), kProfileID);
        const Channel portalOne = portalChannel(7);
        m_model->play(portalOne, { portalOne }, true);
        QCOMPARE(m_controller->status().kind(), PlaybackControllerStatus::Case::failed);
        // The retry reports another cause than the first attempt, which shows that the credentials
        // are read again for each attempt and not kept from the start.
        m_credentials->items.clear();
        advance(2);
        m_model->retryPlayback();
        QCOMPARE(
            m_controller->status(), PlaybackControllerStatus::failed(LiveTVError::missingCredentials().userMessage()));
    }

    // MARK: Catch-up

    void canCatchUp_data()
    {
        QTest::addColumn<std::optional<qint64>>("archiveDays");
        QTest::addColumn<Instant>("start");
        QTest::addColumn<Instant>("stop");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no archive") << std::optional<qint64>() << at(19) << at(20) << 0.0 << false;
        QTest::newRow("zero days") << std::optional<qint64>(0) << at(19) << at(20) << 0.0 << false;
        QTest::newRow("running") << std::optional<qint64>(1) << at(19, 30) << at(20, 30) << 0.0 << true;
        QTest::newRow("starts in a second")
            << std::optional<qint64>(1) << at(20).addingSeconds(1) << at(21) << 0.0 << false;
        // One day before 20:00 is at(-4). A programme that ended exactly then has left the
        // archive, one that ended a second later is still in it.
        QTest::newRow("ended exactly a day ago") << std::optional<qint64>(1) << at(-5) << at(-4) << 0.0 << false;
        QTest::newRow("ended a day ago less a second")
            << std::optional<qint64>(1) << at(-5) << at(-4).addingSeconds(1) << 0.0 << true;
        // The guide's offset is taken off before the test: shown at 20:30 with 3600 seconds is
        // 19:30 at the source, so it has begun. Shown at 19:30 with -3600 it is 20:30 at the
        // source and still to come.
        QTest::newRow("shown later by the offset, begun at the source")
            << std::optional<qint64>(1) << at(20, 30) << at(21, 30) << 3600.0 << true;
        QTest::newRow("shown earlier by the offset, not begun at the source")
            << std::optional<qint64>(1) << at(19, 30) << at(20, 30) << -3600.0 << false;
    }

    void canCatchUp()
    {
        QFETCH(std::optional<qint64>, archiveDays);
        QFETCH(Instant, start);
        QFETCH(Instant, stop);
        QFETCH(double, offset);
        QFETCH(bool, expected);
        m_offset = offset;
        Channel archived = channel(QStringLiteral("a"), QStringLiteral("A"));
        archived.archiveDays = archiveDays;
        QCOMPARE(m_model->canCatchUp(archived, programme(QStringLiteral("a"), start, stop)), expected);
    }

    void catchupAddress_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("zoneKnown");
        QTest::addColumn<QString>("address");
        // The portal writes the source's start in its own zone: 18:00 UTC is 19:00 in Zurich.
        QTest::newRow("no offset, server zone")
            << 0.0 << true << "http://portal.example:8080/timeshift/anna/geheim/60/2024-03-01:19-00/7.m3u8";
        QTest::newRow("guide an hour ahead, universal time")
            << 3600.0 << false << "http://portal.example:8080/timeshift/anna/geheim/60/2024-03-01:18-00/7.m3u8";
    }

    // The address is made from the source's start, not from the shown one. In the second row the
    // guide shows 19:00, the offset of an hour leads back to 18:00, and without a known zone this
    // is written in universal time. The 60 in the path is the length in minutes.
    void catchupAddress()
    {
        QFETCH(double, offset);
        QFETCH(bool, zoneKnown);
        QFETCH(QString, address);
        m_offset = offset;
        if (zoneKnown)
            m_portal->zone = QTimeZone("Europe/Zurich");
        const Channel portalOne = portalChannel(7);
        const EPGProgramme shown = programme(QStringLiteral("x"), at(18).addingSeconds(offset),
            at(19).addingSeconds(offset), QStringLiteral("Tagesschau"));
        QVERIFY(awaitTask(m_model->playCatchup(shown, portalOne)));
        QCOMPARE(m_model->catchupProgramme(), std::optional<EPGProgramme>(shown));
        QCOMPARE(m_model->timeshiftOrigin(), std::optional<Instant>(at(18)));
        // The instant is stored in the source's time, like the origin. A later change of the guide
        // offset therefore does not move the resume point.
        QCOMPARE(m_model->resumeState()->timeshiftInstant, std::optional<Instant>(at(18)));
        QVERIFY(m_model->isPlayerPresented());
        QVERIFY(!m_model->previousChannel());
        // Catch-up opens the player without raising the token, so the banner for live channels
        // does not appear over it.
        QCOMPARE(m_model->bannerToken(), 0);
        // The colon may come back percent-encoded from the address. It is decoded here so that the
        // expected addresses can be written in readable form.
        QCOMPARE(playingAddress().replace(QStringLiteral("%3A"), QStringLiteral(":")), address);
    }

    void serverTimeZoneLookups()
    {
        // A failure is not remembered; a portal without a zone is asked once.
        m_portal->zoneFails = true;
        QtMessageRecorder log;
        QVERIFY(!awaitTask(m_model->lookUpServerTimeZone()));
        QVERIFY(log.messages().contains(QStringLiteral("Server-Zeitzone unbekannt: Fake failure")));
        m_portal->zoneFails = false;
        QVERIFY(!awaitTask(m_model->lookUpServerTimeZone()));
        QVERIFY(!awaitTask(m_model->lookUpServerTimeZone()));
        // Three lookups led to two questions: the failed one and the first that succeeded. The
        // third used the remembered answer, even though that answer was that there is no zone.
        QCOMPARE(m_portal->zoneAsked, 2);

        m_credentials->saveCredentials(remotePlaylist(), kProfileID);
        // The new model has no remembered zone. That the count stays at two is therefore due to
        // the playlist credentials, for which no portal is asked.
        makeModel();
        QVERIFY(!awaitTask(m_model->lookUpServerTimeZone()));
        QCOMPARE(m_portal->zoneAsked, 2);
    }

    void catchupOutsideTheArchiveDoesNothing()
    {
        const Channel portalOne = portalChannel(7, 1);
        // The archive reaches back one day, and at 20:00 a programme that ended at hour -9 is 29
        // hours old. The archive is checked first, so not even the zone lookup is started.
        QVERIFY(!awaitTask(m_model->playCatchup(programme("x", at(-10), at(-9)), portalOne)));
        QVERIFY(!m_model->nowPlaying());
        QCOMPARE(m_portal->zoneAsked, 0);
    }

    void playOrCloseDuringTheZoneLookupStaysInForce()
    {
        importStandardCatalog();
        loadModel();
        m_portal->zoneDelay = 1;
        // The lookup takes one second on the clock, so the catch-up hangs there while the live
        // play happens. When it continues it has to notice that it was overtaken, return false and
        // leave no trace of a time-shift.
        StartedTask<bool> overtaken(m_model->playCatchup(programme("x", at(19), at(20)), portalChannel(7)));
        m_model->play(stored("n1"), { stored("n1") }, true);
        advance(1);
        QVERIFY(!overtaken.result());
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
        QVERIFY(!m_model->catchupProgramme());
        QVERIFY(!m_model->timeshiftOrigin());

        // A new model has not learned the zone yet, so the second catch-up waits at the lookup
        // again. With a remembered zone there would be no pause in which to close the player.
        makeModel();
        StartedTask<bool> closed(m_model->playCatchup(programme("x", at(19), at(20)), portalChannel(7)));
        m_model->closePlayer();
        advance(1);
        QVERIFY(!closed.result());
        QVERIFY(!m_model->isPlayerPresented());
        QVERIFY(!m_model->nowPlaying());
    }

    void retryRestartsTheCatchupFromItsStart()
    {
        const Channel portalOne = portalChannel(7);
        QVERIFY(awaitTask(m_model->playCatchup(programme("x", at(18), at(19)), portalOne)));
        // The arguments are the channel, whether this is a checkpoint, the position and the length
        // in seconds. A position of 600 from the start at 18:00 gives 18:10.
        m_model->timeshiftProgress(portalOne, false, 600, 3600);
        QCOMPARE(m_model->timeshiftInstant(), std::optional<Instant>(at(18, 10)));
        advance(2);
        m_model->retryPlayback();
        // The retry goes back to the start of the programme and not to the position reached. It is
        // polled because catch-up is started through an asynchronous call.
        QTRY_COMPARE(m_model->timeshiftInstant(), std::optional<Instant>(at(18)));
        QCOMPARE(m_engine->plays().size(), 2);
    }

    // MARK: Time-shift and resume

    void canResumeTimeshift_data()
    {
        QTest::addColumn<std::optional<qint64>>("archiveDays");
        QTest::addColumn<double>("ago");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no archive") << std::optional<qint64>() << 600.0 << false;
        QTest::newRow("zero days") << std::optional<qint64>(0) << 600.0 << false;
        QTest::newRow("exactly a minute ago") << std::optional<qint64>(1) << 60.0 << true;
        QTest::newRow("59 seconds ago") << std::optional<qint64>(1) << 59.0 << false;
        // The latest resume point is one minute old. The oldest lies 300 seconds inside the
        // archive: one day is 86400 seconds, so 86100 is accepted and 86101 is not. The margin
        // keeps a resume from starting on material that is about to drop out.
        QTest::newRow("at the margin") << std::optional<qint64>(1) << 86100.0 << true;
        QTest::newRow("a second beyond the margin") << std::optional<qint64>(1) << 86101.0 << false;
    }

    void canResumeTimeshift()
    {
        QFETCH(std::optional<qint64>, archiveDays);
        QFETCH(double, ago);
        QFETCH(bool, expected);
        Channel archived = channel(QStringLiteral("a"), QStringLiteral("A"));
        archived.archiveDays = archiveDays;
        QCOMPARE(m_model->canResumeTimeshift(m_clock->now().addingSeconds(-ago), archived), expected);
    }

    void progressIsStoredAtMostEveryThirtySeconds()
    {
        const Channel portalOne = portalChannel(7);
        QVERIFY(awaitTask(m_model->playCatchup(programme("x", at(18), at(19)), portalOne)));
        awaitTask(m_model->flushResumeState());
        // Starting the catch-up has stored a resume point of its own. It is removed here so that
        // the list holds just what the progress reports cause.
        m_profiles->written.clear();
        // Each entry is the wait before the report, the checkpoint flag and the position. The
        // infinite and the negative position are ignored. The report at 50 comes 25 seconds after
        // the checkpoint, too early to be stored, and the one at 55 completes the 30 seconds.
        const QList<std::tuple<double, bool, double>> reports { { 5, false, 5 }, { 5, false, 10 },
            { 5, false, std::numeric_limits<double>::infinity() }, { 5, false, -1 }, { 10, false, 25 },
            { 5, false, 30 }, { 0, true, 31 }, { 25, false, 50 }, { 5, false, 55 } };
        QList<Instant> expected;
        for (const auto &[wait, checkpoint, position] : reports) {
            advance(wait);
            m_model->timeshiftProgress(portalOne, checkpoint, position, 3600);
        }
        awaitTask(m_model->flushResumeState());
        QList<std::optional<Instant>> instants;
        for (const std::optional<LiveResumeState> &state : m_profiles->written)
            instants.append(state->timeshiftInstant);
        // 30 s after the start: the report at 25; the checkpoint at once; 30 s after it: 55.
        QCOMPARE(instants,
            (QList<std::optional<Instant>> {
                at(18).addingSeconds(25), at(18).addingSeconds(31), at(18).addingSeconds(55) }));
        // The last valid report sets the instant in the model. Reports between two writes change
        // the model as well; the interval limits just the writing.
        QCOMPARE(m_model->timeshiftInstant(), std::optional<Instant>(at(18).addingSeconds(55)));
    }

    void progressReportsReachTheModelThroughTheController()
    {
        const Channel portalOne = portalChannel(7);
        QVERIFY(awaitTask(m_model->playCatchup(programme("x", at(18), at(19)), portalOne)));
        // The events carry the generation of the current play, which ties them to this stream. The
        // position of 120 seconds after 18:00 becomes 18:02 once the controller has handed it on.
        m_engine->emitEvent(PlaybackEvent::playing(m_engine->current()->generation));
        m_engine->emitEvent(PlaybackEvent::progress(120, 3600, m_engine->current()->generation));
        QTRY_COMPARE(m_model->timeshiftInstant(), std::optional<Instant>(at(18, 2)));
        // Closing stores the reached instant, then the time-shift ends.
        m_model->closePlayer();
        QCOMPARE(m_model->resumeState()->timeshiftInstant, std::optional<Instant>(at(18, 2)));
        QVERIFY(!m_model->timeshiftOrigin());
        QVERIFY(!m_controller->onProgress());
        // With the time-shift over, this call has no position to save. If it wrote one anyway, the
        // stored 18:02 would be lost, which the last comparison would show.
        m_model->saveTimeshiftPosition();
        awaitTask(m_model->flushResumeState());
        QCOMPARE(awaitTask(m_profiles->store->liveResumeState(kProfileID))->timeshiftInstant,
            std::optional<Instant>(at(18, 2)));
    }

    void resumeLastChannel_data()
    {
        QTest::addColumn<double>("ago");
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QString>("playing");
        QTest::addColumn<bool>("catchup");
        QTest::newRow("time-shifted") << 600.0 << 0.0 << false << "a1" << true;
        QTest::newRow("with a guide offset") << 600.0 << -1800.0 << false << "a1" << true;
        QTest::newRow("younger than a minute") << 30.0 << 0.0 << false << "a1" << false;
        // 86200 seconds lie inside the archive of one day but beyond its margin at 86100. The
        // channel is still resumed, but live, as it is with a point younger than a minute.
        QTest::newRow("too deep in the archive") << 86200.0 << 0.0 << false << "a1" << false;
        QTest::newRow("live") << std::numeric_limits<double>::quiet_NaN() << 0.0 << false << "a1" << false;
        // The archive is tested in the source's time: an offset ahead does not refuse the resume.
        QTest::newRow("guide offset ahead") << 600.0 << 3600.0 << false << "a1" << true;
        QTest::newRow("locked group: the start channel") << 600.0 << 0.0 << true << "b1" << false;
    }

    void resumeLastChannel()
    {
        QFETCH(double, ago);
        QFETCH(double, offset);
        QFETCH(bool, locked);
        QFETCH(QString, playing);
        QFETCH(bool, catchup);
        // a1 has the higher number on purpose: if the resume does not happen, the start channel is
        // b1 with number 1, so the two outcomes can be told apart.
        Channel a1 = channel(QStringLiteral("a1"), QStringLiteral("A"), 2);
        a1.archiveDays = 1;
        importCatalog({ a1, channel(QStringLiteral("b1"), QStringLiteral("B"), 1) });
        const std::optional<Instant> instant
            = std::isnan(ago) ? std::optional<Instant>() : m_clock->now().addingSeconds(-ago);
        awaitTask(m_profiles->store->saveLiveResumeState(LiveResumeState { "a1", instant, at(19) }, kProfileID));
        m_offset = offset;
        m_resume = true;
        if (locked)
            m_hiddenGroups = { QStringLiteral("A") };
        awaitTask(m_model->start());
        QCOMPARE(m_model->nowPlaying()->id, playing);
        QVERIFY(m_model->isPlayerPresented());
        QCOMPARE(m_model->catchupProgramme().has_value(), catchup);
        if (catchup) {
            QCOMPARE(m_model->catchupProgramme()->title, QStringLiteral("Zeitversetzt"));
            // The placeholder programme starts at the stored instant as the guide would show it.
            // With an offset of 3600 a point at 19:50 is shown as 20:50, while the origin remains
            // 19:50 in the source's time.
            QCOMPARE(m_model->catchupProgramme()->start, instant->addingSeconds(offset));
            QCOMPARE(m_model->timeshiftOrigin(), instant);
        }
    }

    void theParentalLockGuardsResumeAndNumbers()
    {
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        ParentalControl parental(kProfileID, &settings, std::make_shared<FakePINStore>(), m_clock);
        QVERIFY(parental.setPIN(QStringLiteral("4711")));
        parental.setLocked(true, GroupArea::live, QStringLiteral("Sport"));
        // Replaces the fixture's filter with one that asks the parental control at every call.
        // Locking and unlocking therefore take effect at the next action without telling the
        // model.
        m_model->setEligibleGroups([&parental](const QList<ChannelGroup> &groups) {
            QList<ChannelGroup> open;
            for (const ChannelGroup &group : groups) {
                if (!parental.isLocked(GroupArea::live, group.name))
                    open.append(group);
            }
            return open;
        });
        importStandardCatalog();
        awaitTask(m_profiles->store->saveLiveResumeState(LiveResumeState { "s2", {}, at(19) }, kProfileID));
        m_resume = true;

        awaitTask(m_model->start());
        // The stored channel s2 belongs to the locked group, so start falls back to n1. Typing its
        // number is refused as well until the PIN has been entered.
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("n1"));
        m_model->enterDigit(5);
        awaitTask(m_model->commitNumber());
        QCOMPARE(m_model->numberMessageText(), QStringLiteral("Kanal 5 nicht vorhanden"));

        QVERIFY(parental.unlock(QStringLiteral("4711")));
        m_model->enterDigit(5);
        awaitTask(m_model->commitNumber());
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("s2"));
        awaitTask(m_model->flushResumeState());
        // The filter refers to the local parental control, which ends with this function. The
        // model has to go before it, after its pending writes are flushed; cleanup copes with a
        // model that is already gone.
        m_model.reset();
    }

    // Nothing was loaded or stored, so there is no last channel. The call has to end quietly
    // without opening an empty player.
    void resumeWithoutLastChannelDoesNothing()
    {
        awaitTask(m_model->resumeLastChannel());
        QVERIFY(!m_model->isPlayerPresented());
    }

    void savesReachTheStoreInOrder()
    {
        importStandardCatalog();
        loadModel();
        // The middle one of three saves fails. The chain has to go on after it: the third is still
        // attempted and stored, and the error is logged once.
        m_profiles->failingWrites = { 2 };
        QtMessageRecorder log;
        m_model->play(stored("n1"), { stored("n1") }, true);
        m_model->play(stored("n2"), { stored("n2") }, true);
        m_model->play(stored("n3"), { stored("n3") }, true);
        awaitTask(m_model->flushResumeState());
        QCOMPARE(m_profiles->written.size(), 3);
        QCOMPARE(m_profiles->written.last()->channelID, QStringLiteral("n3"));
        QCOMPARE(awaitTask(m_profiles->store->liveResumeState(kProfileID))->channelID, QStringLiteral("n3"));
        QCOMPARE(
            log.messages().count(QStringLiteral("Letzter Sender konnte nicht gespeichert werden: Speicher voll")), 1);

        // Forgetting joins the chain: an earlier save still pending cannot bring the channel back.
        m_model->play(stored("s1"), { stored("s1") }, true);
        // The save of s1 may still be pending here. Were the deletion not queued behind it, the
        // save could arrive later and fill the store again. Playback itself goes on; forgetting
        // concerns the memory alone.
        awaitTask(m_model->forgetLastChannel());
        QVERIFY(!m_model->lastChannel());
        QVERIFY(!m_model->resumeState());
        QVERIFY(!awaitTask(m_profiles->store->liveResumeState(kProfileID)));
        QCOMPARE(m_model->nowPlaying()->id, QStringLiteral("s1"));

        // The count runs on over the whole test, so the next write is the present size plus one.
        // The second forget writes although nothing is remembered, and its failure is logged while
        // the model stays without a last channel.
        m_profiles->failingWrites = { int(m_profiles->written.size()) + 1 };
        awaitTask(m_model->forgetLastChannel());
        QVERIFY(log.messages().contains(QStringLiteral("Letzter Sender nicht gelöscht: Speicher voll")));
        QVERIFY(!m_model->lastChannel());
    }

    void reloadLastChannelOnlyWhileNothingPlays()
    {
        importStandardCatalog();
        awaitTask(m_model->reloadLastChannel());
        QVERIFY(!m_model->lastChannel());
        loadModel();
        // Written behind the model's back, as another part of the program could do. The model
        // learns of it through the reload.
        awaitTask(m_profiles->store->saveLiveResumeState(LiveResumeState { "s2", {}, at(19) }, kProfileID));
        awaitTask(m_model->reloadLastChannel());
        QCOMPARE(m_model->lastChannel()->id, QStringLiteral("s2"));
        m_model->play(stored("n1"), { stored("n1") }, true);
        // The model's own save of n1 has to be finished before the test overwrites it. Otherwise
        // it could land after s1, and the next reload would prove nothing.
        awaitTask(m_model->flushResumeState());
        awaitTask(m_profiles->store->saveLiveResumeState(LiveResumeState { "s1", {}, at(19) }, kProfileID));
        awaitTask(m_model->reloadLastChannel());
        QCOMPARE(m_model->lastChannel()->id, QStringLiteral("n1"));

        m_profiles->failReads = true;
        // The player is closed so that the reload really reads the store, which now fails. The
        // error is logged and the known channel n1 stays instead of being cleared.
        m_model->closePlayer();
        QtMessageRecorder log;
        awaitTask(m_model->reloadLastChannel());
        QVERIFY(log.messages().contains(QStringLiteral("Letzter Sender konnte nicht geladen werden: Fake failure")));
        QCOMPARE(m_model->lastChannel()->id, QStringLiteral("n1"));
    }

    // MARK: A portal on the network

    void portalProfileLoadsPlaysAndZaps()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const auto json = [](const QByteArray &body) {
            return LoopbackHttpServer::Response { 200, {}, { { "Content-Type", "application/json" } }, body };
        };
        const QString base = QStringLiteral("username=anna&password=geheim&action=");
        // The server tells the two requests apart by their query string, so the parameters have to
        // be in the order the client sends them. Streams point to their group by category_id: 11
        // and 12 belong to Nachrichten, 13 to Sport, which gives the counts 2 and 1.
        server.route(QStringLiteral("/player_api.php"), base + QStringLiteral("get_live_categories"),
            json("[{\"category_id\":\"1\",\"category_name\":\"Nachrichten\"},"
                 "{\"category_id\":\"2\",\"category_name\":\"Sport\"}]"));
        server.route(QStringLiteral("/player_api.php"), base + QStringLiteral("get_live_streams"),
            json("[{\"num\":1,\"name\":\"Eins\",\"stream_id\":11,\"category_id\":\"1\"},"
                 "{\"num\":2,\"name\":\"Zwei\",\"stream_id\":12,\"category_id\":\"1\"},"
                 "{\"num\":3,\"name\":\"Drei\",\"stream_id\":13,\"category_id\":\"2\"}]"));
        m_credentials->saveCredentials(portal(server.address()), kProfileID);
        // Uses the real portal client over HTTP in place of the fake provider, so that requests,
        // parsing, import and playback are tested in one run.
        makeModel([](const XtreamCredentials &credentials) {
            return std::make_shared<XtreamClient>(credentials, std::make_shared<URLSessionHTTPClient>(20));
        });
        m_engine->setProperty("hasFallback", true);

        awaitTask(m_model->start());
        QCOMPARE(m_model->phaseCase(), LiveTVViewModel::PhaseCase::ready);
        QCOMPARE(m_model->groups(),
            (QList<ChannelGroup> { { QStringLiteral("Nachrichten"), 2 }, { QStringLiteral("Sport"), 1 } }));
        QCOMPARE(m_model->nowPlaying()->name, QStringLiteral("Eins"));
        // The stream address uses the stream_id, 11, and not the channel number, 1, together with
        // the name and password of the login.
        QCOMPARE(playingAddress(), server.address(QStringLiteral("/live/anna/geheim/11.ts")));
        // Zapping needs the second channel of the group, so the test waits until the widened queue
        // has arrived.
        QTRY_COMPARE(m_model->queue().size(), 2);

        m_model->changeChannel(1);
        QCOMPARE(m_model->nowPlaying()->name, QStringLiteral("Zwei"));
        // The shown channel changes at once, but this zap follows the first play directly, so its
        // stream opens after the delay of 0.4 seconds.
        advance(0.4);
        QCOMPARE(playingAddress(), server.address(QStringLiteral("/live/anna/geheim/12.ts")));
    }
};

// Creates the application object whose event loop delivers the signals, sockets and answers from
// other threads, and then runs the slots. The class is declared in a source file, so its generated
// meta-object code has to be included after it.
QTEST_MAIN(LiveTVViewModelTest)
#include "LiveTVViewModelTest.moc"
