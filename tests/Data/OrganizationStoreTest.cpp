/*
 * Runs a persisted organization repository against a real SQLite file in a temporary folder,
 * checking both what its calls return and what the rows underneath hold. Before each test the
 * database files are deleted and the clock is set back; the profile repository is then opened
 * first, because the organization repository is built from it. Tests save preferences and folders
 * through awaited tasks and read them back through the repository or directly through its
 * executor. Raw SQL on the same executor sets up duplicate keys, a damaged channel list and a
 * trigger that refuses an update. Slots ending in _data supply the rows for the test they are
 * named after.
 */
#include "Data/Store/StoreError.h"
#include "Data/UserData/FolderRecord.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/UserDataValues.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

// What the real organization store adds to the contract: rows that share a key, the places of
// new folders, rows that do not read, and operations that fail half-way.

using namespace ContractCaseSupport;

namespace {

// Stored keys carry the "channel:" prefix while reorderFavorites() takes bare channel IDs, so "a"
// here becomes the row "channel:a" that a reordering of "a" has to find.
Preference favourite(const QString &channelID, qint64 order)
{
    Preference preference;
    preference.key = QStringLiteral("channel:") + channelID;
    preference.isFavorite = true;
    preference.favoriteOrder = order;
    return preference;
}

// The uuid must be well formed: QUuid::fromString() turns malformed text into the null id, and two
// such folders would then share one id.
ChannelFolder folder(const QString &uuid, const QString &name, QStringList channels = {})
{
    return ChannelFolder { QUuid::fromString(uuid), name, std::move(channels) };
}

// The ids differ in their first digit, which newFolderGoesPastTheLast() also uses as the folder
// name. kFolder3 is not saved by any test, so it can stand for an unknown id.
const QString kFolder0 = QStringLiteral("00000000-0000-4000-8000-000000000000");
const QString kFolder1 = QStringLiteral("11111111-0000-4000-8000-000000000000");
const QString kFolder2 = QStringLiteral("22222222-0000-4000-8000-000000000000");
const QString kFolder3 = QStringLiteral("33333333-0000-4000-8000-000000000000");

} // namespace

class OrganizationStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with both repositories, so setNow() changes the time of later writes without
    // reopening anything.
    std::shared_ptr<ManualClock> m_clock;
    // Optional so that each test can close and reopen it. It is declared before m_repository, so
    // it also outlives it when the members are destroyed in reverse order.
    std::optional<PersistedProfileRepository> m_profiles;
    std::optional<PersistedOrganizationRepository> m_repository;

    PersistedOrganizationRepository &repository() { return *m_repository; }

    // Values bind by position from 0, in the order of the question marks. The lambda captures by
    // reference, which holds because writeBlocking() returns only after it has run.
    void execute(const QString &sql, const QVariantList &values = {})
    {
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i, values[i]);
            statement.exec();
        });
    }

    // Returns records instead of the hash from preferences(), so two rows with the same key stay
    // visible as two.
    QList<PreferenceRecord> preferenceRows()
    {
        return repository().actor()->executor().readBlocking(
            [](StoreConnection &db) { return PreferenceRecord::fetch(db, std::nullopt); });
    }

    // Goes through FolderRecord::fetch(), so a row whose channel list cannot be read is absent
    // here too, although it still occupies its place in the table.
    QList<qint64> folderPlaces()
    {
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            QList<qint64> places;
            for (const FolderRecord &record : FolderRecord::fetch(db, kProfile))
                places.append(record.sortIndex);
            return places;
        });
    }

    // Bypasses savePreference(), so calling it twice with one key leaves two rows. The fixed
    // updatedAt of 1 lies far before the manual clock.
    void insertPreferenceRow(const QString &key, bool favourite, qint64 order)
    {
        execute(QStringLiteral("INSERT INTO PreferenceRecord (profileID, key, isFavorite, favoriteOrder, updatedAt) "
                               "VALUES (?, ?, ?, ?, 1)"),
            { UserDataValues::uuid(kProfile), key, qint64(favourite), order });
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no case sees
    // the rows of another.
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The write-ahead log and its shared-memory file must go with the database, or an old log
        // could be left beside a new file. The base name has to match configuration.name below. On
        // the first run nothing exists and remove() just returns false.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("UserData.sqlite") + suffix));
        m_clock = std::make_shared<ManualClock>(Instant(1'750'000'000));
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder.path();
        m_profiles = PersistedProfileRepository::open(configuration, m_clock);
        m_repository.emplace(*m_profiles, m_clock);
    }

    // Releases the organization repository before the profile repository it was built from. This
    // also runs after a failed test, so the next init() does not delete files under repositories
    // that are still held.
    void cleanup()
    {
        m_repository.reset();
        m_profiles.reset();
    }

    void savingAPreference_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<Preference>("preference");
        QTest::addColumn<std::optional<Preference>>("expected");
        // An order without the favourite flag is not worth a row: saving 4 is expected to store
        // nothing, and to remove a row that is already there.
        Preference orderOnly;
        orderOnly.key = QStringLiteral("channel:a");
        orderOnly.favoriteOrder = 4;
        // An empty custom name does not justify a row either. With isHidden set the row is kept,
        // and then the whole preference, order 4 included, must come back unchanged.
        Preference emptyName = orderOnly;
        emptyName.customName = QString();
        Preference hidden = orderOnly;
        hidden.isHidden = true;
        hidden.customName = QString();
        const std::optional<Preference> none;
        QTest::newRow("default, nothing stored") << false << orderOnly << none;
        QTest::newRow("default, stored") << true << orderOnly << none;
        QTest::newRow("empty name only") << true << emptyName << none;
        QTest::newRow("hidden with empty name, nothing stored") << false << hidden << std::optional<Preference>(hidden);
        QTest::newRow("hidden with empty name, stored") << true << hidden << std::optional<Preference>(hidden);
    }

    void savingAPreference()
    {
        QFETCH(bool, stored);
        QFETCH(Preference, preference);
        QFETCH(std::optional<Preference>, expected);
        if (stored)
            awaitTask(repository().savePreference(favourite(QStringLiteral("a"), 1), kProfile));
        // Moving the clock by 100 seconds separates the two saves, so updatedAt shows that the
        // second one wrote the row.
        m_clock->setNow(Instant(1'750'000'100));
        awaitTask(repository().savePreference(preference, kProfile));
        const QHash<QString, Preference> found = awaitTask(repository().preferences(kProfile));
        // QHash::value() gives a default Preference for a missing key, hence value_or(). The size
        // check below tells a missing entry from a stored default one.
        QCOMPARE(found.value(QStringLiteral("channel:a")), expected.value_or(Preference()));
        QCOMPARE(found.size(), expected ? 1 : 0);
        const QList<PreferenceRecord> rows = preferenceRows();
        QCOMPARE(rows.size(), expected ? 1 : 0);
        if (expected)
            QCOMPARE(rows.first().updatedAt, Instant(1'750'000'100));
    }

    // With orders 7 and 8 under one key, reading yields 7. In the new order "x" has position 0 but
    // no row, and "a" has position 1, so the first row becomes 1 and the second keeps 8. Deleting
    // has to remove both.
    void rowsSharingAKeyUseTheFirst()
    {
        insertPreferenceRow(QStringLiteral("channel:a"), true, 7);
        insertPreferenceRow(QStringLiteral("channel:a"), true, 8);
        QCOMPARE(awaitTask(repository().preferences(kProfile)).value(QStringLiteral("channel:a")).favoriteOrder, 7);

        awaitTask(repository().reorderFavorites({ QStringLiteral("x"), QStringLiteral("a") }, kProfile));
        QList<qint64> orders;
        for (const PreferenceRecord &row : preferenceRows())
            orders.append(row.favoriteOrder);
        QCOMPARE(orders, QList<qint64>({ 1, 8 }));

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(preferenceRows().isEmpty());
    }

    // Only A changes, from 5 to its position 0. B has no row and gets none, C is listed but is not
    // a favourite and keeps 9, and D is not listed and keeps 6.
    void reorderingLeavesOthersAlone()
    {
        awaitTask(repository().savePreference(favourite(QStringLiteral("A"), 5), kProfile));
        Preference notFavourite = favourite(QStringLiteral("C"), 9);
        notFavourite.isFavorite = false;
        // Without this flag the preference would count as default and no row would be stored for
        // C.
        notFavourite.isHidden = true;
        awaitTask(repository().savePreference(notFavourite, kProfile));
        awaitTask(repository().savePreference(favourite(QStringLiteral("D"), 6), kProfile));
        m_clock->setNow(Instant(1'750'000'200));
        awaitTask(
            repository().reorderFavorites({ QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") }, kProfile));
        const QHash<QString, Preference> found = awaitTask(repository().preferences(kProfile));
        QCOMPARE(found.value(QStringLiteral("channel:A")).favoriteOrder, 0);
        QCOMPARE(found.value(QStringLiteral("channel:C")).favoriteOrder, 9);
        QCOMPARE(found.value(QStringLiteral("channel:D")).favoriteOrder, 6);
        QVERIFY(!found.contains(QStringLiteral("channel:B")));
        QCOMPARE(preferenceRows().first().updatedAt, Instant(1'750'000'200));
    }

    void aFailedReorderingWritesNothing()
    {
        awaitTask(repository().savePreference(favourite(QStringLiteral("A"), 5), kProfile));
        awaitTask(repository().savePreference(favourite(QStringLiteral("B"), 6), kProfile));
        // RAISE(ABORT) undoes only the refused statement and leaves the surrounding transaction
        // open, so A's old order returns only if the repository rolls the whole reordering back.
        // The trigger disappears with the database file in the next init().
        execute(QStringLiteral("CREATE TRIGGER refuseB BEFORE UPDATE ON PreferenceRecord WHEN NEW.key = 'channel:B' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const std::exception_ptr failure
            = StartedTask<void>(repository().reorderFavorites({ QStringLiteral("A"), QStringLiteral("B") }, kProfile))
                  .failure();
        QVERIFY(errorAs<StoreError>(failure));
        // A later operation of the same executor must not carry the half of it along.
        awaitTask(repository().savePreference(favourite(QStringLiteral("C"), 1), kProfile));
        const QHash<QString, Preference> found = awaitTask(repository().preferences(kProfile));
        QCOMPARE(found.value(QStringLiteral("channel:A")).favoriteOrder, 5);
        QCOMPARE(found.value(QStringLiteral("channel:B")).favoriteOrder, 6);
    }

    // A new folder takes the highest place plus one, not the number of folders. With the first
    // deleted, 1 and 2 remain and the new one gets 3; a count would give 2, which is taken. With
    // the last deleted, place 2 is free and used again.
    void newFolderGoesPastTheLast_data()
    {
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<QList<qint64>>("places");
        QTest::newRow("none deleted") << QString() << QList<qint64>({ 0, 1, 2, 3 });
        QTest::newRow("first deleted") << kFolder0 << QList<qint64>({ 1, 2, 3 });
        QTest::newRow("last deleted") << kFolder2 << QList<qint64>({ 0, 1, 2 });
        QTest::newRow("unknown id deleted") << kFolder3 << QList<qint64>({ 0, 1, 2, 3 });
    }

    void newFolderGoesPastTheLast()
    {
        QFETCH(QString, deleted);
        QFETCH(QList<qint64>, places);
        for (const QString &id : { kFolder0, kFolder1, kFolder2 })
            awaitTask(repository().saveFolder(folder(id, id.left(1)), kProfile));
        if (!deleted.isEmpty())
            awaitTask(repository().deleteFolder(QUuid::fromString(deleted), kProfile));
        // A fresh id is needed, since saving a known id would update that folder in its old place.
        awaitTask(repository().saveFolder(folder(QUuid::createUuid().toString(), QStringLiteral("neu")), kProfile));
        QCOMPARE(folderPlaces(), places);
        QCOMPARE(awaitTask(repository().folders(kProfile)).last().name, QStringLiteral("neu"));
    }

    // The second save replaces name and channels but leaves the folder ahead of B. The list keeps
    // its order and its repeated "y".
    void savingAFolderAgainKeepsItsPlace()
    {
        awaitTask(repository().saveFolder(folder(kFolder0, QStringLiteral("A"), { QStringLiteral("x") }), kProfile));
        awaitTask(repository().saveFolder(folder(kFolder1, QStringLiteral("B")), kProfile));
        const ChannelFolder renamed
            = folder(kFolder0, QStringLiteral("A2"), { QStringLiteral("y"), QStringLiteral("z"), QStringLiteral("y") });
        awaitTask(repository().saveFolder(renamed, kProfile));
        QCOMPARE(awaitTask(repository().folders(kProfile)),
            QList<ChannelFolder>({ renamed, folder(kFolder1, QStringLiteral("B")) }));

        // The same id under another profile is another folder.
        awaitTask(repository().saveFolder(folder(kFolder0, QStringLiteral("Fremd")), kOtherProfile));
        QCOMPARE(awaitTask(repository().folders(kProfile)).first(), renamed);
        QCOMPARE(awaitTask(repository().folders(kOtherProfile)),
            QList<ChannelFolder>({ folder(kFolder0, QStringLiteral("Fremd")) }));
    }

    void folderWhoseChannelsDoNotReadIsLeftOut()
    {
        awaitTask(repository().saveFolder(folder(kFolder0, QStringLiteral("A"), { QStringLiteral("x") }), kProfile));
        // The channel list is cut off before its closing bracket, so it does not parse. The row
        // holds place 1.
        execute(QStringLiteral("INSERT INTO FolderRecord (profileID, folderID, name, sortIndex, channelIDs) "
                               "VALUES (?, ?, 'kaputt', 1, ?)"),
            { UserDataValues::uuid(kProfile), UserDataValues::uuid(QUuid::fromString(kFolder1)), QByteArray("[1, 2") });
        QCOMPARE(awaitTask(repository().folders(kProfile)),
            QList<ChannelFolder>({ folder(kFolder0, QStringLiteral("A"), { QStringLiteral("x") }) }));
        // A new folder still goes past the unreadable one.
        awaitTask(repository().saveFolder(folder(kFolder2, QStringLiteral("C")), kProfile));
        // Place 1 is missing because the unreadable row is not returned; the new folder getting 2
        // shows that it was still counted.
        QCOMPARE(folderPlaces(), QList<qint64>({ 0, 2 }));
    }

    void channelsThatCannotBeStoredFailTheSave()
    {
        // A high surrogate without its partner is not valid UTF-16 and has no UTF-8 form, so the
        // channel list cannot be encoded. The save must fail without leaving a folder behind.
        const ChannelFolder broken = folder(kFolder0, QStringLiteral("A"), { QStringLiteral("a") + QChar(0xD800) });
        const std::exception_ptr failure = StartedTask<void>(repository().saveFolder(broken, kProfile)).failure();
        QCOMPARE(errorAs<StoreError>(failure)->errorCase(), StoreError::Case::encodingFailed);
        QVERIFY(awaitTask(repository().folders(kProfile)).isEmpty());
    }

    // Both profiles hold the same preference key and folder id, so a deletion that ignored the
    // profile would show up.
    void deleteAllLeavesOtherProfilesAndRecords()
    {
        awaitTask(repository().savePreference(favourite(QStringLiteral("a"), 0), kProfile));
        awaitTask(repository().savePreference(favourite(QStringLiteral("a"), 0), kOtherProfile));
        awaitTask(repository().saveFolder(folder(kFolder0, QStringLiteral("A")), kProfile));
        awaitTask(repository().saveFolder(folder(kFolder0, QStringLiteral("A")), kOtherProfile));
        // Uses the id that is about to be cleared: deleteAll() removes the preferences and folders
        // of a profile but not the profile itself.
        awaitTask(m_profiles->addProfile(Profile { kProfile, QStringLiteral("P"), ProfileKind::m3u, {} }));
        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(awaitTask(repository().preferences(kProfile)).isEmpty());
        QVERIFY(awaitTask(repository().folders(kProfile)).isEmpty());
        QCOMPARE(awaitTask(repository().preferences(kOtherProfile)).size(), 1);
        QCOMPARE(awaitTask(repository().folders(kOtherProfile)).size(), 1);
        QCOMPARE(awaitTask(m_profiles->profiles()).size(), 1);
    }
};

// Provides a main() with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(OrganizationStoreTest)
#include "OrganizationStoreTest.moc"
