/*
 * Measures a guide repository filled with generated programmes: how fast an import fills a fresh
 * store, how a bare insert loop compares with it, and how fast queries answer on a large guide.
 * The two fill benchmarks open a new temporary store in each iteration with the clock paused. The
 * query benchmarks share the stores that guide() fills once per process, before their loops start,
 * so filling stays out of their times. Everything asynchronous goes through wait(), which needs
 * the application object to exist first.
 */
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "bench/data/StoreRecords.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Stores and queries must use the same profile. A guide kept on disk from an earlier run is found
// by this id, so a new value would make guide() import a second guide into that folder.
const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
// A fixed moment, so that the generated programmes and the query windows counted from it match in
// every run, also on a kept guide.
const Instant kDay(1'750'000'000);

// Qt allows one application object per process, so every caller gets this one. It keeps references
// to argc and argv, which is why they are static too. Callers run this before they create their
// own statics, so those are destroyed before the application is.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "guide_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// Turns a task into a plain call by running an event loop until the task ends.
template <class T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

// The configuration holds only the path: the QTemporaryDir must outlive the repository, since its
// destructor deletes the folder.
StoreConfiguration guideIn(const QTemporaryDir &folder)
{
    StoreConfiguration configuration;
    configuration.name = QStringLiteral("EPG");
    configuration.folder = folder.path();
    return configuration;
}

// The programmes come from a lazy stream, so making them is part of the measured time, as it is in
// guideBareInsertLoop.
void guideStoreImport(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        PersistedEPGRepository repository = PersistedEPGRepository::open(guideIn(folder));
        state.ResumeTiming();
        wait(repository.importProgrammes(kProfile, StoreRecords::programmes(state.range(0), kDay)));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same rows, made from the same programmes, through one prepared insert in transactions of
// the import's batch size, with nothing else.
void guideBareInsertLoop(benchmark::State &state)
{
    application();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        PersistedEPGRepository repository = PersistedEPGRepository::open(guideIn(folder));
        state.ResumeTiming();
        // One write block per batch. The last batch is cut at the requested count, so no extra
        // rows are stored when the batch size does not divide it.
        for (qint64 from = 0; from < state.range(0); from += EPGActor::kBatchSize) {
            repository.actor()->executor().writeBlocking([&](StoreConnection &db) {
                SqlStatement insert = db.prepare(QStringLiteral(
                    "INSERT INTO ProgrammeRecord (profileID, importID, channelID, start, stop, title, subtitle, "
                    "programmeDescription, category, iconURLString, foldedTitle) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
                    "?, ?)"));
                const QByteArray profile = kProfile.toRfc4122();
                const qint64 to = std::min<qint64>(state.range(0), from + EPGActor::kBatchSize);
                for (qint64 i = from; i < to; ++i) {
                    const ProgrammeRecord row = ProgrammeRecord::make(StoreRecords::programme(i, kDay), kProfile, 1);
                    // Positions count from 0 in the order of the column list above, so both must
                    // change together. All eleven are bound for each row.
                    insert.bind(0, profile)
                        .bind(1, row.importID)
                        .bind(2, row.channelID)
                        .bind(3, QVariant(row.start.secondsSince1970))
                        .bind(4, QVariant(row.stop.secondsSince1970))
                        .bind(5, row.title)
                        .bind(6, row.subtitle)
                        .bind(7, row.programmeDescription)
                        .bind(8, row.category)
                        .bind(9, row.iconURLString)
                        .bind(10, row.foldedTitle)
                        .exec();
                }
            });
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The guide as a store written before imports had tables of their own holds it: the rows of the
// import's table moved, in their order, into the shared table, whose indexes take them row by row.
void moveIntoSharedTable(PersistedEPGRepository &repository)
{
    // The copy must come before the drop, which takes the only other set of these rows with it.
    // SELECT * matches columns by position, so both tables need the same column order.
    repository.actor()->executor().writeBlocking([&](StoreConnection &db) {
        const std::optional<EPGActor::CurrentImport> current = repository.actor()->currentImport(kProfile);
        // Without this test a guide already in the shared table would be inserted into itself and
        // then dropped.
        if (!current || current->table == EPGSchema::sharedTable())
            return;
        db.execute(QStringLiteral("INSERT INTO %1 SELECT * FROM %2 ORDER BY rowid")
                       .arg(EPGSchema::sharedTable(), current->table));
        db.execute(QStringLiteral("DROP TABLE %1").arg(current->table));
        // There is no profile filter here, which suits a store that holds kProfile alone.
        db.execute(QStringLiteral("DELETE FROM ProgrammeTableRecord"));
    });
}

// One 1,000,000-programme guide on disk for every query benchmark, in a table of its own (0) or
// in the shared table (1). Filling it takes a while: ONDIVO_BENCH_GUIDE_FOLDER names a folder
// where the first is kept for later runs.
PersistedEPGRepository &guide(qint64 layout = 0)
{
    application();
    const auto fill = [](const QTemporaryDir &temporary, bool shared) {
        StoreConfiguration configuration = guideIn(temporary);
        const QString kept = qEnvironmentVariable("ONDIVO_BENCH_GUIDE_FOLDER");
        // The shared layout ignores the kept folder, because moving the rows would change the
        // store that later runs expect to find with a table of its own.
        if (!kept.isEmpty() && !shared)
            configuration.folder = kept;
        PersistedEPGRepository opened = PersistedEPGRepository::open(configuration);
        // Only a store without an import of this profile is filled. A kept guide is used as it is,
        // so changes to StoreRecords reach it only after its folder has been emptied.
        if (!wait(opened.lastUpdated(kProfile)))
            wait(opened.importProgrammes(kProfile, StoreRecords::programmes(1'000'000, kDay)));
        if (shared)
            moveIntoSharedTable(opened);
        return opened;
    };
    // The statics of each layout are created when that layout is first asked for, so a run
    // filtered to one layout fills one store. Each folder is declared before its repository and is
    // therefore destroyed after it.
    if (layout == 1) {
        static QTemporaryDir temporary;
        static PersistedEPGRepository repository = fill(temporary, true);
        return repository;
    }
    static QTemporaryDir temporary;
    static PersistedEPGRepository repository = fill(temporary, false);
    return repository;
}

// Takes every third channel, from guide1.ch to guide898.ch, in the id form that
// StoreRecords::programme writes.
QStringList channels300()
{
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids.append(QStringLiteral("guide%1.ch").arg(i * 3 + 1));
    return ids;
}

void guideNowNext(benchmark::State &state)
{
    PersistedEPGRepository &repository = guide(state.range(0));
    const QStringList ids = channels300();
    // Programmes start every 1800 seconds from six hours before kDay, so 20 hours after it is
    // exactly where slot 51 ends and slot 52 starts: (72000 + 21600) / 1800 = 52.
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.nowNext(kProfile, ids, kDay.addingSeconds(3600 * 20))));
}

// The window covers the starts of slots 12 to 59, so at most 48 programmes of a channel begin
// inside it.
void guideProgrammes24Hours(benchmark::State &state)
{
    PersistedEPGRepository &repository = guide();
    const QStringList ids = channels300();
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(repository.programmes(kProfile, ids, kDay, kDay.addingSeconds(86400))));
}

// The generated titles contain "Zürich" with its umlaut while the query is plain "zurich", so the
// first case finds matches only through folded text.
void guideSearch(benchmark::State &state)
{
    PersistedEPGRepository &repository = guide();
    // 0: a text that many titles hold (the limit ends the scan); 1: one that no title holds
    // (the whole window is read).
    const QString query = state.range(0) == 0 ? QStringLiteral("zurich") : QStringLiteral("bern");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            wait(repository.searchProgrammes(kProfile, query, kDay, kDay.addingSeconds(86400), 50)));
}

} // namespace

// Real time is used throughout because the library would otherwise derive iteration counts and
// rates from this thread's CPU time, which misses time spent idle in wait().
BENCHMARK(guideStoreImport)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(guideBareInsertLoop)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(guideNowNext)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(guideProgrammes24Hours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(guideSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
