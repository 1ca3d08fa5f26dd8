/*
 * Exercises the progress repository against a real SQLite file in a temporary folder, with a
 * hand-set clock. Before each test the old database files go, then the profile store is opened and
 * the progress repository is built on it. Rows of other devices are planted straight through the
 * store's executor, which leaves their dates as given, while saves and clearings go through the
 * repository and get their stamps there. The outcome is read back either as the repository's
 * merged answer or as the bare records, and several tests compare both. The clock must be set
 * before the call whose stamp is under test.
 */
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/UserDataValues.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// What the real progress store adds to the contract: the rows of several devices, the clear
// stamp, rows that do not read, and the stamps of saves.

using namespace ContractCaseSupport;

namespace {

// Where the clock rests, in seconds. Planted rows carry small dates such as 1000, so a clearing at
// this time would hide them all; clearAt() moves the clock for that reason.
const Instant kNow(1'750'000'000);
// The device the repository under test saves as. The tables plant rows under other names such as
// "A" and "B", so a save from here meets them as rows of other devices.
const QString kThisDevice = QStringLiteral("DEVICE-B");

// The stream ID alone decides the key the tests look up: movie(8) is found as "movie-8".
PlaybackTarget movie(qint64 streamID)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = streamID;
    target.containerExtension = QStringLiteral("mkv");
    target.title = QStringLiteral("Film %1").arg(streamID);
    return target;
}

// Starts from movie(), so container and title are filled the same way; only kind and series
// differ. The series ID matters to continueWatching, which keeps one episode per series.
PlaybackTarget episode(qint64 streamID, qint64 seriesID)
{
    PlaybackTarget target = movie(streamID);
    target.kind = PlaybackTarget::Kind::episode;
    target.seriesID = seriesID;
    return target;
}

// The duration is the same 3600 for each row, so rows differ only in target, position and date,
// and the position tells which row won.
WatchProgress progressAt(PlaybackTarget target, double position, double updatedAt)
{
    return WatchProgress(std::move(target), position, 3600, false, Instant(updatedAt));
}

// Keeps the order of the entries, so comparing the result checks the sorting as well as the
// selection.
QStringList keys(const QList<WatchProgress> &entries)
{
    QStringList result;
    for (const WatchProgress &entry : entries)
        result.append(entry.target.key());
    return result;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot it
// is named after, and init() and cleanup() run around every table row, so no row sees the data of
// another.
class ProgressStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with the repositories, so that setNow() here changes the time they see.
    std::shared_ptr<ManualClock> m_clock;
    std::optional<PersistedProfileRepository> m_profiles;
    // Built from m_profiles, so it has to be emplaced after it and reset before it.
    std::optional<PersistedProgressRepository> m_repository;

    // Dereferences without a check: usable only between init() and cleanup().
    PersistedProgressRepository &repository() { return *m_repository; }

    // A row as another device (or another version) wrote it.
    WatchProgressRecord insertRow(const QString &device, const WatchProgress &progress,
        const std::function<void(WatchProgressRecord &)> &change = {})
    {
        // Goes around saveProgress, so neither the stamp rule nor the merging with existing rows
        // applies: a row may be older than a clearing, or be a second one for the same device and
        // key. The call blocks until the write is done, which is why capturing the arguments by
        // reference is fine.
        return repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            WatchProgressRecord record = WatchProgressRecord::make(kProfile, device, progress);
            if (change)
                change(record);
            record.insert(db);
            return record;
        });
    }

    void execute(const QString &sql, const QVariantList &values = {})
    {
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(sql);
            // Bind positions count from zero, so values[0] goes to the first question mark.
            for (int i = 0; i < values.size(); ++i)
                statement.bind(i, values[i]);
            statement.exec();
        });
    }

    // The records as they lie in the table, one per row. Where allProgress answers with one merged
    // entry per key, this still shows two rows for two devices.
    QList<WatchProgressRecord> rows()
    {
        return repository().actor()->executor().readBlocking(
            [](StoreConnection &db) { return WatchProgressRecord::fetch(db, std::nullopt); });
    }

    std::optional<WatchProgress> stored(const QString &key)
    {
        // Asks for a single key and waits for the answer. A key missing from the answer becomes
        // nullopt, so tests that use the result with an arrow count on the entry being there.
        const QHash<QString, WatchProgress> found = awaitTask(repository().progress(kProfile, { key }));
        if (!found.contains(key))
            return std::nullopt;
        return found.value(key);
    }

    // The clear stamp is kept only if this record exists, so tests that depend on the stamp must
    // call this before clearing.
    void addProfile()
    {
        awaitTask(m_profiles->addProfile(Profile { kProfile, QStringLiteral("P"), ProfileKind::m3u, {} }));
    }

    void clearAt(double when)
    {
        // The clearing takes its stamp from the clock. The clock may go back to kNow only after
        // the task has finished, or the stamp could come out as kNow and hide every later row with
        // a small date.
        m_clock->setNow(Instant(when));
        awaitTask(repository().clearProgress(kProfile));
        m_clock->setNow(kNow);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The folder lives as long as the test object, so the files of the previous test are still
        // there. The write-ahead log and its index must go together with the database, since
        // SQLite could otherwise apply an old log to a new file.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("UserData.sqlite") + suffix));
        m_clock = std::make_shared<ManualClock>(kNow);
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder.path();
        // The profile store comes first because the progress repository is constructed from it;
        // both then work on the same database, which lets addProfile() affect how progress is
        // cleared.
        m_profiles = PersistedProfileRepository::open(configuration, m_clock);
        m_repository.emplace(*m_profiles, kThisDevice, m_clock);
    }

    void cleanup()
    {
        // Reverse order of init(). Both have to be gone before the next init() deletes the
        // database files.
        m_repository.reset();
        m_profiles.reset();
    }

    // The first row has position 100 and the second 200, so the last column names the winner. The
    // later date wins; on equal dates the device ID that sorts last wins; if those are equal too,
    // the row inserted first stays.
    void theNewestRowOfTwoDevicesWins_data()
    {
        QTest::addColumn<double>("firstAt");
        QTest::addColumn<QString>("firstDevice");
        QTest::addColumn<double>("secondAt");
        QTest::addColumn<QString>("secondDevice");
        QTest::addColumn<double>("position");
        QTest::newRow("second is later") << 1000.0 << QStringLiteral("A") << 1300.0 << QStringLiteral("B") << 200.0;
        QTest::newRow("first is later") << 1300.0 << QStringLiteral("A") << 1000.0 << QStringLiteral("B") << 100.0;
        QTest::newRow("same date, second device sorts last")
            << 1000.0 << QStringLiteral("A") << 1000.0 << QStringLiteral("B") << 200.0;
        // Sorting goes by code point: "b" is 0x62 and "B" is 0x42, so the first row sorts last and
        // wins with 100.
        QTest::newRow("same date, first device sorts last")
            << 1000.0 << QStringLiteral("b") << 1000.0 << QStringLiteral("B") << 100.0;
        QTest::newRow("complete tie keeps the first")
            << 1000.0 << QStringLiteral("A") << 1000.0 << QStringLiteral("A") << 100.0;
        // By code point a character beyond U+FFFF sorts after U+FFFD; by UTF-16 unit before it.
        QTest::newRow("same date, first device beyond U+FFFF")
            << 1000.0 << QStringLiteral("\U0001F600") << 1000.0 << QStringLiteral("\uFFFD") << 100.0;
        // The same pair the other way round, so insertion order cannot be what decides. In UTF-16
        // the emoji begins with 0xD83D, below 0xFFFD; a plain comparison of units would pick 100
        // here.
        QTest::newRow("same date, second device beyond U+FFFF")
            << 1000.0 << QStringLiteral("\uFFFD") << 1000.0 << QStringLiteral("\U0001F600") << 200.0;
    }

    void theNewestRowOfTwoDevicesWins()
    {
        QFETCH(double, firstAt);
        QFETCH(QString, firstDevice);
        QFETCH(double, secondAt);
        QFETCH(QString, secondDevice);
        QFETCH(double, position);
        insertRow(firstDevice, progressAt(movie(1), 100, firstAt));
        insertRow(secondDevice, progressAt(movie(1), 200, secondAt));
        // The single lookup, the full list and the continue-watching list must agree on the
        // winner, and the full list must hold one entry although two rows are stored.
        QCOMPARE(stored(QStringLiteral("movie-1"))->position, position);
        const QList<WatchProgress> all = awaitTask(repository().allProgress(kProfile));
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().position, position);
        QCOMPARE(awaitTask(repository().continueWatching(kProfile, 20)).first().position, position);
    }

    // The comparison is strict: with a stamp of 2000 a row dated 2000 stays hidden, and 2000.001
    // is the first date that shows.
    void theClearStampHidesWhatIsNotLater_data()
    {
        QTest::addColumn<double>("rowAt");
        QTest::addColumn<bool>("visible");
        QTest::newRow("before") << 1999.0 << false;
        QTest::newRow("exactly at") << 2000.0 << false;
        QTest::newRow("one millisecond after") << 2000.001 << true;
    }

    void theClearStampHidesWhatIsNotLater()
    {
        QFETCH(double, rowAt);
        QFETCH(bool, visible);
        addProfile();
        clearAt(2000);
        // Planted after the clearing, because clearing deletes the rows already there. This stands
        // for a row that arrives later from another device.
        insertRow(QStringLiteral("A"), progressAt(movie(1), 100, rowAt));
        QCOMPARE(stored(QStringLiteral("movie-1")).has_value(), visible);
        QCOMPARE(awaitTask(repository().allProgress(kProfile)).size(), visible ? 1 : 0);
    }

    // The stored date is the date saved with, unless another row or the clear stamp is as late or
    // later; then it is that date plus one millisecond. Saving with 900 over a row of 1000 gives
    // 1000.001, and saving with 1500 after a clearing at 2000 gives 2000.001. Without this the
    // save would lose to the older row or stay hidden.
    void aSaveIsStampedAfterWhatItReplaces_data()
    {
        QTest::addColumn<double>("otherRowAt");
        QTest::addColumn<double>("clearedAt");
        QTest::addColumn<double>("savedWith");
        QTest::addColumn<double>("storedAt");
        QTest::newRow("later than everything") << 1000.0 << 0.0 << 1500.0 << 1500.0;
        QTest::newRow("earlier than another device's row") << 1000.0 << 0.0 << 900.0 << 1000.001;
        QTest::newRow("as early as another device's row") << 1000.0 << 0.0 << 1000.0 << 1000.001;
        QTest::newRow("earlier than the clearing") << 0.0 << 2000.0 << 1500.0 << 2000.001;
    }

    void aSaveIsStampedAfterWhatItReplaces()
    {
        QFETCH(double, otherRowAt);
        QFETCH(double, clearedAt);
        QFETCH(double, savedWith);
        QFETCH(double, storedAt);
        addProfile();
        // Zero in the table means that the step is left out. The clearing comes before the row,
        // since it would delete it.
        if (clearedAt > 0)
            clearAt(clearedAt);
        if (otherRowAt > 0)
            insertRow(QStringLiteral("A"), progressAt(movie(1), 100, otherRowAt));
        awaitTask(repository().saveProgress(progressAt(movie(1), 300, savedWith), kProfile));
        QCOMPARE(stored(QStringLiteral("movie-1"))->updatedAt, Instant(storedAt));
        // The saved position has to win over the planted 100 even where the save carried the
        // earlier date.
        QCOMPARE(stored(QStringLiteral("movie-1"))->position, 300.0);
        // Another device's row is read, never changed.
        for (const WatchProgressRecord &row : rows()) {
            if (row.deviceID == QLatin1String("A"))
                QCOMPARE(row.updatedAt, Instant(otherRowAt));
        }
    }

    void numbersThatCannotBeStoredBecomeZero_data()
    {
        QTest::addColumn<double>("value");
        QTest::newRow("negative") << -5.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void numbersThatCannotBeStoredBecomeZero()
    {
        QFETCH(double, value);
        WatchProgress progress = progressAt(movie(1), 100, 1000);
        // Both numbers are replaced after construction, so each is checked on its own way into the
        // store. The save itself must succeed; only the bad numbers turn into zero.
        progress.position = value;
        progress.duration = value;
        awaitTask(repository().saveProgress(progress, kProfile));
        QCOMPARE(stored(QStringLiteral("movie-1"))->position, 0.0);
        QCOMPARE(stored(QStringLiteral("movie-1"))->duration, 0.0);
    }

    // Each row damages one column. The text values rely on SQLite keeping text in a column meant
    // for numbers. "movie-7" is a proper key but does not fit a row whose stream ID is 8, so it
    // counts as unreadable too.
    void unreadableRowsAreSkipped_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("unknown kind") << QStringLiteral("kindRawValue") << QVariant(QStringLiteral("show"));
        QTest::newRow("empty key") << QStringLiteral("key") << QVariant(QStringLiteral(""));
        QTest::newRow("key of another stream") << QStringLiteral("key") << QVariant(QStringLiteral("movie-7"));
        QTest::newRow("negative position") << QStringLiteral("position") << QVariant(-1.0);
        QTest::newRow("position is text") << QStringLiteral("position") << QVariant(QStringLiteral("weit"));
        QTest::newRow("infinite duration")
            << QStringLiteral("duration") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("date is text") << QStringLiteral("updatedAt") << QVariant(QStringLiteral("gestern"));
    }

    void unreadableRowsAreSkipped()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        // Undamaged, movie-8 would answer 200 from device B. Once that row is skipped the older
        // row of device A must step in with 100, and movie-9 must be untouched.
        insertRow(QStringLiteral("A"), progressAt(movie(8), 100, 1000));
        insertRow(QStringLiteral("B"), progressAt(movie(8), 200, 2000));
        insertRow(QStringLiteral("A"), progressAt(movie(9), 300, 3000));
        // Only the newer row of movie-8 is damaged; the column name is our own.
        execute(QStringLiteral("UPDATE WatchProgressRecord SET %1 = ? WHERE deviceID = 'B'").arg(column), { value });
        QCOMPARE(stored(QStringLiteral("movie-8"))->position, 100.0);
        // Newest first: movie-9 is dated 3000, the remaining movie-8 row 1000.
        QCOMPARE(keys(awaitTask(repository().allProgress(kProfile))),
            QStringList({ QStringLiteral("movie-9"), QStringLiteral("movie-8") }));
        QCOMPARE(awaitTask(repository().continueWatching(kProfile, 20)).size(), 2);
    }

    void addressesAreDroppedAndBadPostersReadAsNone()
    {
        PlaybackTarget target = movie(1);
        target.directURL = Url::parse(QStringLiteral("http://example.test/movie/u/p/1.mkv"));
        target.posterURL = Url::parse(QStringLiteral("https://img.example.test/1.jpg"));
        awaitTask(repository().saveProgress(progressAt(target, 100, 1000), kProfile));
        QVERIFY(!rows().first().directURLString);
        // With the direct address removed, the whole target is compared, so everything else in it,
        // the poster included, has to survive the save.
        target.directURL.reset();
        QCOMPARE(stored(QStringLiteral("movie-1"))->target, target);

        // No WHERE is needed, as the table holds one row. A bad poster address costs only the
        // poster; the entry itself stays readable, unlike one with a bad position or date.
        execute(QStringLiteral("UPDATE WatchProgressRecord SET posterURLString = 'bild://[kaputt'"));
        QVERIFY(!stored(QStringLiteral("movie-1"))->target.posterURL);
    }

    void anUnclaimedRowIsTakenOver()
    {
        // A row planted with a default-constructed device ID belongs to nobody yet. The first
        // device to save the same key takes it over, so the count stays at 1 instead of growing to
        // 2.
        insertRow(QString(), progressAt(movie(1), 100, 1000));
        awaitTask(repository().saveProgress(progressAt(movie(1), 200, 2000), kProfile));
        QCOMPARE(rows().size(), 1);
        QCOMPARE(rows().first().deviceID, kThisDevice);

        // A second repository on the same store plays another device. The row now has an owner, so
        // this save adds a row of its own, and as the newest it wins with 300.
        PersistedProgressRepository other(repository().actor(), QStringLiteral("DEVICE-C"));
        awaitTask(other.saveProgress(progressAt(movie(1), 300, 3000), kProfile));
        QCOMPARE(rows().size(), 2);
        QCOMPARE(stored(QStringLiteral("movie-1"))->position, 300.0);
    }

    void twoRowsOfThisDeviceReadAndSaveAsOne()
    {
        // The table accepts two rows with the same device and key, so reading must merge them and
        // saving must cope with both. The save carries 500 yet ends at 2000.001, just after the
        // newer of the two, and neither adds a third row nor removes one.
        insertRow(kThisDevice, progressAt(movie(1), 100, 1000));
        insertRow(kThisDevice, progressAt(movie(1), 200, 2000));
        QCOMPARE(awaitTask(repository().allProgress(kProfile)).size(), 1);
        awaitTask(repository().saveProgress(progressAt(movie(1), 300, 500), kProfile));
        QCOMPARE(rows().size(), 2);
        QCOMPARE(stored(QStringLiteral("movie-1"))->position, 300.0);
        QCOMPARE(stored(QStringLiteral("movie-1"))->updatedAt, Instant(2000.001));
    }

    void clearingStamps_data()
    {
        QTest::addColumn<bool>("withProfile");
        QTest::newRow("with a profile record") << true;
        QTest::newRow("without a profile record") << false;
    }

    // Rows are deleted with or without a profile record, but the stamp has nowhere to go without
    // one and reads as nullopt.
    void clearingStamps()
    {
        QFETCH(bool, withProfile);
        if (withProfile)
            addProfile();
        insertRow(QStringLiteral("A"), progressAt(movie(1), 100, 1000));
        // The clock stands still between the two clearings. The first leaves kNow as the stamp,
        // the second kNow plus 0.001, because a stamp has to be later than the one before.
        awaitTask(repository().clearProgress(kProfile));
        QVERIFY(rows().isEmpty());
        QCOMPARE(repository().actor()->executor().readBlocking(
                     [&](StoreConnection &) { return repository().actor()->progressClearedAt(kProfile); }),
            withProfile ? std::optional<Instant>(kNow) : std::nullopt);
        // A second clearing within the same millisecond still moves the stamp on.
        awaitTask(repository().clearProgress(kProfile));
        QCOMPARE(repository().actor()->executor().readBlocking(
                     [&](StoreConnection &) { return repository().actor()->progressClearedAt(kProfile); }),
            withProfile ? std::optional<Instant>(kNow.addingSeconds(0.001)) : std::nullopt);
    }

    void continueWatchingStopsAtItsLimit()
    {
        // 25 qualifying entries after one episode per series: 22 movies and 3 series.
        for (int i = 0; i < 22; ++i)
            insertRow(QStringLiteral("A"), progressAt(movie(i), 60, 1000 + i));
        // Two episodes for each of the series 7, 8 and 9. The newer ones, 200 to 202, are dated
        // 3000 to 3002 and stand for their series; 100 to 102 must not appear.
        for (int i = 0; i < 3; ++i) {
            insertRow(QStringLiteral("A"), progressAt(episode(100 + i, 7 + i), 60, 2000 + i));
            insertRow(QStringLiteral("A"), progressAt(episode(200 + i, 7 + i), 60, 3000 + i));
        }
        const QList<WatchProgress> found = awaitTask(repository().continueWatching(kProfile, 20));
        QCOMPARE(found.size(), 20);
        QCOMPARE(keys(found).mid(0, 4),
            QStringList({ QStringLiteral("episode-202"), QStringLiteral("episode-201"), QStringLiteral("episode-200"),
                QStringLiteral("movie-21") }));
        // Three episodes leave 17 of the 20 places to movies, newest first: movie-21 down to
        // movie-5.
        QCOMPARE(found.last().target.key(), QStringLiteral("movie-5"));
    }
};

// Supplies a main() with a core application only, so the test needs no display. The moc file is
// included below because the class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(ProgressStoreTest)
#include "ProgressStoreTest.moc"
