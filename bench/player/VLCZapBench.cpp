/*
 * Benchmarks the libvlc engine without a window, on files served by a loopback HTTP server in the
 * same process. One benchmark times play() up to the first frame in a sink; the other runs four
 * engines at once and reports frame rate, CPU time and peak memory. Both take the application,
 * server, libvlc instance and addresses from setup(), which builds them on first use. Server and
 * sinks live on the benchmark's thread, so each wait has to go through spinUntil(), which keeps
 * the event loop turning; a blocking wait would stall the streams.
 */
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QVideoSink>

#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

// Between two loopback streams, as a zapping viewer does.
struct Setup
{
    // Declared first so that it is destroyed last, after the server and the libvlc instance.
    std::unique_ptr<QCoreApplication> application;
    std::unique_ptr<LoopbackHttpServer> server;
    std::shared_ptr<VLCInstance> instance;
    QStringList addresses;
};

// Declared ahead because file() calls it before its definition. Inside media() the local QFile
// named file hides that function.
QByteArray media(const QString &path);

LoopbackHttpServer::Response file(const QString &path)
{
    LoopbackHttpServer::Response response;
    response.body = media(path);
    return response;
}

QByteArray media(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing media %s", qPrintable(path));
    return file.readAll();
}

Setup &setup()
{
    static Setup instance = [] {
        // QCoreApplication keeps a reference to argc and the argv pointer for its whole life, so
        // these have to be static and not locals of the lambda.
        static int argc = 1;
        static char name[] = "player_bench";
        static char *argv[] = { name, nullptr };
        Setup made;
        made.application = std::make_unique<QCoreApplication>(argc, argv);
        made.server = std::make_unique<LoopbackHttpServer>();
        if (!made.server->listen())
            qFatal("no loopback server");
        made.server->route(QStringLiteral("/a.mp4"), file(QStringLiteral(ONDIVO_TEST_DATA "/media/movie.mp4")));
        made.server->route(QStringLiteral("/b.ts"), file(QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts")));
        made.server->route(QStringLiteral("/hd.ts"), file(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts")));
        // The benchmarks pick by position: 0 and 1 for the timing of the first frame, 2 for the
        // four pictures. Keep the order when adding a stream.
        made.addresses = { made.server->address(QStringLiteral("/a.mp4")),
            made.server->address(QStringLiteral("/b.ts")), made.server->address(QStringLiteral("/hd.ts")) };
        made.instance
            = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
        return made;
    }();
    return instance;
}

// Runs the event loop (the loopback server lives there) until done() or 20 s.
template <class F> bool spinUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 20000)
            return false;
        // Returns after about 1 ms at most, so done() is asked often; the times taken inside it
        // are as fine as these passes.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// play() to the first frame in a QVideoSink, through the engine and its bridge (the time), next
// to play() to libvlc's display callback of that picture (libvlc_first_picture_ms): the
// difference is what the bridge and the way to the sink's thread add.
void BM_EngineZapToFirstFrame(benchmark::State &state)
{
    Setup &context = setup();
    VLCEngine engine(context.instance, Clock::system());
    QVideoSink sink;
    engine.attach(&sink);
    std::atomic<bool> arrived = false;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, [&arrived] { arrived = true; });
    quint64 generation = 0;
    double libvlcSeconds = 0;
    for (auto _ : state) {
        arrived = false;
        const auto start = std::chrono::steady_clock::now();
        ++generation;
        // The remainder selects address 0 or 1, so generation 1 plays /b.ts.
        engine.play(*Url::parse(context.addresses.at(int(generation % 2))), std::nullopt, generation);
        // Once the command thread has started the new media, the earlier one reaches the sink no more.
        awaitTask(engine.refreshTracks());
        const quint64 before = engine.deliveredFrames();
        std::optional<std::chrono::steady_clock::time_point> decoded;
        // Both marks are required: arrived for the end time, decoded because it is dereferenced
        // after the loop. The frame count read just before is the baseline, and the first pass
        // that sees a higher one sets decoded.
        if (!spinUntil([&] {
                if (!decoded && engine.deliveredFrames() > before)
                    decoded = std::chrono::steady_clock::now();
                return arrived.load() && decoded;
            })) {
            state.SkipWithError("no picture");
            break;
        }
        const auto end = std::chrono::steady_clock::now();
        // Manual timing expects seconds; the registration below turns them into milliseconds for
        // the report.
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        libvlcSeconds = std::chrono::duration<double>(*decoded - start).count();
    }
    state.counters["libvlc_first_picture_ms"] = libvlcSeconds * 1000;
}
// One iteration per repetition makes each of the 20 repetitions a single sample, so the reported
// aggregates describe the spread between single starts.
BENCHMARK(BM_EngineZapToFirstFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// Four 720p25 engines at once, each into its own sink: frames per second of video in every sink, CPU
// time per second of video and the peak memory of the process.
void BM_FourPicturesAtOnce(benchmark::State &state)
{
    Setup &context = setup();
    constexpr int kPictures = 4;
    constexpr double kSeconds = 5;
    for (auto _ : state) {
        std::vector<std::unique_ptr<VLCEngine>> engines;
        std::vector<std::unique_ptr<QVideoSink>> sinks;
        std::vector<int> frames(kPictures, 0);
        for (int i = 0; i < kPictures; ++i) {
            engines.push_back(std::make_unique<VLCEngine>(context.instance, Clock::system()));
            sinks.push_back(std::make_unique<QVideoSink>());
            QObject::connect(
                sinks.back().get(), &QVideoSink::videoFrameChanged, [&frames, i] { ++frames[std::size_t(i)]; });
            engines.back()->attach(sinks.back().get());
            engines.back()->play(*Url::parse(context.addresses.at(2)), std::nullopt, 1);
        }
        spinUntil([&] { return std::all_of(frames.begin(), frames.end(), [](int count) { return count > 0; }); });
        // Start-up frames are dropped so that the counters match the CPU readings and the timer
        // that begin here.
        std::fill(frames.begin(), frames.end(), 0);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        spinUntil([&] { return timer.elapsed() >= qint64(kSeconds * 1000); });
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        // The microsecond difference may be negative and the sum still holds: from 1.9 s to 2.1 s
        // is 1 s - 0.8 s = 0.2 s.
        const double cpu
            = double(after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec - before.ru_stime.tv_sec)
            + double(
                  after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec - before.ru_stime.tv_usec)
                / 1e6;
        // The minimum is reported because an average would hide one stalled picture among three
        // smooth ones; 125 frames in 5 s are 25 per second.
        const int slowest = *std::min_element(frames.begin(), frames.end());
        state.counters["slowest_sink_fps"] = double(slowest) / kSeconds;
        state.counters["cpu_s_per_video_s"] = cpu / (kSeconds * kPictures);
        state.counters["peak_rss_MiB"] = double(after.ru_maxrss) / 1024;
    }
}
BENCHMARK(BM_FourPicturesAtOnce)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
