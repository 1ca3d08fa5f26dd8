/*
 * Measures how fast the catalog store imports generated channels, and how fast it answers and
 * changes a stored catalog, with Google Benchmark. Two benchmarks write into a fresh temporary
 * store in each iteration: one through the repository's import, one through a plain insert loop to
 * compare it with. The rest share one catalog, built when the first of them asks for it, so what
 * the renumbering benchmarks write stays there for whatever runs later in the process. Repository
 * calls return coroutine tasks, which are run to completion inside the timed loop.
 */
#include "Core/Rules/TextSearch.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "bench/data/StoreRecords.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));

QCoreApplication &application()
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as app does;
    // hence statics rather than locals.
    static int argc = 1;
    static char name[] = "catalog_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// Blocks by running an event loop until the task finishes, so the application object must exist
// before the first call. A task can only be moved, not copied.
template <class T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// Copies only the path. The caller must keep folder alive while the store is in use, because its
// destructor deletes the directory.
StoreConfiguration catalogIn(const QTemporaryDir &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("Catalog");
    configuration.folder = folder.path();
    return configuration;
}

void storeImport(benchmark::State &state)
{
    application();
    const QList<Channel> channels = StoreRecords::channels(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the repository so that it is destroyed after it: the store is gone
        // before its directory is deleted.
        QTemporaryDir folder;
        PersistedCatalogRepository repository = PersistedCatalogRepository::open(catalogIn(folder));
        state.ResumeTiming();
        // The list is passed without a move because the next iteration imports it again.
        wait(repository.importChannels(kProfile, Stream<Channel>::fromList(channels)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows into the same tables through one prepared insert, in transactions of the
// import's batch size, with nothing else: what SQLite itself allows.
void bareInsertLoop(benchmark::State &state)
{
    application();
    const QList<Channel> channels = StoreRecords::channels(state.range(0));
    QList<ChannelRecord> rows;
    // The records are made before the timed loop, so the conversion from Channel is not part of
    // the measured time.
    for (qsizetype i = 0; i < channels.size(); ++i)
        rows.append(ChannelRecord::make(channels[i], kProfile, 1, i));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        // Opening the repository creates the table that the insert below writes to.
        PersistedCatalogRepository repository = PersistedCatalogRepository::open(catalogIn(folder));
        state.ResumeTiming();
        for (qsizetype from = 0; from < rows.size(); from += CatalogActor::kBatchSize) {
            // The lambda holds references to rows and from, which is sound because the call blocks
            // until the batch is written.
            repository.actor()->executor().writeBlocking([&](StoreConnection &db) {
                SqlStatement insert = db.prepare(QStringLiteral(
                    "INSERT INTO ChannelRecord (profileID, importID, channelID, name, xtreamStreamID, urlString, "
                    "logoURLString, groupName, epgChannelID, archiveDays, catchupType, catchupTemplate, sortIndex, "
                    "foldedName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                const QByteArray profile = kProfile.toRfc4122();
                // Cuts the last batch to what is left: with 100,000 rows and a batch size of, say,
                // 30,000, the fourth batch runs from 90,000 to 100,000.
                const qsizetype to = std::min(rows.size(), from + CatalogActor::kBatchSize);
                for (qsizetype i = from; i < to; ++i) {
                    const ChannelRecord &row = rows[i];
                    // Bind positions count from 0 and must follow the column list above: 14
                    // columns, positions 0 to 13.
                    insert.bind(0, profile)
                        .bind(1, row.importID)
                        .bind(2, row.channelID)
                        .bind(3, row.name)
                        .bind(4, row.xtreamStreamID)
                        .bind(5, row.urlString)
                        .bind(6, row.logoURLString)
                        .bind(7, row.groupName)
                        .bind(8, row.epgChannelID)
                        .bind(9, row.archiveDays)
                        .bind(10, row.catchupType)
                        .bind(11, row.catchupTemplate)
                        .bind(12, row.sortIndex)
                        .bind(13, row.foldedName)
                        .exec();
                }
            });
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One 100,000-channel catalog on disk for every query benchmark.
PersistedCatalogRepository &catalog()
{
    // Comes first so that the application is constructed before the statics below and destroyed
    // after them.
    application();
    static QTemporaryDir folder;
    // Filled once, on the first call. Callers fetch the catalog before their timed loop, so the
    // import is not measured.
    static PersistedCatalogRepository repository = [] {
        PersistedCatalogRepository opened = PersistedCatalogRepository::open(catalogIn(folder));
        wait(opened.importChannels(kProfile, Stream<Channel>::fromList(StoreRecords::channels(100'000))));
        return opened;
    }();
    return repository;
}

void groups(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.groups(kProfile)));
}

void channelsInGroup(benchmark::State &state)
{
    // The group number cycles from 0 to 399 and then starts again, so successive queries ask for
    // different groups.
    PersistedCatalogRepository &repository = catalog();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            wait(repository.channelsInGroup(kProfile, QStringLiteral("Gruppe %1").arg(i++ % 400), 300)));
}

void searchChannels(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    // 0: a text that many names hold (the limit ends the scan); 1: one that a single name
    // holds near the end; 2: one that no name holds (the whole import is read).
    const QString query = state.range(0) == 0 ? QStringLiteral("zurich")
        : state.range(0) == 1                 ? QStringLiteral("kanal 99998 ")
                                              : QStringLiteral("bern");
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.searchChannels(kProfile, query, 50)));
}

void channelWithNumber(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    qint64 number = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wait(repository.channelWithNumber(number, kProfile)));
        // Jumps through the numbers instead of repeating one lookup: 1, 998, 1995 and so on. The
        // result is at most 89,999 + 997 = 90,996, which stays below the 100,000 channels
        // imported.
        number = number % 90'000 + 997;
    }
}

void channelsWithIDs(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids.append(QStringLiteral("guide%1.ch").arg(i * 331 + 1));
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.channelsWithIDs(ids, kProfile)));
}

void epgChannelIDs(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.epgChannelIDs(kProfile)));
}

void setChannelNumber(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    // Must find a channel, since its id is used in the loop. Starting from 2 makes the first
    // request 3, so the first write is a real change.
    const std::optional<Channel> first = wait(repository.channelWithNumber(2, kProfile));
    qint64 number = 2;
    for (auto _ : state) {
        // Swaps with the channel that holds the number, back and forth.
        number = number == 2 ? 3 : 2;
        wait(repository.setChannelNumber(number, first->id, kProfile));
    }
}

void renumberByGroups(benchmark::State &state)
{
    PersistedCatalogRepository &repository = catalog();
    const QStringList order { QStringLiteral("Gruppe 399"), QStringLiteral("Gruppe 7") };
    // The order is the same each time, so from the second iteration on the catalog already has the
    // requested numbering.
    for (auto _ : state)
        wait(repository.renumberByGroups(order, kProfile));
}

} // namespace

// Real time is used because the CPU time of the calling thread leaves out time spent waiting.
BENCHMARK(storeImport)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bareInsertLoop)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(groups)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(channelsInGroup)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(searchChannels)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(channelWithNumber)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(channelsWithIDs)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(epgChannelIDs)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The two benchmarks that change the shared catalog are registered last, so in the default order
// the read queries run before them.
BENCHMARK(setChannelNumber)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(renumberByGroups)->Unit(benchmark::kMillisecond)->UseRealTime();
