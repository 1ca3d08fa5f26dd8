/*
 * Kills a process in the middle of a film import and checks that the library stored before it
 * reads back unchanged. The parent fills a store, takes a text snapshot of films and series,
 * closes the store and starts its own binary as the importing child. The child prints "ready" once
 * its stream stalls; the parent waits for that line, kills it, reopens the same folder and
 * compares new snapshots with the old. Rows left by the dead import are then counted directly in
 * SQL, before and after a further import that has to clear them.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

// A process killed in the middle of a library import leaves the previous library readable and
// whole, its films and its series alike. The test binary runs itself as the child that imports
// ("LibraryImportChild <folder>").

using namespace ContractCaseSupport;

namespace {

// Parent and child must both build their configuration here: the same name and folder are what
// make them open the same store.
StoreConfiguration libraryIn(const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("VOD");
    configuration.folder = folder;
    return configuration;
}

// For example "1:Titel 0" for the first item of the library made below.
QString lineOf(const VODItem &item)
{
    return QString::number(item.sourceID) + u':' + item.name;
}

// What a user sees of one kind: its groups with their counts and items, the recently added, the
// answer to a name search and the time of the last import.
QStringList snapshot(PersistedVODRepository &repository, VODKind kind)
{
    // Flattens the answers into lines so that two states can be compared with one QCOMPARE, which
    // names the first line that differs.
    QStringList lines;
    for (const ChannelGroup &group : awaitTask(repository.groups(kProfile, kind))) {
        lines.append(group.name + u'=' + QString::number(group.channelCount));
        // The limit lies far above the 600 films of a group, so the groups are listed in full and
        // a missing item cannot hide.
        for (const VODItem &item : awaitTask(repository.itemsInGroup(kProfile, kind, group.name, 100000)))
            lines.append(lineOf(item));
    }
    lines.append(QStringLiteral("neu:"));
    for (const VODItem &item : awaitTask(repository.recentlyAdded(kProfile, kind, 20)))
        lines.append(lineOf(item));
    lines.append(QStringLiteral("suche:"));
    // The child's films are named "Titel 1 neu ..." and so match this search as well; visible ones
    // would compete for its places.
    for (const VODItem &item : awaitTask(repository.searchItems(kProfile, kind, QStringLiteral("titel 1"), 50)))
        lines.append(lineOf(item));
    const std::optional<Instant> updated = awaitTask(repository.lastUpdated(kProfile, kind));
    lines.append(updated ? QString::number(updated->secondsSince1970, 'f', 3) : QStringLiteral("nie"));
    return lines;
}

// Spreads the items over five groups by i % 5 and dates them a minute apart, which gives the
// recently added list a definite order. With 3000 items each group holds 600.
QList<VODItem> library(VODKind kind, int count, qint64 firstID, const QString &name)
{
    QList<VODItem> items;
    for (int i = 0; i < count; ++i) {
        items.append(vodItem(kind, firstID + i, QStringLiteral("Gruppe %1").arg(i % 5), at(0).addingSeconds(60.0 * i),
            name + u' ' + QString::number(i)));
    }
    return items;
}

// The child: imports films from a stream that, once two batches are saved, reports "ready" and
// stops delivering, so that the parent kills it with the import half-way.
int runImportChild(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder is the one argument; without it the child ends with its own code, 2.
    if (argc < 2)
        return 2;
    PersistedVODRepository repository = PersistedVODRepository::open(libraryIn(QString::fromLocal8Bit(argv[1])));
    // Two and a quarter batches: two are full and get saved, and the last quarter is still unsaved
    // when the stream stalls.
    const int stall = int(2 * VODActor::kBatchSize + VODActor::kBatchSize / 4);
    int produced = 0;
    Stream<VODItem> stream = Stream<VODItem>::lazy([&produced, stall]() -> std::optional<VODItem> {
        if (produced == stall) {
            std::fputs("ready\n", stdout);
            // Output to a pipe is buffered, and a killed process does not flush it. Without this
            // call the parent would wait in vain.
            std::fflush(stdout);
            // pause returns after a handled signal, so the loop keeps the stream from ever going
            // on.
            for (;;)
                ::pause();
        }
        ++produced;
        // The counter is raised first, so the IDs begin at 100001, clear of the 1 to 3000 used by
        // the parent.
        return vodItem(VODKind::movie, 100000 + produced, QStringLiteral("Neu"), at(86400),
            QStringLiteral("Titel 1 neu %1").arg(produced));
    });
    awaitTask(repository.importItems(kProfile, VODKind::movie, std::move(stream)));
    // Reached only if the import ends in spite of the stalled stream, which is a failure.
    return 1;
}

[[maybe_unused]] const bool childRegistered = TestRegistry::add("LibraryImportChild", &runImportChild);

} // namespace

class LibraryCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedImportLeavesPreviousLibraryWhole()
    {
        QTemporaryDir folder;
        QStringList filmsBefore;
        QStringList seriesBefore;
        {
            // The inner scope closes this repository before the child opens the same files.
            PersistedVODRepository repository = PersistedVODRepository::open(libraryIn(folder.path()));
            awaitTask(repository.importItems(
                kProfile, VODKind::movie, FakeStreams::of(library(VODKind::movie, 3000, 1, QStringLiteral("Titel")))));
            awaitTask(repository.importItems(
                kProfile, VODKind::series, FakeStreams::of(library(VODKind::series, 40, 1, QStringLiteral("Titel")))));
            filmsBefore = snapshot(repository, VODKind::movie);
            seriesBefore = snapshot(repository, VODKind::series);
        }
        // Makes sure the snapshot has content; two empty snapshots would be equal and prove
        // nothing.
        QCOMPARE(filmsBefore.count(QStringLiteral("Gruppe 0=600")), 1);
        QVERIFY(filmsBefore.contains(QStringLiteral("1:Titel 0")));

        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("LibraryImportChild"), folder.path() });
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Output can arrive in pieces, so it is collected until the whole line is there. The loop
        // also ends when nothing comes for a minute or the child exits.
        while (!output.contains("ready\n") && child.waitForReadyRead(60000))
            output += child.readAllStandardOutput();
        QVERIFY2(output.contains("ready\n"), child.readAllStandardError().constData());
        child.kill();
        QVERIFY(child.waitForFinished());
        // Shows that the child died from the kill and did not return by itself before it.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        PersistedVODRepository reopened = PersistedVODRepository::open(libraryIn(folder.path()));
        QCOMPARE(snapshot(reopened, VODKind::movie), filmsBefore);
        QCOMPARE(snapshot(reopened, VODKind::series), seriesBefore);
        // This film was in a saved batch, yet must not be found.
        QVERIFY(!awaitTask(reopened.item(kProfile, VODKind::movie, 100001)));
        QCOMPARE(awaitTask(reopened.item(kProfile, VODKind::movie, 1))->name, QStringLiteral("Titel 0"));
        // The saved batches of the killed import are there, unseen, until the next import of
        // films completes. Counted over every item table: the import tables and the shared one.
        const auto strayRows = [&] {
            return reopened.actor()->executor().readBlocking([](StoreConnection &db) {
                // The table names are collected first, because each import has a table whose name
                // is not known beforehand.
                SqlStatement tables = db.prepare(
                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name GLOB 'VODRecord*'"));
                tables.exec();
                QStringList names;
                while (tables.next())
                    names.append(tables.text(0));
                qint64 total = 0;
                for (const QString &name : names) {
                    // A row is stray when no state record has its profile, kind and import number,
                    // since that record names the import readers see.
                    SqlStatement statement = db.prepare(QStringLiteral("SELECT count(*) FROM ") + name
                        + QStringLiteral(" AS r WHERE NOT EXISTS (SELECT 1 FROM VODStateRecord AS s WHERE "
                                         "s.profileID = r.profileID AND s.kindRawValue = r.kindRawValue "
                                         "AND s.importID = r.importID)"));
                    statement.exec();
                    total += statement.next() ? statement.int64(0) : qint64(-1);
                }
                return total;
            });
        };
        // Exactly the two full batches; the quarter batch never reached the store.
        QCOMPARE(strayRows(), 2 * VODActor::kBatchSize);
        awaitTask(reopened.importItems(kProfile, VODKind::movie,
            FakeStreams::of<VODItem>(
                { vodItem(VODKind::movie, 5, QStringLiteral("Frisch"), at(0), QStringLiteral("Titel 1 frisch")) })));
        // Completing one small import removes the killed import's rows and those of the 3000 films
        // it replaces.
        QCOMPARE(strayRows(), qint64(0));
        QCOMPARE(sourceIDs(awaitTask(reopened.itemsInGroup(kProfile, VODKind::movie, QStringLiteral("Frisch"), 10))),
            QStringList({ QStringLiteral("5") }));
        QCOMPARE(snapshot(reopened, VODKind::series), seriesBefore);
    }
};

QTEST_MAIN(LibraryCrashTest)
#include "LibraryCrashTest.moc"
