#include "Data/Catalog/ChannelNumberMap.h"
#include "Data/Catalog/ChannelNumbersRecord.h"

#include <QHash>
#include <QString>

#include <benchmark/benchmark.h>
#include <malloc.h>

// The number map that the catalog keeps per open profile, at the size of a large portal: how
// long it takes to build and to answer, and how much heap it keeps. The heap figure of the two
// hash tables that the cache once held is measured beside it for comparison.

namespace {

constexpr qsizetype kChannels = 100'000;

// Ids as the playlist identity makes them ("m3u-" and a 62-bit hash in base 36), numbered in
// catalog order.
QHash<QString, qint64> catalogNumbers()
{
    QHash<QString, qint64> numbers;
    numbers.reserve(kChannels);
    for (qsizetype i = 0; i < kChannels; ++i) {
        const quint64 hash = (quint64(i + 1) * 0x9E3779B97F4A7C15ULL) >> 2;
        numbers.insert(QStringLiteral("m3u-") + QString::number(hash, 36), i + 1);
    }
    return numbers;
}

// Large blocks are mapped on their own and counted apart from the heap's small ones.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The map as the catalog reads it: the stored record decoded, then the map built from it. 0 the
// compact map, 1 the second hash (number to id) that the cache once built, for comparison.
void numberMapRead(benchmark::State &state)
{
    const std::optional<QByteArray> stored = ChannelNumbersRecord::encode(catalogNumbers());
    const bool hashes = state.range(0) == 1;
    for (auto _ : state) {
        const QHash<QString, qint64> byID = ChannelNumbersRecord::decode(*stored);
        if (hashes) {
            QHash<qint64, QString> byNumber;
            byNumber.reserve(byID.size());
            for (auto it = byID.cbegin(); it != byID.cend(); ++it) {
                if (!byNumber.contains(it.value()))
                    byNumber.insert(it.value(), it.key());
            }
            benchmark::DoNotOptimize(byNumber);
        } else {
            benchmark::DoNotOptimize(ChannelNumberMap(byID));
        }
    }
    state.SetItemsProcessed(state.iterations() * kChannels);
}

// The ids asked for are strings of their own, as when they come from rows read: none shares its
// text with the map's.
QStringList idsToAskFor(const QHash<QString, qint64> &numbers)
{
    QStringList ids;
    for (const QString &id : numbers.keys())
        ids.append(QString(id.constData(), id.size()));
    return ids;
}

// 0 the compact map, 1 a hash of the same entries for comparison.
void numberMapLookUpID(benchmark::State &state)
{
    const QHash<QString, qint64> numbers = catalogNumbers();
    const ChannelNumberMap map(numbers);
    const QStringList ids = idsToAskFor(numbers);
    const bool inHash = state.range(0) == 1;
    qsizetype i = 0;
    for (auto _ : state) {
        if (inHash)
            benchmark::DoNotOptimize(numbers.constFind(ids[i]));
        else
            benchmark::DoNotOptimize(map.number(ids[i]));
        i = (i + 7919) % ids.size();
    }
}

void numberMapLookUpNumber(benchmark::State &state)
{
    const ChannelNumberMap map(catalogNumbers());
    qint64 number = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.holder(number));
        number = number % kChannels + 7919;
    }
}

// A swap leaves the order of numbers alone; a move to a free number shifts the holders.
void numberMapGive(benchmark::State &state)
{
    const QHash<QString, qint64> numbers = catalogNumbers();
    ChannelNumberMap map(numbers);
    const QString channel = numbers.key(50'000);
    const bool swapping = state.range(0) == 0;
    qint64 step = 0;
    for (auto _ : state) {
        ++step;
        map.give(channel, swapping ? (step % 2 == 0 ? 50'000 : 3) : (step % 2 == 0 ? 50'000 : kChannels + 1));
    }
}

// Heap kept by one profile's map: 0 the compact map, 1 the two hash tables (id to number, number
// to id sharing the id strings) for comparison.
void numberMapHeap(benchmark::State &state)
{
    for (auto _ : state) {
        const qint64 before = heapInUse();
        if (state.range(0) == 0) {
            const QHash<QString, qint64> numbers = catalogNumbers();
            // Only what the map itself holds: the hash it is built from stays out of the count.
            const qint64 withoutMap = heapInUse();
            const ChannelNumberMap map(numbers);
            state.counters["bytes"] = double(heapInUse() - withoutMap);
            benchmark::DoNotOptimize(map);
        } else {
            QHash<QString, qint64> byID = catalogNumbers();
            QHash<qint64, QString> byNumber;
            byNumber.reserve(byID.size());
            for (auto it = byID.cbegin(); it != byID.cend(); ++it)
                byNumber.insert(it.value(), it.key());
            state.counters["bytes"] = double(heapInUse() - before);
            benchmark::DoNotOptimize(byNumber);
        }
    }
}

} // namespace

BENCHMARK(numberMapRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(numberMapLookUpID)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
BENCHMARK(numberMapLookUpNumber)->Unit(benchmark::kNanosecond);
BENCHMARK(numberMapGive)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(numberMapHeap)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
