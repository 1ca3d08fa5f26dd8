/*
 * Runs the guide store on a real file and checks both what the repository returns and which rows
 * lie in its tables. Before each case the database and its side files are deleted and the store is
 * opened again with a hand-set clock, so update times can be compared exactly. Programmes go in
 * and out through the repository, while the SQL helpers use the same actor's executor to plant
 * older states and count leftover rows. Several cases start imports, deletions and queries
 * together and choose their sizes around the batch of 5000 and the deletion chunk.
 */
#include "Core/Runtime/CancellationToken.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// What the real guide store adds to the contract: how rows are stored and read back, batches,
// delete-all during an import, removal of the previous guide and the size of the file.

using namespace ContractCaseSupport;

namespace {

// Spreads the programmes over the channels, one row of channels per minute. With 50 channels, i =
// 123 gives channel ch23 and a start two minutes after at(0), because i / channels is an integer
// division.
QList<EPGProgramme> listing(int count, const QString &prefix = QStringLiteral("p"), int channels = 50)
{
    QList<EPGProgramme> result;
    result.reserve(count);
    for (int i = 0; i < count; ++i) {
        const Instant start = at(0).addingSeconds(60.0 * (i / channels));
        result.append(programme(
            QStringLiteral("ch%1").arg(i % channels), start, start.addingSeconds(60), prefix + QString::number(i)));
    }
    return result;
}

// An exception_ptr can only be examined by throwing it again. Null, meaning no failure, and every
// other exception type give false.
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

} // namespace

class GuideStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with the store, so a case can move the time on while the repository is open. It also
    // survives reopen().
    std::shared_ptr<ManualClock> m_clock;
    // Optional so that a case can close the store and open it again on the same file.
    std::optional<PersistedEPGRepository> m_repository;

    PersistedEPGRepository &repository() { return *m_repository; }

    // The base name must equal the configuration name in reopen(), since init() deletes this file
    // and the size test measures it.
    QString filePath() const { return m_folder.filePath(QStringLiteral("EPG.sqlite")); }

    void reopen()
    {
        // The old store is closed before the file is opened again, so two repositories never hold
        // it at once.
        m_repository.reset();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("EPG");
        configuration.folder = m_folder.path();
        m_repository = PersistedEPGRepository::open(configuration, m_clock);
    }

    // Waits for the import to end, so a query after it sees the new guide. Cases that need an
    // import still under way start it themselves.
    void import(QList<EPGProgramme> programmes, QUuid profile = kProfile)
    {
        awaitTask(repository().importProgrammes(profile, FakeStreams::of(std::move(programmes))));
    }

    void execute(const QString &sql, const QVariantList &values = {})
    {
        // The call blocks until the statement has run, which is why the lambda may capture the
        // arguments by reference. Values bind from index 0 in the order of the question marks.
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i, values[i]);
            statement.exec();
        });
    }

    qint64 count(const QString &sql)
    {
        return repository().actor()->executor().readBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            statement.exec();
            // A query without a row gives -1, which cannot pass for a real count.
            return statement.next() ? statement.int64(0) : qint64(-1);
        });
    }

    // Every table that holds programmes: the one shared by the guides stored before imports had
    // tables of their own, and each import's own.
    QStringList programmeTables()
    {
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            SqlStatement statement = db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                               "AND name GLOB 'ProgrammeRecord*' ORDER BY name"));
            statement.exec();
            QStringList names;
            while (statement.next())
                names.append(statement.text(0));
            return names;
        });
    }

    // The programmes stored in all of them, those that meet the condition (" WHERE ...") when given.
    qint64 programmeRows(const QString &condition = QString())
    {
        // Each table is counted in a read of its own, so the sum is exact only while nothing is
        // writing. The condition is appended as it stands and needs its leading space.
        qint64 total = 0;
        for (const QString &table : programmeTables())
            total += count(QStringLiteral("SELECT count(*) FROM ") + table + condition);
        return total;
    }

    // Compares import numbers alone, over the state records of all profiles. A leftover row whose
    // number another profile's current import also carries would not be counted.
    qint64 rowsOutsideCurrentImport()
    {
        return programmeRows(QStringLiteral(" WHERE importID NOT IN (SELECT importID FROM EPGStateRecord)"));
    }

    // Asks for ch0 to ch49, the default channels of listing(), and for channel a, from one day
    // before at(0) to ten days after. Programmes on other channels or outside that window would be
    // missed.
    QList<EPGProgramme> everything(QUuid profile = kProfile)
    {
        QStringList channels;
        for (int i = 0; i < 50; ++i)
            channels.append(QStringLiteral("ch%1").arg(i));
        channels.append(QStringLiteral("a"));
        return awaitTask(
            repository().programmes(profile, channels, at(0).addingSeconds(-86400), at(0).addingSeconds(864000)));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The folder is shared by all cases, so the write-ahead log and its index must go with the
        // database. A log left behind does not belong to the new file.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(filePath() + suffix);
        // The quarter second is exact in binary and shows whether a stored update time keeps its
        // fraction.
        m_clock = std::make_shared<ManualClock>(Instant(1'750'000'000.25));
        reopen();
    }

    // Closes the store before the next init() deletes its files.
    void cleanup() { m_repository.reset(); }

    void programmeReadsBackAsItWasStored_data()
    {
        QTest::addColumn<EPGProgramme>("stored");
        // An eighth of a second has an exact binary form, so the comparison after storage can be
        // strict.
        EPGProgramme full
            = programme(QStringLiteral("a"), at(10).addingSeconds(0.125), at(11), QStringLiteral("Tagesschau"));
        full.subtitle = QStringLiteral("Hauptausgabe");
        full.description = QStringLiteral("Nachrichten \"aktuell\"\n's Wetter");
        full.category = QStringLiteral("News");
        // The escaped slash must come back still escaped, or the addresses would differ.
        full.iconURL = Url::parse(QStringLiteral("https://img.example.test/t.png?x=1&y=%2F"));
        QTest::newRow("every field, fractional start") << full;
        QTest::newRow("nothing optional, empty title") << programme(QStringLiteral("a"), at(10), at(11), QString());
        QTest::newRow("stop before start") << programme(QStringLiteral("a"), at(11), at(10), QStringLiteral("x"));
    }

    void programmeReadsBackAsItWasStored()
    {
        QFETCH(EPGProgramme, stored);
        import({ stored, stored });
        // Nothing is filtered or merged: the duplicate stays.
        const QList<EPGProgramme> read
            = awaitTask(repository().programmes(kProfile, { QStringLiteral("a") }, at(0), at(23)));
        // A programme that stops before it starts is stored too, as the row count below shows, but
        // what a query returns for it is left open here.
        if (stored.stop > stored.start)
            QCOMPARE(read, QList<EPGProgramme>({ stored, stored }));
        QCOMPARE(programmeRows(), qint64(2));
        // The second read comes from a newly opened store, so it depends on what reached the file.
        reopen();
        if (stored.stop > stored.start)
            QCOMPARE(awaitTask(repository().programmes(kProfile, { QStringLiteral("a") }, at(0), at(23))), read);
    }

    void programmesOfManyChannelsComeByStart_data()
    {
        QTest::addColumn<QStringList>("channels");
        QTest::newRow("in channel order") << QStringList({ QStringLiteral("ch0"), QStringLiteral("ch1"),
            QStringLiteral("ch2"), QStringLiteral("ch3"), QStringLiteral("ch4"), QStringLiteral("ch5") });
        QTest::newRow("reversed") << QStringList({ QStringLiteral("ch5"), QStringLiteral("ch4"), QStringLiteral("ch3"),
            QStringLiteral("ch2"), QStringLiteral("ch1"), QStringLiteral("ch0") });
        // A channel asked for twice must still give its programmes once, and an unknown channel
        // adds nothing.
        QTest::newRow("repeated ids and one without programmes") << QStringList({ QStringLiteral("ch3"),
            QStringLiteral("ch1"), QStringLiteral("ch3"), QStringLiteral("none"), QStringLiteral("ch0") });
    }

    void programmesOfManyChannelsComeByStart()
    {
        QFETCH(QStringList, channels);
        // Each channel's programmes interleave with every other's, so that putting the channels'
        // ranges in order moves nearly every programme.
        QList<EPGProgramme> stored;
        // Ten programmes for each of six channels: ch0 has minutes 0, 6, 12 and so on, ch1 has 1,
        // 7, 13.
        for (int i = 0; i < 60; ++i) {
            const Instant start = at(0).addingSeconds(60.0 * i);
            stored.append(programme(
                QStringLiteral("ch%1").arg(i % 6), start, start.addingSeconds(60), QStringLiteral("p%1").arg(i)));
        }
        import(stored);
        // Filters the stored list, which is already in order of start, so the order of the
        // requested channels has no influence and a repeated id counts once.
        QList<EPGProgramme> expected;
        for (const EPGProgramme &p : stored) {
            if (channels.contains(p.channelID))
                expected.append(p);
        }
        QCOMPARE(awaitTask(repository().programmes(kProfile, channels, at(0), at(24))), expected);
    }

    void iconThatNoLongerParsesReadsAsNone()
    {
        EPGProgramme withIcon = programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("x"));
        withIcon.iconURL = Url::parse(QStringLiteral("https://img.example.test/t.png"));
        import({ withIcon });
        // The import's own table has no fixed name here, so the unparsable text is written to
        // every programme table.
        for (const QString &table : programmeTables())
            execute(QStringLiteral("UPDATE %1 SET iconURLString = ?").arg(table), { QStringLiteral("http://[x") });
        const QList<EPGProgramme> read
            = awaitTask(repository().programmes(kProfile, { QStringLiteral("a") }, at(0), at(23)));
        QCOMPARE(read.size(), 1);
        QVERIFY(!read.first().iconURL);
        QCOMPARE(read.first().title, QStringLiteral("x"));
    }

    void searchTextIsDataNeverSQL_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("found");
        // Taken as a LIKE pattern, the percent sign would let this query match "1000 Sport" as
        // well.
        QTest::newRow("percent is no wildcard")
            << QStringLiteral("100%") << QStringList({ QStringLiteral("a 100% Sport") });
        // As a wildcard the underscore would also find "axb".
        QTest::newRow("underscore is no wildcard") << QStringLiteral("a_b") << QStringList({ QStringLiteral("a a_b") });
        QTest::newRow("quote") << QStringLiteral("o'clock") << QStringList({ QStringLiteral("a Five O'Clock") });
        QTest::newRow("statement text") << QStringLiteral("'; DROP TABLE ProgrammeRecord; --") << QStringList();
        // Both query and title lose case and accents: "Zürich live" folds to a text that contains
        // "zuri".
        QTest::newRow("folded both sides")
            << QStringLiteral("ZURI") << QStringList({ QStringLiteral("a Zürich live") });
    }

    void searchTextIsDataNeverSQL()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, found);
        QList<EPGProgramme> programmes;
        int hour = 1;
        for (const QString &title : { QStringLiteral("100% Sport"), QStringLiteral("1000 Sport"), QStringLiteral("a_b"),
                 QStringLiteral("axb"), QStringLiteral("Five O'Clock"), QStringLiteral("Zürich live") }) {
            // One title an hour, the last ending at hour 7, so the time window and the limit of 50
            // cut nothing and the text alone decides.
            programmes.append(programme(QStringLiteral("a"), at(hour), at(hour + 1), title));
            ++hour;
        }
        import(programmes);
        QCOMPARE(titles(awaitTask(repository().searchProgrammes(kProfile, query, at(0), at(23), 50))), found);
        // Shows that the query with statement text removed no rows.
        QCOMPARE(programmeRows(), qint64(programmes.size()));
    }

    // Only full batches of 5000 are on disk when the stream fails: 4999 leaves none, 12000 leaves
    // two, and the last 2000 were never written.
    void failedImportLeavesItsSavedBatchesInvisible_data()
    {
        QTest::addColumn<int>("delivered");
        QTest::addColumn<qint64>("strayRows");
        QTest::newRow("4999") << 4999 << qint64(0);
        QTest::newRow("5000") << 5000 << qint64(5000);
        QTest::newRow("12000") << 12000 << qint64(10000);
    }

    void failedImportLeavesItsSavedBatchesInvisible()
    {
        QFETCH(int, delivered);
        QFETCH(qint64, strayRows);
        import({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old")) });
        // Moved on before the failing import, so an update time written by it would show. The
        // completed import further down must then carry this time.
        m_clock->setNow(Instant(1'750'000'500));
        const std::exception_ptr failure = StartedTask<void>(
            repository().importProgrammes(
                kProfile, FakeStreams::of(listing(delivered), FakeError::make(QStringLiteral("abgebrochen")))))
                                               .failure();
        QCOMPARE(messageOf(failure), QStringLiteral("abgebrochen"));
        QCOMPARE(rowsOutsideCurrentImport(), strayRows);
        QCOMPARE(titles(everything()), QStringList({ QStringLiteral("a old") }));
        QCOMPARE(awaitTask(repository().lastUpdated(kProfile)), std::optional<Instant>(Instant(1'750'000'000.25)));

        // The next completed import removes them, and the abandoned import's table with them.
        import({ programme(QStringLiteral("a"), at(12), at(13), QStringLiteral("new")) });
        QCOMPARE(rowsOutsideCurrentImport(), qint64(0));
        QCOMPARE(programmeRows(), qint64(1));
        // The shared table always stays, so two means that table and the one of the current
        // import.
        QCOMPARE(programmeTables().size(), 2);
        QCOMPARE(awaitTask(repository().lastUpdated(kProfile)), std::optional<Instant>(Instant(1'750'000'500)));
    }

    void batchBoundariesKeepEveryProgramme_data()
    {
        QTest::addColumn<int>("size");
        // The sizes end inside a batch, exactly on its edge and one past it, where the last
        // programme forms a batch of its own.
        QTest::newRow("one") << 1;
        QTest::newRow("one batch") << 5000;
        QTest::newRow("one batch and one") << 5001;
    }

    void batchBoundariesKeepEveryProgramme()
    {
        QFETCH(int, size);
        import(listing(300, QStringLiteral("old")));
        import(listing(size));
        QCOMPARE(everything().size(), size);
        QCOMPARE(programmeRows(), qint64(size));
        // An import replaces the profile's state record and does not add a second one.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM EPGStateRecord")), qint64(1));
        QVERIFY(awaitTask(repository().lastUpdated(kProfile)));
    }

    void importOfOneProfileLeavesTheOtherAlone()
    {
        import({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("other")) }, kOtherProfile);
        import(listing(12000));
        import(listing(7000, QStringLiteral("again")));
        QCOMPARE(titles(everything(kOtherProfile)), QStringList({ QStringLiteral("a other") }));
        QCOMPARE(everything().size(), 7000);
    }

    void deleteAllDuringAnImportCancelsIt()
    {
        import({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old")) });
        import({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("other")) }, kOtherProfile);
        // The gate holds back the second list until it is opened. The first 6000 programmes fill
        // one batch and leave 1000 waiting, so the import stays unfinished with rows already
        // stored.
        FakeStreams::Gate<EPGProgramme> gate;
        StartedTask<void> running(repository().importProgrammes(kProfile,
            gate.stream(listing(6000), { programme(QStringLiteral("a"), at(12), at(13), QStringLiteral("late")) })));
        // A second import for the same profile, started while the first is still open. The
        // deletion must end both.
        StartedTask<void> waiting(repository().importProgrammes(kProfile,
            FakeStreams::of<EPGProgramme>(
                { programme(QStringLiteral("a"), at(9), at(10), QStringLiteral("queued")) })));
        // The started tasks need the event loop to advance. The two finished guides are current
        // and not counted, so 5000 means the first batch has been written.
        while (rowsOutsideCurrentImport() < 5000)
            QCoreApplication::processEvents();

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(isCancelled(running.failure()));
        QVERIFY(isCancelled(waiting.failure()));
        // Opened only after both imports have failed, so that anything still listening could
        // deliver the late programme. The checks below would then find it.
        gate.open();

        QVERIFY(everything().isEmpty());
        QVERIFY(!awaitTask(repository().lastUpdated(kProfile)));
        // Profiles are stored as the 16 bytes of their id, hence the blob literal. The count is
        // limited to this profile because the other one keeps its row.
        QCOMPARE(programmeRows(QStringLiteral(" WHERE profileID = x'")
                     + QString::fromLatin1(kProfile.toRfc4122().toHex()) + QStringLiteral("'")),
            qint64(0));
        QCOMPARE(titles(everything(kOtherProfile)), QStringList({ QStringLiteral("a other") }));

        import({ programme(QStringLiteral("a"), at(14), at(15), QStringLiteral("fresh")) });
        QCOMPARE(titles(everything()), QStringList({ QStringLiteral("a fresh") }));
    }

    // A query asked as the stream ends is answered while the import builds its indexes, from the
    // previous guide, which stays current until the new one is complete.
    void queriesAnswerWhileAnImportBuildsItsIndexes()
    {
        QList<EPGProgramme> old = listing(3 * 20000 + 10, QStringLiteral("old"));
        // The old guide has two programmes on channel a and the new one has one, so the size of
        // the answer tells which guide was read.
        old.append(programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("old a")));
        old.append(programme(QStringLiteral("a"), at(11), at(12), QStringLiteral("old a")));
        import(old);
        auto answered = std::make_shared<std::optional<qsizetype>>();
        PersistedEPGRepository *store = &repository();
        int produced = 0;
        Stream<EPGProgramme> stream
            = Stream<EPGProgramme>::lazy([&produced, store, answered]() -> std::optional<EPGProgramme> {
                  // The second request for a programme ends the stream. The query is started just
                  // before that and its task is dropped; the coroutine goes on by itself and
                  // leaves its result in the shared answer.
                  if (produced == 1) {
                      askForChannelA(store, answered);
                      return std::nullopt;
                  }
                  ++produced;
                  return programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("new"));
              });
        awaitTask(repository().importProgrammes(kProfile, std::move(stream)));
        // Nothing waits for the query after the import, so a value here means it was answered
        // before the import ended.
        QVERIFY(answered->has_value());
        QCOMPARE(**answered, qsizetype(2));
        QCOMPARE(everything().size(), 1);
        QCOMPARE(programmeRows(), qint64(1));
    }

    // A guide stored before imports had tables of their own (in the shared table, named by the
    // state record alone) stays current, across reopening, until the profile's next import
    // replaces it; then its rows go, chunk by chunk, and other profiles keep theirs.
    void guideStoredInTheSharedTableStaysUntilTheNextImport()
    {
        // The other profile's import takes the number 1 for its own table, the number the stored
        // guide has as well.
        import({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("other")) }, kOtherProfile);
        const QByteArray profile = kProfile.toRfc4122();
        // Two full deletion chunks and ten rows more, so the removal has to go through a partial
        // chunk as well.
        const qint64 stored = 2 * EPGActor::kDeletionChunk + 10;
        // Builds rows 0 to stored - 1 inside SQLite. Row i goes to channel i % 50 at minute i /
        // 50, the same layout as listing(). The titles are already in lower case, so they serve as
        // folded titles too.
        execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                               "INSERT INTO ProgrammeRecord (profileID, importID, channelID, start, stop, title, "
                               "foldedTitle) SELECT ?, 1, 'ch' || (i % 50), ? + 60 * (i / 50), ? + 60 * (i / 50) + 60, "
                               "'stored ' || i, 'stored ' || i FROM n"),
            { stored, profile, at(0).secondsSince1970, at(0).secondsSince1970 });
        // The longest programme is given as 60 seconds, the length of every row inserted above.
        execute(QStringLiteral("INSERT INTO EPGStateRecord (profileID, importID, updatedAt, longestProgramme) "
                               "VALUES (?, 1, 1700000000, 60)"),
            { profile });
        // The first round reads through the open store, the second after reopening it.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(everything().size(), qsizetype(stored));
            QCOMPARE(awaitTask(repository().lastUpdated(kProfile)), std::optional<Instant>(Instant(1'700'000'000)));
            // Row 40009 must exist, so the guide needs more than 40009 rows. It lies on ch9, since
            // 40009 % 50 = 9.
            QCOMPARE(titles(awaitTask(repository().searchProgrammes(
                         kProfile, QStringLiteral("Stored 40009"), at(0), at(0).addingSeconds(864000), 10))),
                QStringList({ QStringLiteral("ch9 stored 40009") }));
            // Ninety seconds in is minute 1, and row 53 is the one on ch3 at that minute: 53 / 50
            // = 1 and 53 % 50 = 3.
            QCOMPARE(awaitTask(repository().nowNext(kProfile, { QStringLiteral("ch3") }, at(0).addingSeconds(90)))
                         .value(QStringLiteral("ch3"))
                         .now->title,
                QStringLiteral("stored 53"));
            reopen();
        }
        QCOMPARE(titles(everything(kOtherProfile)), QStringList({ QStringLiteral("a other") }));

        import({ programme(QStringLiteral("a"), at(12), at(13), QStringLiteral("new")) });
        QCOMPARE(titles(everything()), QStringList({ QStringLiteral("a new") }));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ProgrammeRecord")), qint64(0));
        QCOMPARE(titles(everything(kOtherProfile)), QStringList({ QStringLiteral("a other") }));
        // One programme for each profile, counted over all tables.
        QCOMPARE(programmeRows(), qint64(2));
    }

    void deleteAllOfALargeGuideLetsQueriesAndImportsIn()
    {
        import(listing(2 * int(EPGActor::kDeletionChunk) + 10, QStringLiteral("old")));
        // Started without waiting, so that the query and the import below are asked for while it
        // is under way.
        StartedTask<void> deleting(repository().deleteAll(kProfile));
        // Both arrive while the rows go chunk by chunk: the query already sees no guide, and
        // the import's rows are not the deletion's.
        auto answered = std::make_shared<std::optional<qsizetype>>();
        askForChannelA(&repository(), answered);
        StartedTask<void> importing(repository().importProgrammes(kProfile,
            FakeStreams::of<EPGProgramme>({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("new")) })));
        // A null failure means the task ended without an exception.
        QVERIFY(!deleting.failure());
        QVERIFY(!importing.failure());
        QVERIFY(answered->has_value());
        QCOMPARE(**answered, qsizetype(0));
        QCOMPARE(titles(everything()), QStringList({ QStringLiteral("a new") }));
        QCOMPARE(programmeRows(), qint64(1));
    }

    void fileDoesNotGrowOverRepeatedImports()
    {
        QList<qint64> sizes;
        // Every round stores the same number of programmes with titles of equal length, so the
        // file sizes can be compared.
        for (int i = 0; i < 10; ++i) {
            import(listing(30000, QStringLiteral("import%1-").arg(i)));
            sizes.append(QFileInfo(filePath()).size());
            // The log is folded into the file after every import.
            QVERIFY(QFileInfo(filePath() + QStringLiteral("-wal")).size() < sizes.first() / 4);
        }
        // Two guides at most live in the file at once: while one is imported, the previous one
        // is still there. Later imports reuse the pages the earlier ones freed.
        for (int i = 2; i < sizes.size(); ++i)
            QVERIFY2(sizes[i] <= sizes[1] + sizes[1] / 20,
                qPrintable(QStringLiteral("%1 > %2").arg(sizes[i]).arg(sizes[1])));
    }

private:
    // The arguments are taken by value and live in the coroutine's frame, so the answer stays
    // valid even if the caller has let go of it. The store is a plain pointer and must outlive the
    // query.
    static QCoro::Task<> askForChannelA(
        PersistedEPGRepository *store, std::shared_ptr<std::optional<qsizetype>> answered)
    {
        QStringList channels;
        channels.append(QString::fromLatin1("a"));
        const QList<EPGProgramme> found = co_await store->programmes(kProfile, channels, at(0), at(23));
        *answered = found.size();
    }
};

QTEST_MAIN(GuideStoreTest)

#include "GuideStoreTest.moc"
