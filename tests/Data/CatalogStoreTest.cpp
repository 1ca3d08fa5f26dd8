/*
 * Exercises the catalog repository on a real SQLite file, through its public operations and, where
 * a case needs damaged or old data, through SQL run on the store's own executor. Each case starts
 * from an empty file and a clock set to a fixed time; the folder alone is shared. Imports save
 * rows in batches of 2000 and become visible in one closing transaction, which many cases probe by
 * counting rows that no current import owns. Reopening drops the repository with its caches, so
 * later reads show what is really on disk.
 */
#include "Core/Runtime/CancellationToken.h"
#include "Data/Catalog/ChannelNumbersRecord.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Store/StoreError.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QTemporaryDir>
#include <QtTest>

// What the real catalog store adds to the contract: how rows are stored and read back, batches,
// the closing transaction, delete-all during an import, stored number maps and reopening.

using namespace ContractCaseSupport;

namespace {

// Ids count from 0 and numbers from 1, so prefix "n" gives n0 with number 1 and n5 with number 6.
// The channels are dealt out to the groups in turn.
QList<Channel> numberedChannels(int count, const QString &prefix, int groups = 7)
{
    QList<Channel> result;
    for (int i = 0; i < count; ++i)
        result.append(channel(prefix + QString::number(i), QStringLiteral("Gruppe %1").arg(i % groups), i + 1));
    return result;
}

// A null failure, meaning that the task succeeded, gives false, as does every other kind of
// exception.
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

// Keeps the order in which the store returned the groups, so comparisons check that order as well
// as the counts.
QStringList groupList(const QList<ChannelGroup> &groups)
{
    QStringList result;
    for (const ChannelGroup &group : groups)
        result.append(group.name + QLatin1Char('=') + QString::number(group.channelCount));
    return result;
}

} // namespace

class CatalogStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Shared with every repository opened in a case, so a case can move the time on and see which
    // import stamped the catalog.
    std::shared_ptr<ManualClock> m_clock;
    std::optional<PersistedCatalogRepository> m_repository;

    // Valid only between reopen() and the reset in cleanup(); the optional is dereferenced without
    // a check.
    PersistedCatalogRepository &repository() { return *m_repository; }

    void reopen()
    {
        // The old repository goes first, so that the file is closed before it is opened again and
        // nothing cached in memory carries over.
        m_repository.reset();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("Catalog");
        configuration.folder = m_folder.path();
        m_repository = PersistedCatalogRepository::open(configuration, m_clock);
    }

    // Waits until the import has completed, and an import that fails here fails the case. Cases
    // that expect a failure or need the import still running start it themselves.
    void import(QList<Channel> channels, QUuid profile = kProfile)
    {
        awaitTask(repository().importChannels(profile, FakeStreams::of(std::move(channels))));
    }

    // Runs SQL on the store's own executor, beside the repository's operations.
    void execute(const QString &sql, const QVariantList &values = {})
    {
        // The call returns only after the statement has run, so values captured by reference stay
        // alive. Values are bound from index 0 in the order of the question marks.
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
            // A result of -1 means that the query gave no row, which no real count can be mistaken
            // for.
            return statement.next() ? statement.int64(0) : qint64(-1);
        });
    }

    // Every table that holds channels: the one shared by the catalogs stored before imports had
    // tables of their own, and each import's own.
    QStringList channelTables()
    {
        // The list is read afresh on every call because imports create tables and remove them
        // again.
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            SqlStatement statement = db.prepare(QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'ChannelRecord*' ORDER BY name"));
            statement.exec();
            QStringList names;
            while (statement.next())
                names.append(statement.text(0));
            return names;
        });
    }

    // The channel rows stored in all of them, those that meet the condition (" WHERE ...") when given.
    qint64 channelRows(const QString &condition = QString())
    {
        qint64 total = 0;
        for (const QString &table : channelTables())
            total += count(QStringLiteral("SELECT count(*) FROM ") + table + condition);
        return total;
    }

    // Counts rows whose import is not named by any profile's state record: saved batches of an
    // import that has not completed, or leftovers of one that failed. The match is by import id
    // alone, whatever the profile.
    qint64 rowsOutsideCurrentImport()
    {
        return channelRows(QStringLiteral(" WHERE importID NOT IN (SELECT importID FROM CatalogStateRecord)"));
    }

    // Walks the groups in stored order and appends the channels of each, so the result is ordered
    // by group first and within a group as the store returns them.
    QList<Channel> everyChannel(QUuid profile = kProfile)
    {
        QList<Channel> result;
        for (const ChannelGroup &group : awaitTask(repository().groups(profile)))
            result += awaitTask(repository().channelsInGroup(profile, group.name, 100000));
        return result;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The write-ahead log and its index are removed along with the database, since a log left
        // from the previous case does not belong to the new file.
        QFile::remove(m_folder.filePath(QStringLiteral("Catalog.sqlite")));
        QFile::remove(m_folder.filePath(QStringLiteral("Catalog.sqlite-wal")));
        QFile::remove(m_folder.filePath(QStringLiteral("Catalog.sqlite-shm")));
        // The quarter second lets the cases check that the update time keeps its fraction when
        // stored.
        m_clock = std::make_shared<ManualClock>(Instant(1'750'000'000.25));
        reopen();
    }

    // Closes the store after each case, so that init() can delete files nobody has open.
    void cleanup() { m_repository.reset(); }

    void channelReadsBackAsItWasStored_data()
    {
        QTest::addColumn<Channel>("stored");
        Channel full = channel(
            QStringLiteral("full"), QStringLiteral("News"), 7, QStringLiteral("srf1.ch"), QStringLiteral("SRF 1"));
        full.logoURL = Url::parse(QStringLiteral("https://logos.example/srf1.png"));
        full.archiveDays = 7;
        full.catchupType = QStringLiteral("shift");
        full.catchupTemplate = QStringLiteral("?utc={utc}");
        QTest::newRow("every field") << full;
        // Zero is a legal stream number and must not come back as if it were missing.
        Channel portal = channel(QStringLiteral("p"), QStringLiteral("Sport"));
        portal.source = ChannelSource::xtream(0);
        QTest::newRow("stream number 0") << portal;
        Channel bare = channel(QStringLiteral("bare"), QString());
        QTest::newRow("empty group, nothing optional") << bare;
    }

    void channelReadsBackAsItWasStored()
    {
        QFETCH(Channel, stored);
        import({ stored });
        // The number from the source is only an input to the import: it is not read back, but
        // becomes the channel's number. A single channel without one gets 1, so "full" is expected
        // with 7 and "p" with 1.
        Channel expected = stored;
        expected.sourceNumber.reset();
        expected.number = stored.sourceNumber.value_or(1);
        QCOMPARE(awaitTask(repository().channel(stored.id, kProfile)), std::optional<Channel>(expected));
    }

    void unreadableRowsAreLeftOutAndCountAgainstTheLimit()
    {
        Channel logo
            = channel(QStringLiteral("c"), QStringLiteral("News"), 3, QStringLiteral("g"), QStringLiteral("Kanal C"));
        logo.logoURL = Url::parse(QStringLiteral("https://logos.example/c.png"));
        import(
            { channel(QStringLiteral("a"), QStringLiteral("News"), 1, QStringLiteral("h"), QStringLiteral("Kanal A")),
                channel(QStringLiteral("b"), QStringLiteral("News"), 2, QStringLiteral("g"), QStringLiteral("Kanal B")),
                logo });
        // Text that no longer parses as an address: a control character.
        for (const QString &table : channelTables()) {
            execute(QStringLiteral("UPDATE %1 SET urlString = ? WHERE channelID = 'b'").arg(table),
                { QStringLiteral("http://x/\x01") });
            // The bracket is never closed, so the logo address does not parse. Unlike a bad stream
            // address this costs only the logo, not the channel.
            execute(QStringLiteral("UPDATE %1 SET logoURLString = ? WHERE channelID = 'c'").arg(table),
                { QStringLiteral("http://[x") });
        }

        // The limit applies to the rows read, not to the channels returned: a limit of 2 reads a
        // and b, b is unreadable and only a is left. With 3 the list reaches c as well.
        QCOMPARE(ids(awaitTask(repository().channelsInGroup(kProfile, QStringLiteral("News"), 2))),
            QStringList({ QStringLiteral("a") }));
        QCOMPARE(ids(awaitTask(repository().channelsInGroup(kProfile, QStringLiteral("News"), 3))),
            QStringList({ QStringLiteral("a"), QStringLiteral("c") }));
        QVERIFY(!awaitTask(repository().channel(QStringLiteral("b"), kProfile)));
        QVERIFY(!awaitTask(repository().channelWithNumber(2, kProfile)));
        QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("kanal"), 30))),
            QStringList({ QStringLiteral("a"), QStringLiteral("c") }));
        // b stands first for "g" and gives no channel, so "g" has no entry although c would.
        QVERIFY(awaitTask(repository().channelsWithIDs({ QStringLiteral("g") }, kProfile)).isEmpty());
        const std::optional<Channel> withoutLogo = awaitTask(repository().channel(QStringLiteral("c"), kProfile));
        QVERIFY(withoutLogo);
        QVERIFY(!withoutLogo->logoURL);
    }

    // Only full batches of 2000 are saved before the end of the stream. 1999 channels therefore
    // leave nothing behind, 2000 leave one batch, and 4500 leave two while the last 500 are lost
    // with the failure.
    void failedImportLeavesItsSavedBatchesInvisible_data()
    {
        QTest::addColumn<int>("delivered");
        QTest::addColumn<qint64>("strayRows");
        QTest::newRow("1999") << 1999 << qint64(0);
        QTest::newRow("2000") << 2000 << qint64(2000);
        QTest::newRow("4500") << 4500 << qint64(4000);
    }

    void failedImportLeavesItsSavedBatchesInvisible()
    {
        QFETCH(int, delivered);
        QFETCH(qint64, strayRows);
        import({ channel(QStringLiteral("old"), QStringLiteral("Alt"), 4) });
        // The stream delivers its channels and then fails with the given error, which must reach
        // the caller unchanged.
        const std::exception_ptr failure
            = StartedTask<void>(repository().importChannels(kProfile,
                                    FakeStreams::of(numberedChannels(delivered, QStringLiteral("n")),
                                        FakeError::make(QStringLiteral("abgebrochen")))))
                  .failure();
        QCOMPARE(messageOf(failure), QStringLiteral("abgebrochen"));
        QCOMPARE(rowsOutsideCurrentImport(), strayRows);
        // The saved rows exist in the file, but readers follow the state record, which still names
        // the old import.
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("old=4") }));

        // The next completed import removes them.
        import({ channel(QStringLiteral("new"), QStringLiteral("Neu")) });
        QCOMPARE(rowsOutsideCurrentImport(), qint64(0));
        // The single row left is the new channel, so the row of the replaced catalog has gone too
        // and not just the stray batches.
        QCOMPARE(channelRows(), qint64(1));
    }

    void closingStepFailsWholeWhenTheNumbersCannotBeStored()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 1),
            channel(QStringLiteral("b"), QStringLiteral("News"), 2) });
        awaitTask(repository().setChannelNumber(40, QStringLiteral("a"), kProfile));
        // Moves the clock on, so that an update time written by the failed import would differ
        // from the first one.
        m_clock->setNow(Instant(1'750'000'100));

        // An id with a lone surrogate cannot be written as text: the map would read back
        // differently, so the import fails instead of storing an empty map.
        QList<Channel> broken = numberedChannels(2500, QStringLiteral("n"));
        // The broken id comes last, as channel 2501: the first 2000 rows are saved as a batch, and
        // the other 501 fall into the closing step.
        broken.append(channel(QStringLiteral("bad") + QChar(0xD800), QStringLiteral("News")));
        const std::exception_ptr failure
            = StartedTask<void>(repository().importChannels(kProfile, FakeStreams::of(broken))).failure();
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const StoreError &error) {
            QCOMPARE(error.errorCase(), StoreError::Case::encodingFailed);
        } catch (...) {
            QFAIL("not the store's error");
        }

        // Groups, numbers and update time are each checked, because the closing step writes all of
        // them and must undo all of them.
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile))), QStringList({ QStringLiteral("News=2") }));
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("b=2"), QStringLiteral("a=40") }));
        QCOMPARE(awaitTask(repository().lastUpdated(kProfile)), std::optional<Instant>(Instant(1'750'000'000.25)));
        // Only the first batch had been saved; the rows of the closing step went with it.
        QCOMPARE(rowsOutsideCurrentImport(), qint64(2000));
        // Repeats the check from disk, in case only the cached numbers had been kept intact.
        reopen();
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("b=2"), QStringLiteral("a=40") }));
    }

    void deleteAllDuringAnImportCancelsIt()
    {
        import({ channel(QStringLiteral("old"), QStringLiteral("Alt")) });
        import({ channel(QStringLiteral("other"), QStringLiteral("Andere")) }, kOtherProfile);
        // The gated stream hands over 2500 channels and holds back the last one until the gate
        // opens. That keeps the import running, with one batch saved, for as long as the case
        // needs.
        FakeStreams::Gate<Channel> gate;
        StartedTask<void> running(repository().importChannels(kProfile,
            gate.stream(numberedChannels(2500, QStringLiteral("n")),
                { channel(QStringLiteral("late"), QStringLiteral("Neu")) })));
        // A second import for the same profile, which has to wait behind the first. The deletion
        // must reach it too, or it would bring a catalog back after the user's data was deleted.
        StartedTask<void> waiting(repository().importChannels(
            kProfile, FakeStreams::of<Channel>({ channel(QStringLiteral("queued"), QStringLiteral("Neu")) })));
        // The first batch is saved before the deletion arrives.
        while (rowsOutsideCurrentImport() < 2000)
            QCoreApplication::processEvents();

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(running.failure());
        QVERIFY(isCancelled(running.failure()));
        QVERIFY(isCancelled(waiting.failure()));
        // The held channel is released only after the cancellation, to show that a late delivery
        // does not revive the import.
        gate.open();

        QVERIFY(awaitTask(repository().groups(kProfile)).isEmpty());
        QVERIFY(!awaitTask(repository().lastUpdated(kProfile)));
        QVERIFY(!awaitTask(repository().firstNumberedChannel(kProfile)));
        // Profiles are stored as the 16 bytes of the UUID, not as text, so the condition has to
        // bind the same form.
        const QByteArray profile = kProfile.toRfc4122();
        // Looks at the tables directly, because the queries above would also come back empty if
        // rows had merely become unreachable. The channel tables are listed again here, after the
        // deletion.
        for (const QString &table : channelTables()
                + QStringList({ QStringLiteral("GroupRecord"), QStringLiteral("CatalogStateRecord"),
                    QStringLiteral("ChannelNumbersRecord"), QStringLiteral("ChannelTableRecord") })) {
            const qint64 rows = repository().actor()->executor().readBlocking([&](StoreConnection &db) {
                SqlStatement statement = db.prepare(
                    QStringLiteral("SELECT count(*) FROM ") + table + QStringLiteral(" WHERE profileID = ?"));
                statement.bind(0, profile).exec();
                return statement.next() ? statement.int64(0) : qint64(-1);
            });
            QVERIFY2(rows == 0, qPrintable(table));
        }
        // The other profile was imported before the deletion and must come through it untouched.
        QCOMPARE(ids(everyChannel(kOtherProfile)), QStringList({ QStringLiteral("other") }));

        // An import that arrives afterwards is a fresh start.
        import({ channel(QStringLiteral("fresh"), QStringLiteral("Neu"), 9) });
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("fresh=9") }));
    }

    void queriesRunBetweenBatchesOfAnImportThatNeverWaits()
    {
        import({ channel(QStringLiteral("old"), QStringLiteral("Alt")) });
        // Shared between the case and the query's coroutine, so whichever ends last still finds
        // it. The optional stays empty until the query has been answered.
        auto answered = std::make_shared<std::optional<QList<ChannelGroup>>>();
        PersistedCatalogRepository *store = &repository();
        // A stream that always has its next channel at once: the query asked for half-way is
        // still answered before the import completes, from the previous import.
        int produced = 0;
        Stream<Channel> stream = Stream<Channel>::lazy([&produced, store, answered]() -> std::optional<Channel> {
            // At this point one batch of 2000 is saved and the second is being filled. The query
            // is only started here; it is answered when the import next gives way.
            if (produced == 2500)
                askForGroups(store, answered);
            if (produced == 10000)
                return std::nullopt;
            ++produced;
            return channel(QStringLiteral("n%1").arg(produced), QStringLiteral("Neu"));
        });
        awaitTask(repository().importChannels(kProfile, std::move(stream)));
        // The import task has completed, so an empty optional would mean that the query had to
        // wait for the whole import.
        QVERIFY(answered->has_value());
        // The answer shows the old catalog alone, with none of the rows already saved for the new
        // one.
        QCOMPARE(groupList(**answered), QStringList({ QStringLiteral("Alt=1") }));
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile))), QStringList({ QStringLiteral("Neu=10000") }));
    }

    void numbersSetWhileAnImportRunsCarryOver_data()
    {
        QTest::addColumn<int>("setAt");
        // 2500 falls within the second batch. 10000 is the end of the stream, where the change
        // arrives after the last channel has been read but before the closing step settles the
        // numbers.
        QTest::newRow("while the stream is read") << 2500;
        QTest::newRow("while the indexes are built") << 10000;
    }

    void numbersSetWhileAnImportRunsCarryOver()
    {
        QFETCH(int, setAt);
        import(numberedChannels(3000, QStringLiteral("n")));
        auto set = std::make_shared<bool>(false);
        PersistedCatalogRepository *store = &repository();
        // The number is set from the stream itself, so that it waits for the import's next turn:
        // between two batches, or, at the end of the stream, between the index builds.
        int produced = 0;
        Stream<Channel> stream = Stream<Channel>::lazy([&produced, setAt, store, set]() -> std::optional<Channel> {
            // The start of the edit comes before the end-of-stream check, so that the row with
            // 10000 also starts it before the stream ends.
            if (produced == setAt)
                setNumber(store, 9000, QStringLiteral("n5"), set);
            if (produced == 10000)
                return std::nullopt;
            return channel(QStringLiteral("n%1").arg(produced++), QStringLiteral("Neu"));
        });
        awaitTask(repository().importChannels(kProfile, std::move(stream)));
        // Makes sure the edit was carried out during the import and is not still queued behind it.
        QVERIFY(*set);
        QCOMPARE(awaitTask(repository().channelWithNumber(9000, kProfile))->id, QStringLiteral("n5"));
        // n5 had number 6 and n6 has 7: moving one channel leaves its neighbour where it was.
        QCOMPARE(awaitTask(repository().channelWithNumber(7, kProfile))->id, QStringLiteral("n6"));
        reopen();
        QCOMPARE(awaitTask(repository().channelWithNumber(9000, kProfile))->id, QStringLiteral("n5"));
        // The number n5 gave up stays free; none of the 7000 channels that are new in this import
        // was given it.
        QVERIFY(!awaitTask(repository().channelWithNumber(6, kProfile)));
    }

    // One unusable value discards the whole map. In the rows with a fraction or a string, b has a
    // proper 2 and still loses it, so a map is never read in part.
    void storedNumberMapsThatDoNotDecodeReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not JSON") << QByteArray("{\"a\":");
        QTest::newRow("an array") << QByteArray("[1,2]");
        QTest::newRow("a fraction") << QByteArray("{\"a\":1.5,\"b\":2}");
        QTest::newRow("a string") << QByteArray("{\"a\":\"1\",\"b\":2}");
    }

    void storedNumberMapsThatDoNotDecodeReadAsEmpty()
    {
        QFETCH(QByteArray, data);
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 1),
            channel(QStringLiteral("b"), QStringLiteral("News"), 2) });
        // Reopened, so that the map is read from the file and not from the cache.
        reopen();
        // The statement has no condition and changes the map of every profile; this case has only
        // one.
        execute(QStringLiteral("UPDATE ChannelNumbersRecord SET data = ?"), { data });
        // A dash stands for a channel without a number. The channels themselves stay readable when
        // their map is not.
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("a=-"), QStringLiteral("b=-") }));
        QVERIFY(!awaitTask(repository().firstNumberedChannel(kProfile)));
        // Nothing to swap with: a channel without a number cannot be given one.
        awaitTask(repository().setChannelNumber(5, QStringLiteral("a"), kProfile));
        QVERIFY(!awaitTask(repository().channelWithNumber(5, kProfile)));
        // Renumbering writes a readable map again.
        awaitTask(repository().renumberByGroups({}, kProfile));
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("a=1"), QStringLiteral("b=2") }));
    }

    void numberMapRoundTripsThroughItsStoredForm()
    {
        // Keys need escaping (quote, backslash, line break) or lie outside ASCII. The value
        // 9007199254740993 is 2 to the power of 53 plus 1, which a double cannot hold, so a detour
        // through floating point would change it.
        const QHash<QString, qint64> numbers { { QStringLiteral("m3u-1a"), 1 },
            { QStringLiteral("Zürich \"HD\"\\\n"), 12000 }, { QStringLiteral("big"), Q_INT64_C(9007199254740993) },
            { QStringLiteral("emoji \U0001F4FA"), 4 } };
        const std::optional<QByteArray> data = ChannelNumbersRecord::encode(numbers);
        QVERIFY(data);
        QVERIFY(!data->contains(' ') || data->contains("Zürich"));
        QCOMPARE(ChannelNumbersRecord::decode(*data), numbers);
        // An empty map is written as an object without entries, not as empty data, which would
        // count as undecodable.
        QCOMPARE(ChannelNumbersRecord::encode({}), std::optional<QByteArray>("{}"));
        QVERIFY(ChannelNumbersRecord::decode("{}").isEmpty());
        // Half a surrogate pair has no UTF-8 form, so encoding reports failure instead of writing
        // a changed key.
        QVERIFY(!ChannelNumbersRecord::encode({ { QStringLiteral("x") + QChar(0xDC00), 1 } }));

        QHash<QString, qint64> large;
        // A map of 5000 entries whose keys all contain quotes. The numbers run from -2000 to
        // 12997, so both signs are covered at size.
        for (int i = 0; i < 5000; ++i)
            large.insert(QStringLiteral("channel-%1 \"%2\"").arg(i).arg(i % 7), i * 3 - 2000);
        const std::optional<QByteArray> written = ChannelNumbersRecord::encode(large);
        QVERIFY(written);
        QCOMPARE(ChannelNumbersRecord::decode(*written), large);
    }

    void numberMapReadsTheSameByEitherPath_data()
    {
        // There is no column for the expected map, since a row only asserts that both ways of
        // reading agree. Malformed input belongs here as much as valid input.
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("written form") << QByteArray("{\"m3u-1a\":1,\"b\":-7,\"c\":0,\"d\":-0}");
        QTest::newRow("escapes it writes") << QByteArray("{\"a\\\"b\\\\c\\u000a\\u001F\":3}");
        QTest::newRow("other escapes") << QByteArray("{\"a\\nb\\u00e9\\u20ac\":3}");
        // The bytes are written as hex escapes. Such an escape takes in every hex digit that
        // follows, so it works here because the next letter is r; a letter from a to f would be
        // swallowed.
        QTest::newRow("raw UTF-8 key") << QByteArray("{\"Z\xc3\xbcrich\":3}");
        QTest::newRow("empty key") << QByteArray("{\"\":3}");
        // These are the limits of a signed 64-bit integer; the next row goes one past the upper
        // limit.
        QTest::newRow("extremes") << QByteArray("{\"hi\":9223372036854775807,\"lo\":-9223372036854775808}");
        QTest::newRow("too large") << QByteArray("{\"a\":9223372036854775808}");
        QTest::newRow("leading zero") << QByteArray("{\"a\":01}");
        QTest::newRow("minus alone") << QByteArray("{\"a\":-}");
        QTest::newRow("repeated key") << QByteArray("{\"a\":1,\"a\":2}");
        QTest::newRow("trailing comma") << QByteArray("{\"a\":1,}");
        QTest::newRow("after the end") << QByteArray("{\"a\":1}x");
        QTest::newRow("unclosed") << QByteArray("{\"a\":1");
        QTest::newRow("raw control") << QByteArray("{\"a\tb\":1}");
        QTest::newRow("a fraction") << QByteArray("{\"a\":1.5}");
    }

    // Maps in the form the store writes are read by a fast path; anything else goes to the full
    // parser. The same map with a space after the brace always takes the full parser, so both
    // must answer alike for every input.
    void numberMapReadsTheSameByEitherPath()
    {
        QFETCH(QByteArray, data);
        QByteArray spaced = data;
        // Position 1 is just behind the opening brace, where JSON allows white space, so the
        // meaning of the data stays the same.
        spaced.insert(1, ' ');
        QCOMPARE(ChannelNumbersRecord::decode(data), ChannelNumbersRecord::decode(spaced));
    }

    void twoChannelsSharingAStoredNumberBothShowIt()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 1),
            channel(QStringLiteral("b"), QStringLiteral("News"), 2) });
        // The repository has to drop its cached map before the stored one is replaced, or the
        // reads below would still show 1 and 2.
        reopen();
        execute(QStringLiteral("UPDATE ChannelNumbersRecord SET data = ?"), { QByteArray("{\"a\":4,\"b\":4}") });
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("a=4"), QStringLiteral("b=4") }));
        const std::optional<Channel> four = awaitTask(repository().channelWithNumber(4, kProfile));
        QVERIFY(four);
        // The one whose id sorts first, the same on every read.
        QCOMPARE(four->id, QStringLiteral("a"));
    }

    // After every edit the cached map names the same holders as the map read afresh from the
    // store, which is what the next start reads, also where stored data gave two channels one
    // number.
    void numberEditsAnswerAsAFreshReadOfTheStore()
    {
        QList<Channel> channels;
        // All four ask for number 1, but the import gives each its own. The shared numbers needed
        // here can only come from the stored map written next.
        for (const QString &id : { QStringLiteral("W"), QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z") })
            channels.append(channel(id, QStringLiteral("News"), 1));
        import(channels);
        execute(QStringLiteral("UPDATE ChannelNumbersRecord SET data = ?"),
            { QByteArray("{\"W\":5,\"X\":5,\"Y\":7,\"Z\":7}") });
        reopen();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("Catalog");
        configuration.folder = m_folder.path();
        // A number that is taken is swapped with its first holder by id. From W5 X5 Y7 Z7, giving
        // X 7 moves Y to 5; giving X 5 moves W to 7; W then takes the free 9. Z takes 5 from X, W
        // takes 7 from X, Y takes 9 from X, and Y takes 7 from W. That ends at X5 Z5 Y7 W9.
        const QList<std::pair<qint64, QString>> edits { { 7, QStringLiteral("X") }, { 5, QStringLiteral("X") },
            { 9, QStringLiteral("W") }, { 5, QStringLiteral("Z") }, { 7, QStringLiteral("W") },
            { 9, QStringLiteral("Y") }, { 7, QStringLiteral("Y") } };
        for (const auto &[number, id] : edits) {
            awaitTask(repository().setChannelNumber(number, id, kProfile));
            // A second repository on the same file, opened after each edit while the first stays
            // open. It has no cache yet and has to rebuild the numbers from the stored map and the
            // edits.
            PersistedCatalogRepository fresh = PersistedCatalogRepository::open(configuration, m_clock);
            for (const qint64 held : { 5, 7, 9 }) {
                const std::optional<Channel> cached = awaitTask(repository().channelWithNumber(held, kProfile));
                const std::optional<Channel> read = awaitTask(fresh.channelWithNumber(held, kProfile));
                // A number without a holder compares as an empty id, so both sides must also agree
                // on which numbers are free.
                QCOMPARE(cached ? cached->id : QString(), read ? read->id : QString());
            }
        }
        QCOMPARE(numbered(everyChannel()),
            QStringList(
                { QStringLiteral("X=5"), QStringLiteral("Z=5"), QStringLiteral("Y=7"), QStringLiteral("W=9") }));
    }

    // Ids beyond Latin-1 and ids that begin like others, through edits, their replay on reopening
    // and the next import.
    void numbersFollowIdsOfAnyText()
    {
        // "m3u-1" is the beginning of "m3u-1a", so a lookup that compares prefixes would mix them
        // up. The euro sign lies beyond Latin-1, and the emoji takes two UTF-16 units.
        const QStringList idList { QStringLiteral("m3u-1"), QStringLiteral("m3u-1a"), QStringLiteral("Zürich"),
            QStringLiteral("€uro"), QStringLiteral("TV \U0001F4FA") };
        QList<Channel> channels;
        for (const QString &id : idList)
            channels.append(channel(id, QStringLiteral("News"), 1));
        import(channels);
        // Every channel asks for 1. The first gets it and the others get the next free numbers in
        // the order of delivery.
        QCOMPARE(numbered(everyChannel()),
            QStringList({ QStringLiteral("m3u-1=1"), QStringLiteral("m3u-1a=2"), QStringLiteral("Zürich=3"),
                QStringLiteral("€uro=4"), QStringLiteral("TV \U0001F4FA=5") }));
        // The emoji channel swaps with the holder of 1, so m3u-1 receives 5. The next edit moves
        // m3u-1a from 2 to the unused 40, which leaves 2 without a holder.
        awaitTask(repository().setChannelNumber(1, QStringLiteral("TV \U0001F4FA"), kProfile));
        awaitTask(repository().setChannelNumber(40, QStringLiteral("m3u-1a"), kProfile));
        const QStringList expected { QStringLiteral("TV \U0001F4FA=1"), QStringLiteral("Zürich=3"),
            QStringLiteral("€uro=4"), QStringLiteral("m3u-1=5"), QStringLiteral("m3u-1a=40") };
        QCOMPARE(numbered(everyChannel()), expected);
        // The first round reads the numbers as edited in memory, the second as rebuilt after
        // reopening.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(awaitTask(repository().channelWithNumber(1, kProfile))->id, QStringLiteral("TV \U0001F4FA"));
            QCOMPARE(awaitTask(repository().channelWithNumber(5, kProfile))->id, QStringLiteral("m3u-1"));
            QCOMPARE(awaitTask(repository().channelWithNumber(40, kProfile))->id, QStringLiteral("m3u-1a"));
            QVERIFY(!awaitTask(repository().channelWithNumber(2, kProfile)));
            QCOMPARE(
                awaitTask(repository().channel(QStringLiteral("€uro"), kProfile))->number, std::optional<qint64>(4));
            reopen();
            QCOMPARE(numbered(everyChannel()), expected);
        }
        import(channels);
        // Known ids keep their numbers when imported again, although the source still asks for 1
        // each time.
        QCOMPARE(numbered(everyChannel()), expected);
    }

    void firstNumberedChannelPassesOverNumbersWithoutAChannel()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 5),
            channel(QStringLiteral("b"), QStringLiteral("News"), 9) });
        // Writes a map that names ids the catalog does not contain. The actor's method is called
        // directly, so it has to run on the executor's serial queue; the call blocks until it is
        // done, which keeps the plain pointer valid.
        repository().actor()->executor().serial().runBlocking([actor = repository().actor().get()] {
            actor->saveNumbers({ { QStringLiteral("gone"), 1 }, { QStringLiteral("also gone"), 2 },
                                   { QStringLiteral("b"), 3 }, { QStringLiteral("a"), 5 } },
                kProfile);
        });
        // Numbers 1 and 2 belong to ids without a channel, so the search goes on to 3 and finds b.
        const std::optional<Channel> first = awaitTask(repository().firstNumberedChannel(kProfile));
        QVERIFY(first);
        QCOMPARE(first->id, QStringLiteral("b"));
        QCOMPARE(first->number, std::optional<qint64>(3));
        QVERIFY(!awaitTask(repository().channelWithNumber(1, kProfile)));
    }

    void numberEditsSurviveReopeningAndFolding()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 1),
            channel(QStringLiteral("b"), QStringLiteral("News"), 2),
            channel(QStringLiteral("c"), QStringLiteral("Sport"), 3) });
        // Enough swaps of a and b that the edits are folded into the stored map on the way.
        const qint64 swaps = CatalogActor::kEditsBeforeFolding + 1;
        for (qint64 i = 0; i < swaps; ++i)
            awaitTask(repository().setChannelNumber(i % 2 == 0 ? 2 : 1, QStringLiteral("a"), kProfile));
        awaitTask(repository().setChannelNumber(500, QStringLiteral("c"), kProfile));
        const QStringList expected { QStringLiteral("b=1"), QStringLiteral("a=2"), QStringLiteral("c=500") };
        QCOMPARE(numbered(everyChannel()), expected);
        // More edits than the limit were made, so a smaller count shows that earlier ones were
        // folded into the stored map and removed.
        QVERIFY(count(QStringLiteral("SELECT count(*) FROM ChannelNumberEdit")) < CatalogActor::kEditsBeforeFolding);

        reopen();
        QCOMPARE(numbered(everyChannel()), expected);
        // Number 3 was freed when c moved to 500, and replaying the edits must not give it back.
        QVERIFY(!awaitTask(repository().channelWithNumber(3, kProfile)));
        QCOMPARE(awaitTask(repository().channelWithNumber(500, kProfile))->id, QStringLiteral("c"));
        // The next import builds on the edited numbers and writes the map whole again.
        import({ channel(QStringLiteral("c"), QStringLiteral("Sport"), 3),
            channel(QStringLiteral("a"), QStringLiteral("News"), 1) });
        // The list starts with c because Sport now comes first in the import and groups keep that
        // order. Both channels keep their edited numbers although the source asks for 3 and 1.
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("c=500"), QStringLiteral("a=2") }));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ChannelNumberEdit")), qint64(0));
    }

    void nameSearchAndGuideIDsFollowEveryImport()
    {
        import(
            { channel(QStringLiteral("a"), QStringLiteral("News"), 1, QStringLiteral("x.ch"), QStringLiteral("Alpha")),
                channel(QStringLiteral("b"), QStringLiteral("News"), 2, std::nullopt, QStringLiteral("Beta")) });
        QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("alp"), 30))),
            QStringList({ QStringLiteral("a") }));
        // b has no guide id and adds nothing to the set.
        QCOMPARE(awaitTask(repository().epgChannelIDs(kProfile)), QSet<QString>({ QStringLiteral("x.ch") }));

        import({ channel(
                     QStringLiteral("c"), QStringLiteral("News"), 1, QStringLiteral("y.ch"), QStringLiteral("Alphorn")),
            channel(QStringLiteral("d"), QStringLiteral("News"), 2, QStringLiteral("y.ch"),
                QStringLiteral("Älplermagronen")) });
        // Matching ignores case and accents, so "alp" also finds "Älplermagronen". "Alpha" from
        // the first import is no longer found, which shows that the search data was replaced and
        // not extended.
        QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("alp"), 30))),
            QStringList({ QStringLiteral("c"), QStringLiteral("d") }));
        QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("alp"), 1))),
            QStringList({ QStringLiteral("c") }));
        // A match never runs from the end of one name into the next.
        QVERIFY(awaitTask(repository().searchChannels(kProfile, QStringLiteral("hornalp"), 30)).isEmpty());
        // Two channels share y.ch and it appears once; x.ch went with the first import.
        QCOMPARE(awaitTask(repository().epgChannelIDs(kProfile)), QSet<QString>({ QStringLiteral("y.ch") }));

        awaitTask(repository().deleteAll(kProfile));
        QVERIFY(awaitTask(repository().searchChannels(kProfile, QStringLiteral("alp"), 30)).isEmpty());
        QVERIFY(awaitTask(repository().epgChannelIDs(kProfile)).isEmpty());
    }

    // A catalog stored before imports had tables of their own (in the shared table, named by the
    // state record alone) is read, across reopening, until the profile's next import replaces it.
    void catalogStoredInTheSharedTableStaysUntilTheNextImport()
    {
        // The other profile's import takes the number 1 for its own table, the number the stored
        // catalog has as well.
        import({ channel(QStringLiteral("other"), QStringLiteral("News"), 1) }, kOtherProfile);
        const QByteArray profile = kProfile.toRfc4122();
        // The rows are written by hand as an older catalog would have them, including the folded
        // name that the search uses. Both carry import id 1, the one named by the state record
        // inserted below.
        execute(QStringLiteral("INSERT INTO ChannelRecord (profileID, importID, channelID, name, urlString, groupName, "
                               "epgChannelID, sortIndex, foldedName) VALUES "
                               "(?, 1, 'a', 'Kanal A', 'http://a.test/1', 'News', 'a.ch', 0, 'kanal a'), "
                               "(?, 1, 'b', 'Kanal B', 'http://a.test/2', 'Sport', NULL, 1, 'kanal b')"),
            { profile, profile });
        execute(QStringLiteral("INSERT INTO GroupRecord (profileID, name, channelCount, sortIndex) VALUES "
                               "(?, 'News', 1, 0), (?, 'Sport', 1, 1)"),
            { profile, profile });
        execute(QStringLiteral("INSERT INTO CatalogStateRecord (profileID, importID, updatedAt) VALUES (?, 1, 5)"),
            { profile });
        // The stored numbers 3 and 4 differ from the channels' positions, so a renumbering on
        // reading would be noticed.
        execute(QStringLiteral("INSERT INTO ChannelNumbersRecord (profileID, data) VALUES (?, ?)"),
            { profile, QByteArray("{\"a\":3,\"b\":4}") });
        // The second round repeats the reads after a reopening, which must neither move nor drop
        // the older catalog.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("a=3"), QStringLiteral("b=4") }));
            QCOMPARE(awaitTask(repository().channelWithNumber(4, kProfile))->id, QStringLiteral("b"));
            QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("kanal b"), 10))),
                QStringList({ QStringLiteral("b") }));
            QCOMPARE(awaitTask(repository().channelsWithIDs({ QStringLiteral("a.ch") }, kProfile))
                         .value(QStringLiteral("a.ch"))
                         .id,
                QStringLiteral("a"));
            reopen();
        }

        import({ channel(QStringLiteral("b"), QStringLiteral("Sport"), 9) });
        // b keeps its stored 4 although the source now asks for 9, so numbers carry over from the
        // older catalog as well.
        QCOMPARE(numbered(everyChannel()), QStringList({ QStringLiteral("b=4") }));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM ChannelRecord")), qint64(0));
        QCOMPARE(ids(everyChannel(kOtherProfile)), QStringList({ QStringLiteral("other") }));
        // One row for b and one for the other profile. Together with the empty shared table this
        // shows that each now lives in its import's own table.
        QCOMPARE(channelRows(), qint64(2));
    }

    void catalogSurvivesReopening()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News"), 1, QStringLiteral("srf1.ch"),
                     QStringLiteral("Älpler TV")),
            channel(QStringLiteral("b"), QStringLiteral("Sport"), 2) });
        // Leaves the edit as the last change before closing, so the comparison below also covers a
        // number that was set after the import.
        awaitTask(repository().setChannelNumber(30, QStringLiteral("b"), kProfile));
        const QList<Channel> before = everyChannel();
        reopen();
        // Compares whole channels, so every stored field has to survive, not just ids and numbers.
        QCOMPARE(everyChannel(), before);
        QCOMPARE(groupList(awaitTask(repository().groups(kProfile))),
            QStringList({ QStringLiteral("News=1"), QStringLiteral("Sport=1") }));
        QCOMPARE(awaitTask(repository().lastUpdated(kProfile)), std::optional<Instant>(Instant(1'750'000'000.25)));
        QCOMPARE(ids(awaitTask(repository().searchChannels(kProfile, QStringLiteral("alpler"), 30))),
            QStringList({ QStringLiteral("a") }));
        // a still holds 1, the lowest number, while b was moved to 30.
        QCOMPARE(awaitTask(repository().firstNumberedChannel(kProfile))->id, QStringLiteral("a"));
        QCOMPARE(awaitTask(repository().channelWithNumber(30, kProfile))->id, QStringLiteral("b"));
    }

    void storeOnDiskIsRefusedWhenNewer()
    {
        import({ channel(QStringLiteral("a"), QStringLiteral("News")) });
        // user_version is SQLite's own field for an application's schema version. Here it is
        // raised above the one this code knows, as if a later release had written the file.
        execute(QStringLiteral("PRAGMA user_version=7"));
        // The store is closed first, so that the version is checked by a real opening of the file.
        m_repository.reset();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("Catalog");
        configuration.folder = m_folder.path();
        try {
            PersistedCatalogRepository::open(configuration, m_clock);
            QFAIL("a newer catalog was opened");
        } catch (const StoreError &error) {
            // The error must name the reason and the store, so that a caller can tell a newer
            // catalog from a damaged one.
            QCOMPARE(error.errorCase(), StoreError::Case::newerSchema);
            QCOMPARE(error.storeName(), QStringLiteral("Catalog"));
        }
    }

private:
    // Started from inside a stream and not awaited there: the coroutine runs until it first has to
    // wait and finishes on its own later. Its arguments are taken by value because the caller's
    // have gone by then, and the flag is set only once the edit has been carried out.
    static QCoro::Task<> setNumber(
        PersistedCatalogRepository *store, qint64 number, QString channelID, std::shared_ptr<bool> set)
    {
        co_await store->setChannelNumber(number, std::move(channelID), kProfile);
        *set = true;
    }

    // Runs detached in the same way and leaves the groups in the shared result. The repository is
    // held by plain pointer, so it must outlive the query.
    static QCoro::Task<> askForGroups(
        PersistedCatalogRepository *store, std::shared_ptr<std::optional<QList<ChannelGroup>>> answered)
    {
        *answered = co_await store->groups(kProfile);
    }
};

QTEST_MAIN(CatalogStoreTest)
#include "CatalogStoreTest.moc"
