// Usage: multiview_window_tool screen|pip|bare|memory   (under an X server: xvfb-run -a -s "-screen 0 1920x1080x24")
//
// screen: four 720p25 loopback live streams in the multiview screen at 1920×1080, picked as the
//         picker picks them, on the program's engines (one with sound): frames per second that
//         reach each tile's picture, frames the window drew per second, CPU seconds per second
//         of video and the peak memory of the process.
// pip:    the same in picture-in-picture, whose three insets are drawn through layers.
// bare:   the same four streams on four bare libvlc engines into sinks without a window.
// memory: one player of the program plays; the multiview screen of four opens beside it and is
//         left: resident memory and heap with the one player, with the multiview, and after it.
// Run each in its own process, so that each peak is its own; compare the two lines.
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QVideoSink>

#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Shared by the server, the engines and the meter: it fixes how many paths are served, how many
// pictures are counted and by how many streams the CPU time is divided. Meter indexes its counters
// by sink, so no more sinks than this may be watched.
constexpr int kStreams = 4;
constexpr double kSeconds = 6;

// A file that can't be opened ends the process through qFatal, so callers may take the returned
// bytes as read.
QByteArray media(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing media %s", qPrintable(path));
    return file.readAll();
}

// Adds user and system time of the whole process, so decoding threads and the loopback server
// count too. Seconds and microseconds are summed apart: 2 s + 1 s and 700000 µs + 600000 µs give 3
// + 1.3 = 4.3. One reading means little; measure() takes the difference of two.
double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Linux gives ru_maxrss in KiB, hence the single division. The value is a high-water mark that
// does not fall when memory is released; residentMiB() serves where a drop has to show.
double peakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024;
}

// Reads the first field, the one-minute average. It is printed beside the results so that a run on
// a busy machine can be told from a quiet one; the value stays 0 if the file can't be read.
double loadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = 0;
    file >> load;
    return load;
}

// Built on the first call and then shared by the engines of this process, so several players mean
// several VLCEngine objects over one VLCInstance. The adummy output discards the sound, so no
// audio device is needed.
std::shared_ptr<VLCInstance> vlcInstance()
{
    static const std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    return instance;
}

std::shared_ptr<HybridPlaybackEngine> programEngine()
{
    auto platform = std::make_unique<AVPlayerEngine>();
    // The raw pointer has to be fetched before the call below: the order in which arguments are
    // evaluated is unspecified, and once platform has been moved from it is null.
    QMediaPlayer *player = platform->player();
    return std::make_shared<HybridPlaybackEngine>(
        std::move(platform), std::make_unique<VLCEngine>(vlcInstance(), Clock::system()), player);
}

// Serves the same recording under /live/1.ts to /live/4.ts, so the streams cost the same to decode
// and still have distinct addresses. The modes declare it before their engines, so that the server
// is destroyed after the players that read from it.
struct Streams
{
    LoopbackHttpServer server;
    QStringList addresses;

    Streams()
    {
        if (!server.listen())
            qFatal("no loopback server");
        const QByteArray hd = media(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts"));
        for (int number = 1; number <= kStreams; ++number) {
            const QString path = QStringLiteral("/live/%1.ts").arg(number);
            server.route(path, LoopbackHttpServer::Response { .body = hd, .chunked = true });
            addresses << server.address(path);
        }
    }
};

// Counts the frames of each sink and the CPU while `kSeconds` pass, once every sink has one.
struct Meter
{
    // One counter per sink, in the order given to watch(). The parentheses matter: with braces the
    // vector would hold the two elements 4 and 0 instead of four zeros.
    std::vector<int> frames = std::vector<int>(std::size_t(kStreams), 0);
    std::vector<QMetaObject::Connection> connections;

    // Call this before measure(), which waits on these counters. The sink is also the context
    // object, so the counting runs in the sink's thread. The lambdas hold this object's address,
    // so a Meter must stay where it is once it watches.
    void watch(const std::vector<QVideoSink *> &sinks)
    {
        for (std::size_t index = 0; index < sinks.size(); ++index) {
            connections.push_back(QObject::connect(
                sinks.at(index), &QVideoSink::videoFrameChanged, sinks.at(index), [this, index] { ++frames[index]; }));
        }
    }

    // Frames per second of each sink and CPU seconds per second of video.
    // onStart runs as the measured span begins.
    std::pair<std::vector<double>, double> measure(const std::function<void()> &onStart = {})
    {
        // Three frames in each sink mark the end of the start-up, so opening the streams and
        // filling buffers stay out of the measured span. A stream that has not got there within 30
        // s ends the process, since an average with a dead picture in it would mislead.
        if (!ScreenScene::waitFor(
                [this] { return std::all_of(frames.begin(), frames.end(), [](int count) { return count > 2; }); },
                30000))
            qFatal("not every stream shows a picture");
        // The frames that proved the start are dropped here, and onStart lets the caller reset its
        // own counters at the same moment, so both cover the same span.
        std::fill(frames.begin(), frames.end(), 0);
        if (onStart)
            onStart();
        const double startCPU = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        ScreenScene::waitFor([&] { return timer.elapsed() >= qint64(kSeconds * 1000); }, int(kSeconds * 1000) + 5000);
        // Rates use the time that really passed, not kSeconds, because the wait can end a little
        // late: 151 frames in 6.04 s are still 25.0 per second.
        const double elapsed = double(timer.elapsed()) / 1000;
        const double cpu = cpuSeconds() - startCPU;
        std::vector<double> rates;
        for (int count : frames)
            rates.push_back(double(count) / elapsed);
        // The counting lambdas point into this Meter, which its callers destroy before the sinks.
        // Breaking the connections here keeps later frames from writing to a counter that is gone;
        // it also means that another measurement needs watch() again.
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
        // Each stream is taken to play one second of video per second of time. Over 6 s four
        // streams make 24 video seconds, so 12 CPU seconds come out as 0.5.
        return { rates, cpu / (elapsed * kStreams) };
    }
};

// A negative windowRate means that there is no window, and that part of the line is left out. Peak
// memory and load are read while printing, so call this before tearing anything down.
void report(const char *what, const std::vector<double> &rates, double cpuPerVideoSecond, double windowRate)
{
    std::printf("%s: fps per picture", what);
    for (double rate : rates)
        std::printf(" %.1f", rate);
    if (windowRate >= 0)
        std::printf(", window frames per second %.1f", windowRate);
    std::printf(
        ", CPU s per video s %.3f, peak %.0f MiB, load average %.2f\n", cpuPerVideoSecond, peakMiB(), loadAverage());
}

int bare()
{
    Streams streams;
    std::vector<std::unique_ptr<VLCEngine>> engines;
    std::vector<std::unique_ptr<QVideoSink>> sinks;
    std::vector<QVideoSink *> watched;
    for (int index = 0; index < kStreams; ++index) {
        engines.push_back(std::make_unique<VLCEngine>(vlcInstance(), Clock::system()));
        // The first engine alone keeps its sound, so the cost of decoding one audio track is part
        // of the figure, as it is on the multiview screen.
        engines.back()->setMuted(index != 0);
        sinks.push_back(std::make_unique<QVideoSink>());
        watched.push_back(sinks.back().get());
        engines.back()->attach(sinks.back().get());
    }
    Meter meter;
    meter.watch(watched);
    for (int index = 0; index < kStreams; ++index)
        engines.at(std::size_t(index))->play(*Url::parse(streams.addresses.at(index)), std::nullopt, 1);
    const auto [rates, cpu] = meter.measure();
    report("bare engines", rates, cpu, -1);
    // Locals are destroyed in reverse order, so the sinks go before the engines attached to them.
    // The engines are told to stop while those sinks still exist.
    for (const auto &engine : engines)
        engine->stop();
    return 0;
}

// The multiview screen over the program's engines with the four streams picked, in a window.
struct MultiviewRig
{
    // Member order is part of the design, since destruction runs backwards: the scene goes before
    // the models its QML is bound to, live before the EPGModel it holds as a raw pointer, parental
    // before settings, and multiview before the folder with its defaults file.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(1'735'732'800));
    ViewClock viewClock { clock };
    QUuid profileID = QUuid::createUuid();
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    Profile profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
    // The live model needs an engine, but this one wraps a fake and has no second engine behind
    // it. Decoding is thus left to the engines that programEngine() builds for the tiles.
    std::shared_ptr<HybridPlaybackEngine> liveEngine
        = std::make_shared<HybridPlaybackEngine>(std::make_unique<FakePlaybackEngine>(clock), nullptr, nullptr);
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> live;
    // Gives the multiview a defaults file of its own, so a run neither reads nor changes settings
    // stored on the machine.
    QTemporaryDir folder;
    std::unique_ptr<MultiviewModel> multiview;
    std::unique_ptr<OrganizationModel> organization;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<ParentalControl> parental;
    std::unique_ptr<ScreenScene> scene;
    std::vector<QVideoSink *> sinks;

    MultiviewRig(const Streams &streams, MultiviewLayout layout)
    {
        credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
        QList<Channel> channels;
        for (const QString &address : streams.addresses) {
            Channel channel = RecordBuilders::playlistChannel(address);
            // The size is read before the channel is appended, so ids and source numbers start at
            // 1: hd-1 to hd-4.
            channel.id = QStringLiteral("hd-%1").arg(channels.size() + 1);
            channel.groupName = QStringLiteral("Bench");
            channel.sourceNumber = channels.size() + 1;
            channels << channel;
        }
        // The import has to finish before live->load() below, which reads the channels from this
        // catalog.
        awaitTask(catalog->importChannels(profileID, FakeStreams::of(channels)));
        epg = std::make_unique<EPGModel>(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [provider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        live = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); },
            std::make_shared<PlaybackController>(liveEngine, ReconnectPolicy::standard(), clock, 0), liveEngine,
            epg.get(), [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        awaitTask(live->load());
        // The engines are made through a factory, so each call yields a new player over the shared
        // VLCInstance. This model gets the system clock, unlike the others here, whose ManualClock
        // does not follow real time.
        multiview = std::make_unique<MultiviewModel>(
            profile, credentials, catalog, [] { return programEngine(); }, Clock::system(),
            UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));
        organization
            = std::make_unique<OrganizationModel>(profile, std::make_shared<FakeOrganizationRepository>(), catalog);
        awaitTask(organization->reload());
        settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        parental
            = std::make_unique<ParentalControl>(profileID, settings.get(), std::make_shared<FakePINStore>(), clock);

        multiview->setLayout(layout);
        multiview->presentEmpty();
        scene = std::make_unique<ScreenScene>(QSize(1920, 1080));
        if (!scene->load(QStringLiteral("Ondivo.Multiview"), QStringLiteral("MultiviewScreen"),
                { { QStringLiteral("model"), QVariant::fromValue<QObject *>(multiview.get()) },
                    { QStringLiteral("live"), QVariant::fromValue<QObject *>(live.get()) },
                    { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.get()) },
                    { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental.get()) },
                    { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } }))
            qFatal("%s", qPrintable(scene->errors()));
        // The channels are picked after the screen has loaded, and the constructor then waits for
        // the four slots. Their sinks come from the QML tiles, so without a loaded screen the next
        // wait would run out.
        for (const Channel &channel : channels)
            multiview->pickChannel(channel.id);
        if (!ScreenScene::waitFor([&] { return multiview->slotCount() == kStreams; }))
            qFatal("the multiview did not take four channels");
        // The tiles' pictures take their sinks once the screen has laid them out.
        if (!ScreenScene::waitFor(
                [&] {
                    return std::all_of(multiview->slotList().begin(), multiview->slotList().end(),
                        [](const MultiviewModel::Slot &slot) { return slot.engine->videoSink() != nullptr; });
                },
                10000))
            qFatal("a tile holds no sink");
        // Collected after each slot has shown a non-null sink, because Meter connects to these raw
        // pointers directly. They are for use while the rig lives.
        for (const MultiviewModel::Slot &slot : multiview->slotList())
            sinks.push_back(slot.engine->videoSink());
    }
};

int screen(MultiviewLayout layout)
{
    Streams streams;
    MultiviewRig rig(streams, layout);
    Meter meter;
    meter.watch(rig.sinks);
    int swaps = 0;
    QObject::connect(
        rig.scene->window(), &QQuickWindow::frameSwapped, rig.scene->window(), [&swaps] { ++swaps; },
        Qt::DirectConnection);
    QElapsedTimer timer;
    // The reset runs once the pictures are there, so windows drawn while the streams were starting
    // don't count. The timer starts with it, and 360 swaps over 6 s give 60 per second.
    const auto [rates, cpu] = meter.measure([&] {
        swaps = 0;
        timer.start();
    });
    const int drawn = swaps;
    const double elapsed = double(timer.elapsed()) / 1000;
    report(layout == MultiviewLayout::pip ? "multiview screen, picture in picture" : "multiview screen", rates, cpu,
        double(drawn) / elapsed);
    rig.multiview->dismiss();
    return 0;
}

// Waits through waitFor instead of sleeping, because a sleep would block the thread on which the
// loopback server and the sinks live, and playback would starve meanwhile.
void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    ScreenScene::waitFor([&] { return timer.elapsed() >= milliseconds; }, milliseconds + 5000);
}

// statm counts in pages: the first field is the total size, read merely to get to the second, the
// resident part. With 4096-byte pages, 25600 pages are 100 MiB.
double residentMiB()
{
    std::ifstream file("/proc/self/statm");
    double size = 0;
    double resident = 0;
    file >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Counts what the program holds from malloc's arenas. Beside the resident size it tells memory
// still in use from memory that was freed but is kept by the allocator; blocks that malloc maps
// separately are not in this field.
double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

// One player of the program plays the first stream in a window; the multiview screen of four
// opens beside it and is left (dismissed, its window gone): the memory with the one player, with the
// multiview, and after it.
int memory()
{
    Streams streams;
    const std::shared_ptr<HybridPlaybackEngine> one = programEngine();
    // The one player shows in a window, as the program's does: the drawing stack is there
    // before the multiview comes.
    ScreenScene window(QSize(1280, 720));
    if (!window.load(QStringLiteral("Ondivo.Player"), QStringLiteral("VideoSurface"),
            { { QStringLiteral("engine"), QVariant::fromValue<QObject *>(one.get()) } }))
        qFatal("%s", qPrintable(window.errors()));
    if (!ScreenScene::waitFor([&] { return one->videoSink() != nullptr; }))
        qFatal("the one player's picture holds no sink");
    QVideoSink &sink = *one->videoSink();
    int frames = 0;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&frames] { ++frames; });
    one->play(*Url::parse(streams.addresses.first()), std::nullopt, 1);
    if (!ScreenScene::waitFor([&] { return frames > 10; }, 30000))
        qFatal("the one player shows no picture");
    // Gives the allocations of the start time to level off, since the two readings below are the
    // baseline for the later differences.
    settle(3000);
    const double oneResident = residentMiB();
    const double oneHeap = heapInUseMiB();
    double fourResident = 0;
    {
        MultiviewRig rig(streams, MultiviewLayout::grid);
        Meter meter;
        meter.watch(rig.sinks);
        // The returned rates are not needed; the call makes sure that the four pictures are
        // running and lets them play for the measured span before the memory is read.
        meter.measure();
        fourResident = residentMiB();
        rig.multiview->dismiss();
    }
    // The players go on their own threads.
    settle(5000);
    // Read after the inner block has destroyed the rig, while the one player still plays, so the
    // difference from the baseline is what the multiview left behind: 300 MiB before and 320 after
    // print as +20.
    const double afterResident = residentMiB();
    const double afterHeap = heapInUseMiB();
    std::printf("memory with one player: resident %.0f MiB, heap in use %.0f MiB; with the multiview of four beside "
                "it: resident %.0f MiB; after the multiview was left: resident %.0f MiB (%+.0f), heap in use %.0f MiB "
                "(%+.0f), frames of the one player %d, load average %.2f\n",
        oneResident, oneHeap, fourResident, afterResident, afterResident - oneResident, afterHeap, afterHeap - oneHeap,
        frames, loadAverage());
    one->stop();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    // Without an argument the mode is empty, matches no branch and ends in the usage text with
    // exit code 2, as an unknown mode does. The application object comes first because the windows
    // of the modes need it.
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("screen"))
        return screen(MultiviewLayout::grid);
    if (mode == QStringLiteral("pip"))
        return screen(MultiviewLayout::pip);
    if (mode == QStringLiteral("bare"))
        return bare();
    if (mode == QStringLiteral("memory"))
        return memory();
    std::fprintf(stderr, "usage: multiview_window_tool screen|pip|bare|memory\n");
    return 2;
}
