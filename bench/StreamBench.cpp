#include "Core/Runtime/Stream.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

// Small elements, so that the hand-over itself is what is measured.
constexpr int kElements = 200000;

Stream<int> counting(int count)
{
    return Stream<int>::fromWorker([count](StreamWriter<int> &writer) {
        for (int i = 0; i < count; ++i) {
            if (!writer.push(i))
                return;
        }
    });
}

// Awaiting needs an event loop on the consumer's thread.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "ondivo_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
}

QCoro::Task<qint64> drain(Stream<int> stream)
{
    qint64 sum = 0;
    while (const std::optional<int> element = co_await stream.next())
        sum += *element;
    co_return sum;
}

// A consumer on a worker thread of its own: blocking pulls.
void BM_StreamHandOffBlocking(benchmark::State &state)
{
    for (auto _ : state) {
        Stream<int> stream = counting(kElements);
        qint64 sum = 0;
        while (const std::optional<int> element = stream.nextBlocking())
            sum += *element;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_StreamHandOffBlocking)->Unit(benchmark::kMillisecond)->UseRealTime();

// A consumer coroutine on a thread with an event loop, as a store import or a model pulls.
void BM_StreamHandOffAwaited(benchmark::State &state)
{
    ensureApplication();
    for (auto _ : state) {
        QCoro::Task<qint64> draining = drain(counting(kElements));
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(draining)));
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_StreamHandOffAwaited)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
