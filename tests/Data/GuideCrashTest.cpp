/*
 * Starts a child copy of this executable that imports into a shared folder, kills it once it
 * reports over a pipe, then reopens the folder and compares the guide and its update time with
 * what was read before. The parent closes its repository before the child opens the same store.
 * The leftover rows are then counted, and one more import must clear them.
 */
#include "Data/Guide/PersistedEPGRepository.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// A process killed in the middle of a guide import leaves the previous guide readable and whole.
// The test binary runs itself as the child that imports ("GuideImportChild <folder>").

using namespace ContractCaseSupport;

namespace {

StoreConfiguration guideIn(const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("EPG");
    configuration.folder = folder;
    return configuration;
}

// Reads seven days from at(0) on both channels, wide enough for the parent's 6000 one-minute
// programmes, which end after 100 hours. Each entry carries channel and title, as in "b fresh".
QStringList snapshot(PersistedEPGRepository &repository)
{
    return titles(awaitTask(repository.programmes(
        kProfile, { QStringLiteral("a"), QStringLiteral("b") }, at(0), at(0).addingSeconds(7 * 86400.0))));
}

// The child: imports a stream that, once two batches are saved, reports "ready" and stops
// delivering, so that the parent kills it with the import half-way.
int runImportChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    PersistedEPGRepository repository = PersistedEPGRepository::open(guideIn(QString::fromLocal8Bit(argv[1])));
    int produced = 0;
    Stream<EPGProgramme> stream = Stream<EPGProgramme>::lazy([&produced]() -> std::optional<EPGProgramme> {
        // Two batches of 5000 plus 1000 programmes that no full batch holds yet. The count of
        // 10000 stray rows further down depends on this number.
        if (produced == 11000) {
            std::fputs("ready\n", stdout);
            // Standard output to a pipe is buffered in blocks, so without the flush the parent
            // would never see the line while this process sleeps.
            std::fflush(stdout);
            // pause() returns after a handled signal, so the loop keeps the stream from ever
            // delivering again.
            for (;;)
                ::pause();
        }
        ++produced;
        return programme(QStringLiteral("a"), at(1), at(2), QStringLiteral("new%1").arg(produced));
    });
    awaitTask(repository.importProgrammes(kProfile, std::move(stream)));
    return 1;
}

// The name must match the first argument the parent passes when it starts the child.
[[maybe_unused]] const bool childRegistered = TestRegistry::add("GuideImportChild", &runImportChild);

} // namespace

class GuideCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedImportLeavesPreviousGuideWhole()
    {
        QTemporaryDir folder;
        QStringList before;
        std::optional<Instant> updatedBefore;
        {
            PersistedEPGRepository repository = PersistedEPGRepository::open(guideIn(folder.path()));
            QList<EPGProgramme> programmes;
            for (int i = 0; i < 6000; ++i) {
                // One programme a minute, alternating between the channels: i = 0 is on b at
                // minute 0, i = 1 on a at minute 1.
                const Instant start = at(0).addingSeconds(60.0 * i);
                programmes.append(programme(i % 2 ? QStringLiteral("a") : QStringLiteral("b"), start,
                    start.addingSeconds(60), QStringLiteral("old%1").arg(i)));
            }
            awaitTask(repository.importProgrammes(kProfile, FakeStreams::of(programmes)));
            before = snapshot(repository);
            updatedBefore = awaitTask(repository.lastUpdated(kProfile));
        }
        QCOMPARE(before.size(), 6000);

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("GuideImportChild"), folder.path() });
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // The line may arrive in pieces, so the output is gathered. The loop also ends when the
        // child exits or stays silent for a minute.
        while (!output.contains("ready\n") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());
        // On Unix this is SIGKILL: no destructor or rollback runs in the child, and the store is
        // left as the last write had it.
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        PersistedEPGRepository reopened = PersistedEPGRepository::open(guideIn(folder.path()));
        QCOMPARE(snapshot(reopened), before);
        QCOMPARE(awaitTask(reopened.lastUpdated(kProfile)), updatedBefore);
        // The rows of every programme table, the import tables and the shared one, that no state
        // record makes current.
        const auto strayRows = [&] {
            return reopened.actor()->executor().readBlocking([](StoreConnection &db) {
                SqlStatement tables = db.prepare(QStringLiteral(
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'ProgrammeRecord*'"));
                tables.exec();
                QStringList names;
                while (tables.next())
                    names.append(tables.text(0));
                qint64 total = 0;
                for (const QString &name : names) {
                    // SQL cannot bind a table name as a parameter, so it is joined into the text.
                    // The names come from the schema itself.
                    SqlStatement statement = db.prepare(QStringLiteral("SELECT count(*) FROM ") + name
                        + QStringLiteral(" WHERE importID NOT IN (SELECT importID FROM EPGStateRecord)"));
                    statement.exec();
                    total += statement.next() ? statement.int64(0) : qint64(-1);
                }
                return total;
            });
        };
        // The two saved batches are on disk. The 1000 programmes gathered after them went with the
        // process.
        QCOMPARE(strayRows(), qint64(10000));
        awaitTask(reopened.importProgrammes(kProfile,
            FakeStreams::of<EPGProgramme>({ programme(QStringLiteral("b"), at(3), at(4), QStringLiteral("fresh")) })));
        QCOMPARE(strayRows(), qint64(0));
        QCOMPARE(snapshot(reopened), QStringList({ QStringLiteral("b fresh") }));
    }
};

QTEST_MAIN(GuideCrashTest)
#include "GuideCrashTest.moc"
