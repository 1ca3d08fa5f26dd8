/*
 * Exercises the settings repository against a real SQLite file, with a hand-set clock. Documents
 * are planted as raw bytes through the store's executor, so there can be several under one key and
 * some that do not read, while loads and saves go through the repository. Loading takes the newest
 * "app" document and reports an error if it cannot be read; saving replaces the readable ones and
 * leaves an unreadable one in place. The records are then listed with their dates to show what was
 * written, replaced or kept.
 */
#include "Core/Runtime/JsonError.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// What the real settings store adds to the contract: several documents named "app", documents
// that do not read, and documents of other names.

namespace {

// Far later than planted dates such as 100 or 200, so a save at this time is normally the newest
// document.
const Instant kNow(1'750'000'000);

// Default settings apart from one profile's locked groups, which makes two saved documents easy to
// tell apart.
AppSettings lockedFor(const QString &profile, QStringList groups)
{
    AppSettings settings;
    settings.lockedGroups.insert(profile, std::move(groups));
    return settings;
}

} // namespace

class SettingsStoreTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    std::optional<PersistedSettingsRepository> m_repository;

    PersistedSettingsRepository &repository() { return *m_repository; }

    // Stores the bytes unchecked and always adds a record, so invalid JSON and repeated keys are
    // possible here.
    void insertRecord(const QString &key, const QByteArray &json, double updatedAt)
    {
        repository().actor()->executor().writeBlocking([&](StoreConnection &db) {
            SettingsRecord record;
            record.key = key;
            record.json = json;
            record.updatedAt = Instant(updatedAt);
            record.insert(db);
        });
    }

    // "key json@updatedAt" per record, in the order they were written.
    QStringList records()
    {
        return repository().actor()->executor().readBlocking([](StoreConnection &db) {
            QStringList result;
            // Twelve bytes are enough to tell the documents apart: saved settings begin with
            // {"accent":"m, which none of the planted ones do. The date is printed to the
            // millisecond because the stamps differ by as little as that.
            for (const SettingsRecord &record : SettingsRecord::fetchAll(db))
                result.append(record.key + u' ' + QString::fromUtf8(record.json.left(12)) + u'@'
                    + QString::number(record.updatedAt.secondsSince1970, 'f', 3));
            return result;
        });
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_folder.isValid());
        // The folder outlives the single test, so the database is removed along with its log
        // files; a leftover log could otherwise be applied to the new database.
        for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") })
            QFile::remove(m_folder.filePath(QStringLiteral("UserData.sqlite") + suffix));
        m_clock = std::make_shared<ManualClock>(kNow);
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder.path();
        m_repository.emplace(PersistedProfileRepository::open(configuration, m_clock), m_clock);
    }

    void cleanup() { m_repository.reset(); }

    void loadingWritesNothing()
    {
        // With no document the defaults come back without being stored. Saving those same defaults
        // does write a record.
        QCOMPARE(awaitTask(repository().loadSettings()), AppSettings());
        QVERIFY(records().isEmpty());
        awaitTask(repository().saveSettings(AppSettings()));
        QCOMPARE(records().size(), 1);
    }

    void theNewestDocumentCounts()
    {
        // The newest "app" document is planted first, so the date must decide and not the order of
        // insertion. The older one is not merged in: its offset of 60 is absent from the expected
        // settings. "theme" is newer still and no JSON, but has another key and must not disturb
        // loading.
        insertRecord(QStringLiteral("app"), QByteArrayLiteral("{\"autoRefresh\":false}"), 200);
        insertRecord(QStringLiteral("app"), QByteArrayLiteral("{\"epgOffsetMinutes\":60}"), 100);
        insertRecord(QStringLiteral("theme"), QByteArrayLiteral("kein JSON"), 300);
        AppSettings expected;
        expected.autoRefresh = false;
        QCOMPARE(awaitTask(repository().loadSettings()), expected);

        m_clock->setNow(kNow.addingSeconds(5));
        awaitTask(repository().saveSettings(lockedFor(QStringLiteral("P"), { QStringLiteral("live:News") })));
        m_clock->setNow(kNow.addingSeconds(9));
        awaitTask(repository().saveSettings(lockedFor(QStringLiteral("P"), { QStringLiteral("live:Sport") })));
        // Two planted and two saved "app" documents end as one, dated kNow plus 9 seconds. The
        // "theme" record keeps both its bytes and its date.
        QCOMPARE(records(),
            QStringList(
                { QStringLiteral("app {\"accent\":\"m@1750000009.000"), QStringLiteral("theme kein JSON@300.000") }));
        QCOMPARE(
            awaitTask(repository().loadSettings()), lockedFor(QStringLiteral("P"), { QStringLiteral("live:Sport") }));
    }

    void missingMembersTakeTheirDefaults()
    {
        insertRecord(QStringLiteral("app"), QByteArrayLiteral("{\"showsChannelNames\":false}"), 100);
        AppSettings expected;
        expected.showsChannelNames = false;
        QCOMPARE(awaitTask(repository().loadSettings()), expected);
    }

    // A save is dated now, or one millisecond after the unreadable document if that one lies
    // ahead. Otherwise the unreadable document would stay the newest and loading would go on
    // failing.
    void anUnreadableDocumentIsKeptAside_data()
    {
        QTest::addColumn<double>("unreadableAt");
        QTest::addColumn<double>("savedAt");
        QTest::newRow("older than now") << 100.0 << kNow.secondsSince1970;
        // Written by a device whose clock runs ahead: the new document must still come after it.
        QTest::newRow("ahead of now") << kNow.secondsSince1970 + 3600 << kNow.secondsSince1970 + 3600.001;
    }

    void anUnreadableDocumentIsKeptAside()
    {
        QFETCH(double, unreadableAt);
        QFETCH(double, savedAt);
        // Readable but older than the damaged document. Loading must not return it, and the next
        // save removes it.
        insertRecord(QStringLiteral("app"), QByteArrayLiteral("{\"autoRefresh\":false}"), 50);
        // The text is well-formed JSON, so it is reading the values that fails, not parsing.
        const QByteArray unreadable("{\"lockedGroups\":{\"P\":[\"live:News\"]},\"appearance\":\"purple\"}");
        insertRecord(QStringLiteral("app"), unreadable, unreadableAt);

        // The newest document counts, and it does not read: no falling back to an older one.
        const std::exception_ptr failure = StartedTask<AppSettings>(repository().loadSettings()).failure();
        QVERIFY(errorAs<JsonError>(failure));

        // Has to be announced before the save that logs it, and once per message, hence again
        // further down. Qt Test fails the test if an announced message does not come.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen nicht lesbar")));
        awaitTask(repository().saveSettings(lockedFor(QStringLiteral("Q"), { QStringLiteral("movie:Kids") })));
        QCOMPARE(
            awaitTask(repository().loadSettings()), lockedFor(QStringLiteral("Q"), { QStringLiteral("movie:Kids") }));
        QCOMPARE(records().size(), 2);
        QCOMPARE(records().first(), QStringLiteral("app {\"accent\":\"m@%1").arg(savedAt, 0, 'f', 3));
        const QStringList kept = repository().actor()->executor().readBlocking([](StoreConnection &db) {
            QStringList result;
            for (const SettingsRecord &record : SettingsRecord::fetchAll(db))
                result.append(QString::fromUtf8(record.json));
            return result;
        });
        // records() shows only the first bytes, so the full text is read separately to prove that
        // the document was kept unchanged.
        QCOMPARE(kept.last(), QString::fromUtf8(unreadable));

        // Later saves leave it alone too.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Einstellungen nicht lesbar")));
        awaitTask(repository().saveSettings(AppSettings()));
        // Still two: the second save replaced the first one's document and added none.
        QCOMPARE(records().size(), 2);
        QCOMPARE(awaitTask(repository().loadSettings()), AppSettings());
    }

    void settingsThatCannotBeWrittenChangeNothing()
    {
        awaitTask(repository().saveSettings(lockedFor(QStringLiteral("P"), { QStringLiteral("live:News") })));
        AppSettings broken;
        // JSON has no way to write infinity, so encoding fails. The error must reach the caller,
        // and the document saved before must still load as it was.
        broken.bufferSeconds = std::numeric_limits<double>::infinity();
        QVERIFY(errorAs<JsonError>(StartedTask<void>(repository().saveSettings(broken)).failure()));
        QCOMPARE(
            awaitTask(repository().loadSettings()), lockedFor(QStringLiteral("P"), { QStringLiteral("live:News") }));
    }
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "SettingsStoreTest.moc"
