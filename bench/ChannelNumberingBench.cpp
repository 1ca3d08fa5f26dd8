#include "Core/Rules/ChannelNumbering.h"

#include <benchmark/benchmark.h>
#include <random>

namespace {

// What a catalog import hands to the numbering: how many channels already have a stored
// number, how many bring a number of their own from the source, and how many of those clash.
struct Mix
{
    double storedShare = 0;
    double sourceShare = 0;
    double clashShare = 0;
    // Stored numbers of channels that have left the catalog since, as a share of the catalog.
    double removedShare = 0;
};

struct Input
{
    QList<ChannelNumbering::Candidate> candidates;
    QHash<QString, qint64> stored;
};

// Playlist channel ids look like "m3u-" and a base-36 hash of up to 62 bits.
QString channelID(std::mt19937_64 &random)
{
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    quint64 hash = random() & 0x3fffffffffffffffULL;
    QString id = QStringLiteral("m3u-");
    do {
        id.append(QLatin1Char(digits[hash % 36]));
        hash /= 36;
    } while (hash != 0);
    return id;
}

Input makeInput(const Mix &mix, qsizetype catalogSize)
{
    std::mt19937_64 random(20240301);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    Input input;
    input.candidates.reserve(catalogSize);
    for (qsizetype i = 0; i < catalogSize; ++i) {
        const QString id = channelID(random);
        std::optional<qint64> source;
        // Sources that number their channels mostly count up in catalog order; some repeat a
        // number already given to another channel.
        if (share(random) < mix.sourceShare) {
            if (share(random) < mix.clashShare)
                source = std::uniform_int_distribution<qint64>(1, i + 1)(random);
            else
                source = i + 1;
        }
        input.candidates.append({ id, source });
        // The last import numbered the catalog in order, so stored numbers follow the position.
        if (share(random) < mix.storedShare)
            input.stored.insert(id, i + 1);
    }
    const auto removed = qsizetype(mix.removedShare * double(catalogSize));
    for (qsizetype i = 0; i < removed; ++i)
        input.stored.insert(channelID(random), catalogSize + 1 + i);
    return input;
}

void assign(benchmark::State &state, Mix mix)
{
    const qsizetype catalogSize = state.range(0);
    const Input input = makeInput(mix, catalogSize);
    const QHash<QString, qint64> noPriority;
    qint64 duplicates = 0;
    qsizetype numbered = 0;
    for (auto _ : state) {
        const auto result = ChannelNumbering::assign(input.candidates, input.stored, noPriority);
        duplicates = result.duplicateCount;
        numbered = result.numbers.size();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations() * catalogSize);
    state.counters["stored"] = double(input.stored.size());
    state.counters["duplicates"] = double(duplicates);
    state.counters["numbered"] = double(numbered);
}

} // namespace

// Catalogs reach 100,000 channels; the larger size shows that the cost grows linearly.
#define ONDIVO_CATALOG_SIZES Arg(100'000)->Arg(400'000)->Unit(benchmark::kMillisecond)

// A playlist's first import: no stored numbers, a third of the channels numbered by the source.
BENCHMARK_CAPTURE(assign, firstPlaylistImport, Mix { 0.0, 0.3, 0.05, 0.0 })->ONDIVO_CATALOG_SIZES;
// A portal's first import: every stream carries a number, a few of them repeated.
BENCHMARK_CAPTURE(assign, firstPortalImport, Mix { 0.0, 1.0, 0.03, 0.0 })->ONDIVO_CATALOG_SIZES;
// A refresh: most channels keep their stored number, a tenth are new, some have left.
BENCHMARK_CAPTURE(assign, reimport, Mix { 0.9, 0.3, 0.05, 0.05 })->ONDIVO_CATALOG_SIZES;
