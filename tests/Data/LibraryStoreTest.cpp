/*
 * Runs the library store on a real file and checks its answers against the rows beneath them. The
 * cases go through the repository's tasks, while the helpers run SQL on the same executor to
 * count, damage or inspect rows. An import's rows become visible through the state record that
 * names its number, so many checks ask how many rows lie outside the current import. init gives
 * every case new database files and a clock, reopen closes and opens the store in between, and
 * cleanup closes it before the next case deletes the files.
 */
#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/JsonError.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Library/VODRecord.h"
#include "Data/Library/VODSchema.h"
#include "Data/Store/StoreError.h"
#include "Data/Store/StoreExecutor.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

// What the real library store adds to the contract: how rows are stored and read back, items of
// the other kind, batches and delete-all during an import.

using namespace ContractCaseSupport;

namespace {

// Spreads the films over three groups by i % 3, with IDs counting up from firstID. A count of 2001
// gives 667 films in each group.
QList<VODItem> movies(int count, int firstID = 1)
{
    QList<VODItem> result;
    for (int i = 0; i < count; ++i)
        result.append(vodItem(VODKind::movie, firstID + i, QStringLiteral("Gruppe %1").arg(i % 3)));
    return result;
}

// Writes groups as "name=count" in the order received, so a comparison checks order, names and
// counts together.
QStringList groupList(const QList<ChannelGroup> &groups)
{
    QStringList result;
    for (const ChannelGroup &group : groups)
        result.append(group.name + QLatin1Char('=') + QString::number(group.channelCount));
    return result;
}

// An exception_ptr can be examined only by throwing it again. A null pointer, meaning no failure,
// and any other exception both give false.
bool isCancelled(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return true;
    } catch (...) { }
    return false;
}

// Sets a few fields and leaves the rest at their defaults, so the round trip also covers absent
// values.
Episode episode(const QString &title)
{
    Episode result;
    result.id = 501;
    result.seasonNumber = 1;
    result.episodeNumber = 1;
    result.title = title;
    result.containerExtension = QStringLiteral("mp4");
    return result;
}

} // namespace

class LibraryStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Kept outside the repository so that the same clock carries over when the store is reopened.
    std::shared_ptr<ManualClock> m_clock;
    // Empty between cases and during a reopen. repository() dereferences it without a check, so it
    // may be called only while a store is open.
    std::optional<PersistedVODRepository> m_repository;

    PersistedVODRepository &repository() { return *m_repository; }

    // The old repository is destroyed first, so the file is never open twice and what is read
    // afterwards comes from disk, not from the old object's memory.
    void reopen()
    {
        m_repository.reset();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("VOD");
        configuration.folder = m_folder.path();
        m_repository = PersistedVODRepository::open(configuration, m_clock);
    }

    // Waits until the import has finished, so a read that follows sees its result.
    void import(VODKind kind, QList<VODItem> items, QUuid profile = kProfile)
    {
        awaitTask(repository().importItems(profile, kind, FakeStreams::of(std::move(items))));
    }

    // Runs one statement on the store's own writer. Values are bound by position, counting from 0.
    void execute(const QString &sql, const QVariantList &values = {})
    {
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i, values[i]);
            statement.exec();
        });
    }

    // Gives the first column of the first row, or -1 when there is no row, which no real count can
    // equal.
    qint64 count(const QString &sql)
    {
        return repository().actor()->executor().readBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            statement.exec();
            return statement.next() ? statement.int64(0) : qint64(-1);
        });
    }

    // Every table that holds items: the one shared by the items stored before imports had tables
    // of their own, and each import's own.
    QStringList itemTables()
    {
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            // Asks SQLite's own catalogue, since the number of import tables changes as imports
            // come and go.
            SqlStatement statement = db.prepare(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'VODRecord*' ORDER BY name"));
            statement.exec();
            QStringList names;
            while (statement.next())
                names.append(statement.text(0));
            return names;
        });
    }

    // The rows of every item table, of those that meet the condition when one is given.
    qint64 itemRows(const QString &condition = QString())
    {
        // The condition is appended as it stands, so it has to begin with a space, and it can
        // refer to the row as r.
        qint64 total = 0;
        for (const QString &table : itemTables())
            total += count(QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" AS r") + condition);
        return total;
    }

    // A change by hand to the stored items, in whichever table holds them.
    void changeItems(const QString &change, const QVariantList &values)
    {
        // The same change runs on all item tables. The WHERE clause has to pick the row, as the
        // caller does not know which table holds it.
        for (const QString &table : itemTables())
            execute(QStringLiteral("UPDATE ") + table + u' ' + change, values);
    }

    // Counts rows no reader should see: those for which no state record has the same profile, kind
    // and import number. This covers batches of failed or running imports and rows a later import
    // should have cleared.
    qint64 rowsOutsideCurrentImport()
    {
        return itemRows(QStringLiteral(
            " WHERE NOT EXISTS (SELECT 1 FROM VODStateRecord s "
            "WHERE s.profileID = r.profileID AND s.kindRawValue = r.kindRawValue AND s.importID = r.importID)"));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The folder belongs to the test object and is shared by all cases, so the database is
        // deleted each time. Its -wal and -shm companions go too, because they belong to the old
        // database and must not meet a new one.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("VOD.sqlite")) + suffix);
        m_clock = std::make_shared<ManualClock>(Instant(1'750'000'000.25));
        reopen();
    }

    // Closes the store, so that the next init does not delete files that are still open.
    void cleanup() { m_repository.reset(); }

    // No seasons and an empty list are different values and have to stay different after storing.
    void seasonsReadBackAsTheyWereStored_data()
    {
        QTest::addColumn<std::optional<QList<Season>>>("seasons");
        QTest::newRow("none") << std::optional<QList<Season>>();
        QTest::newRow("empty list") << std::optional<QList<Season>>(QList<Season>());
        QTest::newRow("bare episode") << std::optional<QList<Season>>(
            QList<Season> { Season { 1, { episode(QStringLiteral("Pilot")) } } });
    }

    void seasonsReadBackAsTheyWereStored()
    {
        QFETCH(std::optional<QList<Season>>, seasons);
        VODItem item = vodItem(VODKind::series, 7, QStringLiteral("Drama"));
        item.seasons = seasons;
        import(VODKind::series, { item });
        // Without this the comparison could be answered from something kept in memory.
        reopen();
        QCOMPARE(awaitTask(repository().item(kProfile, VODKind::series, 7)), std::optional<VODItem>(item));
        // Only absent seasons are stored as NULL; the empty list is stored as a value, which is
        // how the two are told apart.
        QCOMPARE(itemRows(QStringLiteral(" WHERE seasonsJSON IS NULL")), qint64(seasons ? 0 : 1));
    }

    // No value of the seasons fails the JSON writer today (lone surrogates are written escaped and
    // read back), so the failures are the writer's, stood in for here.
    void seasonsThatCannotBeWrittenFailTheItem_data()
    {
        // The number is an index into the array of writers in the test, so rows and writers must
        // keep the same order.
        QTest::addColumn<int>("writer");
        QTest::newRow("writer fails") << 0;
        QTest::newRow("text reads back as other seasons") << 1;
        QTest::newRow("text does not read back") << 2;
    }

    void seasonsThatCannotBeWrittenFailTheItem()
    {
        QFETCH(int, writer);
        // The first writer throws. The second returns a valid but empty list in place of one
        // season. The third returns a season without its episodes, which cannot be read. The last
        // two are noticed only if the text is read back and compared before it is stored.
        const VODRecord::SeasonsWriter writers[] = {
            [](const QList<Season> &) -> QByteArray {
                throw JsonError(JsonError::Case::invalidValue, {}, QStringLiteral("kann nicht geschrieben werden"));
            },
            [](const QList<Season> &) { return QByteArray("[]"); },
            [](const QList<Season> &) { return QByteArray("[{\"number\":1}]"); },
        };
        VODItem series = vodItem(VODKind::series, 7, QStringLiteral("Drama"));
        series.seasons = QList<Season> { Season { 1, { episode(QStringLiteral("Pilot")) } } };
        try {
            VODRecord::make(series, kProfile, 1, 0, writers[writer]);
            // Reached when make returns without an error; the message says what would have been
            // lost.
            QFAIL("stored without its seasons");
        } catch (const StoreError &error) {
            // The three kinds of failure end in the same StoreError, including the JsonError
            // thrown by the first writer.
            QCOMPARE(error.errorCase(), StoreError::Case::encodingFailed);
        }
        // Without seasons there is nothing to write, and nothing fails.
        QVERIFY(!VODRecord::make(vodItem(VODKind::series, 8, QStringLiteral("Drama")), kProfile, 1, 0, writers[writer])
                     .seasonsJSON);
    }

    // Damages two rows by hand and checks how little is lost. A bad optional field costs only that
    // field, while an unknown kind costs the whole row; neither makes the reading fail.
    void unreadableRowsReadAsLittleAsPossible()
    {
        VODItem series = vodItem(VODKind::series, 7, QStringLiteral("Drama"));
        series.seasons = QList<Season> { Season { 1, { episode(QStringLiteral("Pilot")) } } };
        series.posterURL = Url::parse(QStringLiteral("https://img.example.test/p.jpg"));
        import(VODKind::series, { series, vodItem(VODKind::series, 8, QStringLiteral("Drama")) });
        // The season lacks its episodes and the address is malformed, so both fields become
        // unreadable while the name and group stay good.
        changeItems(QStringLiteral("SET seasonsJSON = ?, posterURLString = ? WHERE sourceID = 7"),
            { QByteArray("[{\"number\":1}]"), QStringLiteral("http://[x") });
        // The kind differs from the valid text only in its capital letter, so the match has to be
        // exact.
        changeItems(QStringLiteral("SET kindRawValue = ? WHERE sourceID = 8"), { QStringLiteral("Series") });

        const std::optional<VODItem> read = awaitTask(repository().item(kProfile, VODKind::series, 7));
        QVERIFY(read);
        QVERIFY(!read->seasons);
        QVERIFY(!read->posterURL);
        QCOMPARE(
            sourceIDs(awaitTask(repository().itemsInGroup(kProfile, VODKind::series, QStringLiteral("Drama"), 10))),
            QStringList({ QStringLiteral("7") }));
    }

    // Search must follow the current import of each kind: a new import drops the old names, leaves
    // the other kind alone, and delete-all leaves nothing to find.
    void nameSearchFollowsEveryImportOfItsKind()
    {
        import(VODKind::movie,
            { vodItem(VODKind::movie, 1, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Alpenglühen")) });
        import(VODKind::series,
            { vodItem(VODKind::series, 2, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Alpendorf")) });
        // Both kinds hold a name beginning with "Alpen", so a search that ignored the kind would
        // return 2 as well.
        QCOMPARE(sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alpen"), 10))),
            QStringList({ QStringLiteral("1") }));

        import(VODKind::movie,
            { vodItem(VODKind::movie, 3, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Zürcher Alpen")),
                vodItem(VODKind::movie, 4, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Bergfilm")),
                vodItem(VODKind::movie, 5, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Älpler")) });
        // Film 1 is gone with its import. "Zürcher Alpen" matches inside the name, and "Älpler"
        // matches because the umlaut is folded to a.
        QCOMPARE(sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alp"), 10))),
            QStringList({ QStringLiteral("3"), QStringLiteral("5") }));
        QCOMPARE(sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alp"), 1))),
            QStringList({ QStringLiteral("3") }));
        // A match never runs from the end of one name into the next.
        QVERIFY(
            awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alpenberg"), 10)).isEmpty());
        // The two film imports must not have disturbed the search over series.
        QCOMPARE(sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::series, QStringLiteral("alp"), 10))),
            QStringList({ QStringLiteral("2") }));

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alp"), 10)).isEmpty());
    }

    // A film import is given a series among its films. It has to be left out of the rows, the
    // group counts and the series library alike.
    void itemsOfTheOtherKindAreNeitherStoredNorCounted()
    {
        import(VODKind::series, { vodItem(VODKind::series, 5, QStringLiteral("Drama")) });
        import(VODKind::movie,
            { vodItem(VODKind::movie, 1, QStringLiteral("Action")),
                vodItem(VODKind::series, 2, QStringLiteral("Drama")),
                vodItem(VODKind::movie, 3, QStringLiteral("Action")) });
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile, VODKind::movie))),
            QStringList({ QStringLiteral("Action=2") }));
        // Series 5 and films 1 and 3; the misplaced series 2 is not stored at all.
        QCOMPARE(itemRows(), qint64(3));
        QCOMPARE(
            sourceIDs(awaitTask(repository().itemsInGroup(kProfile, VODKind::series, QStringLiteral("Drama"), 10))),
            QStringList({ QStringLiteral("5") }));
        QVERIFY(!awaitTask(repository().item(kProfile, VODKind::series, 2)));
    }

    // Batches hold 2000 items. With 1999 delivered none is full and nothing was saved; with 4500
    // two were saved and the last 500 are lost with the failure.
    void failedImportLeavesItsSavedBatchesInvisible_data()
    {
        QTest::addColumn<int>("delivered");
        QTest::addColumn<qint64>("strayRows");
        QTest::newRow("1999") << 1999 << qint64(0);
        QTest::newRow("2000") << 2000 << qint64(2000);
        QTest::newRow("4500") << 4500 << qint64(4000);
    }

    // The failing import starts over an existing library of one film. Its batches may stay in the
    // store, but readers must go on seeing that film until an import completes.
    void failedImportLeavesItsSavedBatchesInvisible()
    {
        QFETCH(int, delivered);
        QFETCH(qint64, strayRows);
        import(VODKind::movie, { vodItem(VODKind::movie, 1, QStringLiteral("Alt")) });
        const std::exception_ptr failure = StartedTask<void>(
            repository().importItems(kProfile, VODKind::movie,
                FakeStreams::of(movies(delivered, 10), FakeError::make(QStringLiteral("abgebrochen")))))
                                               .failure();
        // The stream's own error has to reach the caller unchanged.
        QCOMPARE(messageOf(failure), QStringLiteral("abgebrochen"));
        QCOMPARE(rowsOutsideCurrentImport(), strayRows);
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile, VODKind::movie))),
            QStringList({ QStringLiteral("Alt=1") }));

        import(VODKind::movie, movies(2001, 10));
        // The successful import of 2001 films, one more than a batch, clears the stray rows and
        // the old film too.
        QCOMPARE(rowsOutsideCurrentImport(), qint64(0));
        QCOMPARE(itemRows(), qint64(2001));
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile, VODKind::movie))),
            QStringList(
                { QStringLiteral("Gruppe 0=667"), QStringLiteral("Gruppe 1=667"), QStringLiteral("Gruppe 2=667") }));
    }

    // A library stored by the program before imports had tables of their own (the first schema,
    // every item in VODRecord) is read, across reopening, until the next import of its profile and
    // kind replaces it; the other kind stays where it is until its own next import.
    void libraryStoredInTheSharedTableStaysUntilTheNextImport()
    {
        // init has already made a store with the full schema, so it is closed and deleted before
        // one of the first form is built in its place.
        m_repository.reset();
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("VOD.sqlite")) + suffix);
        {
            StoreConfiguration configuration;
            configuration.name = QStringLiteral("VOD");
            configuration.folder = m_folder.path();
            StoreSchema first = VODSchema::schema();
            // Keeps only the first schema step, which gives the tables as they were before imports
            // had their own.
            first.steps = first.steps.mid(0, 1);
            // Lives until the end of the block, so the file is closed when the current schema
            // opens it.
            StoreExecutor older(StoreContainer::open(configuration, first));
            // The profile is stored as the 16 bytes of its UUID, not as text.
            const QByteArray profile = kProfile.toRfc4122();
            older.writeBlocking([&](StoreConnection &db) {
                // %1 stands twice and is filled by one arg call, so the added time equals the
                // source ID. The import number is fixed at 1, and the four question marks are
                // bound from 0 to 3.
                const QString sql = QStringLiteral(
                    "INSERT INTO VODRecord (profileID, kindRawValue, importID, sourceID, name, groupName, addedAt, "
                    "sortIndex, foldedName) VALUES (?, ?, 1, %1, ?, 'Drama', %1, %2, ?)");
                const QList<std::tuple<QString, int, int, QString>> rows {
                    { QStringLiteral("movie"), 1, 0, QStringLiteral("Alpenfilm") },
                    { QStringLiteral("movie"), 2, 1, QStringLiteral("Bergfilm") },
                    { QStringLiteral("series"), 3, 0, QStringLiteral("Alpenserie") },
                };
                for (const auto &[kindRaw, sourceID, position, name] : rows)
                    db.prepare(sql.arg(sourceID).arg(position))
                        .bind(0, profile)
                        .bind(1, kindRaw)
                        .bind(2, name)
                        .bind(3, TextSearch::folded(name))
                        .exec();
                // Rows alone are not a library: the group records give the counts shown, and the
                // state record with import 1 makes the rows the current ones.
                for (const QString &kindRaw : { QStringLiteral("movie"), QStringLiteral("series") }) {
                    db.prepare(QStringLiteral("INSERT INTO VODGroupRecord (profileID, kindRawValue, name, itemCount, "
                                              "sortIndex) VALUES (?, ?, 'Drama', ?, 0)"))
                        .bind(0, profile)
                        .bind(1, kindRaw)
                        .bind(2, qint64(kindRaw == QStringLiteral("movie") ? 2 : 1))
                        .exec();
                    db.prepare(QStringLiteral("INSERT INTO VODStateRecord (profileID, kindRawValue, importID, "
                                              "updatedAt) VALUES (?, ?, 1, 5)"))
                        .bind(0, profile)
                        .bind(1, kindRaw)
                        .exec();
                }
            });
        }
        // Opening with the full schema brings the old file forward through the remaining steps.
        reopen();
        // Another profile's import takes the number 1 for its own table, the number the stored
        // library has as well.
        import(VODKind::movie, { vodItem(VODKind::movie, 9, QStringLiteral("Andere")) }, kOtherProfile);
        // The first round reads right after the upgrade, the second after another reopening, so
        // the shared table must serve more than one start.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(
                sourceIDs(awaitTask(repository().itemsInGroup(kProfile, VODKind::movie, QStringLiteral("Drama"), 10))),
                QStringList({ QStringLiteral("1"), QStringLiteral("2") }));
            QCOMPARE(
                sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alpen"), 10))),
                QStringList({ QStringLiteral("1") }));
            // The newest comes first: film 2 was added at 2 and film 1 at 1.
            QCOMPARE(sourceIDs(awaitTask(repository().recentlyAdded(kProfile, VODKind::movie, 10))),
                QStringList({ QStringLiteral("2"), QStringLiteral("1") }));
            QCOMPARE(awaitTask(repository().item(kProfile, VODKind::series, 3))->name, QStringLiteral("Alpenserie"));
            QCOMPARE(groupList(awaitTask(repository().groups(kProfile, VODKind::movie))),
                QStringList({ QStringLiteral("Drama=2") }));
            reopen();
        }

        import(VODKind::movie, { vodItem(VODKind::movie, 4, QStringLiteral("Neu")) });
        QCOMPARE(sourceIDs(awaitTask(repository().itemsInGroup(kProfile, VODKind::movie, QStringLiteral("Neu"), 10))),
            QStringList({ QStringLiteral("4") }));
        QVERIFY(awaitTask(repository().searchItems(kProfile, VODKind::movie, QStringLiteral("alpen"), 10)).isEmpty());
        // Only the films were replaced; the series is still read from the shared table.
        QCOMPARE(sourceIDs(awaitTask(repository().searchItems(kProfile, VODKind::series, QStringLiteral("alpen"), 10))),
            QStringList({ QStringLiteral("3") }));
        // The one row left is that series, so the import removed the two old films from the shared
        // table.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM VODRecord")), qint64(1));
        QCOMPARE(sourceIDs(
                     awaitTask(repository().itemsInGroup(kOtherProfile, VODKind::movie, QStringLiteral("Andere"), 10))),
            QStringList({ QStringLiteral("9") }));

        import(VODKind::series, { vodItem(VODKind::series, 5, QStringLiteral("Neu")) });
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM VODRecord")), qint64(0));
        // Film 4, series 5 and the other profile's film 9, each now in a table of its own import.
        QCOMPARE(itemRows(), qint64(3));
        QCOMPARE(rowsOutsideCurrentImport(), qint64(0));
    }

    // Delete-all arrives while one import has saved a batch and a second of the same profile and
    // kind has been started behind it. Both must end as cancelled, and another profile must not
    // notice.
    void deleteAllDuringAnImportCancelsIt()
    {
        import(VODKind::series, { vodItem(VODKind::series, 5, QStringLiteral("Drama")) });
        import(VODKind::movie, { vodItem(VODKind::movie, 6, QStringLiteral("Alt")) }, kOtherProfile);
        FakeStreams::Gate<VODItem> gate;
        // The gate holds the stream after 2500 films, so the import has one full batch saved and
        // cannot finish by itself.
        StartedTask<void> running(repository().importItems(kProfile, VODKind::movie,
            gate.stream(movies(2500), { vodItem(VODKind::movie, 9999, QStringLiteral("Neu")) })));
        StartedTask<void> waiting(repository().importItems(kProfile, VODKind::movie,
            FakeStreams::of<VODItem>({ vodItem(VODKind::movie, 8888, QStringLiteral("Neu")) })));
        // Waits until the first batch is really in the store. Events have to be processed here, or
        // the running import might not advance.
        while (rowsOutsideCurrentImport() < 2000)
            QCoreApplication::processEvents();

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(isCancelled(running.failure()));
        QVERIFY(isCancelled(waiting.failure()));
        // Opened only after both failures are known, so neither import can have ended by simply
        // running out of items.
        gate.open();

        // The series was not being imported, yet it belongs to the same profile and has to be gone
        // as well, together with its import time.
        for (const VODKind kind : VODKind::allCases()) {
            QVERIFY(awaitTask(repository().groups(kProfile, kind)).isEmpty());
            QVERIFY(!awaitTask(repository().lastUpdated(kProfile, kind)));
        }
        // Just the other profile's film is left, so the 2000 rows already saved by the cancelled
        // import were removed too.
        QCOMPARE(itemRows(), qint64(1));
        QCOMPARE(groupList(awaitTask(repository().groups(kOtherProfile, VODKind::movie))),
            QStringList({ QStringLiteral("Alt=1") }));
    }
};

QTEST_MAIN(LibraryStoreTest)

#include "LibraryStoreTest.moc"
