/*
 * Measures a full multiview playing from a loopback server. Each slot gets its own address for the
 * same media, and a sink attached to the slot's engine counts the frames. A run waits until every
 * sink has shown a picture, zeroes the counts, then measures a fixed window of frames and CPU
 * time. Server and benchmark share a thread, so every wait has to go through spinUntil(); a plain
 * sleep would stall the streams.
 */
#include "Core/Records/Channel.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Multiview/MultiviewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QVideoSink>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f}"));

QByteArray media(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing media %s", qPrintable(path));
    return file.readAll();
}

// Runs the event loop (the loopback server lives there) until done() or 20 s.
template <class F> bool spinUntil(F done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // The condition is tested first, so one that became true in the last round still counts as
        // success after the limit has passed.
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double cpuSeconds(const rusage &usage)
{
    // User and system time together: 3.4 s and 1.7 s give 4 + 1.1 = 5.1 s.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Four 720p25 channels through the multiview as the program makes them (a hybrid engine and a
// controller per slot, one slot with sound), each into its own sink: frames per second of video in
// the slowest sink, CPU time per second of video and the peak memory of the process. The same
// figures as the four bare libvlc engines of player_bench, on the same media.
void BM_MultiviewFourSlots(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "multiview_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    constexpr double kSeconds = 5;

    LoopbackHttpServer server;
    if (!server.listen())
        qFatal("no loopback server");
    const QByteArray hd = media(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts"));
    QList<Channel> channels;
    for (int number = 1; number <= MultiviewModel::kMaxSlots; ++number) {
        const QString path = QStringLiteral("/live/%1.ts").arg(number);
        server.route(path, LoopbackHttpServer::Response { .body = hd });
        Channel channel;
        channel.id = QStringLiteral("hd-%1").arg(number);
        channel.name = channel.id;
        channel.source = ChannelSource::url(*Url::parse(server.address(path)));
        channels << channel;
    }
    auto credentials = std::make_shared<FakeCredentialStore>();
    // Saved under the same id the profile gets below, which ties the two together.
    credentials->saveCredentials(
        SourceCredentials::m3uURL(*Url::parse(server.address(QStringLiteral("/list.m3u")))), kProfileID);
    // The dummy audio output lets the slot with sound play on a machine without a sound device.
    // All slots share this instance.
    const auto instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    QTemporaryDir folder;
    Profile profile;
    profile.id = kProfileID;
    profile.name = QStringLiteral("Liste");
    profile.kind = ProfileKind::m3u;

    for (auto _ : state) {
        MultiviewModel model(
            profile, credentials, std::make_shared<FakeCatalogRepository>(),
            [instance] {
                return std::make_shared<HybridPlaybackEngine>(std::make_unique<AVPlayerEngine>(),
                    std::make_unique<VLCEngine>(instance, Clock::system()), nullptr);
            },
            Clock::system(), UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));
        model.present();
        std::vector<std::unique_ptr<QVideoSink>> sinks;
        // Sized in full before the first connection, since the handlers write into it by index
        // while further slots are being added.
        std::vector<int> frames(std::size_t(MultiviewModel::kMaxSlots), 0);
        for (const Channel &channel : channels) {
            model.add(channel);
            const std::size_t index = sinks.size();
            sinks.push_back(std::make_unique<QVideoSink>());
            QObject::connect(sinks.back().get(), &QVideoSink::videoFrameChanged, [&frames, index] { ++frames[index]; });
            // The cast is unchecked and relies on the factory above passing a VLCEngine as the
            // second engine; changing that engine means changing this line. last() is taken as the
            // slot just added, so this must directly follow add().
            static_cast<VLCEngine *>(model.slotList().last().engine->fallback())->attach(sinks.back().get());
        }
        // Waiting for all sinks keeps connecting and buffering out of the window.
        if (!spinUntil(
                [&] { return std::all_of(frames.begin(), frames.end(), [](int count) { return count > 0; }); })) {
            state.SkipWithError("no picture");
            break;
        }
        std::fill(frames.begin(), frames.end(), 0);
        rusage before {};
        getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        // The window must stay below spinUntil's 20 s limit: a longer one would be cut short
        // unnoticed, while the figures still divide by kSeconds.
        spinUntil([&] { return timer.elapsed() >= qint64(kSeconds * 1000); });
        rusage after {};
        getrusage(RUSAGE_SELF, &after);
        // At 25 frames per second a sink gets about 125 in the window; if the slowest has 120, the
        // result is 24.
        const int slowest = *std::min_element(frames.begin(), frames.end());
        state.counters["slowest_sink_fps"] = double(slowest) / kSeconds;
        // Divided by the video seconds of all sinks: with four, 6 s of CPU time over 5 s is 6 / 20
        // = 0.3. The usage covers all threads of the process.
        state.counters["cpu_s_per_video_s"] = (cpuSeconds(after) - cpuSeconds(before)) / (kSeconds * frames.size());
        // Linux gives this in KiB, as the peak since the process started, so start-up counts too.
        state.counters["peak_rss_MiB"] = double(after.ru_maxrss) / 1024;
        // Comes while sinks and counters still exist; at the end of the scope they are destroyed
        // before the model, being declared after it.
        model.dismiss();
    }
}
// Once is enough, as the window has a fixed length: the counters are the result, and the reported
// time is mostly start-up plus that window.
BENCHMARK(BM_MultiviewFourSlots)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
