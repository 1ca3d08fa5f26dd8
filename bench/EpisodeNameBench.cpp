#include "Network/M3U/M3UMediaClassifier.h"

#include <benchmark/benchmark.h>

namespace {

// A name with a run of separators between the show and the marker: the cost per character must
// stay flat as the run grows (benchmark::oN below).
void separatorRun(benchmark::State &state)
{
    const QString name = QStringLiteral("Show") + QStringLiteral(". _-: ").repeated(state.range(0) / 6)
        + QStringLiteral("S01E02 Title");
    for (auto _ : state)
        benchmark::DoNotOptimize(M3UMediaClassifier::parseEpisode(name));
    state.SetComplexityN(name.size());
    state.SetBytesProcessed(state.iterations() * name.size() * qsizetype(sizeof(QChar)));
}
BENCHMARK(separatorRun)->RangeMultiplier(10)->Range(10, 1'000'000)->Complexity(benchmark::oN);

// Names as playlists write them.
void typicalNames(benchmark::State &state)
{
    const QStringList names { QStringLiteral("Die Serie S01E02 Der Anfang"),
        QStringLiteral("The.Show.S02E03.Second.Try"), QStringLiteral("Beta 3x12"), QStringLiteral("Das Erste HD"),
        QStringLiteral("Film (2017)") };
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(M3UMediaClassifier::parseEpisode(name));
    }
    state.SetItemsProcessed(state.iterations() * names.size());
}
BENCHMARK(typicalNames);

} // namespace
