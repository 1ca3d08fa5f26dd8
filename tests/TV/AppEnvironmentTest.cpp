/*
 * Exercises the code that assembles the program, migrates its data at launch, cleans up after a
 * profile and merges duplicates. Some cases build a whole environment from Options that point into
 * a QTemporaryDir and then drive it through its models. The others call the static functions
 * directly. For the migration and the clean-up lists, the recording fakes of a test append to one
 * shared string list, so a single comparison checks which profiles were reached, in which stores
 * and in what order. Coroutines go through awaitTask, so that the assertions after it look at
 * finished work.
 */
#include "TV/Composition/AppEnvironment.h"

#include "Core/Runtime/Text.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Maintenance/UserDataMaintenance.h"
#include "Data/Store/StoreError.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"
#include "tests/support/UserDataStores.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The composition root against real stores in a temporary folder and a defaults file of its own;
// the launch migration and the clean-up lists against fakes that record what reached them and
// fail on demand, which the real stores cannot.

namespace {

// Fixed ids, so that expected call lists can be written out. The migration tests store the first
// three as playlist profiles.
const QUuid kFirst(QStringLiteral("{5a000000-0000-4000-8000-000000000001}"));
const QUuid kSecond(QStringLiteral("{5a000000-0000-4000-8000-000000000002}"));
const QUuid kThird(QStringLiteral("{5a000000-0000-4000-8000-000000000003}"));
// In launchMigration this is the one portal profile, and no expected call names it: only playlist
// profiles are cleared.
const QUuid kPortal(QStringLiteral("{5a000000-0000-4000-8000-0000000000aa}"));

// What reached the stores, as "store:PROFILE".
using Calls = std::shared_ptr<QStringList>;

// Used both by the fakes when they record and by the tests when they expect, so the two sides
// cannot differ in how an id is written.
QString call(const QString &store, const QUuid &profileID)
{
    return store + u':' + Text::uuidString(profileID);
}

QCoro::Task<> failing()
{
    // The co_return below is never reached, but it makes this function a coroutine: the exception
    // is kept in the task and comes out where the task is awaited. Without it the throw would
    // leave the call itself.
    throw FakeError(QStringLiteral("Speicher kaputt"));
    co_return;
}

// A fake store whose deletion is recorded and fails for one profile.
template <class Fake> class RecordingDeletes : public Fake
{
public:
    // The name tells the stores apart in the list. The fakes of one test share the same list,
    // which is what makes the order between stores visible.
    RecordingDeletes(QString name, Calls calls)
        : m_name(std::move(name))
        , m_calls(std::move(calls))
    { }

    // May be set and reset between two runs of the same test. While it is empty no deletion fails,
    // since an empty optional equals no id.
    std::optional<QUuid> failingProfile;

    QCoro::Task<> deleteAll(QUuid profileID) override
    {
        // Recorded before the failure is decided, so a failed attempt is in the list too:
        // interruptedMigrationRunsAgainInFull expects the catalog call for kSecond as its last
        // entry.
        m_calls->append(call(m_name, profileID));
        if (failingProfile == profileID)
            return failing();
        // This override is no coroutine itself but passes a task on, so the recording above
        // happens at the call and does not depend on the task being awaited.
        return Fake::deleteAll(profileID);
    }

private:
    QString m_name;
    Calls m_calls;
};

// Progress is cleared through clearProgress and not deleteAll, so the template above cannot record
// it.
class RecordingProgress : public FakeProgressRepository
{
public:
    explicit RecordingProgress(Calls calls)
        : m_calls(std::move(calls))
    { }

    QCoro::Task<> clearProgress(QUuid profileID) override
    {
        m_calls->append(call(QStringLiteral("progress"), profileID));
        return FakeProgressRepository::clearProgress(profileID);
    }

private:
    Calls m_calls;
};

Profile playlistProfile(QUuid id)
{
    return Profile { id, QStringLiteral("Liste"), ProfileKind::m3u, std::nullopt };
}

Profile portalProfile(QUuid id)
{
    return Profile { id, QStringLiteral("Portal"), ProfileKind::xtream, std::nullopt };
}

// A QVERIFY that fails in here marks the running test as failed but returns from this helper only;
// the caller goes on with its next line.
void writeFile(const QString &path, const QByteArray &bytes = "#EXTM3U\n")
{
    // Creates the missing parents as well, so callers may name folders such as "Downloads" that do
    // not exist yet. A folder that is already there counts as success.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The bytes are on their way to the file at the latest when the QFile goes out of scope, which
    // closes and flushes it before the caller uses the path.
    file.write(bytes);
}

// The threads of this process by id: every store's executor is one.
QSet<QString> threads()
{
    // Linux lists each thread of a process as a folder here, named by the thread's id. "." and
    // ".." are left out because they would count as threads.
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.cbegin(), ids.cend());
}

}

// The class has no data members: what a test needs it builds itself, so the cases do not depend on
// each other's results. A slot ending in _data fills the table for the slot it is named after,
// which then runs once per row.
class AppEnvironmentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sends QStandardPaths to its test locations, so that code asking it for a folder does not
    // land in the user's own. It has to happen before the first environment is built.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void buildsOnAFreshFolderAndLaunchesToSignIn();
    void sessionsShareOneMonitorThatOffersNoSync();
    void unopenableGuideStoreReleasesWhatWasBuilt();
    void theFailureScreenSpeaksTheUsersWords_data();
    void theFailureScreenSpeaksTheUsersWords();
    void signInWithAPickedFileAndSignOut();
    void launchMigration_data();
    void launchMigration();
    void interruptedMigrationRunsAgainInFull();
    void cleanupListsRunInTheirOrder();
    void importedPlaylistRemoval_data();
    void importedPlaylistRemoval();
    void importMakesIndependentCopiesThatRemovalFinds();
    void mergeBringsTheSettingsModelInStep_data();
    void mergeBringsTheSettingsModelInStep();

private:
    // Options that keep the environment off the user's data, keychain items and players.
    static AppEnvironment::Options testOptions(const QTemporaryDir &folder, std::shared_ptr<ManualClock> clock)
    {
        AppEnvironment::Options options;
        // This folder does not exist yet when the options are handed over; building the
        // environment has to create it.
        options.dataFolder = folder.filePath(QStringLiteral("data"));
        options.defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
        // The two service names differ from each other, so that credentials and parental items do
        // not mix. signInWithAPickedFileAndSignOut opens the first one again to look at what was
        // stored.
        options.credentialsService = QStringLiteral("ch.zuvo.ondivo.test.env-credentials");
        options.parentalService = QStringLiteral("ch.zuvo.ondivo.test.env-parental");
        // The same clock goes to the platform and to the fake engines below, so a test that
        // advances it moves them together.
        options.platform.clock = clock;
        // The clock is captured by value, as a shared pointer: the factory is called after
        // testOptions has returned, and each call makes a new engine.
        options.platform.makeEngine = [clock] {
            return std::make_shared<HybridPlaybackEngine>(
                std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
        };
        // An empty pointer: these environments run without a shelf.
        options.platform.makeShelf = [] { return std::shared_ptr<TopShelfPublishing>(); };
        return options;
    }

    // The fakes for one launch migration. They outlive a single run, so a test can call run again
    // on the same profiles and defaults to play the next launch.
    struct Migration
    {
        // Must stay ahead of catalog and vod: members are initialised in the order they are
        // declared, and the initialisers of those two copy this pointer.
        Calls calls = std::make_shared<QStringList>();
        std::shared_ptr<FakeProfileRepository> profiles = std::make_shared<FakeProfileRepository>();
        std::shared_ptr<RecordingDeletes<FakeCatalogRepository>> catalog
            = std::make_shared<RecordingDeletes<FakeCatalogRepository>>(QStringLiteral("catalog"), calls);
        std::shared_ptr<RecordingDeletes<FakeVODRepository>> vod
            = std::make_shared<RecordingDeletes<FakeVODRepository>>(QStringLiteral("library"), calls);
        bool legacyFails = false;
        int legacyRuns = 0;

        void run(const UserDefaults &defaults)
        {
            // awaitTask finishes the migration before run returns, so the captured this and the
            // reference to defaults stay valid for as long as the task uses them.
            awaitTask(AppEnvironment::prepareData(
                [this]() -> QCoro::Task<bool> {
                    // Counted before the outcome is chosen, so a failing rewrite counts as well:
                    // the rows with legacyFails also expect one run.
                    ++legacyRuns;
                    if (legacyFails)
                        return failingLegacy();
                    return succeedingLegacy();
                },
                profiles, catalog, vod, defaults));
        }
        static QCoro::Task<bool> failingLegacy()
        {
            // As in failing(), the co_return that follows turns the throw into a failed task.
            throw FakeError(QStringLiteral("Kennungen kaputt"));
            co_return false;
        }
        // The rows without a failure expect the playlists to be cleared although this returns
        // false. What stops the migration in the other rows is the exception.
        static QCoro::Task<bool> succeedingLegacy() { co_return false; }
    };

    // Takes a QVariant so that a row can give a number, a text that is no number, or nothing.
    static void storeVersion(const UserDefaults &defaults, const QVariant &version)
    {
        // An invalid QVariant stands for a defaults file without a version: the key is not written
        // at all.
        if (!version.isValid())
            return;
        const std::unique_ptr<QSettings> settings = defaults.open();
        settings->setValue(AppEnvironment::contentIDVersionKey(), version);
        // Writes the value out to the file before the migration opens the defaults by itself.
        settings->sync();
    }
};

void AppEnvironmentTest::buildsOnAFreshFolderAndLaunchesToSignIn()
{
    // Declared before the environment, so it is destroyed after it: the stores close their files
    // while the folder still exists.
    QTemporaryDir folder;
    const AppEnvironment::Options options = testOptions(folder, std::make_shared<ManualClock>());
    const std::unique_ptr<AppEnvironment> environment = AppEnvironment::live(options);
    QVERIFY(environment->appModel());
    QVERIFY(environment->settings());
    QVERIFY(environment->backup());
    QVERIFY(environment->loginModel());
    QVERIFY(environment->makeSession());
    // The four databases must be there once the environment is built, before any sign-in. The name
    // doubles as the failure message, which then tells the store that is missing.
    for (const char *store : { "UserData", "Catalog", "EPG", "VOD" })
        QVERIFY2(
            QFile::exists(QDir(options.dataFolder).filePath(QLatin1String(store) + QStringLiteral(".sqlite"))), store);
    // The device identity is made on first use and kept.
    QVERIFY(!options.defaults.text(QStringLiteral("ch.zuvo.ondivo.deviceID")).isEmpty());

    // No profile stored: the migration writes the version at once and the launch asks for a sign-in.
    awaitTask(environment->appModel()->start());
    QCOMPARE(environment->appModel()->phaseCase(), AppModel::Phase::Case::needsLogin);
    QCOMPARE(AppEnvironment::contentIDVersion(options.defaults), AppEnvironment::kContentIDVersion);
}

void AppEnvironmentTest::sessionsShareOneMonitorThatOffersNoSync()
{
    QTemporaryDir folder;
    const AppEnvironment::Options options = testOptions(folder, std::make_shared<ManualClock>());
    const std::unique_ptr<AppEnvironment> environment = AppEnvironment::live(options);

    const Profile portal = portalProfile(kPortal);
    const std::unique_ptr<ProfileSession> first = environment->makeSession()(portal);
    const std::unique_ptr<ProfileSession> second = environment->makeSession()(portal);
    QVERIFY(first);
    QVERIFY(second);
    // Two calls with the same profile give two objects: the factory does not hand out a session it
    // made before.
    QVERIFY(first.get() != second.get());
    QCOMPARE(first->profile(), portal);
    // One monitor for the process, shared by every session.
    QCOMPARE(first->sync(), second->sync());
    // Nothing is mirrored on this platform, so there is no switch to offer either.
    QCOMPARE(first->sync()->status(), SyncStatus::unavailable());
}

void AppEnvironmentTest::unopenableGuideStoreReleasesWhatWasBuilt()
{
    QTemporaryDir folder;
    AppEnvironment::Options options;
    // The temporary folder itself is the data folder here, since it must hold the obstacle made
    // below before the environment is built.
    options.dataFolder = folder.path();
    options.defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
    // A folder where the guide's database file belongs: no database opens there.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("EPG.sqlite")));

    // Taken right before live, so that the difference later on holds just the threads started
    // since. Threads that ended in between do not matter to it.
    const QSet<QString> threadsBefore = threads();
    // Keeps the exception beyond the catch block, because errorAs, failureText and failureAdvice
    // all look at the same one afterwards.
    std::exception_ptr failure;
    try {
        AppEnvironment::live(options);
    } catch (...) {
        failure = std::current_exception();
    }
    const std::optional<StoreError> error = errorAs<StoreError>(failure);
    QVERIFY(error);
    QCOMPARE(error->storeName(), QStringLiteral("EPG"));
    // The user-data executors and the catalog's, opened before the guide, are gone again (a
    // joined thread may take a moment to leave the process's list).
    QTRY_COMPARE(threads() - threadsBefore, QSet<QString>());
    // The two files show how far the build came: the catalog was opened before the guide failed,
    // and the library, whose turn comes after, was never created.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Catalog.sqlite"))));
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("VOD.sqlite"))));

    // The shown text is a fixed lead followed by the message of the store error; the next
    // comparison pins that message for the guide.
    QCOMPARE(AppEnvironment::failureText(failure),
        QStringLiteral("Der Speicher konnte nicht geöffnet werden: ") + error->userMessage());
    QCOMPARE(error->userMessage(), QStringLiteral("Die gespeicherten Programmdaten lassen sich nicht lesen."));
    QVERIFY(AppEnvironment::failureAdvice(failure).startsWith(QStringLiteral("Beende Ondivo+")));
}

void AppEnvironmentTest::theFailureScreenSpeaksTheUsersWords_data()
{
    QTest::addColumn<QString>("store");
    // The enum value travels through the table as an int, and the test turns it back into a
    // StoreError::Case.
    QTest::addColumn<int>("errorCase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("adviceStart");
    const QString lead = QStringLiteral("Der Speicher konnte nicht geöffnet werden: ");
    QTest::newRow("channels unreadable") << "Catalog" << int(StoreError::Case::openFailed)
                                         << lead + "Die gespeicherten Senderlisten lassen sich nicht lesen."
                                         << "Beende Ondivo+ und starte es erneut.";
    // A database written by a newer program calls for other advice than the rest: installing the
    // latest version, where the other rows expect a restart.
    QTest::newRow("films from a newer version")
        << "VOD" << int(StoreError::Case::newerSchema)
        << lead + "Die gespeicherten Filme und Serien stammen von einer neueren Version des Programms."
        << "Installiere die neueste Version von Ondivo+";
    QTest::newRow("user data failing") << "UserData" << int(StoreError::Case::statementFailed)
                                       << lead
            + "Beim Zugriff auf die gespeicherten Quellen, Favoriten und Ordner ist ein Fehler aufgetreten."
                                       << "Beende Ondivo+";
    // No wording exists for a store called "Notes", so the expected sentence speaks of the data in
    // general and does not show the name.
    QTest::newRow("an unknown store") << "Notes" << int(StoreError::Case::encodingFailed)
                                      << lead + "Die Daten konnten nicht gespeichert werden."
                                      << "Beende Ondivo+";
}

// The window after a failed start tells what failed in the user's words, never a store's file
// name in quotes, and what to do.
void AppEnvironmentTest::theFailureScreenSpeaksTheUsersWords()
{
    QFETCH(QString, store);
    QFETCH(int, errorCase);
    QFETCH(QString, text);
    QFETCH(QString, adviceStart);
    // Made without being thrown. The operation and the technical detail passed here must not show
    // up in the text, which the exact comparison below ensures.
    const std::exception_ptr failure = std::make_exception_ptr(
        StoreError(StoreError::Case(errorCase), store, QStringLiteral("opening"), QStringLiteral("disk I/O error")));
    QCOMPARE(AppEnvironment::failureText(failure), text);
    // By the comparison above, text equals what failureText returned, so this checks the words the
    // user gets.
    QVERIFY(!text.contains(u'"'));
    QVERIFY(AppEnvironment::failureAdvice(failure).startsWith(adviceStart));
}

void AppEnvironmentTest::signInWithAPickedFileAndSignOut()
{
    QTemporaryDir folder;
    const AppEnvironment::Options options = testOptions(folder, std::make_shared<ManualClock>());
    ONDIVO_REQUIRE_SECRET_SERVICE();
    const std::unique_ptr<AppEnvironment> environment = AppEnvironment::live(options);
    AppModel &app = *environment->appModel();
    awaitTask(app.start());
    QCOMPARE(app.phaseCase(), AppModel::Phase::Case::needsLogin);

    // Lies outside the data folder, so that the picked original and the imported copy can be told
    // apart after signing out.
    const QString picked = folder.filePath(QStringLiteral("Downloads/liste.m3u"));
    writeFile(picked, "#EXTM3U\n#EXTINF:-1,Eins\nhttp://tv.example/1\n");
    awaitTask(environment->loginModel()->importFile(*Url::fromLocalFile(picked)));
    QCOMPARE(environment->loginModel()->stateKind(), LoginViewModel::StateKind::succeeded);

    // The sign-in hands its profile to the application model, which shows it.
    QCOMPARE(app.phaseCase(), AppModel::Phase::Case::live);
    // Copied out of the phase, because it is needed for signing out and afterwards, when the phase
    // need not hold it any more.
    const Profile profile = *app.phase().profile();
    QCOMPARE(profile.kind, ProfileKind::m3u);
    // A second store on the same service name reads what was really saved, independent of the
    // objects inside the environment.
    KeychainCredentialStore credentials(options.credentialsService);
    const std::optional<SourceCredentials> stored = credentials.loadCredentials(profile.id);
    QVERIFY(stored && stored->playlistURL());
    const QString copy = stored->playlistURL()->toLocalFile();
    QCOMPARE(QFileInfo(copy).absolutePath(), AppEnvironment::playlistsFolder(options.dataFolder));
    QVERIFY(QFile::exists(copy));

    // Signing out runs the clean-up list, the imported copy included, before the credentials go.
    awaitTask(app.signOut(profile));
    QVERIFY(!app.hasError());
    // The copy is found through the stored credentials, so its removal has to come before they are
    // deleted; afterwards nothing would lead to the file.
    QVERIFY(!QFile::exists(copy));
    QVERIFY(QFile::exists(picked));
    QVERIFY(!credentials.loadCredentials(profile.id));
    QVERIFY(!app.hasProfiles());
}

void AppEnvironmentTest::launchMigration_data()
{
    QTest::addColumn<QVariant>("storedVersion");
    QTest::addColumn<bool>("legacyFails");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<int>("expectedVersion");

    // Each profile is finished in both stores before the next one begins. That gives six calls for
    // three playlist profiles and none for the portal profile.
    const QStringList clearsPlaylists { call(QStringLiteral("catalog"), kFirst),
        call(QStringLiteral("library"), kFirst), call(QStringLiteral("catalog"), kSecond),
        call(QStringLiteral("library"), kSecond), call(QStringLiteral("catalog"), kThird),
        call(QStringLiteral("library"), kThird) };
    // The version is written here as a plain 2, so raising kContentIDVersion makes this table fail
    // until its rows are adapted.
    QTest::newRow("no version stored") << QVariant() << false << clearsPlaylists << 2;
    QTest::newRow("version 1") << QVariant(1) << false << clearsPlaylists << 2;
    // "zwei" cannot be read as a number and counts as 0. That is below 2, so the lists are cleared
    // and 2 is stored.
    QTest::newRow("unreadable version counts as none")
        << QVariant(QStringLiteral("zwei")) << false << clearsPlaylists << 2;
    QTest::newRow("version 2") << QVariant(2) << false << QStringList() << 2;
    // A version above the current one is neither cleared for nor lowered: 7 stays 7.
    QTest::newRow("a later version") << QVariant(7) << false << QStringList() << 7;
    // The failure comes before the stores are touched, so no call is recorded. The version stays
    // as it was, 0 for a missing one, and the next launch tries again.
    QTest::newRow("legacy keys fail") << QVariant() << true << QStringList() << 0;
    QTest::newRow("legacy keys fail at version 1") << QVariant(1) << true << QStringList() << 1;
}

void AppEnvironmentTest::launchMigration()
{
    QFETCH(QVariant, storedVersion);
    QFETCH(bool, legacyFails);
    QFETCH(QStringList, expectedCalls);
    QFETCH(int, expectedVersion);

    QTemporaryDir folder;
    const UserDefaults defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
    storeVersion(defaults, storedVersion);
    Migration migration;
    migration.legacyFails = legacyFails;
    // The portal profile sits between the playlists, so the test also shows that skipping it does
    // not end the loop.
    for (const Profile &profile :
        { playlistProfile(kFirst), portalProfile(kPortal), playlistProfile(kSecond), playlistProfile(kThird) })
        awaitTask(migration.profiles->addProfile(profile));

    // The expected message has to be announced before the run. QtTest also fails the test if it
    // never arrives, so this checks that the error is logged.
    if (legacyFails) {
        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(QStringLiteral("^Migration der Kennungen fehlgeschlagen: .*Kennungen kaputt")));
    }
    migration.run(defaults);

    // The legacy rewrite runs at every launch, whatever the version.
    QCOMPARE(migration.legacyRuns, 1);
    QCOMPARE(*migration.calls, expectedCalls);
    QCOMPARE(AppEnvironment::contentIDVersion(defaults), expectedVersion);
}

void AppEnvironmentTest::interruptedMigrationRunsAgainInFull()
{
    QTemporaryDir folder;
    const UserDefaults defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
    Migration migration;
    for (const QUuid &id : { kFirst, kSecond, kThird })
        awaitTask(migration.profiles->addProfile(playlistProfile(id)));

    // Hits the second of three profiles, so that the run stops with one finished, one begun and
    // one not reached.
    migration.catalog->failingProfile = kSecond;
    QTest::ignoreMessage(QtCriticalMsg,
        QRegularExpression(QStringLiteral("^Migration der Kennungen fehlgeschlagen: .*Speicher kaputt")));
    migration.run(defaults);
    // The first is cleared, the second failed in its catalog, the third is untouched.
    QCOMPARE(*migration.calls,
        (QStringList { call(QStringLiteral("catalog"), kFirst), call(QStringLiteral("library"), kFirst),
            call(QStringLiteral("catalog"), kSecond) }));
    // The version is written only after the last profile. Were it stored earlier, the next launch
    // would take the unfinished migration for done.
    QCOMPARE(AppEnvironment::contentIDVersion(defaults), 0);

    // Emptied in place: the fakes hold this same list, and a new one would no longer receive their
    // calls.
    migration.calls->clear();
    migration.catalog->failingProfile.reset();
    migration.run(defaults);
    // Three profiles times two stores: the first profile is cleared again although the earlier run
    // had finished it, since only the version remembers progress.
    QCOMPARE(migration.calls->size(), 6);
    QCOMPARE(AppEnvironment::contentIDVersion(defaults), AppEnvironment::kContentIDVersion);

    // The next launch clears nothing.
    migration.calls->clear();
    migration.run(defaults);
    QVERIFY(migration.calls->isEmpty());
}

void AppEnvironmentTest::cleanupListsRunInTheirOrder()
{
    const Calls calls = std::make_shared<QStringList>();
    const auto catalog = std::make_shared<RecordingDeletes<FakeCatalogRepository>>(QStringLiteral("catalog"), calls);
    const auto epg = std::make_shared<RecordingDeletes<FakeEPGRepository>>(QStringLiteral("guide"), calls);
    const auto vod = std::make_shared<RecordingDeletes<FakeVODRepository>>(QStringLiteral("library"), calls);
    const auto progress = std::make_shared<RecordingProgress>(calls);
    const auto organization
        = std::make_shared<RecordingDeletes<FakeOrganizationRepository>>(QStringLiteral("organization"), calls);

    const QList<AppModel::Cleanup> cleanups = AppEnvironment::cleanups(
        catalog, epg, vod, progress, organization, [calls](QUuid profileID) -> QCoro::Task<> {
            // The entry is added at the call itself. The coroutine returned after it captures
            // nothing, so it does not depend on this lambda staying alive.
            calls->append(call(QStringLiteral("playlist"), profileID));
            return []() -> QCoro::Task<> { co_return; }();
        });
    for (const AppModel::Cleanup &cleanup : cleanups)
        awaitTask(cleanup(kFirst));
    QCOMPARE(*calls,
        (QStringList { call(QStringLiteral("catalog"), kFirst), call(QStringLiteral("guide"), kFirst),
            call(QStringLiteral("library"), kFirst), call(QStringLiteral("progress"), kFirst),
            call(QStringLiteral("organization"), kFirst), call(QStringLiteral("playlist"), kFirst) }));

    calls->clear();
    // The local list covers the catalog, guide and library alone; progress, organization and the
    // imported playlist must not appear in the calls.
    for (const AppModel::Cleanup &cleanup : AppEnvironment::localCleanups(catalog, epg, vod))
        awaitTask(cleanup(kSecond));
    QCOMPARE(*calls,
        (QStringList { call(QStringLiteral("catalog"), kSecond), call(QStringLiteral("guide"), kSecond),
            call(QStringLiteral("library"), kSecond) }));

    // A store's failure reaches the application model unchanged.
    epg->failingProfile = kThird;
    // Index 1 is the guide, by the order checked above. waitForOutcome hands the failure back as a
    // value, so its type can be examined.
    const TaskOutcome<void> outcome = waitForOutcome(cleanups.at(1)(kThird));
    QVERIFY(outcome.errorAs<FakeError>());
}

void AppEnvironmentTest::importedPlaylistRemoval_data()
{
    QTest::addColumn<QString>("kind");
    // The file the credentials point at, relative to the test folder; the data folder is "data".
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("removed");

    // The form of name an import gives its copies: a UUID in upper case with the suffix ".m3u".
    // The rows below each depart from it, or from its place, in one respect.
    const QString name = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301.m3u");
    QTest::newRow("imported copy") << "file" << (QStringLiteral("data/Playlists/") + name) << true;
    // The name is compared as written: a UUID in lower case is not one the import makes, so the
    // file is left alone.
    QTest::newRow("lower-case name") << "file" << (QStringLiteral("data/Playlists/") + name.toLower()) << false;
    QTest::newRow("another suffix") << "file"
                                    << QStringLiteral("data/Playlists/3F2504E0-4F89-41D3-9A0C-0305E82C3301.m3u8")
                                    << false;
    QTest::newRow("another name") << "file" << QStringLiteral("data/Playlists/meine.m3u") << false;
    QTest::newRow("another folder named Playlists")
        << "file" << (QStringLiteral("elsewhere/Playlists/") + name) << false;
    QTest::newRow("below the playlists folder") << "file" << (QStringLiteral("data/Playlists/sub/") + name) << false;
    // Folder and name both fit here, but the entry is a link to a file elsewhere. Neither the link
    // nor the file behind it may go.
    QTest::newRow("link pointing out") << "link" << (QStringLiteral("data/Playlists/") + name) << false;
    QTest::newRow("web playlist") << "web" << QString() << false;
    QTest::newRow("portal profile") << "portal" << QString() << false;
    QTest::newRow("no credentials") << "none" << QString() << false;
}

void AppEnvironmentTest::importedPlaylistRemoval()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(bool, removed);

    QTemporaryDir folder;
    const QString dataFolder = folder.filePath(QStringLiteral("data"));
    const QDir root(folder.path());
    // A file that must survive every case but the first.
    const QString outside = root.filePath(QStringLiteral("elsewhere/eigene.m3u"));
    writeFile(outside);
    // Has to exist even in the rows that put no file there: a link needs its folder, and the
    // listing before and after is taken from it.
    QVERIFY(root.mkpath(QStringLiteral("data/Playlists")));

    const auto credentials = std::make_shared<FakeCredentialStore>();
    // Stays empty for the rows without a file, which the check at the end uses to skip them.
    const QString target = stored.isEmpty() ? QString() : root.filePath(stored);
    if (kind == u"file") {
        writeFile(target);
        credentials->saveCredentials(SourceCredentials::m3uURL(*Url::fromLocalFile(target)), kFirst);
    } else if (kind == u"link") {
        QVERIFY(QFile::link(outside, target));
        credentials->saveCredentials(SourceCredentials::m3uURL(*Url::fromLocalFile(target)), kFirst);
    } else if (kind == u"web") {
        credentials->saveCredentials(
            SourceCredentials::m3uURL(url(QStringLiteral("http://lists.example/Playlists/liste.m3u"))), kFirst);
    } else if (kind == u"portal") {
        credentials->saveCredentials(RecordBuilders::portal(), kFirst);
    }
    // The System filter also lists links whose target is gone, so a change to one would show as
    // well. Entries come sorted by name, so the later comparison does not hinge on the order of
    // the disk.
    const QStringList before = QDir(dataFolder + QStringLiteral("/Playlists")).entryList(QDir::Files | QDir::System);

    awaitTask(AppEnvironment::removeImportedPlaylist(kFirst, credentials, dataFolder));

    // QFileInfo::exists follows a link and answers for its target. The second test asks about the
    // link itself, so it counts as present even if its target were deleted.
    if (!target.isEmpty())
        QCOMPARE(QFileInfo::exists(target) || QFileInfo(target).isSymLink(), !removed);
    // In the link row this is the file the link leads to; it would be missing if the removal had
    // followed the link.
    QVERIFY(QFile::exists(outside));
    if (!removed)
        QCOMPARE(QDir(dataFolder + QStringLiteral("/Playlists")).entryList(QDir::Files | QDir::System), before);
}

void AppEnvironmentTest::importMakesIndependentCopiesThatRemovalFinds()
{
    QTemporaryDir folder;
    const QString dataFolder = folder.filePath(QStringLiteral("data"));
    const QString picked = folder.filePath(QStringLiteral("Downloads/liste.m3u"));
    writeFile(picked, "#EXTM3U\n#EXTINF:-1,Eins\nhttp://tv.example/1\n");

    const Url first = AppEnvironment::importPlaylistFile(*Url::fromLocalFile(picked), dataFolder);
    const Url second = AppEnvironment::importPlaylistFile(*Url::fromLocalFile(picked), dataFolder);
    // The same file picked twice gives two copies, so that removing one profile's playlist cannot
    // take away another's.
    QVERIFY(first != second);
    for (const Url &copy : { first, second }) {
        const QFileInfo info(copy.toLocalFile());
        QCOMPARE(info.absolutePath(), QFileInfo(AppEnvironment::playlistsFolder(dataFolder)).absoluteFilePath());
        QVERIFY(info.fileName().endsWith(QStringLiteral(".m3u")));
        // A name that equals its own upper-case form has no lower-case letters. Together with the
        // UUID check below, this ties the import to the names the removal accepts.
        QCOMPARE(info.completeBaseName(), info.completeBaseName().toUpper());
        QVERIFY(!QUuid::fromString(info.completeBaseName()).isNull());
    }

    const auto credentials = std::make_shared<FakeCredentialStore>();
    // Only the first copy is named in the credentials, so the second must survive although it lies
    // in the same folder under a name of the same kind.
    credentials->saveCredentials(SourceCredentials::m3uURL(first), kFirst);
    awaitTask(AppEnvironment::removeImportedPlaylist(kFirst, credentials, dataFolder));
    QVERIFY(!QFile::exists(first.toLocalFile()));
    QVERIFY(QFile::exists(second.toLocalFile()));
    QVERIFY(QFile::exists(picked));

    // A picked address that is no local file is refused before anything is copied.
    QVERIFY_THROWS_EXCEPTION(
        AppError, AppEnvironment::importPlaylistFile(url(QStringLiteral("http://lists.example/a.m3u")), dataFolder));
}

void AppEnvironmentTest::mergeBringsTheSettingsModelInStep_data()
{
    QTest::addColumn<bool>("changedBeforeMerge");
    QTest::newRow("nothing waiting to be saved") << false;
    QTest::newRow("a change waiting to be saved") << true;
}

void AppEnvironmentTest::mergeBringsTheSettingsModelInStep()
{
    QFETCH(bool, changedBeforeMerge);

    // Stores, settings model and maintenance share this clock, so time passes for them only when
    // the test advances it.
    const auto clock = std::make_shared<ManualClock>();
    UserDataStores stores(clock);
    const QUuid survivor(QStringLiteral("{09000000-0000-4000-8000-000000000000}"));
    const QUuid duplicate(QStringLiteral("{0a000000-0000-4000-8000-000000000000}"));
    for (const QUuid &id : { survivor, duplicate }) {
        // Both profiles carry the same last field, "fp-same", and the plan below expects them to
        // be merged into one.
        awaitTask(stores.profiles->addProfile(
            Profile { id, QStringLiteral("Portal"), ProfileKind::xtream, QStringLiteral("fp-same") }));
    }
    AppSettings stored;
    // The two profiles lock different groups, so a merge that dropped either list would show in
    // the result.
    stored.lockedGroups.insert(Text::uuidString(duplicate), { QStringLiteral("News") });
    stored.lockedGroups.insert(Text::uuidString(survivor), { QStringLiteral("Sport") });
    awaitTask(stores.settings->saveSettings(stored));

    SettingsModel model(stores.settings, clock, AppEnvironment::kSettingsDebounce);
    awaitTask(model.load());
    // The clock has not moved since the change, so it is still waiting for the debounce when the
    // merge runs. The merge must neither lose it nor let it bring the old locks back.
    if (changedBeforeMerge)
        model.update([](AppSettings &settings) { settings.epgOffsetMinutes = 30; });

    UserDataMaintenance maintenance(*stores.profiles, clock);
    // The lambda owns its copy of maintenance and is mutable so that the merge may be called on
    // it. The model goes in as a QPointer, which becomes null should the model be destroyed first.
    const QHash<QUuid, QUuid> plan = awaitTask(AppEnvironment::mergeProfiles(
        [maintenance]() mutable { return maintenance.mergeDuplicateProfiles(); }, QPointer<SettingsModel>(&model)));
    // The plan maps each id that was merged away to the one that remains.
    QCOMPARE(plan, (QHash<QUuid, QUuid> { { duplicate, survivor } }));

    // One entry is left: the duplicate's key is gone and its group has joined the survivor's.
    const QMap<QString, QStringList> merged { { Text::uuidString(survivor),
        { QStringLiteral("News"), QStringLiteral("Sport") } } };
    QCOMPARE(model.settings().lockedGroups, merged);
    // The next save keeps the moved locks, together with the user's change.
    clock->advance(AppEnvironment::kSettingsDebounce);
    // The debounce has passed by now; flush makes sure the save is finished before the store is
    // read.
    awaitTask(model.flush());
    // Read from the store and not from the model: a model still holding the duplicate's key would
    // have written it back with this save.
    const AppSettings saved = awaitTask(stores.settings->loadSettings());
    QCOMPARE(saved.lockedGroups, merged);
    QCOMPARE(saved.epgOffsetMinutes, changedBeforeMerge ? 30 : 0);
}

QTEST_MAIN(AppEnvironmentTest)
#include "AppEnvironmentTest.moc"
