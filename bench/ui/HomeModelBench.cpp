/*
 * Times repeated loads of one home model against stores on disk. The first call of the benchmark
 * function fills them: it brings up the application object, opens the stores in a temporary folder
 * and writes the records. Later calls share that data, and every asynchronous step is waited for
 * before the next begins.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Shelf/TopShelfStore.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "UI/Home/HomeModel.h"
#include "bench/data/StoreRecords.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The start page's rows from the call of load() to its end: continue watching over 2,500 titles
// with progress, the shelf file written, and the newest of 100,000 movies and 100,000 series.
namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
const Instant kNow(1'750'000'000);

QCoreApplication &application()
{
    // QCoreApplication keeps a reference to argc, so these must live as long as the application.
    static int argc = 1;
    static char name[] = "home_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

template <class T> T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

struct Stores
{
    // Declared first and so destroyed last, after the stores that work in it.
    QTemporaryDir folder;
    std::optional<PersistedProfileRepository> profiles;
    std::shared_ptr<PersistedProgressRepository> progress;
    std::shared_ptr<PersistedVODRepository> vod;
    std::shared_ptr<TopShelfStore> shelf;

    Stores()
    {
        // Waiting on a task runs an event loop, which needs the application. Being complete before
        // the static Stores is, it also outlives it.
        application();
        StoreConfiguration configuration;
        configuration.folder = folder.path();
        configuration.name = QStringLiteral("UserData");
        profiles = PersistedProfileRepository::open(configuration);
        progress = std::make_shared<PersistedProgressRepository>(*profiles, QStringLiteral("A"));
        configuration.name = QStringLiteral("VOD");
        vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration));
        shelf = std::make_shared<TopShelfStore>(folder.filePath(QStringLiteral("topshelf.json")));
        wait(vod->importItems(kProfile, VODKind::movie, StoreRecords::movies(100'000, kNow)));
        wait(vod->importItems(kProfile, VODKind::series, StoreRecords::movies(100'000, kNow, VODKind::series)));
        for (int i = 0; i < 2500; ++i) {
            const VODItem item = StoreRecords::movie(i, kNow);
            PlaybackTarget target = *PlaybackTarget::forMovie(item);
            // The last title, i = 2499, has position 2559 of 5400 and the latest time; the flag is
            // true for 358 titles.
            wait(progress->saveProgress(
                WatchProgress(target, 60.0 + i, 5400, i % 7 == 0, kNow.addingSeconds(i)), kProfile));
        }
    }
};

void homeModelLoad(benchmark::State &state)
{
    // The library calls this function repeatedly to settle the iteration count; static keeps the
    // filling to once.
    static Stores filled;
    Profile profile;
    profile.id = kProfile;
    HomeModel model(
        profile, filled.progress, filled.shelf, [] { return true; }, [](const WatchProgress &) { return true; },
        filled.vod, std::make_shared<ManualClock>(kNow));
    for (auto _ : state) {
        wait(model.load());
        benchmark::DoNotOptimize(model.recentSeries());
    }
    state.counters["continueWatching"] = double(model.continueWatching().size());
    state.counters["recentMovies"] = double(model.recentMovies().size());
}

}

// Wall time, since CPU time would miss waits and work on other threads.
BENCHMARK(homeModelLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
