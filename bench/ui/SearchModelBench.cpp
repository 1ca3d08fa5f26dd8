#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "UI/Search/SearchModel.h"
#include "bench/data/StoreRecords.h"
#include "tests/support/ManualClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One search from the call to its results, over stores of a large portal's size: 100,000
// channels, 1,000,000 programmes, 100,000 movies and 100,000 series, all on disk.
namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));
const Instant kDay(1'750'000'000);

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "search_bench";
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
    QTemporaryDir folder;
    std::shared_ptr<PersistedCatalogRepository> catalog;
    std::shared_ptr<PersistedEPGRepository> epg;
    std::shared_ptr<PersistedVODRepository> vod;

    Stores()
    {
        application();
        StoreConfiguration configuration;
        configuration.folder = folder.path();
        configuration.name = QStringLiteral("Catalog");
        catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(configuration));
        configuration.name = QStringLiteral("EPG");
        epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(configuration));
        configuration.name = QStringLiteral("VOD");
        vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration));
        wait(catalog->importChannels(kProfile, Stream<Channel>::fromList(StoreRecords::channels(100'000))));
        wait(epg->importProgrammes(kProfile, StoreRecords::programmes(1'000'000, kDay)));
        wait(vod->importItems(kProfile, VODKind::movie, StoreRecords::movies(100'000, kDay)));
        wait(vod->importItems(kProfile, VODKind::series, StoreRecords::movies(100'000, kDay, VODKind::series)));
    }
};

Stores &stores()
{
    static Stores filled;
    return filled;
}

// Arg 0: a word every name and title holds, so each area stops at its limit; arg 1: a text only
// one channel, programme and item hold, near the end of each; arg 2: a text nothing holds, so
// every area reads its whole table.
void searchModelSearch(benchmark::State &state)
{
    static const QStringList queries { QStringLiteral("zurich"), QStringLiteral("99998"), QStringLiteral("xyzzy") };
    Stores &filled = stores();
    Profile profile;
    profile.id = kProfile;
    SearchModel model(
        profile, filled.catalog, filled.vod, filled.epg, std::make_shared<ManualClock>(kDay), [] { return 0.0; },
        [](GroupArea, const std::optional<QString> &) { return false; }, std::nullopt);
    model.setQuery(queries.at(state.range(0)));
    for (auto _ : state) {
        wait(model.search());
        benchmark::DoNotOptimize(model.results());
    }
    state.counters["channels"] = double(model.results().channels.size());
    state.counters["programmes"] = double(model.results().programmes.size());
    state.counters["movies"] = double(model.results().movies.size());
}

}

BENCHMARK(searchModelSearch)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
