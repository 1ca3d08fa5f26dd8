/*
 * Checks what a backup carries, how a restore merges it into a device that already has data, and
 * which files are refused. A Device bundles stores, settings model and service over one manual
 * clock; tests export from it or feed it bytes built by backupOf and backupProfile. Results are
 * read back from the stores and the settings model, not only from the returned summary. The tests
 * hold the service to one order, profile data first and settings last, so a late failure leaves
 * earlier writes in place. The byte-based calls fail with errors, while the file-based ones return
 * an Outcome with a message.
 */
#include "UI/App/BackupService.h"

#include "Core/Runtime/BackupError.h"
#include "Core/Runtime/Text.h"
#include "UI/App/BackupFile.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/UserDataStores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <limits>
#include <memory>

// Backups made and restored against the real user-data store of a device in a temporary folder.

namespace {

const QUuid kHome(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
const QUuid kHolidays(QStringLiteral("{0a000000-0000-4000-8000-00000000002a}"));
const QUuid kOther(QStringLiteral("{f1000000-0000-4000-8000-000000000001}"));
const QUuid kSecond(QStringLiteral("{f1000000-0000-4000-8000-000000000002}"));
const Instant kNow(1'769'882'700);

using DeviceProfiles = QList<Profile>;

Profile profile(QUuid id, const QString &name, ProfileKind kind = ProfileKind::xtream)
{
    return Profile { id, name, kind, std::nullopt };
}

// The true flag sets this apart from a preference that sets nothing, as built in
// restoredDataJoinsTheDevicesOwn. An order of 0 is enough for it to be stored and listed.
Preference favourite(const QString &key, qint64 order = 0)
{
    return Preference { key, true, order, false, std::nullopt, std::nullopt };
}

// The kind and streamID decide the key under which progress is looked up: movie(1) is found as
// "movie-1".
PlaybackTarget movie(qint64 streamID)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = streamID;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film ") + QString::number(streamID);
    return target;
}

// updatedAt is in seconds and decides between two entries for the same movie when a restore meets
// one already on the device. Tests give each side a different position, which shows whose entry
// was kept.
WatchProgress progressOf(qint64 streamID, double position, double updatedAt)
{
    return WatchProgress(movie(streamID), position, 5400, false, Instant(updatedAt));
}

// A settings store that can be made to refuse writes, over the device's real one.
class SwitchableSettingsRepository : public SettingsRepository
{
public:
    explicit SwitchableSettingsRepository(std::shared_ptr<SettingsRepository> stored)
        : m_stored(std::move(stored))
    { }

    // Off at first, so a Device behaves like its real store until a test switches it. Loading is
    // not affected.
    bool refusesWrites = false;

    QCoro::Task<AppSettings> loadSettings() override { return m_stored->loadSettings(); }
    QCoro::Task<> saveSettings(AppSettings settings) override
    {
        // This is a plain function that passes on another function's task, so the flag is read
        // when the save is requested and not when the task is awaited. Changing the flag later has
        // no effect on a save already handed out.
        if (refusesWrites)
            return failingSave();
        return m_stored->saveSettings(std::move(settings));
    }

private:
    // Kept apart from saveSettings because a function can't mix return and co_return. As a
    // coroutine it delivers the error through the task, the way an asynchronous write would fail,
    // and the unreachable co_return is what makes it one.
    static QCoro::Task<> failingSave()
    {
        throw FakeError(QStringLiteral("Speicher voll"));
        co_return;
    }

    std::shared_ptr<SettingsRepository> m_stored;
};

// One device: its stores, the settings model on them and the service.
struct Device
{
    explicit Device(const DeviceProfiles &profiles, QString deviceID = QStringLiteral("DEVICE-A"))
        : clock(std::make_shared<ManualClock>(kNow))
        , stores(clock, std::move(deviceID))
        , settingsStore(std::make_shared<SwitchableSettingsRepository>(stores.settings))
        , settings(std::make_unique<SettingsModel>(settingsStore, clock, 0.4))
        , service(settings.get(), stores.profiles, stores.organization, stores.progress, clock)
    {
        for (const Profile &added : profiles) {
            awaitTask(stores.profiles->addProfile(added));
            // Creation times tell the profiles' order.
            clock->advance(1);
        }
        // Set back so that an export is dated kNow however many profiles were added. The round
        // trip compares createdAt with kNow and also compares the exports of two devices byte for
        // byte.
        clock->setNow(kNow);
    }

    // Sorted, so that comparisons with literal lists don't depend on the order in which the
    // store's container gives its keys.
    QStringList preferenceKeys(QUuid profileID)
    {
        QStringList keys = awaitTask(stores.organization->preferences(profileID)).keys();
        keys.sort();
        return keys;
    }

    QByteArray exported() { return awaitTask(service.exportBackup()); }

    // The order of these fields is the order of construction, and each one is built from those
    // above it. Destruction runs backwards, so the service goes before the settings model to which
    // it holds a plain pointer. Moving a field can hand an unbuilt one to a constructor.
    std::shared_ptr<ManualClock> clock;
    UserDataStores stores;
    std::shared_ptr<SwitchableSettingsRepository> settingsStore;
    std::unique_ptr<SettingsModel> settings;
    BackupService service;
};

QByteArray fileOf(const BackupDocument &document)
{
    return document.fileData();
}

// The locks are keyed by profile ID in text form and sit in the settings, not in the profiles, so
// a test can name IDs for which the backup has no profile. Tests look for the red accent to see
// that the settings were restored, and refusedFiles_data replaces it in the file's text.
BackupDocument backupOf(const QList<ProfileBackup> &profiles, QMap<QString, QStringList> locks = {})
{
    BackupDocument document;
    document.createdAt = Instant(1'769'000'000);
    document.settings.accent = AccentChoice::red;
    document.settings.lockedGroups = std::move(locks);
    document.profiles = profiles;
    return document;
}

ProfileBackup backupProfile(const Profile &profile, QList<Preference> preferences = {},
    QList<ChannelFolder> folders = {}, QList<WatchProgress> progress = {})
{
    return ProfileBackup { profile, std::move(preferences), std::move(folders), std::move(progress) };
}

} // namespace

// These types are columns of the data tables below. addColumn and QFETCH need them known to Qt's
// meta-type system, and the macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(BackupError::Case)
Q_DECLARE_METATYPE(Profile)
Q_DECLARE_METATYPE(RestoreSummary)
Q_DECLARE_METATYPE(std::optional<QUuid>)

class BackupServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Exports a filled device, restores the file on a second one that has only the same profiles,
    // and exports again. Equal bytes at the end mean that nothing the file carries was lost on the
    // way and that the export writes its entries in a fixed order.
    void roundTripOnTheSameDevice()
    {
        Device original({ profile(kHome, QStringLiteral("Zuhause")),
            Profile { kHolidays, QStringLiteral("Ferien"), ProfileKind::m3u, QStringLiteral("abc123") } });
        auto &stores = original.stores;
        awaitTask(stores.organization->savePreference(favourite(QStringLiteral("group:live:News")), kHome));
        awaitTask(stores.organization->savePreference(
            Preference { QStringLiteral("channel:m3u-2"), false, 0, true, QStringLiteral("Zwei"), 4 }, kHome));
        awaitTask(stores.organization->savePreference(favourite(QStringLiteral("channel:m3u-1"), 1), kHome));
        awaitTask(stores.organization->saveFolder(
            ChannelFolder { kOther, QStringLiteral("Sport"), { QStringLiteral("m3u-1") } }, kHome));
        awaitTask(stores.organization->saveFolder(ChannelFolder { kSecond, QStringLiteral("Kinder"), {} }, kHome));
        // This address is the bait for the checks on the exported bytes: neither its field name
        // nor the word from its path may appear there. The restored entry therefore has no
        // address, which doesn't disturb the final byte comparison because the address isn't
        // exported from either device.
        PlaybackTarget withAddress = movie(7);
        withAddress.directURL = Url::parse(QStringLiteral("http://list.example.test/movie/anna/geheim/7.mp4"));
        awaitTask(stores.progress->saveProgress(WatchProgress(withAddress, 30, 60, false, Instant(200)), kHome));
        // Saved with time 300 against 200 for movie 7, so movie 8 has to come first in the file.
        awaitTask(stores.progress->saveProgress(progressOf(8, 10, 300), kHome));
        original.settings->update([](AppSettings &settings) {
            settings.tileSize = TileSize::large;
            settings.lockedGroups.insert(Text::uuidString(kHome), { QStringLiteral("live:Erwachsene") });
            settings.lockedGroups.insert(Text::uuidString(kHolidays), { QStringLiteral("movie:Horror") });
        });

        const QByteArray file = original.exported();
        // Secrets and what is derived from them stay on the device.
        QVERIFY(!file.contains("directURL"));
        QVERIFY(!file.contains("geheim"));
        QVERIFY(!file.contains("sourceFingerprint"));
        const BackupDocument document = BackupDocument::fromFileData(file);
        QCOMPARE(document.createdAt, kNow);
        QCOMPARE(document.profiles.size(), 2);
        // The preferences were saved as group, m3u-2, m3u-1 and are expected in order of their
        // keys, whatever their order numbers say.
        QStringList keys;
        for (const Preference &preference : document.profiles.at(0).preferences)
            keys.append(preference.key);
        QCOMPARE(keys,
            (QStringList {
                QStringLiteral("channel:m3u-1"), QStringLiteral("channel:m3u-2"), QStringLiteral("group:live:News") }));
        // Newest progress first.
        QCOMPARE(document.profiles.at(0).progress.at(0).target.streamID, 8);

        // The same profiles on a device whose user data is gone.
        Device restored({ profile(kHome, QStringLiteral("Zuhause")),
            Profile { kHolidays, QStringLiteral("Ferien"), ProfileKind::m3u, QStringLiteral("abc123") } });
        const RestoreSummary summary = awaitTask(restored.service.restore(file));
        QCOMPARE(summary, (RestoreSummary { { QStringLiteral("Zuhause"), QStringLiteral("Ferien") }, {} }));
        // The restore has to write the settings through before its task ends, not leave them to
        // the model's delayed save. The next line therefore reads the store itself.
        QVERIFY(!restored.settings->hasPendingSave());
        QCOMPARE(awaitTask(restored.stores.settings->loadSettings()), original.settings->settings());
        QCOMPARE(restored.exported(), file);
    }

    // Each row gives the device's profiles, one backed-up profile and the device profile that
    // should receive its data. An equal ID decides first; failing that, name and kind must both be
    // equal, letter case included. The summary lists restored profiles by their name on the device
    // and skipped ones by their name in the backup.
    void matching_data()
    {
        QTest::addColumn<DeviceProfiles>("device");
        QTest::addColumn<Profile>("backedUp");
        // Absent: skipped.
        QTest::addColumn<std::optional<QUuid>>("target");
        QTest::addColumn<RestoreSummary>("summary");

        const Profile home = profile(kHome, QStringLiteral("Zuhause"));
        const RestoreSummary restoredHome { { QStringLiteral("Zuhause") }, {} };
        // The match is second in the list, so simply taking the first profile would fail this row.
        QTest::newRow("same id") << DeviceProfiles { profile(kOther, QStringLiteral("Anders")), home } << home
                                 << std::optional(kHome) << restoredHome;
        QTest::newRow("other device: same name and kind")
            << DeviceProfiles { profile(kOther, QStringLiteral("Zuhause")) } << home << std::optional(kOther)
            << restoredHome;
        QTest::newRow("name differs in letter case")
            << DeviceProfiles { profile(kOther, QStringLiteral("zuhause")) } << home << std::optional<QUuid>()
            << RestoreSummary { {}, { QStringLiteral("Zuhause") } };
        QTest::newRow("same name, other kind")
            << DeviceProfiles { profile(kOther, QStringLiteral("Zuhause"), ProfileKind::m3u) } << home
            << std::optional<QUuid>() << RestoreSummary { {}, { QStringLiteral("Zuhause") } };
        // The ID wins over the name, and the summary shows the name used here, "Wohnzimmer", not
        // the backup's "Zuhause".
        QTest::newRow("renamed here after the backup")
            << DeviceProfiles { profile(kHome, QStringLiteral("Wohnzimmer")) } << home << std::optional(kHome)
            << RestoreSummary { { QStringLiteral("Wohnzimmer") }, {} };
        // Neither ID is the backup's, and name and kind fit both. Device adds kSecond first and
        // moves the clock on by one second before kOther, so kSecond is the older. Its ID sorts
        // after kOther's, so choosing by ID would give the wrong profile.
        QTest::newRow("two with the same name: the older one") << DeviceProfiles {
            profile(kSecond, QStringLiteral("Zuhause")), profile(kOther, QStringLiteral("Zuhause"))
        } << home << std::optional(kSecond) << restoredHome;
    }

    void matching()
    {
        QFETCH(DeviceProfiles, device);
        QFETCH(Profile, backedUp);
        QFETCH(std::optional<QUuid>, target);
        QFETCH(RestoreSummary, summary);

        Device here(device);
        // The backed-up profile carries one preference and one lock, both under its own ID in the
        // file. In the row with another device they have to arrive under kOther, although the file
        // says kHome.
        const QByteArray file = fileOf(backupOf({ backupProfile(backedUp, { favourite(QStringLiteral("channel:a")) }) },
            { { Text::uuidString(backedUp.id), { QStringLiteral("live:Erwachsene") } } }));
        QCOMPARE(awaitTask(here.service.restore(file)), summary);

        QMap<QString, QStringList> expectedLocks;
        // Goes through all profiles of the device and not just the target, so data that lands in a
        // second profile is noticed as well.
        for (const Profile &listed : device) {
            const bool isTarget = target && listed.id == *target;
            QCOMPARE(
                here.preferenceKeys(listed.id), isTarget ? QStringList { QStringLiteral("channel:a") } : QStringList());
        }
        // Without a target the expected map stays empty: the lock of a skipped profile must not be
        // carried over under its old ID.
        if (target)
            expectedLocks.insert(Text::uuidString(*target), { QStringLiteral("live:Erwachsene") });
        QCOMPARE(here.settings->settings().lockedGroups, expectedLocks);
        // The settings come back whether or not a profile matched.
        QCOMPARE(here.settings->settings().accent, AccentChoice::red);
    }

    // Stores data on the device first and then restores a backup that overlaps it in part.
    // Preferences meet by key, folders by ID and progress by movie; what the backup doesn't
    // mention has to survive.
    void restoredDataJoinsTheDevicesOwn()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        auto &stores = here.stores;
        awaitTask(stores.organization->savePreference(favourite(QStringLiteral("channel:own"), 3), kHome));
        awaitTask(stores.organization->savePreference(favourite(QStringLiteral("channel:both"), 1), kHome));
        awaitTask(stores.organization->saveFolder(ChannelFolder { kOther, QStringLiteral("Alt"), {} }, kHome));
        // Device progress newer than, as old as, and older than the backup's.
        awaitTask(stores.progress->saveProgress(progressOf(1, 111, 100), kHome));
        awaitTask(stores.progress->saveProgress(progressOf(2, 222, 50), kHome));
        awaitTask(stores.progress->saveProgress(progressOf(3, 333, 10), kHome));

        // Has the same key as a preference stored above, but with every flag off and no optional
        // value set. Restoring it has to clear the stored entry rather than be passed over as
        // empty.
        Preference nothing { QStringLiteral("channel:both"), false, 0, false, std::nullopt, std::nullopt };
        const QByteArray file = fileOf(backupOf({ backupProfile(profile(kHome, QStringLiteral("Zuhause")),
            { nothing, favourite(QStringLiteral("channel:new"), 2) },
            { ChannelFolder { kOther, QStringLiteral("Neu"), { QStringLiteral("x") } },
                ChannelFolder { kSecond, QStringLiteral("Zweiter"), {} } },
            { progressOf(1, 1, 50), progressOf(2, 2, 50), progressOf(3, 3, 50), progressOf(4, 4, 50) }) }));
        awaitTask(here.service.restore(file));

        // A preference that sets nothing removes the stored one; others of the device stay.
        QCOMPARE(
            here.preferenceKeys(kHome), (QStringList { QStringLiteral("channel:new"), QStringLiteral("channel:own") }));
        // The folder with the ID kOther is replaced as a whole, so "Alt" becomes "Neu" with its
        // one channel, and kSecond is added. No second folder with the same ID may appear.
        const QList<ChannelFolder> folders = awaitTask(stores.organization->folders(kHome));
        QCOMPARE(folders,
            (QList<ChannelFolder> { ChannelFolder { kOther, QStringLiteral("Neu"), { QStringLiteral("x") } },
                ChannelFolder { kSecond, QStringLiteral("Zweiter"), {} } }));
        const QHash<QString, WatchProgress> progress = awaitTask(stores.progress->progress(kHome,
            { QStringLiteral("movie-1"), QStringLiteral("movie-2"), QStringLiteral("movie-3"),
                QStringLiteral("movie-4") }));
        // Every backup entry has time 50. Movie 1 has 100 on the device and keeps 111; movie 2
        // also has 50, and a tie leaves the device's 222; movie 3 has 10 and takes the backup's 3;
        // movie 4 is new and arrives with 4.
        QCOMPARE(progress.value(QStringLiteral("movie-1")).position, 111.0);
        QCOMPARE(progress.value(QStringLiteral("movie-2")).position, 222.0);
        QCOMPARE(progress.value(QStringLiteral("movie-3")).position, 3.0);
        QCOMPARE(progress.value(QStringLiteral("movie-4")).position, 4.0);
    }

    // A restore may add locks but never remove one the device already has, otherwise an old backup
    // could open groups that were locked since.
    void parentalLocksAreOnlyAdded()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")), profile(kOther, QStringLiteral("Anders")) });
        here.settings->update([](AppSettings &settings) {
            settings.lockedGroups.insert(Text::uuidString(kHome), { QStringLiteral("live:X") });
            settings.lockedGroups.insert(Text::uuidString(kOther), { QStringLiteral("live:Y") });
        });
        // Two backup profiles go into "Zuhause": one by id, one by name and kind.
        const QByteArray file = fileOf(backupOf({ backupProfile(profile(kHome, QStringLiteral("Zuhause"))),
                                                    backupProfile(profile(kSecond, QStringLiteral("Zuhause"))) },
            { { Text::uuidString(kHome), { QStringLiteral("live:Z"), QStringLiteral("live:X") } },
                { Text::uuidString(kSecond).toLower(), { QStringLiteral("movie:W") } },
                { Text::uuidString(kHolidays), { QStringLiteral("live:Q") } },
                { QStringLiteral("kein-profil"), { QStringLiteral("live:R") } } }));
        // The name appears twice because the summary has one entry for each backup profile, even
        // when two of them go into the same device profile.
        QCOMPARE(awaitTask(here.service.restore(file)),
            (RestoreSummary { { QStringLiteral("Zuhause"), QStringLiteral("Zuhause") }, {} }));

        // The device's live:X stays, and the backup's second X is not added again. live:Z comes
        // from the entry for kHome. movie:W was filed under kSecond in lower case and moves to
        // kHome with its profile. The locks under kHolidays and "kein-profil" belong to no profile
        // in the backup and are dropped, and kOther keeps what it had.
        const QMap<QString, QStringList> expected {
            { Text::uuidString(kHome),
                { QStringLiteral("live:X"), QStringLiteral("live:Z"), QStringLiteral("movie:W") } },
            { Text::uuidString(kOther), { QStringLiteral("live:Y") } },
        };
        // Checked in the model and then in the store, because the merged locks must be saved and
        // not only shown.
        QCOMPARE(here.settings->settings().lockedGroups, expected);
        QCOMPARE(awaitTask(here.stores.settings->loadSettings()).lockedGroups, expected);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<BackupError::Case>("error");

        // Most rows below change one piece of text in this valid file, so the changed part is the
        // only reason for the refusal. The replaced text has to match what the export writes,
        // spaces included; otherwise the file stays valid and the row fails.
        const BackupDocument valid = backupOf(
            { backupProfile(profile(kHome, QStringLiteral("Zuhause")), { favourite(QStringLiteral("channel:a")) }) });
        const QByteArray file = fileOf(valid);
        QTest::newRow("zero bytes") << QByteArray() << BackupError::Case::unreadable;
        QTest::newRow("not JSON") << QByteArray("Ondivo") << BackupError::Case::unreadable;
        QTest::newRow("an array") << QByteArray("[]") << BackupError::Case::unreadable;
        QTest::newRow("profiles missing")
            << QByteArray(file).replace("\"profiles\"", "\"profile_\"") << BackupError::Case::unreadable;
        // Puts a fraction before the closing Z of a date, so that a time ending in 00Z would end
        // in 00.750Z. Only whole seconds are accepted.
        QTest::newRow("date with a fraction")
            << QByteArray(file).replace("Z\",", ".750Z\",") << BackupError::Case::unreadable;
        QTest::newRow("accent no longer offered")
            << QByteArray(file).replace("\"red\"", "\"gold\"") << BackupError::Case::unreadable;
        QTest::newRow("unknown profile kind")
            << QByteArray(file).replace("\"xtream\"", "\"dvb\"") << BackupError::Case::unreadable;
        // The only row with a case of its own: a newer version is told apart from a damaged file,
        // and the user reads a different message.
        QTest::newRow("version 2") << QByteArray(file).replace("\"version\": 1", "\"version\": 2")
                                   << BackupError::Case::newerVersion;
        // The padding brings the total to file.size() + maximumFileSize - file.size() + 1, one
        // byte over the limit. JSON allows spaces at the end, so nothing but the size can be the
        // cause.
        QTest::newRow("larger than 20 MiB, though valid")
            << file + QByteArray(BackupService::maximumFileSize - file.size() + 1, ' ')
            << BackupError::Case::unreadable;
    }

    void refusedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(BackupError::Case, error);
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        const AppSettings before = here.settings->settings();

        // waitForOutcome keeps the error as a value instead of letting it leave the test, so its
        // type, case and message can be checked in turn.
        const auto failure = waitForOutcome(here.service.restore(file)).errorAs<BackupError>();
        QVERIFY(failure);
        QCOMPARE(failure->errorCase(), error);
        QCOMPARE(failure->userMessage(),
            error == BackupError::Case::unreadable
                ? QStringLiteral("Die Datei ist kein gültiges Ondivo+-Backup.")
                : QStringLiteral("Das Backup stammt von einer neueren Version der App."));
        // A refusal has to come before the first write: no preference arrived, the settings are as
        // before, and no save is waiting that would change them later.
        QCOMPARE(here.preferenceKeys(kHome), QStringList());
        QCOMPARE(here.settings->settings(), before);
        QVERIFY(!here.settings->hasPendingSave());
    }

    // The counterpart to the oversized row in refusedFiles_data. Padding to exactly
    // maximumFileSize must still be accepted, so the two tests together fix the limit as
    // inclusive.
    void fileOfExactlyTheLargestSizeIsRead()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        const QByteArray file = fileOf(backupOf({ backupProfile(profile(kHome, QStringLiteral("Zuhause"))) }));
        QCOMPARE(awaitTask(here.service.restore(file + QByteArray(BackupService::maximumFileSize - file.size(), ' '))),
            (RestoreSummary { { QStringLiteral("Zuhause") }, {} }));
    }

    void settingsThatCannotBeWrittenFailTheRestore()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        here.settingsStore->refusesWrites = true;
        const QByteArray file = fileOf(backupOf(
            { backupProfile(profile(kHome, QStringLiteral("Zuhause")), { favourite(QStringLiteral("channel:a")) }) }));

        // The store's own error has to reach the caller; it is not turned into a BackupError. The
        // settings model shows its usual save message as well.
        const auto failure = waitForOutcome(here.service.restore(file)).errorAs<FakeError>();
        QVERIFY(failure);
        QCOMPARE(here.settings->errorMessage(), SettingsModel::saveFailedMessage());
        // The profile data went in before the settings.
        QCOMPARE(here.preferenceKeys(kHome), QStringList { QStringLiteral("channel:a") });
    }

    void failedWriteStopsBeforeTheSettings()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")), profile(kOther, QStringLiteral("Anders")) });
        const auto progress = std::make_shared<FakeProgressRepository>();
        // The device's own service works on the real progress store, so a second service is built
        // with a failing one. Settings, profiles and organization are shared with the device,
        // which lets its helpers read the outcome.
        progress->failWith(FakeError::make());
        BackupService service(
            here.settings.get(), here.stores.profiles, here.stores.organization, progress, here.clock);
        // Neither profile has progress entries here, yet the restore is expected to fail in the
        // progress store after the preferences of kHome went in. The test thus relies on that
        // store being called even when there is nothing to add.
        const QByteArray file = fileOf(backupOf({ backupProfile(profile(kHome, QStringLiteral("Zuhause")),
                                                      { favourite(QStringLiteral("channel:a")) }),
            backupProfile(profile(kOther, QStringLiteral("Anders")), { favourite(QStringLiteral("channel:b")) }) }));

        QVERIFY(waitForOutcome(service.restore(file)).errorAs<FakeError>());
        // What went in before the failure stays; the next profile and the settings are untouched.
        QCOMPARE(here.preferenceKeys(kHome), QStringList { QStringLiteral("channel:a") });
        QCOMPARE(here.preferenceKeys(kOther), QStringList());
        // The backup's red accent would show here if the settings had been applied before all
        // profiles were through.
        QCOMPARE(here.settings->settings(), AppSettings());
    }

    // JSON has no way to write infinity. The export has to fail with invalidValue rather than
    // produce a file that could not be read back.
    void numberThatCannotBeWrittenFailsTheExport()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        here.settings->update(
            [](AppSettings &settings) { settings.bufferSeconds = std::numeric_limits<double>::infinity(); });
        const auto failure = waitForOutcome(here.service.exportBackup()).errorAs<JsonError>();
        QVERIFY(failure);
        QCOMPARE(failure->errorCase(), JsonError::Case::invalidValue);
    }

    // An empty list of profiles is a valid backup. The summary stays empty on both sides and the
    // accent is restored, but the lock is dropped because no backup profile has the ID kOther.
    void backupWithoutProfilesRestoresTheSettings()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        const QByteArray file = fileOf(backupOf({}, { { Text::uuidString(kOther), { QStringLiteral("live:A") } } }));
        QCOMPARE(awaitTask(here.service.restore(file)), RestoreSummary());
        QCOMPARE(here.settings->settings().accent, AccentChoice::red);
        QCOMPARE(here.settings->settings().lockedGroups, (QMap<QString, QStringList>()));
    }

    void exportCarriesSettingsNotSavedYet()
    {
        Device here({});
        here.settings->update([](AppSettings &settings) { settings.bufferSeconds = 15; });
        // Moves on by 0.1, short of the 0.4 that Device gives the settings model, so the save is
        // still pending, as the next check confirms. The 15 can then only come from the model, not
        // from the store.
        here.clock->advance(0.1);
        QVERIFY(here.settings->hasPendingSave());
        const BackupDocument document = BackupDocument::fromFileData(here.exported());
        QCOMPARE(document.settings.bufferSeconds, 15.0);
        QCOMPARE(document.profiles, QList<ProfileBackup>());
    }

    // BackupFile moves bytes without judging them, so the short content here needn't be a complete
    // backup. A folder or a missing file reads as an empty BackupFile and not as an error.
    void backupFileKeepsItsBytes()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Ondivo+-Backup.json"));
        const BackupFile file { QByteArray("{\"version\": 1}\n") };
        file.write(path);
        QCOMPARE(BackupFile::read(path), file);
        QCOMPARE(BackupFile::read(folder.path()), BackupFile());
        QCOMPARE(BackupFile::read(folder.filePath(QStringLiteral("fehlt.json"))), BackupFile());
        QCOMPARE(BackupFile::contentTypes(), QStringList { QStringLiteral("application/json") });
    }

    // The file road of the settings screen: the backup goes into the chosen file and nowhere
    // else, and that file restores on a second device with the report as its message.
    void exportWritesTheChosenFileThatRestoresElsewhere()
    {
        Device original({ profile(kHome, QStringLiteral("Zuhause")) });
        awaitTask(original.stores.organization->savePreference(favourite(QStringLiteral("channel:a")), kHome));
        awaitTask(original.stores.progress->saveProgress(progressOf(8, 10, 300), kHome));
        original.settings->update([](AppSettings &settings) { settings.tileSize = TileSize::large; });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Ondivo+-Backup.json"));

        // The export gets a file URL in text form and the restore below a plain path; both calls
        // have to accept either way of naming a file.
        const BackupService::Outcome exported
            = awaitTask(original.service.exportToFile(QUrl::fromLocalFile(path).toString()));
        QVERIFY(exported.succeeded);
        QCOMPARE(exported.message, QString());
        // Hidden entries are listed too, so a temporary file left behind by the export would be
        // noticed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList { QStringLiteral("Ondivo+-Backup.json") });

        // Has another device ID but a profile with the same ID, so the match doesn't depend on the
        // device the backup came from.
        Device second({ profile(kHome, QStringLiteral("Zuhause")) }, QStringLiteral("DEVICE-B"));
        const BackupService::Outcome restored = awaitTask(second.service.restoreFromFile(path, nullptr));
        QVERIFY(restored.succeeded);
        QCOMPARE(restored.message, QStringLiteral("Wiederhergestellt für: Zuhause."));
        QCOMPARE(second.preferenceKeys(kHome), QStringList { QStringLiteral("channel:a") });
        // Exactly one entry has to arrive, under the new device ID, with the position 10 it was
        // saved with.
        const QList<WatchProgress> progress = awaitTask(second.stores.progress->allProgress(kHome));
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.at(0).position, 10.0);
        QCOMPARE(second.settings->settings(), original.settings->settings());
    }

    // The size column steers how the file is prepared: -1 keeps the content as written, 0 or more
    // resizes the file to that many bytes, and -2 creates no file at all. A missing file gets a
    // different message from one that was read and refused.
    void chosenFilesThatAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON but no backup")
            << QByteArray("{\"name\": \"Heim\"}") << qint64(-1) << "Die Datei ist kein gültiges Ondivo+-Backup.";
        QTest::newRow("larger than 20 MiB") << QByteArray() << qint64(BackupService::maximumFileSize + 1)
                                            << "Die Datei ist kein gültiges Ondivo+-Backup.";
        QTest::newRow("missing") << QByteArray() << qint64(-2) << "Das Backup konnte nicht gelesen werden.";
    }

    void chosenFilesThatAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(QString, message);
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("gewählt.json"));
        if (size != -2) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
            // A sparse file: its size without its bytes.
            if (size >= 0)
                QVERIFY(file.resize(size));
        }

        // On this path a failure comes back as an Outcome with a message for the user, so
        // awaitTask is enough and no error has to be caught. The null stands for no organization
        // model.
        const BackupService::Outcome outcome = awaitTask(here.service.restoreFromFile(path, nullptr));
        QVERIFY(!outcome.succeeded);
        QCOMPARE(outcome.message, message);
        // The busy state has to end after a failure too, or the service would refuse each later
        // request.
        QVERIFY(!here.service.isBusy());
        QCOMPARE(here.settings->settings(), AppSettings());
    }

    // Export and restore share one run: a request while one is under way is refused in the
    // program's words and changes nothing; the run under way ends as it would have.
    void aSecondRequestWhileOneRunsIsRefused()
    {
        Device here({ profile(kHome, QStringLiteral("Zuhause")) });
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("eins.json"));
        const QString second = folder.filePath(QStringLiteral("zwei.json"));

        // StartedTask holds the running export while the test goes on. The service must already be
        // busy when the call returns; if it were marked later, the two requests below could slip
        // in.
        StartedTask<BackupService::Outcome> running(here.service.exportToFile(first));
        QVERIFY(here.service.isBusy());
        const BackupService::Outcome refusedExport = awaitTask(here.service.exportToFile(second));
        // Names the very file the first export is writing, so a restore that wasn't refused could
        // read it half finished.
        const BackupService::Outcome refusedRestore = awaitTask(here.service.restoreFromFile(first, nullptr));
        for (const BackupService::Outcome &refused : { refusedExport, refusedRestore }) {
            QVERIFY(!refused.succeeded);
            QCOMPARE(refused.message, BackupService::busyMessage());
        }
        // Takes the result of the first run only after both refusals, which shows that they
        // neither stopped it nor changed its outcome.
        QVERIFY(running.result().succeeded);
        QVERIFY(!here.service.isBusy());
        QVERIFY(QFile::exists(first));
        // The refused export must not even have created its file. The last check then restores
        // from the first file, which proves that it is complete and that the service accepts
        // requests again.
        QVERIFY(!QFile::exists(second));
        QVERIFY(awaitTask(here.service.restoreFromFile(first, nullptr)).succeeded);
    }

    void theReportNamesRestoredAndSkippedSources_data()
    {
        QTest::addColumn<RestoreSummary>("summary");
        QTest::addColumn<QString>("report");
        QTest::newRow("all restored") << RestoreSummary { { "Heim", "Büro" }, {} }
                                      << "Wiederhergestellt für: Heim, Büro.";
        // With nothing restored, the report opens with the sentence that no source matched and
        // then lists the skipped names.
        QTest::newRow("none matched") << RestoreSummary { {}, { "Heim", "Büro" } }
                                      << "Keine passende Quelle gefunden. Nicht übernommen (Quelle fehlt auf diesem "
                                         "Gerät): Heim, Büro.";
        QTest::newRow("both") << RestoreSummary { { "Heim" }, { "Büro" } }
                              << "Wiederhergestellt für: Heim. Nicht übernommen (Quelle fehlt auf diesem Gerät): "
                                 "Büro.";
        // With both lists empty only the opening sentence remains; the part about skipped sources
        // must not appear with no names after it.
        QTest::newRow("empty backup") << RestoreSummary() << "Keine passende Quelle gefunden.";
    }

    void theReportNamesRestoredAndSkippedSources()
    {
        QFETCH(RestoreSummary, summary);
        QFETCH(QString, report);
        // restoreReport is static and depends on the summary alone, so the wording is tested
        // without a device or stores.
        QCOMPARE(BackupService::restoreReport(summary), report);
    }
};

QTEST_MAIN(BackupServiceTest)
#include "BackupServiceTest.moc"
