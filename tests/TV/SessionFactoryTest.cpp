/*
 * Builds profile sessions with SessionFactory and checks how the wired parts behave together:
 * settings, stored addresses, cache clearing, locks, engines, credentials and imports. Catalogue,
 * guide and library are real stores in a temporary folder, while credentials, engines and shelf
 * are fakes. init() makes them anew for each test and dependencies() hands them to a factory, so a
 * test can prepare or replace a part before makeSession. Imports wait in DownloadGate until it is
 * opened, and the manual clock moves when a test advances it. StartedTask and awaitTask run the
 * coroutines to their end, so that most checks can follow directly.
 */
#include "TV/Composition/SessionFactory.h"

#include "Core/Runtime/Stream.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Store/StoreConfiguration.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Http/NetworkAccess.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/M3U/M3UPlaylistDownloads.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Player/Controller/PlaybackController.h"
#include "TV/Composition/SessionCredentials.h"
#include "UI/App/ProfileSession.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeTopShelfPublisher.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"
#include "tests/support/UserDataStores.h"

#include <QCoroSignal>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

using namespace RecordBuilders;

namespace {

// A download that holds every request until the test opens it, so that an import can be caught
// while it waits for its source. Answers with a new file of the text scripted for the address.
class DownloadGate : public QObject
{
    Q_OBJECT

public:
    // Keyed by the request's address text. An address without an entry is answered with an empty
    // file, not with an error.
    QHash<QString, QByteArray> files;
    // Counts requests on arrival, before they wait. A test can thus see that an import has reached
    // its source, and later that no further one did.
    int started = 0;

    FileDownloader::Function function()
    {
        // The token is left unused on purpose of the shape of the function: a cancelled import
        // still gets its file once the gate opens, so discarding the result is up to the import.
        // The guarded pointer does not keep the gate alive.
        return [gate = QPointer<DownloadGate>(this)](
                   HTTPRequest request, CancellationToken) { return serve(gate, request.url.text()); };
    }

    // The gate stays open afterwards. The flag is set before the signal, so a request made while
    // waiting ones resume passes straight through.
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }

Q_SIGNALS:
    void opened();

private:
    // A static function with parameters by value, because the coroutine's frame keeps copies of
    // them. Captures of a lambda coroutine would be gone with the lambda object while the request
    // still waits.
    static QCoro::Task<QString> serve(QPointer<DownloadGate> gate, QString address)
    {
        ++gate->started;
        // Without this test a request that arrives after the opening would wait for a signal that
        // has already been sent.
        if (!gate->m_open)
            co_await qCoro(gate.data(), &DownloadGate::opened);
        QTemporaryFile file;
        // Only the path is handed back, so the file must stay on disk when the local object goes
        // out of scope.
        file.setAutoRemove(false);
        if (!file.open())
            throw FakeError(QStringLiteral("no temporary file"));
        file.write(gate->files.value(address));
        // The local file object is destroyed before the awaiting caller resumes, which flushes and
        // closes the file. The reader therefore finds the complete text.
        co_return file.fileName();
    }

    bool m_open = false;
};

const QString kPlaylist = QStringLiteral("https://lists.example/tv.m3u");
const QString kGuide = QStringLiteral("https://lists.example/guide.xml");

// Live channels, movies and a series; the live channel names the guide's channel.
const QByteArray kPlaylistText = "#EXTM3U\n"
                                 "#EXTINF:-1 tvg-id=\"srf1.ch\" group-title=\"News\",SRF 1\n"
                                 "http://s.example/live/u/p/10.ts\n"
                                 "#EXTINF:-1 group-title=\"Filme\",Station 2049 (2017)\n"
                                 "http://s.example/movie/u/p/20.mkv\n"
                                 "#EXTINF:-1 group-title=\"Serien\",Alpha S01E02\n"
                                 "http://s.example/series/u/p/30.mp4\n";

// Around the manual clock's start (2023-11-14 22:13:20 UTC).
const QByteArray kGuideText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                              "<channel id=\"srf1.ch\"><display-name>SRF 1</display-name></channel>\n"
                              "<programme start=\"20231114220000 +0000\" stop=\"20231114230000 +0000\" "
                              "channel=\"srf1.ch\"><title>Tagesschau</title></programme>\n"
                              "</tv>\n";

// A new id for each call keeps the stored rows of two profiles apart, even within one test.
Profile playlistProfile()
{
    return Profile { QUuid::createUuid(), QStringLiteral("Liste"), ProfileKind::m3u, std::nullopt };
}

// The fixed position and length make an entry that the home model lists under continue watching,
// as sessionBuildsWithoutAShelf checks. Kind, id and group are what the tests vary.
WatchProgress progressIn(PlaybackTarget::Kind kind, qint64 streamID, std::optional<QString> group)
{
    PlaybackTarget target;
    target.kind = kind;
    target.streamID = streamID;
    target.title = QStringLiteral("Titel %1").arg(streamID);
    target.groupName = std::move(group);
    // An episode is tied to a series; all episodes made here share this one.
    if (kind == PlaybackTarget::Kind::episode)
        target.seriesID = 900;
    // 1'700'000'000 seconds after the epoch is 2023-11-14 22:13:20 UTC, the moment at which the
    // manual clock starts.
    return WatchProgress(std::move(target), 120, 3600, false, Instant(1'700'000'000));
}

} // namespace

// Qt Test runs all test functions on one object, so the members outlive a single test and have to
// be rebuilt by init() and released by cleanup().
class SessionFactoryTest : public QObject
{
    Q_OBJECT

private:
    // One clock for stores, settings, engines and factory, so that a single advance moves time for
    // all of them.
    std::shared_ptr<ManualClock> m_clock;
    // Holds the files of the three stores and the defaults, so it has to outlive whatever has them
    // open.
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<UserDataStores> m_userData;
    std::shared_ptr<PersistedCatalogRepository> m_catalog;
    std::shared_ptr<PersistedEPGRepository> m_epg;
    std::shared_ptr<PersistedVODRepository> m_vod;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<DownloadGate> m_gate;
    std::shared_ptr<FakeTopShelfPublisher> m_shelf;
    // Read by the shelf maker when it is called, not when dependencies() runs.
    bool m_hasShelf = true;
    // Every engine made, in order; each is a hybrid over two fakes.
    QList<std::shared_ptr<HybridPlaybackEngine>> m_engines;

    // Each call gives a new set that shares the stores, clock, credentials and settings of the
    // test but has its own PIN store and sync monitor. A test may change the set before it gives
    // it to a factory.
    SessionDependencies dependencies()
    {
        SessionDependencies d;
        d.vod = m_vod;
        d.credentials = m_credentials;
        // A plain pointer: the settings model stays with the test and has to outlive the factories
        // and sessions that use it.
        d.settings = m_settings.get();
        d.pinStore = std::make_shared<FakePINStore>();
        d.catalog = m_catalog;
        d.profiles = m_userData->profiles;
        d.epg = m_epg;
        d.progress = m_userData->progress;
        d.organization = m_userData->organization;
        d.sync = std::make_shared<FakeSyncMonitor>();
        d.clock = m_clock;
        d.download = m_gate->function();
        // Both halves of the hybrid are fakes that record their plays. The list keeps the engine,
        // so a test can look at what the session asked of it.
        d.makeEngine = [this] {
            auto engine = std::make_shared<HybridPlaybackEngine>(
                std::make_unique<FakePlaybackEngine>(m_clock), std::make_unique<FakePlaybackEngine>(m_clock), nullptr);
            m_engines.append(engine);
            return engine;
        };
        // The return type is written out because the two branches return different types, a null
        // pointer and a pointer to the fake.
        d.makeShelf = [this]() -> std::shared_ptr<TopShelfPublishing> {
            if (!m_hasShelf)
                return nullptr;
            return m_shelf;
        };
        // Kept in the test's own folder, so a run neither reads nor changes the defaults of the
        // user who starts it.
        d.defaults = UserDefaults::inFile(m_folder->filePath(QStringLiteral("defaults.json")));
        return d;
    }

    // Adds up both halves, so a test need not know which one the hybrid chose for an address. The
    // casts hold because makeEngine above puts a FakePlaybackEngine into each half.
    static int playsOf(const HybridPlaybackEngine &engine)
    {
        return int(static_cast<FakePlaybackEngine *>(engine.primary())->plays().size()
            + static_cast<FakePlaybackEngine *>(engine.fallback())->plays().size());
    }

    // Changes a copy and sets it back as a whole through the model, the way a change reaches
    // readers in a running session.
    void changeSettings(const std::function<void(AppSettings &)> &change)
    {
        AppSettings settings = m_settings->settings();
        change(settings);
        m_settings->setSettings(settings);
    }

private Q_SLOTS:
    // The clock and the folder come first, since the stores made below are given them.
    void init()
    {
        m_clock = std::make_shared<ManualClock>();
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_userData = std::make_unique<UserDataStores>(m_clock);
        // One configuration serves three stores: the folder stays the same and the name changes
        // before each opening, which keeps their data apart.
        StoreConfiguration configuration;
        configuration.folder = m_folder->path();
        configuration.name = QStringLiteral("Catalog");
        m_catalog
            = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(configuration, m_clock));
        configuration.name = QStringLiteral("EPG");
        m_epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(configuration, m_clock));
        configuration.name = QStringLiteral("VOD");
        m_vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration, m_clock));
        m_credentials = std::make_shared<FakeCredentialStore>();
        m_settings = std::make_unique<SettingsModel>(m_userData->settings, m_clock, 0.4);
        m_gate = std::make_unique<DownloadGate>();
        // The two addresses that the gate can answer with content; the tests with remote sources
        // use these constants.
        m_gate->files.insert(kPlaylist, kPlaylistText);
        m_gate->files.insert(kGuide, kGuideText);
        m_shelf = std::make_shared<FakeTopShelfPublisher>();
        // Set back here because a test that switched the shelf off would otherwise pass that on to
        // the next one.
        m_hasShelf = true;
        m_engines.clear();
    }

    // Engines, gate and settings go first, then the stores, and the folder last, so that no store
    // still has a file open when the directory is removed. What is not reset here is replaced by
    // the next init().
    void cleanup()
    {
        m_engines.clear();
        m_gate.reset();
        m_settings.reset();
        m_vod.reset();
        m_epg.reset();
        m_catalog.reset();
        m_userData.reset();
        m_folder.reset();
    }

    // Without platform pieces the factory takes the real ones: the system clock, the file
    // downloader, the portal transport with its 20-second time-out and playlist indexes of its own.
    void emptyPlatformPiecesMeanTheRealOnes()
    {
        // Starts from the complete set and empties just the pieces under test; the stores stay,
        // since the factory has no substitute for them to find here.
        SessionDependencies d = dependencies();
        d.clock.reset();
        d.download = nullptr;
        d.makeHTTPClient = nullptr;
        d.makeEngine = nullptr;
        d.makeShelf = nullptr;
        const SessionFactory factory(std::move(d));
        // A reference into the factory, valid as long as the factory lives. It shows the set after
        // the gaps were filled, not the one passed in.
        const SessionDependencies &filled = factory.dependencies();
        // Compares the pointers, so it has to be the shared system clock itself and not another
        // clock that shows the same time.
        QCOMPARE(filled.clock, Clock::system());
        QVERIFY(filled.download);
        QVERIFY(filled.makeEngine);
        QVERIFY(filled.makeShelf);
        QVERIFY(filled.playlistIndexes != nullptr);
        const std::shared_ptr<HTTPClient> first = filled.makeHTTPClient();
        const std::shared_ptr<HTTPClient> second = filled.makeHTTPClient();
        // Each call makes a client of its own, so two sources do not share one.
        QVERIFY(first != second);
        // The time-out is not part of the HTTPClient interface, so the concrete type is needed to
        // read it. A failed cast gives null and is caught by the next check.
        const auto *portal = dynamic_cast<URLSessionHTTPClient *>(first.get());
        QVERIFY(portal != nullptr);
        QCOMPARE(portal->session()->requestTimeout(), SessionFactory::kPortalTimeout);
    }

    // The readers are made once, before the change, and asked again after it. A reader that copied
    // the value when it was made would still give the old one.
    void readersFollowTheSettingsOfARunningSession()
    {
        const SessionFactory factory(dependencies());
        const SessionFactory::SettingReader autoRefresh = factory.settingReader(&AppSettings::autoRefresh);
        const SessionFactory::SettingReader resumes = factory.settingReader(&AppSettings::resumeLastChannelOnLaunch);
        const SessionFactory::SettingReader autoPlay = factory.settingReader(&AppSettings::autoPlayNextEpisode);
        const SessionFactory::OffsetReader offset = factory.epgOffsetReader();
        QCOMPARE(autoRefresh(), true);
        QCOMPARE(offset(), 0.0);

        changeSettings([](AppSettings &settings) {
            settings.autoRefresh = false;
            settings.resumeLastChannelOnLaunch = true;
            settings.autoPlayNextEpisode = false;
            // The setting is in minutes and the reader gives seconds: -90 * 60 = -5400, the value
            // expected below.
            settings.epgOffsetMinutes = -90;
        });
        QCOMPARE(autoRefresh(), false);
        QCOMPARE(resumes(), true);
        QCOMPARE(autoPlay(), false);
        QCOMPARE(offset(), -5400.0);
    }

    // Both library models ask the setting at their check: switched off in the running session, a
    // library that was never imported is left alone; on, the check goes to the source (which,
    // without stored credentials, shows as the refresh error).
    void automaticRefreshSettingReachesTheLibraryModels_data()
    {
        QTest::addColumn<bool>("autoRefresh");
        QTest::addColumn<bool>("asksSource");
        QTest::newRow("off") << false << false;
        QTest::newRow("on") << true << true;
    }

    void automaticRefreshSettingReachesTheLibraryModels()
    {
        QFETCH(bool, autoRefresh);
        QFETCH(bool, asksSource);
        const SessionFactory factory(dependencies());
        const std::unique_ptr<ProfileSession> session = factory.makeSession(playlistProfile());
        // Changed after the session was made, so a model that had taken the setting at its
        // construction would fail one of the two rows.
        changeSettings([&](AppSettings &settings) { settings.autoRefresh = autoRefresh; });

        for (VODCatalogModel *model : { session->movies(), session->series() }) {
            // No credentials are stored, so asking the source ends in an error. The error flag
            // therefore tells whether the model went to the source at all.
            StartedTask<void>(model->refreshIfStale()).result();
            QCOMPARE(model->hasError(), asksSource);
        }
    }

    void directAddressLookup_data()
    {
        QTest::addColumn<PlaybackTarget>("target");
        QTest::addColumn<std::optional<Url>>("expected");

        // The same target is changed and reused from row to row. Each row stores a copy, so later
        // changes do not reach the earlier rows.
        PlaybackTarget movie;
        movie.kind = PlaybackTarget::Kind::movie;
        movie.streamID = 20;
        QTest::newRow("movie with an address") << movie << std::optional(url(QStringLiteral("http://s.example/m/20")));
        movie.streamID = 21;
        QTest::newRow("movie without an address") << movie << std::optional<Url>();
        movie.streamID = 99;
        QTest::newRow("movie not stored") << movie << std::optional<Url>();

        PlaybackTarget episode;
        episode.kind = PlaybackTarget::Kind::episode;
        // Episode 502 is in the second season, so a look-up that stops after the first season
        // would miss it.
        episode.streamID = 502;
        episode.seriesID = 50;
        QTest::newRow("episode of the second season")
            << episode << std::optional(url(QStringLiteral("http://s.example/e/502")));
        episode.streamID = 777;
        QTest::newRow("episode not among the seasons") << episode << std::optional<Url>();
        // Series 60 is stored with no season list at all, which differs from having seasons
        // without the episode; both must read as no address.
        episode.streamID = 601;
        episode.seriesID = 60;
        QTest::newRow("series without seasons") << episode << std::optional<Url>();
    }

    void directAddressLookup()
    {
        QFETCH(PlaybackTarget, target);
        QFETCH(std::optional<Url>, expected);
        const QUuid profileID = QUuid::createUuid();
        auto vod = std::make_shared<FakeVODRepository>(m_clock);

        VODItem withAddress = vodItem(VODKind::movie, 20, QStringLiteral("Filme"));
        withAddress.streamURL = url(QStringLiteral("http://s.example/m/20"));
        VODItem withoutAddress = vodItem(VODKind::movie, 21, QStringLiteral("Filme"));
        // Cleared explicitly, so the row holds whatever address the builder gives an item.
        withoutAddress.streamURL.reset();
        StartedTask<void>(vod->importItems(profileID, VODKind::movie,
                              makeThrowingStream(QList<VODItem> { withAddress, withoutAddress })))
            .result();

        // Two seasons with one episode each: 501 in the first, 502 in the second, both with an
        // address. Finding 502 thus takes the right season and the right episode.
        VODItem series = vodItem(VODKind::series, 50, QStringLiteral("Serien"));
        Episode first { .id = 501, .seasonNumber = 1, .episodeNumber = 1 };
        first.streamURL = url(QStringLiteral("http://s.example/e/501"));
        Episode second { .id = 502, .seasonNumber = 2, .episodeNumber = 1 };
        second.streamURL = url(QStringLiteral("http://s.example/e/502"));
        series.seasons = QList<Season> { Season { 1, { first } }, Season { 2, { second } } };
        VODItem bare = vodItem(VODKind::series, 60, QStringLiteral("Serien"));
        bare.seasons.reset();
        StartedTask<void>(
            vod->importItems(profileID, VODKind::series, makeThrowingStream(QList<VODItem> { series, bare })))
            .result();

        // Recording starts after the imports, so the messages checked below come from the look-up
        // alone.
        const QtMessageRecorder messages;
        const auto lookup = SessionFactory::directURLLookup(vod, profileID);
        QCOMPARE(StartedTask<std::optional<Url>>(lookup(target)).result(), expected);
        // A missing address is an ordinary answer and must not be logged; a log line is for a
        // store that fails.
        QCOMPARE(messages.messages(), QStringList());
    }

    // Without a series id the store is not asked at all; a failing store is logged and reads as
    // no address.
    void directAddressLookupFailures_data()
    {
        QTest::addColumn<bool>("hasSeriesID");
        QTest::addColumn<QStringList>("logged");
        QTest::newRow("episode without series id") << false << QStringList();
        QTest::newRow("store fails") << true
                                     << QStringList { QStringLiteral("Playlist-Adresse nicht gefunden: Platte voll") };
    }

    // Both rows end without an address, so the log is what tells them apart. The store is set to
    // fail in both: had it been asked for the episode without a series id, the failure would be
    // logged there too.
    void directAddressLookupFailures()
    {
        QFETCH(bool, hasSeriesID);
        QFETCH(QStringList, logged);
        auto vod = std::make_shared<FakeVODRepository>(m_clock);
        vod->failWith(FakeError::make(QStringLiteral("Platte voll")));
        PlaybackTarget episode;
        episode.kind = PlaybackTarget::Kind::episode;
        episode.streamID = 502;
        if (hasSeriesID)
            episode.seriesID = 50;

        const QtMessageRecorder messages;
        const auto lookup = SessionFactory::directURLLookup(vod, QUuid::createUuid());
        // The failure does not reach the caller; the task ends normally with an empty value.
        QCOMPARE(StartedTask<std::optional<Url>>(lookup(episode)).result(), std::optional<Url>());
        QCOMPARE(messages.messages(), logged);
    }

    void clearingTheCachesLeavesOtherProfilesAndUserData()
    {
        const Profile profile = playlistProfile();
        const QUuid other = QUuid::createUuid();
        // Both profiles get the same channel, programme and film, so a clearing that ignores the
        // profile id would empty the other one as well.
        for (const QUuid &id : { profile.id, other }) {
            StartedTask<void>(m_catalog->importChannels(id,
                                  makeThrowingStream(QList<Channel> { channel(QStringLiteral("a"),
                                      QStringLiteral("News"), std::nullopt, QStringLiteral("srf1.ch")) })))
                .result();
            StartedTask<void>(
                m_epg->importProgrammes(id,
                    makeThrowingStream(QList<EPGProgramme> { programme(QStringLiteral("srf1.ch"), at(20), at(21)) })))
                .result();
            StartedTask<void>(
                m_vod->importItems(id, VODKind::movie,
                    makeThrowingStream(QList<VODItem> { vodItem(VODKind::movie, 1, QStringLiteral("F")) })))
                .result();
        }
        // Watch progress is the user's own data and cannot be loaded again from a source, unlike
        // the three caches.
        StartedTask<void>(m_userData->progress->saveProgress(
                              progressIn(PlaybackTarget::Kind::movie, 1, QStringLiteral("F")), profile.id))
            .result();

        const SessionFactory factory(dependencies());
        const std::unique_ptr<ProfileSession> session = factory.makeSession(profile);
        // No credentials are stored for the profile, so a reload after the clearing has no source
        // to bring the rows back from.
        StartedTask<void>(session->clearCache()).result();

        QVERIFY(StartedTask<QList<ChannelGroup>>(m_catalog->groups(profile.id)).result().isEmpty());
        // An emptied guide also loses its time of update, so it reads as never loaded.
        QCOMPARE(StartedTask<std::optional<Instant>>(m_epg->lastUpdated(profile.id)).result(), std::nullopt);
        QVERIFY(StartedTask<QList<ChannelGroup>>(m_vod->groups(profile.id, VODKind::movie)).result().isEmpty());
        QCOMPARE(StartedTask<QList<ChannelGroup>>(m_catalog->groups(other)).result().size(), 1);
        QVERIFY(StartedTask<std::optional<Instant>>(m_epg->lastUpdated(other)).result().has_value());
        QCOMPARE(StartedTask<QList<ChannelGroup>>(m_vod->groups(other, VODKind::movie)).result().size(), 1);
        QCOMPARE(StartedTask<QList<WatchProgress>>(m_userData->progress->allProgress(profile.id)).result().size(), 1);
    }

    // The first failure ends the clearing and reaches the caller; the later caches keep their rows.
    void clearingStopsAtTheFirstFailure()
    {
        const QUuid profileID = QUuid::createUuid();
        // Takes the place of the real catalogue, because the failure has to come from the first
        // cache in the order catalogue, guide, library.
        auto catalog = std::make_shared<FakeCatalogRepository>(m_clock);
        StartedTask<void>(m_epg->importProgrammes(profileID,
                              makeThrowingStream(QList<EPGProgramme> { programme(QStringLiteral("x"), at(1), at(2)) })))
            .result();
        catalog->failWith(FakeError::make(QStringLiteral("Katalog kaputt")));

        const auto clear = SessionFactory::cacheClearing(catalog, m_epg, m_vod);
        // outcome() keeps the exception as a value, where result() would throw it into the test.
        const TaskOutcome<void> outcome = StartedTask<void>(clear(profileID)).outcome();

        QCOMPARE(outcome.errorAs<FakeError>().value().userMessage(), QStringLiteral("Katalog kaputt"));
        // The guide was filled before the clearing and still has its time of update, so the
        // clearing did not go on past the catalogue.
        QVERIFY(StartedTask<std::optional<Instant>>(m_epg->lastUpdated(profileID)).result().has_value());
    }

    // Any group on the lock list keeps its items off the shelf, even while the lock is open; an
    // item without a group counts as the group with the empty name.
    void lockedGroupsStayOffTheShelf()
    {
        const Profile profile = playlistProfile();
        // Two entries are to be kept back, film 1 for its group and film 3 for having none. Film 2
        // is in an unlocked group, and episode 4 is in a group of the same name as the locked one
        // but in the series area.
        for (const WatchProgress &entry : {
                 progressIn(PlaybackTarget::Kind::movie, 1, QStringLiteral("Action")),
                 progressIn(PlaybackTarget::Kind::movie, 2, QStringLiteral("Drama")),
                 progressIn(PlaybackTarget::Kind::movie, 3, std::nullopt),
                 progressIn(PlaybackTarget::Kind::episode, 4, QStringLiteral("Action")),
             })
            StartedTask<void>(m_userData->progress->saveProgress(entry, profile.id)).result();

        const SessionFactory factory(dependencies());
        const std::unique_ptr<ProfileSession> session = factory.makeSession(profile);
        ParentalControl *parental = session->parental();
        QVERIFY(parental->setPIN(QStringLiteral("1234")));
        // The lock is for films named Action; a check by name without the area would also remove
        // episode 4.
        parental->setLocked(true, GroupArea::movie, QStringLiteral("Action"));
        parental->setLocked(true, GroupArea::movie, QString());
        // With the lock open, a filter that asks whether an item may be seen right now would let
        // films 1 and 3 through.
        QVERIFY(parental->unlock(QStringLiteral("1234")));
        QVERIFY(parental->isUnlocked());

        // Loading the home model is what publishes the shelf.
        StartedTask<void>(session->home()->load()).result();

        QVERIFY(!m_shelf->published.isEmpty());
        QStringList shelf;
        // The shelf may be published more than once, and the last state is the one that counts.
        for (const TopShelfItem &item : m_shelf->published.last().items)
            shelf.append(item.id);
        // Sorted because the test is about which items are there, not about their order.
        shelf.sort();
        QCOMPARE(shelf, (QStringList { QStringLiteral("episode-4"), QStringLiteral("movie-2") }));
    }

    void sessionBuildsWithoutAShelf()
    {
        // Has to be set before makeSession, where the shelf maker is called.
        m_hasShelf = false;
        const Profile profile = playlistProfile();
        StartedTask<void>(m_userData->progress->saveProgress(
                              progressIn(PlaybackTarget::Kind::movie, 1, QStringLiteral("Drama")), profile.id))
            .result();
        const SessionFactory factory(dependencies());
        const std::unique_ptr<ProfileSession> session = factory.makeSession(profile);

        StartedTask<void>(session->home()->load()).result();

        // Without a shelf the home page still works in full; just the publishing is left out.
        QCOMPARE(session->home()->continueWatching().size(), 1);
        QVERIFY(m_shelf->published.isEmpty());
    }

    // A second play within the zap window waits for the debounce on the live controller only.
    void liveControllerDebouncesAndMovieControllerDoesNot_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("debounce");
        QTest::newRow("live") << true << 0.4;
        QTest::newRow("movie") << false << 0.0;
    }

    void liveControllerDebouncesAndMovieControllerDoesNot()
    {
        QFETCH(bool, live);
        QFETCH(double, debounce);
        const SessionFactory factory(dependencies());
        const std::unique_ptr<ProfileSession> session = factory.makeSession(playlistProfile());
        PlaybackController *controller
            = live ? session->live()->playback() : session->vodPlayer()->playbackController();
        // The live engine is the first one made and the film engine the second, as engineOwnership
        // checks.
        const HybridPlaybackEngine &engine = *m_engines.at(live ? 0 : 1);

        // The first play goes through at once, even on the live controller, since no other play
        // came shortly before it.
        controller->playURL([] { return url(QStringLiteral("http://s.example/a.mp4")); });
        QCOMPARE(playsOf(engine), 1);
        // The clock has not moved, so this play falls inside the zap window.
        controller->playURL([] { return url(QStringLiteral("http://s.example/b.mp4")); });
        if (debounce > 0) {
            QCOMPARE(playsOf(engine), 1);
            // Approaches the limit from below: at 0.39 the second play still waits, at 0.40 it
            // goes out. A shorter debounce would fail the check in between.
            m_clock->advance(debounce - 0.01);
            QCOMPARE(playsOf(engine), 1);
            m_clock->advance(0.01);
        }
        QCOMPARE(playsOf(engine), 2);
    }

    // Zapping resolves each channel's address from the session's copy of the credentials: the
    // keychain is read once per session, not once per channel.
    void zappingReadsTheKeychainOncePerSession()
    {
        const Profile profile = playlistProfile();
        m_credentials->saveCredentials(SourceCredentials::m3uURL(url(kPlaylist)), profile.id);
        const SessionFactory factory(dependencies());
        for (int made = 1; made <= 2; ++made) {
            // The list grows by two engines per session, so the live engine of the first session
            // is at 0 and that of the second at 2.
            const qsizetype liveEngine = m_engines.size();
            const std::unique_ptr<ProfileSession> session = factory.makeSession(profile);
            for (const QString &id : { QStringLiteral("ard"), QStringLiteral("zdf"), QStringLiteral("srf") }) {
                // The qualified name is needed because the new variable hides the builder of the
                // same name already within its own initializer.
                const Channel channel = RecordBuilders::channel(id, QStringLiteral("News"));
                session->live()->play(channel, { channel }, true);
                // One second is longer than the 0.4 debounce, so each of the three channels is
                // really played and needs its address.
                m_clock->advance(1);
            }
            QCOMPARE(playsOf(*m_engines.at(liveEngine)), 3);
            // The count runs on over both sessions: one read after the first, two after the
            // second. A new session reads again, so it does not take over an old copy.
            QCOMPARE(m_credentials->loads, made);
        }
    }

    // A failed or empty read is not kept; writes keep the copy in step with the keychain.
    void theSessionCopyFollowsTheKeychain()
    {
        // Three reads reach the keychain: the first finds nothing, the second fails, the third
        // succeeds and is kept.
        const QUuid profile = QUuid::createUuid();
        SessionCredentials credentials(m_credentials);
        QCOMPARE(credentials.loadCredentials(profile), std::nullopt);
        m_credentials->failure = std::make_exception_ptr(FakeError(QStringLiteral("gesperrt")));
        QVERIFY_THROWS_EXCEPTION(FakeError, credentials.loadCredentials(profile));
        m_credentials->failure = nullptr;
        // Written straight to the keychain, past the session's copy. Had the copy kept the empty
        // answer from before, the next read would still find nothing.
        m_credentials->saveCredentials(SourceCredentials::m3uURL(url(kPlaylist)), profile);
        QCOMPARE(credentials.loadCredentials(profile)->playlistURL(), url(kPlaylist));
        QCOMPARE(m_credentials->loads, 3);

        // Written through the copy this time. The next read gives the new address with the count
        // still at 3, so it was answered without the keychain.
        credentials.saveCredentials(SourceCredentials::m3uURL(url(kGuide)), profile);
        QCOMPARE(credentials.loadCredentials(profile)->playlistURL(), url(kGuide));
        QCOMPARE(m_credentials->loads, 3);
        credentials.deleteCredentials(profile);
        QCOMPARE(credentials.loadCredentials(profile), std::nullopt);
        // The entry is gone from the keychain too, not just from the copy.
        QVERIFY(m_credentials->items.isEmpty());
    }

    // Sign-out stops the session's imports before the caches are emptied, and a profile switch
    // drops the session: an import still waiting for its source writes nothing afterwards,
    // reports no failure, and no new one starts. Without either, the late import brings the
    // profile's rows back.
    void stoppedImportsWriteNothingAfterTheClearing_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("ending");
        // Four areas with three endings give twelve rows, named for example "movies dropped".
        for (const QString &area : { QStringLiteral("channels"), QStringLiteral("movies"), QStringLiteral("series"),
                 QStringLiteral("guide") }) {
            for (const QString &ending :
                { QStringLiteral("stopped"), QStringLiteral("dropped"), QStringLiteral("running on") })
                QTest::addRow("%s %s", qPrintable(area), qPrintable(ending)) << area << ending;
        }
    }

    void stoppedImportsWriteNothingAfterTheClearing()
    {
        QFETCH(QString, area);
        QFETCH(QString, ending);
        // True for both "stopped" and "dropped". The rows "running on" are the counter-check:
        // there the late import must bring the rows back, which proves that the test would notice
        // it.
        const bool stopped = ending != u"running on";
        const Profile profile = playlistProfile();
        // The playlist comes from a local file here, so that the guide is the single request which
        // waits at the gate. The gate's count then means the same in all four areas.
        if (area == u"guide") {
            // A local playlist whose header names a guide on the web, and a channel of that guide.
            const QString path = m_folder->filePath(QStringLiteral("tv.m3u"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#EXTM3U url-tvg=\"" + kGuide.toUtf8() + "\"\n");
            file.close();
            m_credentials->saveCredentials(
                SourceCredentials::m3uURL(url(QUrl::fromLocalFile(path).toString())), profile.id);
            // Stored beforehand because the guide needs a channel with a matching guide id; this
            // area does not import the channels itself.
            StartedTask<void>(m_catalog->importChannels(profile.id,
                                  makeThrowingStream(QList<Channel> { channel(QStringLiteral("a"),
                                      QStringLiteral("News"), std::nullopt, QStringLiteral("srf1.ch")) })))
                .result();
        } else {
            m_credentials->saveCredentials(SourceCredentials::m3uURL(url(kPlaylist)), profile.id);
        }
        const SessionFactory factory(dependencies());
        std::unique_ptr<ProfileSession> session = factory.makeSession(profile);
        // Starts the import of the row's area. It is called twice: for the import that waits, and
        // after the stop to see that no new one begins.
        const auto refresh = [&]() -> QCoro::Task<> {
            if (area == u"channels")
                return session->live()->refresh();
            if (area == u"movies")
                return session->movies()->refresh();
            if (area == u"series")
                return session->series()->refresh();
            return session->live()->epg()->refresh();
        };
        // Reads the store and not the model, since what counts is what was written. The guide has
        // no groups, so its time of update stands for 1 and its absence for 0.
        const auto rows = [&]() -> qsizetype {
            if (area == u"channels")
                return StartedTask<QList<ChannelGroup>>(m_catalog->groups(profile.id)).result().size();
            if (area == u"movies")
                return StartedTask<QList<ChannelGroup>>(m_vod->groups(profile.id, VODKind::movie)).result().size();
            if (area == u"series")
                return StartedTask<QList<ChannelGroup>>(m_vod->groups(profile.id, VODKind::series)).result().size();
            return StartedTask<std::optional<Instant>>(m_epg->lastUpdated(profile.id)).result() ? 1 : 0;
        };

        StartedTask<void> running(refresh());
        // Waits until the import has reached the gate. Ending it earlier would test an import that
        // had not yet asked for its source.
        QTRY_COMPARE(m_gate->started, 1);
        if (ending == u"stopped")
            factory.stopImports(profile.id);
        if (ending == u"dropped")
            session.reset();
        // Clears the stores directly: the session may be gone by now, and its own clearCache would
        // start a reload.
        StartedTask<void>(SessionFactory::cacheClearing(m_catalog, m_epg, m_vod)(profile.id)).result();
        // The file is delivered after the clearing, which is the moment when a late import could
        // write rows back.
        m_gate->open();
        // Waits for the import's end and throws if it failed, so an interrupted import has to end
        // quietly, even when its session no longer exists.
        running.result();

        QCOMPARE(rows() > 0, !stopped);
        // The rest needs a living session with stopped imports; in the "dropped" rows the pointer
        // is null.
        if (ending != u"stopped")
            return;
        // The stop must not look like a failure to the user, so no model shows an error or remains
        // in its refreshing state.
        QCOMPARE(session->live()->errorMessage(), QString());
        QVERIFY(session->live()->health().stageCase() != LiveTVViewModel::HealthCase::problem);
        QCOMPARE(session->movies()->errorMessage(), QString());
        QCOMPARE(session->series()->errorMessage(), QString());
        QCOMPARE(session->live()->epg()->status(), EPGModel::Status::idle());
        QVERIFY(!session->live()->isRefreshing());
        QVERIFY(!session->movies()->isRefreshing());

        // Tries the explicit refresh and the automatic ways in again. The gate is open now, so a
        // new import would run through at once and raise the count.
        StartedTask<void>(refresh()).result();
        StartedTask<void>(session->live()->load()).result();
        StartedTask<void>(session->movies()->load()).result();
        StartedTask<void>(session->series()->refreshIfStale()).result();
        StartedTask<void>(session->live()->epg()->refreshIfNeeded()).result();
        QCOMPARE(m_gate->started, 1);
        QCOMPARE(rows(), 0);
    }

    // Only the sessions of the profile stop; the playback of a stopped session ends too.
    void stopReachesOnlyTheSessionsOfTheProfile()
    {
        const SessionFactory factory(dependencies());
        const Profile leaving = playlistProfile();
        const std::unique_ptr<ProfileSession> gone = factory.makeSession(leaving);
        const std::unique_ptr<ProfileSession> stays = factory.makeSession(playlistProfile());
        // Playback runs on all four controllers first; otherwise an idle status afterwards would
        // prove nothing.
        for (ProfileSession *session : { gone.get(), stays.get() }) {
            for (PlaybackController *controller :
                { session->live()->playback(), session->vodPlayer()->playbackController() })
                controller->playURL([] { return url(QStringLiteral("http://s.example/a.mp4")); });
        }

        factory.stopImports(leaving.id);

        QVERIFY(gone->live()->importsStopped());
        QVERIFY(gone->live()->epg()->importsStopped());
        QVERIFY(gone->movies()->importsStopped());
        QVERIFY(gone->series()->importsStopped());
        QVERIFY(!stays->live()->importsStopped());
        QVERIFY(!stays->movies()->importsStopped());
        for (ProfileSession *session : { gone.get(), stays.get() }) {
            const bool stopped = session == gone.get();
            // One comparison covers both directions: the session that leaves must be idle, and the
            // one that stays must not be.
            QCOMPARE(session->live()->playback()->status() == PlaybackController::Status::idle(), stopped);
            QCOMPARE(
                session->vodPlayer()->playbackController()->status() == PlaybackController::Status::idle(), stopped);
        }
    }

    // The sign-in check, the first load of the channels, the guide's header and the movie and
    // series index read one download of the playlist; so do the channels, the library and the
    // guide of one refresh. Counted where the requests arrive.
    void onePlaylistDownloadPerSignInAndPerRefresh()
    {
        // A real server on this machine takes the place of the gate, so requests are counted after
        // all sharing inside the program has taken place.
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // Puts a header that names the server's guide in place of the plain first line. mid()
        // skips the 8 bytes of "#EXTM3U" and its line end and keeps the three entries.
        const QByteArray playlist = "#EXTM3U url-tvg=\"" + server.address(QStringLiteral("/guide.xml")).toUtf8()
            + "\"\n" + kPlaylistText.mid(QByteArray("#EXTM3U\n").size());
        server.route(QStringLiteral("/tv.m3u"), LoopbackHttpServer::Response { 200, {}, {}, playlist });
        server.route(QStringLiteral("/guide.xml"), LoopbackHttpServer::Response { 200, {}, {}, kGuideText });
        const Url address = url(server.address(QStringLiteral("/tv.m3u")));
        SessionDependencies d = dependencies();
        d.download = FileDownloader::function();
        // Made here instead of by the factory, so that the sign-in check and the session share one
        // set of downloads. The pointer is copied on the next line because the dependencies are
        // moved into the factory.
        d.playlistDownloads = M3UPlaylistDownloads::create(d.download, m_clock);
        const std::shared_ptr<M3UPlaylistDownloads> playlists = d.playlistDownloads;
        const SessionFactory factory(std::move(d));
        const Profile profile = playlistProfile();

        // The sign-in.
        awaitTask(M3UPlaylistSource::readHeader(address, playlists));
        m_credentials->saveCredentials(SourceCredentials::m3uURL(address), profile.id);
        const std::unique_ptr<ProfileSession> session = factory.makeSession(profile);
        awaitTask(session->start());
        EPGModel *guide = session->live()->epg();
        // The guide loads in the background after the start. Its revision rises with a finished
        // import, so 1 means that the first guide is in place.
        QTRY_COMPARE(guide->revision(), 1);
        awaitTask(session->movies()->load());
        awaitTask(session->series()->load());
        QCOMPARE(session->live()->groups().size(), 1);
        QCOMPARE(session->movies()->groups().size(), 1);
        QCOMPARE(session->series()->groups().size(), 1);
        // Several readers, from the sign-in check to the series index, were served by one request.
        QCOMPARE(server.requestCount(QStringLiteral("/tv.m3u")), qsizetype(1));
        QCOMPARE(server.requestCount(QStringLiteral("/guide.xml")), qsizetype(1));

        // "Playlist aktualisieren", minutes later.
        m_clock->advance(M3UPlaylistDownloads::kShareWindow);
        // This call is not awaited, so the guide's next revision is waited for instead.
        session->live()->refreshCatalogAndGuide();
        QTRY_COMPARE(guide->revision(), 2);
        QCOMPARE(server.requestCount(QStringLiteral("/tv.m3u")), qsizetype(2));

        // Clearing the caches reloads channels, movies, series and guide.
        m_clock->advance(M3UPlaylistDownloads::kShareWindow);
        // The task ends after the reload, so the revision can be compared at once. Channels,
        // films, series and guide again cost one request together.
        awaitTask(session->clearCache());
        QCOMPARE(guide->revision(), 3);
        QCOMPARE(session->movies()->groups().size(), 1);
        QCOMPARE(server.requestCount(QStringLiteral("/tv.m3u")), qsizetype(3));
    }

    // After a restart the first start plays the start channel or the channel watched last, as
    // "Beim Start" says.
    void theStartChannelAfterARestartFollowsTheSetting_data()
    {
        QTest::addColumn<bool>("resume");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Kanal 1") << false << QStringLiteral("Eins");
        QTest::newRow("Zuletzt gesehener Kanal") << true << QStringLiteral("Drei");
    }

    void theStartChannelAfterARestartFollowsTheSetting()
    {
        QFETCH(bool, resume);
        QFETCH(QString, expected);
        const Profile profile = playlistProfile();
        QList<Channel> channels;
        // The ids are the names in lower case, so "Drei" is found as "drei" further down.
        for (const QString &name : { QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei") })
            channels.append(channel(name.toLower(), QStringLiteral("News"), std::nullopt, std::nullopt, name));
        StartedTask<void>(m_userData->profiles->addProfile(profile)).result();
        StartedTask<void>(m_catalog->importChannels(profile.id, makeThrowingStream(channels))).result();
        m_credentials->saveCredentials(SourceCredentials::m3uURL(url(kPlaylist)), profile.id);
        // Set before either session exists, as it would be for a program that starts with a saved
        // setting.
        changeSettings([resume](AppSettings &settings) { settings.resumeLastChannelOnLaunch = resume; });
        const SessionFactory factory(dependencies());
        {
            // The inner block ends the first session before the second one is made, as a restart
            // would. Both come from the same factory and share the stores, through which the last
            // channel is passed on.
            const std::unique_ptr<ProfileSession> first = factory.makeSession(profile);
            awaitTask(first->start());
            // Nothing has been watched yet, so the first channel plays under either setting.
            QCOMPARE(first->live()->nowPlaying()->name, QStringLiteral("Eins"));
            const std::optional<Channel> watched
                = StartedTask<std::optional<Channel>>(m_catalog->channel(QStringLiteral("drei"), profile.id)).result();
            QVERIFY(watched);
            first->live()->play(*watched, { *watched }, true);
            QTRY_COMPARE(first->live()->nowPlaying()->name, QStringLiteral("Drei"));
            first->persistPlaybackState();
            // The saving is awaited, so the last channel is stored before the session is destroyed
            // at the end of the block.
            awaitTask(first->live()->flushResumeState());
        }
        const std::unique_ptr<ProfileSession> second = factory.makeSession(profile);
        // With the setting off the start ignores the stored channel and plays "Eins"; with it on
        // it goes back to "Drei".
        awaitTask(second->start());
        QVERIFY(second->live()->isPlayerPresented());
        QCOMPARE(second->live()->nowPlaying()->name, expected);
        // Lets pending writes finish before cleanup() releases the stores.
        awaitTask(second->live()->flushResumeState());
    }

    void engineOwnership()
    {
        const SessionFactory factory(dependencies());
        std::unique_ptr<ProfileSession> session = factory.makeSession(playlistProfile());
        // Two engines per session, live first and then films. Other tests index m_engines by this
        // order, so a change here reaches them too.
        QCOMPARE(m_engines.size(), 2);
        QCOMPARE(session->live()->engine(), m_engines.at(0).get());
        QCOMPARE(session->vodPlayer()->engine(), m_engines.at(1));
        QVERIFY(session->live()->epg() != nullptr);
        // The live model is the guide model's parent and therefore deletes it, which the end of
        // this test relies on.
        QCOMPARE(session->live()->epg()->parent(), session->live());

        // Each call of this function gives a new engine, none of them one of the session's, so a
        // multiview tile cannot take over the playback of the live or film player.
        const MultiviewModel::MakeEngine makeEngine = factory.engineFactory();
        const std::shared_ptr<HybridPlaybackEngine> first = makeEngine();
        const std::shared_ptr<HybridPlaybackEngine> second = makeEngine();
        QVERIFY(first != second);
        for (const auto &made : { first, second }) {
            QVERIFY(made.get() != session->live()->engine());
            QVERIFY(made != session->vodPlayer()->engine());
        }

        // The guide model goes with the live model.
        const QPointer<EPGModel> guide = session->live()->epg();
        session.reset();
        QVERIFY(guide.isNull());
    }
};

QTEST_MAIN(SessionFactoryTest)
#include "SessionFactoryTest.moc"
