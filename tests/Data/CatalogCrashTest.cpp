/*
 * Checks that a catalog import is all or nothing even when the process dies. The parent stores a
 * catalog, takes a snapshot and closes the store, then starts its own binary as a child that
 * imports into the same folder. The child prints "ready" once it is half-way and hangs; the parent
 * kills it, reopens the store and compares it with the snapshot. A further import then has to
 * clear away what the killed one left behind.
 */
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// A process killed in the middle of an import leaves the previous catalog readable and whole.
// The test binary runs itself as the child that imports ("CatalogImportChild <folder>").

using namespace ContractCaseSupport;

namespace {

// Parent and child both build their configuration here, since they must open the same store file.
StoreConfiguration catalogIn(const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("Catalog");
    configuration.folder = folder;
    return configuration;
}

// One line per group with its channel count, followed by that group's channels with their numbers,
// so a change in order, counts, ids or numbers shows up in a plain list comparison. The limit of
// 100000 is far above the 3000 channels stored.
QStringList snapshot(PersistedCatalogRepository &repository)
{
    QStringList lines;
    for (const ChannelGroup &group : awaitTask(repository.groups(kProfile))) {
        lines.append(group.name + QLatin1Char('=') + QString::number(group.channelCount));
        lines += numbered(awaitTask(repository.channelsInGroup(kProfile, group.name, 100000)));
    }
    return lines;
}

// The child: imports a stream that, once two batches are saved, reports "ready" and stops
// delivering, so that the parent kills it with the import half-way.
int runImportChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder is expected as the first argument after the program name; without it the child
    // ends with 2 and never reports "ready".
    if (argc < 2)
        return 2;
    PersistedCatalogRepository repository
        = PersistedCatalogRepository::open(catalogIn(QString::fromLocal8Bit(argv[1])));
    int produced = 0;
    Stream<Channel> stream = Stream<Channel>::lazy([&produced]() -> std::optional<Channel> {
        // With batches of 2000, the request after channel 4500 finds 4000 rows saved and 500 still
        // in memory.
        if (produced == 4500) {
            std::fputs("ready\n", stdout);
            // Output to a pipe is buffered, so without the flush the parent would not see the line
            // while the child hangs.
            std::fflush(stdout);
            // pause() returns after a handled signal, hence the loop.
            for (;;)
                ::pause();
        }
        ++produced;
        return channel(QStringLiteral("new%1").arg(produced), QStringLiteral("Neu"), produced);
    });
    awaitTask(repository.importChannels(kProfile, std::move(stream)));
    // Reached only if the import ends by itself, which the stream above prevents.
    return 1;
}

[[maybe_unused]] const bool childRegistered = TestRegistry::add("CatalogImportChild", &runImportChild);

} // namespace

class CatalogCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedImportLeavesPreviousCatalogWhole()
    {
        QTemporaryDir folder;
        QStringList before;
        std::optional<Instant> updatedBefore;
        {
            PersistedCatalogRepository repository = PersistedCatalogRepository::open(catalogIn(folder.path()));
            QList<Channel> channels;
            // Five groups of 600 channels; old4 starts with number 5 and is moved to 7000 below,
            // so the snapshot also covers an edited number.
            for (int i = 0; i < 3000; ++i)
                channels.append(channel(QStringLiteral("old%1").arg(i), QStringLiteral("Gruppe %1").arg(i % 5), i + 1));
            awaitTask(repository.importChannels(kProfile, FakeStreams::of(channels)));
            awaitTask(repository.setChannelNumber(7000, QStringLiteral("old4"), kProfile));
            before = snapshot(repository);
            updatedBefore = awaitTask(repository.lastUpdated(kProfile));
        }

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("CatalogImportChild"), folder.path() });
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Output may arrive in pieces, so it is collected until the whole line is there. The loop
        // gives up after 60 seconds of silence or when the child ends.
        while (!output.contains("ready\n") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        // A crash exit proves that the child was killed and did not return on its own.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        PersistedCatalogRepository reopened = PersistedCatalogRepository::open(catalogIn(folder.path()));
        QCOMPARE(snapshot(reopened), before);
        QCOMPARE(awaitTask(reopened.lastUpdated(kProfile)), updatedBefore);
        QCOMPARE(awaitTask(reopened.channelWithNumber(7000, kProfile))->id, QStringLiteral("old4"));
        QVERIFY(!awaitTask(reopened.channel(QStringLiteral("new1"), kProfile)));
        // The two saved batches of the killed import are there, invisible, until the next
        // import completes.
        // Counted over every channel table: the import tables and the shared one.
        const auto strayRows = [&] {
            // A table name cannot be bound as a parameter, so the names are read first and one
            // count is run for each. A count that gives no row adds -1, which spoils the total and
            // fails the comparison.
            return reopened.actor()->executor().readBlocking([](StoreConnection &db) {
                SqlStatement tables = db.prepare(QStringLiteral(
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'ChannelRecord*'"));
                tables.exec();
                QStringList names;
                while (tables.next())
                    names.append(tables.text(0));
                qint64 total = 0;
                for (const QString &name : names) {
                    SqlStatement statement = db.prepare(QStringLiteral("SELECT count(*) FROM ") + name
                        + QStringLiteral(" WHERE importID NOT IN (SELECT importID FROM CatalogStateRecord)"));
                    statement.exec();
                    total += statement.next() ? statement.int64(0) : qint64(-1);
                }
                return total;
            });
        };
        QCOMPARE(strayRows(), qint64(4000));
        // The import delivers old4 without a number of its own, yet it keeps 7000: edited numbers
        // outlive both the crash and the replacement of the catalog.
        awaitTask(reopened.importChannels(
            kProfile, FakeStreams::of<Channel>({ channel(QStringLiteral("old4"), QStringLiteral("Neu")) })));
        QCOMPARE(strayRows(), qint64(0));
        QCOMPARE(numbered(awaitTask(reopened.channelsInGroup(kProfile, QStringLiteral("Neu"), 300))),
            QStringList({ QStringLiteral("old4=7000") }));
    }
};

QTEST_MAIN(CatalogCrashTest)
#include "CatalogCrashTest.moc"
