/*
 * Runs a persisted profile repository against a real SQLite file and checks how it lists, updates
 * and deletes profiles and how it keeps the resume point of each. Before each test the database
 * files are deleted, the clock is set and the repository is opened. Rows that the public calls
 * would not write, such as two with one id or one of an unknown kind, are inserted with raw SQL
 * through the repository's executor. Results are read through the repository and, where it hides
 * something, from the records themselves. The stamp rule is also tested on its own, as a plain
 * function without the database.
 */
#include "Core/Rules/ContentIdentity.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/UpdateStamp.h"
#include "Data/UserData/UserDataValues.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

#include <limits>

// What the real profile store adds to the contract: rows that share an id, kinds it does not
// know, the stamps of the resume point, and reopening.

namespace {

// Every profile here has this id, so adding a second one updates the first, and two rows with one
// id arise only through insertRow().
const QUuid kID = QUuid::fromString(QStringLiteral("5a0c3e55-1d2b-4f0e-9c41-7b9d2e6f1a03"));
// The half second makes a stamp that was cut to whole seconds fail the comparison.
const Instant kNow(1'750'000'000.5);

Profile profile(const QString &name, ProfileKind kind = ProfileKind::m3u, std::optional<QString> fingerprint = {})
{
    return Profile { kID, name, kind, std::move(fingerprint) };
}

} // namespace

class ProfileStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Held outside the repository, so the same clock and its current time carry over when the
    // store is reopened.
    std::shared_ptr<ManualClock> m_clock;
    std::optional<PersistedProfileRepository> m_repository;

    PersistedProfileRepository &repository() { return *m_repository; }

    // The old repository is released first; assignment alone would open the new one on the same
    // file while the old one still existed. In init() the optional is already empty and the reset
    // does nothing. The files are not touched, so stored rows remain.
    void reopen()
    {
        m_repository.reset();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder.path();
        m_repository = PersistedProfileRepository::open(configuration, m_clock);
    }

    // A row as another device or an older version may have left it.
    void insertRow(const QString &name, const QString &kind, double createdAt,
        std::optional<QString> lastChannelID = std::nullopt, std::optional<double> stamp = std::nullopt,
        std::optional<double> timeshift = std::nullopt)
    {
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SqlStatement statement = db.prepare(
                QStringLiteral("INSERT INTO ProfileRecord (id, name, kindRawValue, createdAt, lastChannelID, "
                               "lastChannelUpdatedAt, lastTimeshiftInstant) VALUES (?, ?, ?, ?, ?, ?, ?)"));
            // An absent stamp or time shift is passed as a null value of type double and not as 0,
            // which would be a real instant.
            statement.bind(0, UserDataValues::uuid(kID))
                .bind(1, name)
                .bind(2, kind)
                .bind(3, QVariant(createdAt))
                .bind(4, lastChannelID)
                .bind(5, stamp ? QVariant(*stamp) : QVariant(QMetaType::fromType<double>()))
                .bind(6, timeshift ? QVariant(*timeshift) : QVariant(QMetaType::fromType<double>()))
                .exec();
        });
    }

    // Joins name and stored kind, as in "Fremd/dvb", to show rows that profiles() leaves out:
    // duplicates of an id and kinds it does not know. Records are expected oldest first.
    QStringList rowNames()
    {
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            QStringList names;
            for (const ProfileRecord &record : ProfileRecord::fetchAll(db))
                names.append(record.name + u'/' + record.kindRawValue);
            return names;
        });
    }

    // Reads the column itself, because a cleared resume point keeps its stamp although
    // liveResumeState() no longer returns anything. With no row, value(0) gives a default record
    // instead of reading past the end.
    std::optional<Instant> storedStamp()
    {
        return repository().actor()->executor().readBlocking(
            [](StoreConnection &db) { return ProfileRecord::fetch(db, kID, 1).value(0).lastChannelUpdatedAt; });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("UserData.sqlite") + suffix));
        // The clock has to exist before reopen(), which hands it to the repository.
        m_clock = std::make_shared<ManualClock>(kNow);
        reopen();
    }

    void cleanup() { m_repository.reset(); }

    // The newer row is inserted first, so it is the creation time, 1000 against 2000, that selects
    // "Älter" and not the order of insertion. Updates change that row alone and leave "Neuer" as
    // it was, but deleting removes both.
    void rowsSharingAnIdActOnTheOldest()
    {
        insertRow(QStringLiteral("Neuer"), QStringLiteral("xtream"), 2000, QStringLiteral("m3u-neu"), 50);
        insertRow(QStringLiteral("Älter"), QStringLiteral("m3u"), 1000, QStringLiteral("m3u-alt"), 40);
        QCOMPARE(awaitTask(repository().profiles()), QList<Profile>({ profile(QStringLiteral("Älter")) }));
        QCOMPARE(awaitTask(repository().liveResumeState(kID))->channelID, QStringLiteral("m3u-alt"));

        awaitTask(repository().addProfile(profile(QStringLiteral("Umbenannt"), ProfileKind::xtream)));
        // 60 is later than the 40 stored in the older row, so the stamp is taken as given.
        awaitTask(repository().saveLiveResumeState(LiveResumeState { QStringLiteral("m3u-z"), {}, Instant(60) }, kID));
        QCOMPARE(rowNames(), QStringList({ QStringLiteral("Umbenannt/xtream"), QStringLiteral("Neuer/xtream") }));
        QCOMPARE(awaitTask(repository().liveResumeState(kID))->channelID, QStringLiteral("m3u-z"));

        awaitTask(repository().deleteProfile(kID));
        QVERIFY(rowNames().isEmpty());
    }

    // A row of kind "dvb" is left out of the list, yet its resume point can still be read. Adding
    // a profile with the same id gives that row a known kind in place, so it is listed afterwards
    // and no second row appears.
    void unknownKindIsNotListedButCanBeUpdated()
    {
        insertRow(QStringLiteral("Fremd"), QStringLiteral("dvb"), 1000, QStringLiteral("m3u-a"));
        QVERIFY(awaitTask(repository().profiles()).isEmpty());
        QVERIFY(awaitTask(repository().liveResumeState(kID)));
        awaitTask(repository().addProfile(profile(QStringLiteral("Fremd"))));
        QCOMPARE(awaitTask(repository().profiles()), QList<Profile>({ profile(QStringLiteral("Fremd")) }));
        QCOMPARE(rowNames(), QStringList({ QStringLiteral("Fremd/m3u") }));
    }

    void addingKeepsCreationAndResumePoint()
    {
        awaitTask(repository().addProfile(profile(QStringLiteral("A"), ProfileKind::xtream, QStringLiteral("fp"))));
        const LiveResumeState state { QStringLiteral("m3u-1"), Instant(500), Instant(600) };
        awaitTask(repository().saveLiveResumeState(state, kID));
        // The second add happens 100 seconds later, so a creation time that was overwritten would
        // differ from kNow.
        m_clock->setNow(kNow.addingSeconds(100));
        awaitTask(repository().addProfile(profile(QStringLiteral("B"))));
        QCOMPARE(awaitTask(repository().liveResumeState(kID)), std::optional<LiveResumeState>(state));
        const QList<ProfileRecord> rows = repository().actor()->executor().readBlocking(
            [](StoreConnection &db) { return ProfileRecord::fetchAll(db); });
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().createdAt, kNow);
        // The second profile came without a fingerprint; a missing one leaves the stored value in
        // place and does not clear it.
        QCOMPARE(rows.first().sourceFingerprint, std::optional<QString>(QStringLiteral("fp")));
    }

    // The stamp saved is the later of the given one and the stored one plus a millisecond, so it
    // always moves forward. Given 50 against a stored 100, the result is 100.001.
    void resumePointStamp_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("expected");
        const std::optional<double> none;
        QTest::newRow("first save") << none << 100.0 << 100.0;
        QTest::newRow("later than the stored stamp") << std::optional<double>(100) << 200.0 << 200.0;
        QTest::newRow("earlier than the stored stamp") << std::optional<double>(100) << 50.0 << 100.001;
        QTest::newRow("the same date again") << std::optional<double>(100) << 100.0 << 100.001;
        // 100.0005 is later than 100 but by less than a millisecond, so it is raised to 100.001 as
        // well.
        QTest::newRow("within the millisecond") << std::optional<double>(100) << 100.0005 << 100.001;
    }

    void resumePointStamp()
    {
        QFETCH(std::optional<double>, stored);
        QFETCH(double, given);
        QFETCH(double, expected);
        insertRow(QStringLiteral("A"), QStringLiteral("m3u"), 1, QStringLiteral("m3u-a"), stored);
        awaitTask(
            repository().saveLiveResumeState(LiveResumeState { QStringLiteral("m3u-b"), {}, Instant(given) }, kID));
        // The column and the returned state must agree: a caller reads back the stamp that was
        // stored, which may differ from the one it passed.
        QCOMPARE(storedStamp(), std::optional<Instant>(Instant(expected)));
        QCOMPARE(awaitTask(repository().liveResumeState(kID))->updatedAt, Instant(expected));
    }

    // Clearing has no stamp of its own and takes the clock's time under the same rule. If the
    // stored stamp is 60 seconds ahead of the clock, the result is that stamp plus a millisecond,
    // not the current time.
    void clearingStampsTheCurrentTime_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<double>("expected");
        QTest::newRow("stored stamp is older") << std::optional<double>(100) << kNow.secondsSince1970;
        QTest::newRow("stored stamp is ahead")
            << std::optional<double>(kNow.secondsSince1970 + 60) << kNow.secondsSince1970 + 60.001;
    }

    void clearingStampsTheCurrentTime()
    {
        QFETCH(std::optional<double>, stored);
        QFETCH(double, expected);
        // The row starts with both a channel and a time shift of 5, so that clearing has both to
        // remove.
        insertRow(QStringLiteral("A"), QStringLiteral("m3u"), 1, QStringLiteral("m3u-a"), stored, 5);
        awaitTask(repository().saveLiveResumeState(std::optional<LiveResumeState>(), kID));
        QVERIFY(!awaitTask(repository().liveResumeState(kID)));
        // The stamp outlives the channel, so a later save still has an earlier time to be measured
        // against.
        QCOMPARE(storedStamp(), std::optional<Instant>(Instant(expected)));
        const QList<ProfileRecord> rows = repository().actor()->executor().readBlocking(
            [](StoreConnection &db) { return ProfileRecord::fetchAll(db); });
        QVERIFY(!rows.first().lastChannelID);
        QVERIFY(!rows.first().lastTimeshiftInstant);
    }

    // A channel is what makes a resume point: without one, the stamp and time shift yield nothing.
    // A missing stamp reads as the distant past.
    void storedResumePointReads_data()
    {
        QTest::addColumn<std::optional<QString>>("channel");
        QTest::addColumn<std::optional<double>>("stamp");
        QTest::addColumn<std::optional<double>>("timeshift");
        QTest::addColumn<std::optional<LiveResumeState>>("expected");
        const std::optional<double> none;
        const QString address = QStringLiteral("http://example.test/live/1.ts");
        QTest::newRow("time shift without a channel") << std::optional<QString>() << std::optional<double>(10)
                                                      << std::optional<double>(5) << std::optional<LiveResumeState>();
        QTest::newRow("no stamp") << std::optional<QString>(QStringLiteral("m3u-a")) << none << none
                                  << std::optional<LiveResumeState>(
                                         LiveResumeState { QStringLiteral("m3u-a"), {}, UserDataValues::kDistantPast });
        // The expected channel comes from migrateChannelID() itself, so this row checks that
        // reading applies the migration, not what the migrated form looks like.
        QTest::newRow("address form") << std::optional<QString>(address) << std::optional<double>(10)
                                      << std::optional<double>(5)
                                      << std::optional<LiveResumeState>(LiveResumeState {
                                             ContentIdentity::migrateChannelID(address), Instant(5), Instant(10) });
        // An address without a host is returned exactly as stored.
        QTest::newRow("no host") << std::optional<QString>(QStringLiteral("file:///tmp/a.ts"))
                                 << std::optional<double>(10) << none
                                 << std::optional<LiveResumeState>(
                                        LiveResumeState { QStringLiteral("file:///tmp/a.ts"), {}, Instant(10) });
    }

    // The raw column is compared with the inserted channel after the read. The row in address form
    // matters most here, since its returned channel is the migrated one and writing that back
    // would be noticed.
    void storedResumePointReads()
    {
        QFETCH(std::optional<QString>, channel);
        QFETCH(std::optional<double>, stamp);
        QFETCH(std::optional<double>, timeshift);
        QFETCH(std::optional<LiveResumeState>, expected);
        insertRow(QStringLiteral("A"), QStringLiteral("m3u"), 1, channel, stamp, timeshift);
        QCOMPARE(awaitTask(repository().liveResumeState(kID)), expected);
        // Reading rewrites nothing.
        QCOMPARE(repository().actor()->executor().readBlocking(
                     [](StoreConnection &db) { return ProfileRecord::fetch(db, kID).value(0).lastChannelID; }),
            channel);
    }

    // A time shift that is not a number is dropped and an infinite stamp is replaced by the
    // clock's time, but the channel is still saved.
    void instantsThatAreNoNumberAreNotStored()
    {
        // The profile must exist first, because a resume point for an unknown id is not stored.
        awaitTask(repository().addProfile(profile(QStringLiteral("A"))));
        const double nan = std::numeric_limits<double>::quiet_NaN();
        awaitTask(repository().saveLiveResumeState(
            LiveResumeState { QStringLiteral("m3u-a"), Instant(nan), Instant(std::numeric_limits<double>::infinity()) },
            kID));
        QCOMPARE(awaitTask(repository().liveResumeState(kID)),
            std::optional<LiveResumeState>(LiveResumeState { QStringLiteral("m3u-a"), {}, kNow }));
    }

    // Saving for an id without a row finishes normally and does not create one.
    void unknownProfileIsLeftAlone()
    {
        awaitTask(repository().saveLiveResumeState(LiveResumeState { QStringLiteral("m3u-a"), {}, Instant(1) }, kID));
        QVERIFY(rowNames().isEmpty());
    }

    // Absent earlier stamps are ignored, and the latest of the others decides. Given 10 with 20
    // and 30 earlier, the result is 30.001; given 40 it stays 40, without an added millisecond.
    void stampRule_data()
    {
        QTest::addColumn<double>("given");
        QTest::addColumn<std::optional<double>>("first");
        QTest::addColumn<std::optional<double>>("second");
        QTest::addColumn<double>("expected");
        const std::optional<double> none;
        QTest::newRow("nothing earlier") << 10.0 << none << none << 10.0;
        QTest::newRow("latest earlier wins")
            << 10.0 << std::optional<double>(20) << std::optional<double>(30) << 30.001;
        QTest::newRow("given is later") << 40.0 << std::optional<double>(20) << std::optional<double>(30) << 40.0;
    }

    void stampRule()
    {
        QFETCH(double, given);
        QFETCH(std::optional<double>, first);
        QFETCH(std::optional<double>, second);
        QFETCH(double, expected);
        // Turns an absent number into an absent instant, so that "none" in the table reaches the
        // rule as no earlier stamp and not as 0.
        const auto instant
            = [](std::optional<double> v) { return v ? std::optional<Instant>(Instant(*v)) : std::nullopt; };
        QCOMPARE(nextUpdateStamp(Instant(given), { instant(first), instant(second) }), Instant(expected));
    }

    void profilesSurviveReopening()
    {
        awaitTask(repository().addProfile(profile(QStringLiteral("A"), ProfileKind::xtream, QStringLiteral("fp"))));
        awaitTask(
            repository().saveLiveResumeState(LiveResumeState { QStringLiteral("m3u-a"), Instant(3), Instant(4) }, kID));
        // Nothing deletes the files between the two openings, so what follows can only come from
        // disk. Kind, fingerprint, time shift and stamp must all return unchanged.
        reopen();
        QCOMPARE(awaitTask(repository().profiles()),
            QList<Profile>({ profile(QStringLiteral("A"), ProfileKind::xtream, QStringLiteral("fp")) }));
        QCOMPARE(awaitTask(repository().liveResumeState(kID)),
            std::optional<LiveResumeState>(LiveResumeState { QStringLiteral("m3u-a"), Instant(3), Instant(4) }));
    }
};

// The tasks are awaited under a QCoreApplication, without a graphical session.
QTEST_GUILESS_MAIN(ProfileStoreTest)
#include "ProfileStoreTest.moc"
