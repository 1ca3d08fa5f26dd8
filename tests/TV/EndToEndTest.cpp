/*
 * Runs the whole program against a loopback portal in two tests, once through its models and once
 * by keyboard in the QML root view. Each test makes its own temporary data folder and keychain
 * names, builds an environment on them and signs in, after which the shell holds the profile's
 * session. The first test plays a channel and a movie, carries the stored progress into a second
 * installation by backup, signs out, and then reopens the stores to see that they are empty. The
 * steps build on each other: playback fills the progress the backup needs, and sign-out comes
 * before the stores are inspected.
 */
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
#include "UI/Shell/AppShell.h"
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/LoopbackPortal.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVideoSink>
#include <QtTest>

#include <memory>

namespace {

// A data folder of the program with keychain items of its own, so that a run never touches the
// user's.
struct Installation
{
    QTemporaryDir folder;
    // Random for each instance, so two installations in one test, or two runs at once, never share
    // keychain items. It is kept as a member because a check after sign-out must build the same
    // names again.
    QString service = QStringLiteral("ch.zuvo.ondivo.test.%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));

    // Everything derives from the members, so two calls describe the same installation. The
    // defaults file lies inside the temporary folder and disappears with it.
    AppEnvironment::Options options() const
    {
        AppEnvironment::Options options;
        options.dataFolder = folder.path();
        options.defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
        options.credentialsService = service + QStringLiteral(".credentials");
        options.parentalService = service + QStringLiteral(".parental");
        return options;
    }

    // Points at the same folder as options(), which lets a test open a store directly once the
    // environment is gone.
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
std::optional<Profile> signIn(AppEnvironment &environment, const LoopbackPortal &portal, QString &failure)
{
    awaitTask(environment.settings()->load());
    awaitTask(environment.appModel()->start());
    // Checked before the login model is touched: any other phase means the folder already held a
    // profile or the start failed, and the sign-in would prove nothing.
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
    // The outcome is read from the app's phase, not from the finished task, so a login that ends
    // without making the profile live counts as failed too.
    if (environment.appModel()->phaseCase() != AppPhase::Case::live || !profile) {
        failure = QStringLiteral("sign-in failed: ") + login->errorMessage();
        return std::nullopt;
    }
    return *profile;
}

// Returns null when the live engine is not the hybrid one or its fallback is not VLC, so callers
// must check before use.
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
        LoopbackPortal portal;
        Installation first;
        auto environment = AppEnvironment::live(first.options());
        QString failure;
        const std::optional<Profile> signedIn = signIn(*environment, portal, failure);
        // QVERIFY2 leaves only the function it stands in, which is why signIn hands back its
        // failure text and the check is made here.
        QVERIFY2(signedIn, qPrintable(failure));
        // A copy, because the id is still needed for the store checks after the profile is signed
        // out and the environment destroyed.
        const Profile profile = *signedIn;
        QCOMPARE(profile.kind, ProfileKind::xtream);

        // The root object builds the live profile's session and starts it, as the window does.
        AppShell shell(environment->appModel(), environment->settings(), environment->loginModel(),
            environment->backup(), environment->makeSession(), nullptr,
            UserDefaults::inFile(first.folder.filePath(QStringLiteral("defaults.ini"))));
        // A QPointer turns null when the session is destroyed; the end of the test relies on this
        // to see that sign-out released it.
        const QPointer<ProfileSession> session = shell.session();
        QVERIFY(session);
        // The code below dereferences nowPlaying(), so a channel must have been chosen first.
        QVERIFY(QTest::qWaitFor([&] { return session->live()->nowPlaying().has_value(); }, 30000));

        // The catalog is imported and the first channel plays through libvlc until frames arrive.
        LiveTVViewModel *live = session->live();
        QCOMPARE(live->groups(),
            (QList<ChannelGroup> { { QStringLiteral("Nachrichten"), 2 }, { QStringLiteral("Sport"), 2 } }));
        QCOMPARE(live->nowPlaying()->name, QStringLiteral("Das Erste"));
        VLCEngine *vlc = liveVLC(*session);
        QVERIFY(vlc);
        QVideoSink sink;
        vlc->attach(&sink);
        // The playing status alone could be reported without a picture, so at least one delivered
        // frame is required as well.
        QVERIFY(QTest::qWaitFor([&] { return isPlaying(live->playback()) && vlc->deliveredFrames() > 0; }, 30000));

        // The guide is imported (the live model's start began it) and answers for the channel.
        EPGModel *guide = live->epg();
        // Lets the running import end first, so that the error check below judges a finished
        // update.
        QTRY_VERIFY_WITH_TIMEOUT(!guide->isUpdating(), 10000);
        awaitTask(guide->refreshIfNeeded());
        QVERIFY2(!guide->hasError(), qPrintable(guide->errorMessage()));
        // loadNowNext fetches the entries and nowNext only reads them afterwards, so this order
        // matters.
        awaitTask(guide->loadNowNext({ *live->nowPlaying() }));
        const std::optional<NowNext> nowNext = guide->nowNext(*live->nowPlaying());
        QVERIFY(nowNext && nowNext->now && nowNext->next);
        QCOMPARE(nowNext->now->title, QStringLiteral("Sendung 0"));
        QCOMPARE(nowNext->next->title, QStringLiteral("Sendung 1"));

        // A zap by number.
        live->enterDigit(2);
        // enterDigit only collects the digit; the commit looks up channel 2 and switches to it.
        awaitTask(live->commitNumber());
        QCOMPARE(live->nowPlaying()->name, QStringLiteral("ZDF"));
        // The first channel has already raised the counter above zero, so the new channel is
        // measured from here. From 40, for example, the wait ends at 46, the first value above 45.
        const quint64 framesBefore = vlc->deliveredFrames();
        QVERIFY(QTest::qWaitFor(
            [&] { return isPlaying(live->playback()) && vlc->deliveredFrames() > framesBefore + 5; }, 30000));
        // Gives the profile an organization entry, so that finding none after sign-out means
        // something.
        awaitTask(session->organization()->toggleFavorite(*live->nowPlaying()));

        // The movie plays on the platform player and its progress is stored.
        awaitTask(session->movies()->load());
        const QList<VODItem> movies = awaitTask(session->movies()->items(QStringLiteral("Krimi")));
        // Also guards the call to first() below, which needs a non-empty list.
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
                // Waits for real progress rather than a start at zero: a stored 1.9 polls again,
                // 2.3 ends the wait.
                return stored >= 2;
            },
            30000));
        session->vodPlayer()->closePlayer();
        // Closing may store a later position than the last poll saw, say 2.4 after 2.1. It is read
        // again before the export, so that the backup and the comparison below use the same value.
        stored = awaitTask(session->vodPlayer()->fetchProgress({ *movie })).value(movie->key()).position;

        // A backup of this installation goes into a second one, where the same portal signs in.
        const QByteArray backup = awaitTask(environment->backup()->exportBackup());
        {
            Installation second;
            // Declared after the installation and so destroyed before it, while the data folder
            // still exists.
            auto restored = AppEnvironment::live(second.options());
            const std::optional<Profile> signedInAgain = signIn(*restored, portal, failure);
            QVERIFY2(signedInAgain, qPrintable(failure));
            const Profile again = *signedInAgain;
            // The restore follows the sign-in because it is expected to match the backup to a
            // profile already present, reported under that profile's name.
            const RestoreSummary summary = awaitTask(restored->backup()->restore(backup));
            QCOMPARE(summary.restoredProfiles, QStringList { again.name });
            QVERIFY(summary.skippedProfiles.isEmpty());
            auto secondSession = restored->makeSession()(again);
            // Asks with the target built in the first installation, so this also needs the movie's
            // key to be the same in both.
            const auto progress = awaitTask(secondSession->vodPlayer()->fetchProgress({ *movie }));
            QCOMPARE(progress.value(movie->key()).position, stored);
            // The session goes first, so that it no longer works on the profile while sign-out
            // removes its data.
            secondSession.reset();
            // Keychain items lie outside the temporary folder and would outlive it; signing out
            // removes them.
            awaitTask(restored->appModel()->signOut(again));
        }

        // Signing out leaves no row and no secret of the profile.
        awaitTask(environment->appModel()->signOut(profile));
        QCOMPARE(environment->appModel()->phaseCase(), AppPhase::Case::needsLogin);
        // Leaving the live phase releases the session.
        QTRY_VERIFY_WITH_TIMEOUT(!session, 10000);
        // From here the stores are opened anew from the folder, so the checks see what was
        // persisted and not what the environment held in memory.
        environment.reset();

        // The suffix must equal the one in options(), or the lookup would find nothing for the
        // wrong reason.
        KeychainCredentialStore keychain(first.service + QStringLiteral(".credentials"));
        QVERIFY(!keychain.loadCredentials(profile.id).has_value());
        auto catalog = PersistedCatalogRepository::open(first.store(CatalogSchema::storeName()));
        QVERIFY(awaitTask(catalog.groups(profile.id)).isEmpty());
        QVERIFY(!awaitTask(catalog.channelWithNumber(1, profile.id)).has_value());
        auto guideStore = PersistedEPGRepository::open(first.store(EPGSchema::storeName()));
        QVERIFY(!awaitTask(guideStore.lastUpdated(profile.id)).has_value());
        auto library = PersistedVODRepository::open(first.store(VODSchema::storeName()));
        QVERIFY(awaitTask(library.groups(profile.id, VODKind::movie)).isEmpty());
        // This repository also serves the progress and organization repositories below, which read
        // through it.
        auto profiles = PersistedProfileRepository::open(first.store(UserDataSchema::storeName()));
        QVERIFY(awaitTask(profiles.profiles()).isEmpty());
        PersistedProgressRepository progress(profiles, QStringLiteral("any"));
        QVERIFY(awaitTask(progress.allProgress(profile.id)).isEmpty());
        PersistedOrganizationRepository organization(profiles);
        QVERIFY(awaitTask(organization.preferences(profile.id)).isEmpty());
    }

    // A new user's first minute in the window: the sign-in screen, reached and filled by keyboard
    // alone, signs in to the portal, and the window goes on to the profile's tabs.
    void aNewUserSignsInByKeyboardInTheWindow()
    {
        ONDIVO_REQUIRE_SECRET_SERVICE();
        LoopbackPortal portal;
        Installation installation;
        auto environment = AppEnvironment::live(installation.options());
        {
            // The inner block ends the shell and the scene before the sign-out below. The scene is
            // declared last and destroyed first, so its QML never outlives the shell it was given.
            AppShell shell(environment->appModel(), environment->settings(), environment->loginModel(),
                environment->backup(), environment->makeSession(), nullptr,
                UserDefaults::inFile(installation.folder.filePath(QStringLiteral("defaults.ini"))));
            ScreenScene scene;
            QVERIFY2(scene.load(QStringLiteral("Ondivo.Shell"), QStringLiteral("RootView"),
                         { { QStringLiteral("shell"), QVariant::fromValue(&shell) } }),
                qPrintable(scene.errors()));
            // Nothing here loads the settings or starts the app model as signIn does; the root
            // view does so, and the form appears only afterwards.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const QQuickItem *form = scene.find(QStringLiteral("loginForm"));
                    return form && form->isVisible();
                },
                10000));

            // Tabs until the server field has focus, with no press if it has it already. The limit
            // of six makes an unreachable field fail at the comparison instead of looping forever.
            for (int step = 0; step < 6 && scene.focusName() != QStringLiteral("serverField"); ++step)
                scene.press(Qt::Key_Tab);
            QCOMPARE(scene.focusName(), QStringLiteral("serverField"));
            scene.type(portal.server.address());
            scene.press(Qt::Key_Tab);
            // Focus is compared after each Tab, so text never goes into the wrong field unnoticed
            // and the tab order itself is tested.
            QCOMPARE(scene.focusName(), QStringLiteral("usernameField"));
            scene.type(QStringLiteral("anna"));
            scene.press(Qt::Key_Tab);
            QCOMPARE(scene.focusName(), QStringLiteral("passwordField"));
            scene.type(QStringLiteral("geheim"));
            scene.press(Qt::Key_Tab);
            QCOMPARE(scene.focusName(), QStringLiteral("submitButton"));
            scene.press(Qt::Key_Space);

            QVERIFY(
                QTest::qWaitFor([&] { return environment->appModel()->phaseCase() == AppPhase::Case::live; }, 30000));
            // The phase changes first and the view follows it, so the tabs get a wait of their
            // own.
            QVERIFY(QTest::qWaitFor([&] { return scene.find(QStringLiteral("mainTabView")) != nullptr; }, 10000));
        }
        const std::optional<Profile> profile = environment->appModel()->phase().profile();
        QVERIFY(profile);
        // Clears the keychain items this sign-in made, which the temporary folder does not cover.
        awaitTask(environment->appModel()->signOut(*profile));
    }
};

// Runs the private slots in the order they are declared; each builds its own portal and
// installation, so neither depends on the other.
QTEST_MAIN(EndToEndTest)
#include "EndToEndTest.moc"
