/*
 * Checks the two launch-time repairs of the user-data store against a real SQLite file. Each test
 * seeds rows through the executor of the maintenance object, runs the key migration or the profile
 * merge, and reads the rows back as short strings or as a dump of five tables. The migration
 * answers true when it changed something, so a repeated run is expected to answer false. Two tests
 * make SQLite refuse an update midway and compare dumps to show that nothing of the failed run
 * stayed. The store is closed and its files are removed between tests, while the folder is shared.
 */
#include "Data/Maintenance/UserDataMaintenance.h"

#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/Text.h"
#include "Data/Store/StoreError.h"
#include "Data/UserData/FolderRecord.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "Data/UserData/PreferenceRecord.h"
#include "Data/UserData/SettingsRecord.h"
#include "Data/UserData/WatchProgressRecord.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

// The launch maintenance of the user-data store: channel ids kept as stream addresses, and
// profiles that share one source. Each runs whole or not at all, and a second run changes
// nothing.

namespace {

// The manual clock starts here, far from the small dates used for seeding. An expected
// "@1750000000" therefore marks a row the maintenance stamped anew, and "@20" one that kept its
// date.
const Instant kNow(1'750'000'000);
const QString kAddress = QStringLiteral("http://tv.example.test:8080/live/anna/geheim/42.ts");

using ProfileList = QList<std::pair<QUuid, QString>>;
using MergePlan = QHash<QUuid, QUuid>;

// QUuid::fromString gives a null id for malformed text, so the literals below must be well formed
// or distinct profiles would collapse into one.
QUuid uuid(const QString &text)
{
    return QUuid::fromString(text);
}

const QUuid kProfile = uuid(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
// Survivor and duplicates of one source: "09…" sorts before "0A…" and "F1…".
const QUuid kSurvivor = uuid(QStringLiteral("09000000-0000-4000-8000-000000000000"));
const QUuid kDuplicate = uuid(QStringLiteral("0a000000-0000-4000-8000-000000000000"));
// Besides being a third duplicate in the merge plan, this id serves as an unrelated second profile
// in the migration tests.
const QUuid kThird = uuid(QStringLiteral("f1000000-0000-4000-8000-000000000000"));

// Expected ids come from the same conversion function that defines them. The tests therefore check
// where converted ids end up and how collisions are settled, not what such an id looks like.
QString migrated(const QString &address)
{
    return ContentIdentity::migrateChannelID(address);
}

PlaybackTarget movie(qint64 streamID)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = streamID;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film");
    return target;
}

} // namespace

// QtTest calls init before and cleanup after each test, and again for each data row. The helpers
// are ordinary private methods, not slots, so they are not run as tests.
class UserDataMaintenanceTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    std::optional<PersistedProfileRepository> m_profiles;
    // Built from m_profiles, so it is created after it and reset before it.
    std::optional<UserDataMaintenance> m_maintenance;

    UserDataMaintenance &maintenance() { return *m_maintenance; }

    // Runs work on the executor the maintenance itself uses and hands back its result. Reads go
    // this way too. The callers' lambdas capture locals by reference, so the call must not return
    // before work is done.
    template <class F> auto write(F work) { return maintenance().actor()->executor().writeBlocking(work); }

    void execute(const QString &sql)
    {
        write([&](StoreConnection &db) { db.execute(sql); });
    }

    // The name is the first two characters of the id, which lets a merge test tell whose name
    // survived. The record is returned so that a test can set further fields and call update on
    // it.
    ProfileRecord addProfile(QUuid id, std::optional<QString> fingerprint, double createdAt = 1)
    {
        return write([&](StoreConnection &db) {
            ProfileRecord record = ProfileRecord::make(
                Profile { id, Text::uuidString(id).left(2), ProfileKind::m3u, fingerprint }, Instant(createdAt));
            record.insert(db);
            return record;
        });
    }

    // The order doubles as a marker: giving each row a different one shows which row's values won
    // after a collision.
    void addPreference(QUuid profile, const QString &key, double updatedAt, qint64 order = 0)
    {
        write([&](StoreConnection &db) {
            Preference preference;
            preference.key = key;
            preference.isFavorite = true;
            preference.favoriteOrder = order;
            PreferenceRecord::make(profile, preference, Instant(updatedAt)).insert(db);
        });
    }

    // Address, kind and key are set after make, bypassing the enum in PlaybackTarget. That allows
    // a stored kind the enum may not know, such as "show", with the key "show-5" for stream 5.
    void addProgress(QUuid profile, const QString &device, qint64 streamID, double position, double updatedAt,
        std::optional<QString> directURL = std::nullopt, const QString &kind = QStringLiteral("movie"))
    {
        write([&](StoreConnection &db) {
            WatchProgressRecord record = WatchProgressRecord::make(
                profile, device, WatchProgress(movie(streamID), position, 3600, false, Instant(updatedAt)));
            record.directURLString = directURL;
            record.kindRawValue = kind;
            record.key = kind + u'-' + QString::number(streamID);
            record.insert(db);
        });
    }

    // "key:order@updatedAt" per preference of the profile.
    QStringList preferences(QUuid profile)
    {
        // Fixed notation without decimals keeps large dates readable: the clock's start prints as
        // 1750000000, where the default format would give 1.75e+09.
        return write([&](StoreConnection &db) {
            QStringList result;
            for (const PreferenceRecord &record : PreferenceRecord::fetch(db, profile))
                result.append(QStringLiteral("%1:%2@%3")
                                  .arg(record.key)
                                  .arg(record.favoriteOrder)
                                  .arg(record.updatedAt.secondsSince1970, 0, 'f', 0));
            return result;
        });
    }

    // "key/device=position@updatedAt" per progress row of the profile.
    QStringList progressRows(QUuid profile)
    {
        // The " url" suffix appears only while a row still holds a direct address. An expected
        // string without it therefore also asserts that the address was cleared.
        return write([&](StoreConnection &db) {
            QStringList result;
            for (const WatchProgressRecord &row : WatchProgressRecord::fetch(db, profile))
                result.append(QStringLiteral("%1/%2=%3@%4")
                                  .arg(row.key, row.deviceID)
                                  .arg(row.position)
                                  .arg(row.updatedAt.secondsSince1970, 0, 'f', 0)
                    + (row.directURLString ? QStringLiteral(" url") : QString()));
            return result;
        });
    }

    QList<ProfileRecord> profileRows()
    {
        return write([](StoreConnection &db) { return ProfileRecord::fetchAll(db); });
    }

    // Everything the store holds, for comparing before and after.
    QString dump()
    {
        return write([](StoreConnection &db) {
            QString text;
            for (const QString &table : { QStringLiteral("ProfileRecord"), QStringLiteral("WatchProgressRecord"),
                     QStringLiteral("SettingsRecord"), QStringLiteral("PreferenceRecord"),
                     QStringLiteral("FolderRecord") }) {
                // A fixed row order makes two dumps equal when nothing was written in between.
                // Without ORDER BY, SQLite promises no order.
                SqlStatement statement = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
                statement.exec();
                while (statement.next()) {
                    text += table + u':';
                    // The bound has to cover the widest of the five tables, because a change in a
                    // later column would not show up in a comparison.
                    for (int column = 0; column < 20; ++column)
                        text += statement.text(column) + u'|';
                    text += u'\n';
                }
            }
            return text;
        });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // SQLite can keep a write-ahead log and a shared-memory file beside the database. They go
        // together with it, as a leftover log must not meet a newly created database of the same
        // name.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("UserData.sqlite") + suffix));
        m_clock = std::make_shared<ManualClock>(kNow);
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder.path();
        // The store and the maintenance get the same clock, so dates written by either side agree.
        m_profiles = PersistedProfileRepository::open(configuration, m_clock);
        m_maintenance.emplace(*m_profiles, m_clock);
    }

    // Releases the maintenance first and then the store it was built from. Both have to be gone
    // before the next init removes the files.
    void cleanup()
    {
        m_maintenance.reset();
        m_profiles.reset();
    }

    // Seeds near misses: a channel key with no id, an id that is no address, an address under a
    // group key, a file address, and progress without an address. None may be touched, so both
    // runs answer false and the dump stays equal.
    void nothingToMigrate()
    {
        addProfile(kProfile, std::nullopt);
        addPreference(kProfile, QStringLiteral("channel:"), 10);
        addPreference(kProfile, QStringLiteral("channel:m3u-abc"), 10);
        addPreference(kProfile, QStringLiteral("group:live:") + kAddress, 10);
        addPreference(kProfile, QStringLiteral("channel:file:///tmp/a.ts"), 10);
        addProgress(kProfile, QStringLiteral("A"), 1, 100, 10);
        const QString before = dump();
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
        QCOMPARE(dump(), before);
    }

    void legacyPreferenceKeys_data()
    {
        // Date of a row that already sits under the converted key, called the holder. An empty
        // value means there is no such row.
        QTest::addColumn<std::optional<double>>("holderAt");
        QTest::addColumn<QStringList>("expected");
        const QString key = QStringLiteral("channel:") + migrated(kAddress);
        // The legacy row has order 7 and date 20, the holder order 3. Without a holder the legacy
        // row is renamed and keeps date 20. A holder dated 10 is older, so it takes order 7 and is
        // stamped with the current time. At 20 or 30 the holder stays as it is, so a tie goes to
        // the holder.
        QTest::newRow("no holder: only the key changes")
            << std::optional<double>() << QStringList({ key + QStringLiteral(":7@20") });
        QTest::newRow("older holder takes the values")
            << std::optional<double>(10) << QStringList({ key + QStringLiteral(":7@1750000000") });
        QTest::newRow("holder of the same date keeps its own")
            << std::optional<double>(20) << QStringList({ key + QStringLiteral(":3@20") });
        QTest::newRow("newer holder keeps its own")
            << std::optional<double>(30) << QStringList({ key + QStringLiteral(":3@30") });
    }

    void legacyPreferenceKeys()
    {
        QFETCH(std::optional<double>, holderAt);
        QFETCH(QStringList, expected);
        if (holderAt)
            addPreference(kProfile, QStringLiteral("channel:") + migrated(kAddress), *holderAt, 3);
        // This row must be gone afterwards in each case: the expected list has a single entry,
        // whether the row was renamed, merged into the holder or dropped.
        addPreference(kProfile, QStringLiteral("channel:") + kAddress, 20, 7);
        // Another profile's holder of the same key plays no part.
        addPreference(kThird, QStringLiteral("channel:") + migrated(kAddress), 5, 1);
        QVERIFY(awaitTask(maintenance().migrateLegacyChannelKeys()));
        QCOMPARE(preferences(kProfile), expected);
        QCOMPARE(preferences(kThird).size(), 1);
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
    }

    void twoLegacyKeysOfOneChannel()
    {
        // The same stream written two ways: both convert to one key.
        const QString other = QStringLiteral("http://TV.example.test:8080/live/anna/geheim/42.ts");
        // Precondition of the test: if the differing host case led to two ids, the rows would
        // never collide.
        QCOMPARE(migrated(other), migrated(kAddress));
        addPreference(kProfile, QStringLiteral("channel:") + kAddress, 20, 7);
        addPreference(kProfile, QStringLiteral("channel:") + other, 30, 9);
        QVERIFY(awaitTask(maintenance().migrateLegacyChannelKeys()));
        // The first row is converted to 7@20 and becomes the holder. The second, dated 30, is
        // newer, so its order 9 replaces the 7 and the row is stamped with the current time.
        // Handled the other way round, the result would be 9@30, so this also pins the processing
        // order.
        QCOMPARE(preferences(kProfile),
            QStringList({ QStringLiteral("channel:") + migrated(kAddress) + QStringLiteral(":9@1750000000") }));
    }

    // Covers the other two places that keep channel ids: the list inside a folder and the last
    // channel of a profile.
    void foldersAndLastChannels()
    {
        const QUuid folderID = QUuid::createUuid();
        write([&](StoreConnection &db) {
            FolderRecord::make(kProfile,
                ChannelFolder { folderID, QStringLiteral("F"),
                    { kAddress, QStringLiteral("m3u-x"), migrated(kAddress), kAddress } },
                0, Instant(10))
                .insert(db);
        });
        ProfileRecord address = addProfile(kProfile, std::nullopt);
        ProfileRecord broken = addProfile(kThird, std::nullopt);
        write([&](StoreConnection &db) {
            address.lastChannelID = kAddress;
            address.lastChannelUpdatedAt = Instant(10);
            address.lastTimeshiftInstant = Instant(5);
            address.update(db);
            // A file address is not converted. This profile checks that such an id survives a run
            // that does change other rows.
            broken.lastChannelID = QStringLiteral("file:///tmp/kanal.ts");
            broken.update(db);
        });
        QVERIFY(awaitTask(maintenance().migrateLegacyChannelKeys()));
        const FolderRecord folder
            = write([&](StoreConnection &db) { return FolderRecord::fetch(db, kProfile).first(); });
        // Converting the four entries yields the same id at positions one, three and four. Repeats
        // are dropped and the first position counts, which leaves two entries in their old order.
        QCOMPARE(folder.channelIDs, QStringList({ migrated(kAddress), QStringLiteral("m3u-x") }));
        // Rewriting ids does not count as an edit of the folder, so its date stays 10 and not the
        // clock's time.
        QCOMPARE(folder.updatedAt, Instant(10));
        const QList<ProfileRecord> profiles = profileRows();
        QCOMPARE(profiles.at(0).lastChannelID, std::optional<QString>(migrated(kAddress)));
        // The id still means the same channel, so the date and the timeshift position that belong
        // to it must survive the rewrite.
        QCOMPARE(profiles.at(0).lastChannelUpdatedAt, std::optional<Instant>(Instant(10)));
        QCOMPARE(profiles.at(0).lastTimeshiftInstant, std::optional<Instant>(Instant(5)));
        QCOMPARE(profiles.at(1).lastChannelID, std::optional<QString>(QStringLiteral("file:///tmp/kanal.ts")));
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
    }

    void progressRowsWithAnAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        // The number in the new key is the stable hash of the normalized address, placed after the
        // kind: "movie-5" becomes "movie-" plus this number.
        const QString hashed
            = QString::number(ContentIdentity::stableHash(ContentIdentity::normalizedKey(*Url::parse(kAddress))));
        QTest::newRow("address") << kAddress << QStringLiteral("movie")
                                 << QStringLiteral("movie-%1/A=100@10").arg(hashed);
        QTest::newRow("unknown kind") << kAddress << QStringLiteral("show")
                                      << QStringLiteral("show-%1/A=100@10").arg(hashed);
        // Text that is no usable address gives nothing to hash, so the row keeps the key
        // "movie-5". The address is still cleared, as the missing " url" in the expected string
        // shows. An address without a scheme is treated the same way.
        QTest::newRow("no address") << QStringLiteral("kein Link") << QStringLiteral("movie")
                                    << QStringLiteral("movie-5/A=100@10");
        QTest::newRow("no scheme") << QStringLiteral("//tv.example.test/a.ts") << QStringLiteral("movie")
                                   << QStringLiteral("movie-5/A=100@10");
    }

    void progressRowsWithAnAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        addProgress(kProfile, QStringLiteral("A"), 5, 100, 10, address, kind);
        // True is expected for the unusable addresses as well, because clearing the column is
        // already a change. With the column empty, the second run finds nothing to do.
        QVERIFY(awaitTask(maintenance().migrateLegacyChannelKeys()));
        QCOMPARE(progressRows(kProfile), QStringList({ expected }));
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
    }

    // Seeds a preference, a progress row and a profile that all need converting, then blocks only
    // the progress table. Changes made to the other two must be undone with it.
    void aFailedMigrationLeavesTheStoreAsItWas()
    {
        addPreference(kProfile, QStringLiteral("channel:") + kAddress, 20, 7);
        addProgress(kProfile, QStringLiteral("A"), 5, 100, 10, kAddress);
        ProfileRecord profile = addProfile(kProfile, std::nullopt);
        write([&](StoreConnection &db) {
            profile.lastChannelID = kAddress;
            profile.update(db);
        });
        // RAISE(ABORT) undoes just the refused statement and leaves an open transaction open.
        // Earlier changes of the run therefore disappear only if the migration rolls back as a
        // whole.
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON WatchProgressRecord "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QString before = dump();
        // The failure has to reach the caller as a StoreError, not as a plain false, which would
        // read as "nothing to do".
        QVERIFY(errorAs<StoreError>(StartedTask<bool>(maintenance().migrateLegacyChannelKeys()).failure()));
        // Another operation on the same executor must not carry half of it along.
        QVERIFY(awaitTask(maintenance().mergeDuplicateProfiles()).plan.isEmpty());
        QCOMPARE(dump(), before);

        execute(QStringLiteral("DROP TRIGGER refuse"));
        // With the trigger gone the same run succeeds, so the failed attempt left neither the data
        // nor the connection in a state that blocks a retry.
        QVERIFY(awaitTask(maintenance().migrateLegacyChannelKeys()));
        QCOMPARE(profileRows().first().lastChannelID, std::optional<QString>(migrated(kAddress)));
    }

    // A plan maps each duplicate to the profile that takes over its data. An empty fingerprint
    // string here means that the profile has none.
    void mergePlan_data()
    {
        QTest::addColumn<ProfileList>("profiles");
        QTest::addColumn<MergePlan>("plan");
        const QString fp = QStringLiteral("fp");
        QTest::newRow("no fingerprints") << ProfileList({ { kSurvivor, QString() }, { kDuplicate, QString() } })
                                         << MergePlan();
        // Fingerprints differing only in case are different sources. Profiles without a
        // fingerprint are not grouped at all, and one id stored twice is no duplicate of itself.
        QTest::newRow("different fingerprints")
            << ProfileList({ { kSurvivor, fp }, { kDuplicate, QStringLiteral("FP") } }) << MergePlan();
        QTest::newRow("one profile stored twice")
            << ProfileList({ { kDuplicate, fp }, { kDuplicate, fp } }) << MergePlan();
        // kSurvivor is inserted last and is still the one kept, so being first in the table does
        // not decide.
        QTest::newRow("three of one source") << ProfileList({ { kDuplicate, fp }, { kThird, fp }, { kSurvivor, fp } })
                                             << MergePlan({ { kDuplicate, kSurvivor }, { kThird, kSurvivor } });
    }

    void mergePlan()
    {
        QFETCH(ProfileList, profiles);
        QFETCH(MergePlan, plan);
        // Counts down, so a profile listed later has an earlier creation date: 100, 99 and 98 for
        // the row with three profiles.
        double created = 100;
        for (const auto &[id, fingerprint] : profiles)
            addProfile(id, fingerprint.isEmpty() ? std::nullopt : std::optional<QString>(fingerprint), created--);
        // Planning comes first and must only read. Had it already merged, the merge below would
        // return an empty plan.
        QCOMPARE(awaitTask(maintenance().plannedProfileMerges()), plan);
        const QString before = dump();
        QCOMPARE(awaitTask(maintenance().mergeDuplicateProfiles()).plan, plan);
        // An empty plan must also mean no writes, not even new dates.
        if (plan.isEmpty())
            QCOMPARE(dump(), before);
        QVERIFY(awaitTask(maintenance().plannedProfileMerges()).isEmpty());
    }

    // The survivor's row has position 100 and date 20, the duplicate's position 200, so the
    // position tells whose row won.
    void progressOfADuplicate_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<double>("duplicateAt");
        QTest::addColumn<QStringList>("expected");
        // The later row wins with its own date: the result is 200@30, not the current time as with
        // merged preferences. A tie at 20 stays with the survivor.
        QTest::newRow("later on the same device")
            << QStringLiteral("A") << 30.0 << QStringList({ QStringLiteral("movie-1/A=200@30") });
        QTest::newRow("same date on the same device")
            << QStringLiteral("A") << 20.0 << QStringList({ QStringLiteral("movie-1/A=100@20") });
        QTest::newRow("earlier on the same device")
            << QStringLiteral("A") << 10.0 << QStringList({ QStringLiteral("movie-1/A=100@20") });
        // Progress is kept per key and device. Device B's row does not compete with A's and is
        // moved although it is older.
        QTest::newRow("another device") << QStringLiteral(
            "B") << 10.0 << QStringList({ QStringLiteral("movie-1/A=100@20"), QStringLiteral("movie-1/B=200@10") });
    }

    void progressOfADuplicate()
    {
        QFETCH(QString, device);
        QFETCH(double, duplicateAt);
        QFETCH(QStringList, expected);
        addProfile(kSurvivor, QStringLiteral("fp"));
        addProfile(kDuplicate, QStringLiteral("fp"));
        addProgress(kSurvivor, QStringLiteral("A"), 1, 100, 20);
        addProgress(kDuplicate, device, 1, 200, duplicateAt);
        awaitTask(maintenance().mergeDuplicateProfiles());
        QCOMPARE(progressRows(kSurvivor), expected);
        // A row that lost must be deleted too, not left behind under a profile that no longer
        // exists.
        QVERIFY(progressRows(kDuplicate).isEmpty());
    }

    // The survivor starts without a last channel, a clearing date or folders, so values found
    // there afterwards must have come from the duplicate.
    void preferencesFoldersAndResumePointOfADuplicate()
    {
        addProfile(kSurvivor, QStringLiteral("fp"));
        ProfileRecord duplicate = addProfile(kDuplicate, QStringLiteral("fp"));
        write([&](StoreConnection &db) {
            duplicate.lastChannelID = QStringLiteral("m3u-dup");
            duplicate.lastChannelUpdatedAt = Instant(50);
            duplicate.progressClearedAt = Instant(25);
            duplicate.update(db);
            FolderRecord::make(
                kDuplicate, ChannelFolder { QUuid::createUuid(), QStringLiteral("D"), {} }, 0, Instant(1))
                .insert(db);
        });
        addPreference(kSurvivor, QStringLiteral("channel:a"), 10, 1);
        addPreference(kDuplicate, QStringLiteral("channel:a"), 20, 2);
        addPreference(kDuplicate, QStringLiteral("channel:b"), 5, 3);
        addProgress(kSurvivor, QStringLiteral("A"), 1, 100, 20);
        addProgress(kSurvivor, QStringLiteral("A"), 2, 100, 30);

        awaitTask(maintenance().mergeDuplicateProfiles());
        // Both profiles hold "channel:a": the duplicate's date 20 beats 10, so its order 2 wins
        // and the row is stamped anew. "channel:b" meets no holder and moves unchanged with order
        // 3 and date 5.
        QCOMPARE(preferences(kSurvivor),
            QStringList({ QStringLiteral("channel:a:2@1750000000"), QStringLiteral("channel:b:3@5") }));
        QCOMPARE(write([](StoreConnection &db) { return FolderRecord::fetch(db, kSurvivor).size(); }), 1);
        const QList<ProfileRecord> profiles = profileRows();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().id, kSurvivor);
        // The survivor keeps its own name, taken from the start of its id, even where other fields
        // come from the duplicate.
        QCOMPARE(profiles.first().name, QStringLiteral("09"));
        QCOMPARE(profiles.first().lastChannelID, std::optional<QString>(QStringLiteral("m3u-dup")));
        QVERIFY(!profiles.first().lastTimeshiftInstant);
        QCOMPARE(profiles.first().progressClearedAt, std::optional<Instant>(Instant(25)));
        // The duplicate's clearing now hides the survivor's older progress.
        PersistedProgressRepository progress(*m_profiles, QStringLiteral("A"), m_clock);
        // Of the two rows dated 20 and 30, only the second is later than the clearing at 25.
        QCOMPARE(awaitTask(progress.allProgress(kSurvivor)).size(), 1);
    }

    void parentalLocksMoveToTheSurvivor()
    {
        addProfile(kSurvivor, QStringLiteral("fp"));
        addProfile(kDuplicate, QStringLiteral("fp"));
        // Locked groups are keyed by the text form of the profile id, so the merge has to rewrite
        // keys inside the stored JSON as well as columns.
        const QString survivor = Text::uuidString(kSurvivor);
        const QString duplicate = Text::uuidString(kDuplicate);
        AppSettings both;
        both.lockedGroups.insert(survivor, { QStringLiteral("live:News") });
        both.lockedGroups.insert(duplicate, { QStringLiteral("movie:Kids"), QStringLiteral("live:News") });
        AppSettings onlyDuplicate;
        onlyDuplicate.lockedGroups.insert(duplicate, { QStringLiteral("series:Z"), QStringLiteral("live:A") });
        AppSettings neither;
        neither.lockedGroups.insert(QStringLiteral("OTHER"), { QStringLiteral("live:X") });
        write([&](StoreConnection &db) {
            int n = 0;
            // Writes three records, "app", "other1" and "other2", dated 10, 11 and 12. The counter
            // is raised only when the date is set, so the key has to be built before that.
            for (const AppSettings &settings : { both, onlyDuplicate, neither }) {
                SettingsRecord record;
                record.key = n == 0 ? QStringLiteral("app") : QStringLiteral("other%1").arg(n);
                record.json = SettingsRecord::encode(settings);
                record.updatedAt = Instant(10 + n++);
                record.insert(db);
            }
        });
        const ProfileMergeResult result = awaitTask(maintenance().mergeDuplicateProfiles());
        QVERIFY(result.changedLockedGroups());
        const QList<SettingsRecord> records = write([](StoreConnection &db) { return SettingsRecord::fetchAll(db); });
        QMap<QString, QStringList> expectedBoth;
        // The union of both lists without repeats: "live:News" is locked in both profiles and
        // appears once. The duplicate's key is gone from the map.
        expectedBoth.insert(survivor, { QStringLiteral("live:News"), QStringLiteral("movie:Kids") });
        QCOMPARE(records.at(0).settings().lockedGroups, expectedBoth);
        // The result reports the locks of the "app" record alone, although "other1" was changed by
        // the same merge.
        QCOMPARE(result.mergedLocks, expectedBoth);
        // Moving locks leaves the record's date at 10, unlike a merged preference, which gets the
        // current time.
        QCOMPARE(records.at(0).updatedAt, Instant(10));
        QMap<QString, QStringList> expectedOnly;
        // The list comes out sorted even when it was only moved: "series:Z", "live:A" turns into
        // "live:A", "series:Z".
        expectedOnly.insert(survivor, { QStringLiteral("live:A"), QStringLiteral("series:Z") });
        QCOMPARE(records.at(1).settings().lockedGroups, expectedOnly);
        // Compares the stored text, not the decoded settings: a record that mentions no duplicate
        // must not even be encoded again.
        QCOMPARE(records.at(2).json, SettingsRecord::encode(neither));
        // The settings the program works on read the merged locks.
        PersistedSettingsRepository settings(*m_profiles, m_clock);
        QCOMPARE(awaitTask(settings.loadSettings()).lockedGroups, expectedBoth);

        // Taken after the first merge, so equality at the end shows that repeating the merge
        // writes nothing.
        const QString after = dump();
        const ProfileMergeResult again = awaitTask(maintenance().mergeDuplicateProfiles());
        QVERIFY(again.plan.isEmpty());
        QVERIFY(!again.changedLockedGroups());
        QCOMPARE(dump(), after);
    }

    // Gives the duplicate a preference, progress and a lock, so that a merge stopped partway would
    // leave visible traces in several tables.
    void aFailedMergeLeavesTheStoreAsItWas()
    {
        addProfile(kSurvivor, QStringLiteral("fp"));
        addProfile(kDuplicate, QStringLiteral("fp"));
        addPreference(kDuplicate, QStringLiteral("channel:a"), 20, 2);
        addProgress(kDuplicate, QStringLiteral("A"), 1, 100, 20);
        AppSettings settings;
        settings.lockedGroups.insert(Text::uuidString(kDuplicate), { QStringLiteral("live:News") });
        write([&](StoreConnection &db) {
            SettingsRecord record;
            record.key = QStringLiteral("app");
            record.json = SettingsRecord::encode(settings);
            record.updatedAt = Instant(1);
            record.insert(db);
        });
        // The last step fails, after everything else has been moved.
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON SettingsRecord "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QString before = dump();
        QVERIFY(errorAs<StoreError>(StartedTask<ProfileMergeResult>(maintenance().mergeDuplicateProfiles()).failure()));
        // Runs another operation after the failure: if the merge had left its changes pending,
        // this could commit them. "channel:a" is no address, so false is the expected answer.
        QVERIFY(!awaitTask(maintenance().migrateLegacyChannelKeys()));
        QCOMPARE(dump(), before);
        // Both profiles are still stored, so the plan again holds the one pair and a later launch
        // can repeat the merge.
        QCOMPARE(awaitTask(maintenance().plannedProfileMerges()).size(), 1);

        execute(QStringLiteral("DROP TRIGGER refuse"));
        QCOMPARE(awaitTask(maintenance().mergeDuplicateProfiles()).plan.size(), 1);
        // The duplicate's preference arrives exactly once, so the failed first attempt did not
        // lead to a second copy.
        QCOMPARE(preferences(kSurvivor).size(), 1);
    }
};

// Provides a main with a QCoreApplication and no GUI, which suffices for tests that touch only
// files and the store.
QTEST_GUILESS_MAIN(UserDataMaintenanceTest)
#include "UserDataMaintenanceTest.moc"
