/*
 * Measures a film repository on generated films: importing them into a fresh store, then listing a
 * group, searching names and reading the latest additions. The import benchmark opens a new
 * temporary store per iteration with the clock paused. The query benchmarks share stores that
 * library() fills once per process, before the timed loops begin.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Library/VODSchema.h"
#include "bench/data/StoreRecords.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
const Instant kNow(1'750'000'000);

// A single static object serves all benchmarks, and its argc and argv are static because Qt refers
// to them for as long as the application lives.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "library_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// Blocks the benchmark while an event loop drives the task, so application() must have run before.
template <class T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

StoreConfiguration libraryIn(const QTemporaryDir &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("VOD");
    configuration.folder = folder.path();
    return configuration;
}

// The films are generated while the import pulls them from the stream, so their making counts
// towards the measured time.
void libraryStoreImport(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        PersistedVODRepository repository = PersistedVODRepository::open(libraryIn(folder));
        state.ResumeTiming();
        wait(repository.importItems(kProfile, VODKind::movie, StoreRecords::movies(state.range(0), kNow)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The library as a store written before imports had tables of their own holds it: the rows of
// the import's table moved, in their order, into the shared table, whose indexes take them row by
// row.
void moveIntoSharedTable(PersistedVODRepository &repository)
{
    repository.actor()->executor().writeBlocking([&](StoreConnection &db) {
        const std::optional<VODActor::CurrentImport> current
            = repository.actor()->currentImport(kProfile, VODKind::movie);
        // Ends early when there is nothing to move, or when the rows are already in the shared
        // table, which the drop below would otherwise delete.
        if (!current || current->table == VODSchema::sharedTable())
            return;
        // The positional SELECT * relies on both tables having the same columns in the same order.
        db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 ORDER BY rowid")
                       .arg(VODSchema::sharedTable(), current->table));
        db.execute(QStringLiteral("DROP TABLE %1").arg(current->table));
        // Clears the entries of every profile and kind, which fits this store because it holds
        // only the films of kProfile.
        db.execute(QStringLiteral("DELETE FROM VODTableRecord"));
    });
}

// One 100,000-film library on disk for every query benchmark, in a table of its own (0) or in the
// shared table (1).
PersistedVODRepository &library(qint64 layout = 0)
{
    application();
    // Each process imports anew, since the folder is temporary. The move happens before the
    // repository is handed out, so no query sees the library halfway between layouts.
    const auto fill = [](const QTemporaryDir &folder, bool shared) {
        PersistedVODRepository opened = PersistedVODRepository::open(libraryIn(folder));
        wait(opened.importItems(kProfile, VODKind::movie, StoreRecords::movies(100'000, kNow)));
        if (shared)
            moveIntoSharedTable(opened);
        return opened;
    };
    // Function statics delay each fill until its layout is first used. The folder comes first, so
    // that it is removed only after the repository is gone.
    if (layout == 1) {
        static QTemporaryDir folder;
        static PersistedVODRepository repository = fill(folder, true);
        return repository;
    }
    static QTemporaryDir folder;
    static PersistedVODRepository repository = fill(folder, false);
    return repository;
}

void libraryItemsInGroup(benchmark::State &state)
{
    PersistedVODRepository &repository = library(state.range(0));
    // The counter walks through all 200 generated groups in turn, so successive queries ask for
    // different rows. Each group holds 100,000 / 200 = 500 films, more than the 300 asked for.
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(
            repository.itemsInGroup(kProfile, VODKind::movie, QStringLiteral("Kategorie %1").arg(i++ % 200), 300)));
}

// The generated names end in "Rückkehr", so the unaccented query of case 0 depends on folded
// names.
void librarySearch(benchmark::State &state)
{
    PersistedVODRepository &repository = library();
    // 0: a text that many names hold (the limit ends the scan); 1: one that no name holds.
    const QString query = state.range(0) == 0 ? QStringLiteral("ruckkehr") : QStringLiteral("zurich");
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.searchItems(kProfile, VODKind::movie, query, 50)));
}

// Every tenth film has no date, and film i was added i * 37 seconds before kNow, so the latest 30
// are films 1 to 33 without 10, 20 and 30.
void libraryRecentlyAdded(benchmark::State &state)
{
    PersistedVODRepository &repository = library();
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.recentlyAdded(kProfile, VODKind::movie, 30)));
}

} // namespace

BENCHMARK(libraryStoreImport)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(libraryItemsInGroup)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(librarySearch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(libraryRecentlyAdded)->Unit(benchmark::kMicrosecond)->UseRealTime();
