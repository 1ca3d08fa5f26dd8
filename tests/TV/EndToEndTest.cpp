#include "Core/Records/PlaybackTarget.h"
#include "Data/Catalog/CatalogSchema.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Library/VODSchema.h"
#include "Data/Store/StoreConfiguration.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/UserDataSchema.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "TV/Composition/AppEnvironment.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVideoSink>
#include <QtTest>

#include <memory>

namespace {

QByteArray media(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test media %s", qPrintable(name));
    return file.readAll();
}

LoopbackHttpServer::Response json(const QByteArray &body)
{
    return LoopbackHttpServer::Response { 200, {}, { { "Content-Type", "application/json" } }, body };
}

QString xmltvTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(" +0000");
}

// A portal with two live groups, a guide around the present hour and one movie, all on the
// loopback server; the live streams and the movie are the committed test media.
class Portal
{
public:
    Portal()
    {
        if (!server.listen())
            qFatal("no loopback port");
        server.route(QStringLiteral("/player_api.php"), [](const LoopbackHttpServer::Request &request) {
            const QUrlQuery query(request.query);
            if (query.queryItemValue(QStringLiteral("username")) != QStringLiteral("anna")
                || query.queryItemValue(QStringLiteral("password")) != QStringLiteral("geheim"))
                return json(R"({"user_info":{"auth":0}})");
            const QString action = query.queryItemValue(QStringLiteral("action"));
            if (action.isEmpty())
                return json(R"({"user_info":{"username":"anna","password":"geheim","auth":1,"status":"Active",)"
                            R"("exp_date":"1900000000","max_connections":"2","allowed_output_formats":["ts"]},)"
                            R"("server_info":{"timezone":"Europe\/Zurich","timestamp_now":1765980141}})");
            if (action == QStringLiteral("get_live_categories"))
                return json(R"([{"category_id":"1","category_name":"Nachrichten"},)"
                            R"({"category_id":"2","category_name":"Sport"}])");
            if (action == QStringLiteral("get_live_streams"))
                return json(
                    R"([{"num":1,"name":"Das Erste","stream_id":101,"category_id":"1","epg_channel_id":"ard.de"},)"
                    R"({"num":2,"name":"ZDF","stream_id":102,"category_id":"1","epg_channel_id":"zdf.de"},)"
                    R"({"num":3,"name":"Sport1","stream_id":103,"category_id":"2"}])");
            if (action == QStringLiteral("get_vod_categories"))
                return json(R"([{"category_id":"10","category_name":"Krimi"}])");
            if (action == QStringLiteral("get_vod_streams"))
                return json(R"([{"num":1,"name":"Der Film","stream_type":"movie","stream_id":501,)"
                            R"("category_id":"10","container_extension":"mp4","added":"1700000000"}])");
            if (action == QStringLiteral("get_series_categories") || action == QStringLiteral("get_series"))
                return json("[]");
            return LoopbackHttpServer::Response { 404 };
        });

        const QDateTime hour = QDateTime::currentDateTimeUtc().addSecs(-1800);
        QByteArray guide = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n";
        for (const char *channel : { "ard.de", "zdf.de" }) {
            for (int slot = 0; slot < 3; ++slot) {
                guide += QStringLiteral(
                    "<programme start=\"%1\" stop=\"%2\" channel=\"%3\"><title>%4 %5</title></programme>\n")
                             .arg(xmltvTime(hour.addSecs(slot * 3600)), xmltvTime(hour.addSecs((slot + 1) * 3600)),
                                 QLatin1String(channel), QStringLiteral("Sendung"), QString::number(slot))
                             .toUtf8();
            }
        }
        guide += "</tv>\n";
        server.route(QStringLiteral("/xmltv.php"), LoopbackHttpServer::Response { .body = guide });

        const QByteArray live = media(QStringLiteral("live.ts"));
        for (int id : { 101, 102, 103 })
            server.route(QStringLiteral("/live/anna/geheim/%1.ts").arg(id),
                LoopbackHttpServer::Response { .body = live, .chunked = true });
        server.route(QStringLiteral("/movie/anna/geheim/501.mp4"),
            LoopbackHttpServer::Response {
                .headers = { { "Content-Type", "video/mp4" } }, .body = media(QStringLiteral("movie.mp4")) });
    }

    LoopbackHttpServer server;
};

// A data folder of the program with keychain items of its own, so that a run never touches the
// user's.
struct Installation
{
    QTemporaryDir folder;
    QString service = QStringLiteral("ch.zuvo.ondivo.test.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));

    AppEnvironment::Options options() const
    {
        AppEnvironment::Options options;
        options.dataFolder = folder.path();
        options.defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
        options.credentialsService = service + QStringLiteral(".credentials");
        options.parentalService = service + QStringLiteral(".parental");
        options.syncEnabled = false;
        return options;
    }

    StoreConfiguration store(const QString &name) const
    {
        StoreConfiguration configuration;
        configuration.name = name;
        configuration.folder = folder.path();
        return configuration;
    }
};

// The launch as the root view runs it, then a portal sign-in: the profile it made, or nothing
// and why. A failure is the test's, not an abort, so that the data folders are removed.
std::optional<Profile> signIn(AppEnvironment &environment, const Portal &portal, QString &failure)
{
    awaitTask(environment.settings()->load());
    awaitTask(environment.appModel()->start());
    if (environment.appModel()->phaseCase() != AppPhase::Case::needsLogin) {
        failure = QStringLiteral("a fresh data folder must ask for a sign-in");
        return std::nullopt;
    }
    LoginViewModel *login = environment.loginModel();
    login->setMode(LoginViewModel::Mode::xtream);
    login->setServer(portal.server.address());
    login->setUsername(QStringLiteral("anna"));
    login->setPassword(QStringLiteral("geheim"));
    awaitTask(login->signIn());
    const std::optional<Profile> &profile = environment.appModel()->phase().profile();
    if (environment.appModel()->phaseCase() != AppPhase::Case::live || !profile) {
        failure = QStringLiteral("sign-in failed: ") + login->errorMessage();
        return std::nullopt;
    }
    return profile;
}

VLCEngine *liveVLC(ProfileSession &session)
{
    auto *hybrid = qobject_cast<HybridPlaybackEngine *>(session.live()->engine());
    return hybrid ? qobject_cast<VLCEngine *>(hybrid->fallback()) : nullptr;
}

bool isPlaying(const PlaybackController *controller)
{
    return controller->status().kind() == PlaybackControllerStatus::Case::playing;
}

} // namespace

// The program without its window, on real stores, the real keychain, real engines and a portal
// on the loopback server: what a user does on a first evening, and signing out again.
class EndToEndTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInWatchBackUpRestoreAndSignOut()
    {
        ONDIVO_REQUIRE_SECRET_SERVICE();
        Portal portal;
        Installation first;
        auto environment = AppEnvironment::live(first.options());
        QString failure;
        const std::optional<Profile> signedIn = signIn(*environment, portal, failure);
        QVERIFY2(signedIn, qPrintable(failure));
        const Profile profile = *signedIn;
        QCOMPARE(profile.kind, ProfileKind::xtream);

        auto session = environment->makeSession()(profile);
        QVERIFY(session);
        session->applySettings(environment->settings()->settings());
        awaitTask(session->start());

        // The catalog is imported and the first channel plays through libvlc until frames arrive.
        LiveTVViewModel *live = session->live();
        QCOMPARE(live->groups(),
            (QList<ChannelGroup> { { QStringLiteral("Nachrichten"), 2 }, { QStringLiteral("Sport"), 1 } }));
        QCOMPARE(live->nowPlaying()->name, QStringLiteral("Das Erste"));
        VLCEngine *vlc = liveVLC(*session);
        QVERIFY(vlc);
        QVideoSink sink;
        vlc->attach(&sink);
        QVERIFY(QTest::qWaitFor([&] { return isPlaying(live->playback()) && vlc->deliveredFrames() > 0; }, 30000));

        // The guide is imported (the live model's start began it) and answers for the channel.
        EPGModel *guide = live->epg();
        QTRY_VERIFY_WITH_TIMEOUT(!guide->isUpdating(), 10000);
        awaitTask(guide->refreshIfNeeded());
        QVERIFY2(!guide->hasError(), qPrintable(guide->errorMessage()));
        awaitTask(guide->loadNowNext({ *live->nowPlaying() }));
        const std::optional<NowNext> nowNext = guide->nowNext(*live->nowPlaying());
        QVERIFY(nowNext && nowNext->now && nowNext->next);
        QCOMPARE(nowNext->now->title, QStringLiteral("Sendung 0"));
        QCOMPARE(nowNext->next->title, QStringLiteral("Sendung 1"));

        // A zap by number.
        live->enterDigit(2);
        awaitTask(live->commitNumber());
        QCOMPARE(live->nowPlaying()->name, QStringLiteral("ZDF"));
        const quint64 framesBefore = vlc->deliveredFrames();
        QVERIFY(QTest::qWaitFor(
            [&] { return isPlaying(live->playback()) && vlc->deliveredFrames() > framesBefore + 5; }, 30000));
        awaitTask(session->organization()->toggleFavorite(*live->nowPlaying()));

        // The movie plays on the platform player and its progress is stored.
        awaitTask(session->movies()->load());
        const QList<VODItem> movies = awaitTask(session->movies()->items(QStringLiteral("Krimi")));
        QCOMPARE(movies.size(), 1);
        const std::optional<PlaybackTarget> movie = PlaybackTarget::forMovie(movies.first());
        QVERIFY(movie);
        awaitTask(session->vodPlayer()->play(*movie));
        QVERIFY(!live->isPlayerPresented());
        QVERIFY(QTest::qWaitFor([&] { return isPlaying(session->vodPlayer()->playbackController()); }, 30000));
        // Reports keep the newest position pending; leaving the foreground hands it to the store.
        double stored = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                session->persistPlaybackState();
                const auto progress = awaitTask(session->vodPlayer()->fetchProgress({ *movie }));
                stored = progress.value(movie->key()).position;
                return stored >= 2;
            },
            30000));
        session->vodPlayer()->closePlayer();
        stored = awaitTask(session->vodPlayer()->fetchProgress({ *movie })).value(movie->key()).position;

        // A backup of this installation goes into a second one, where the same portal signs in.
        const QByteArray backup = awaitTask(environment->backup()->exportBackup());
        {
            Installation second;
            auto restored = AppEnvironment::live(second.options());
            const std::optional<Profile> signedInAgain = signIn(*restored, portal, failure);
            QVERIFY2(signedInAgain, qPrintable(failure));
            const Profile again = *signedInAgain;
            const RestoreSummary summary = awaitTask(restored->backup()->restore(backup));
            QCOMPARE(summary.restoredProfiles, QStringList { again.name });
            QVERIFY(summary.skippedProfiles.isEmpty());
            auto secondSession = restored->makeSession()(again);
            const auto progress = awaitTask(secondSession->vodPlayer()->fetchProgress({ *movie }));
            QCOMPARE(progress.value(movie->key()).position, stored);
            secondSession.reset();
            awaitTask(restored->appModel()->signOut(again));
        }

        // Signing out leaves no row and no secret of the profile.
        awaitTask(environment->appModel()->signOut(profile));
        QCOMPARE(environment->appModel()->phaseCase(), AppPhase::Case::needsLogin);
        session.reset();
        environment.reset();

        KeychainCredentialStore keychain(first.service + QStringLiteral(".credentials"));
        QVERIFY(!keychain.loadCredentials(profile.id).has_value());
        auto catalog = PersistedCatalogRepository::open(first.store(CatalogSchema::storeName()));
        QVERIFY(awaitTask(catalog.groups(profile.id)).isEmpty());
        QVERIFY(!awaitTask(catalog.channelWithNumber(1, profile.id)).has_value());
        auto guideStore = PersistedEPGRepository::open(first.store(EPGSchema::storeName()));
        QVERIFY(!awaitTask(guideStore.lastUpdated(profile.id)).has_value());
        auto library = PersistedVODRepository::open(first.store(VODSchema::storeName()));
        QVERIFY(awaitTask(library.groups(profile.id, VODKind::movie)).isEmpty());
        auto profiles = PersistedProfileRepository::open(first.store(UserDataSchema::storeName()));
        QVERIFY(awaitTask(profiles.profiles()).isEmpty());
        PersistedProgressRepository progress(profiles, QStringLiteral("any"));
        QVERIFY(awaitTask(progress.allProgress(profile.id)).isEmpty());
        PersistedOrganizationRepository organization(profiles);
        QVERIFY(awaitTask(organization.preferences(profile.id)).isEmpty());
    }
};

QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
