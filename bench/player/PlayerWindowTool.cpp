// Usage: player_window_tool zap|cpu   (under an X server: xvfb-run -a -s "-screen 0 1920x1080x24")
//
// zap: from the key press that zaps in the live player screen to the first frame of the new
//      channel drawn in the window, over two loopback streams (160×96 and 1280×720, told apart by
//      the frame size) through the real libvlc engine; next to the same switch on the bare engine
//      into a sink without a window, the two taking turns. Medians of 20 switches each,
//      milliseconds. The controller's zap debounce is a deliberate wait of the product and is set
//      to 0 here.
// cpu: CPU seconds per second of video for the 720p stream, shown full-window at 1920×1080 in the
//      live player, against the bare engine into a sink.
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

namespace {

using SteadyClock = std::chrono::steady_clock;

const QSize kSmall(160, 96);
const QSize kLarge(1280, 720);

QByteArray media(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing media %s", qPrintable(path));
    return file.readAll();
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

struct Streams
{
    LoopbackHttpServer server;
    QString small;
    QString large;

    Streams()
    {
        if (!server.listen())
            qFatal("no loopback server");
        server.route(QStringLiteral("/live/1.ts"),
            LoopbackHttpServer::Response {
                .body = media(QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts")), .chunked = true });
        server.route(QStringLiteral("/live/2.ts"),
            LoopbackHttpServer::Response {
                .body = media(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts")), .chunked = true });
        small = server.address(QStringLiteral("/live/1.ts"));
        large = server.address(QStringLiteral("/live/2.ts"));
    }
};

std::shared_ptr<VLCInstance> vlcInstance()
{
    static const std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    return instance;
}

// The live player screen over the real engines, with the two streams as channels 1 and 2.
struct Player
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(1'735'732'800));
    ViewClock viewClock { clock };
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<HybridPlaybackEngine> engine;
    std::shared_ptr<PlaybackController> playback;
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> model;
    ScreenScene scene;

    Player(const Streams &streams, QSize size)
        : scene(size)
    {
        const QUuid profileID = QUuid::createUuid();
        credentials->saveCredentials(RecordBuilders::remotePlaylist(), profileID);
        auto platform = std::make_unique<AVPlayerEngine>();
        QMediaPlayer *player = platform->player();
        engine = std::make_shared<HybridPlaybackEngine>(
            std::move(platform), std::make_unique<VLCEngine>(vlcInstance(), Clock::system()), player);
        engine->setMuted(true);
        playback = std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), clock, 0);
        const Profile profile { profileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        epg = std::make_unique<EPGModel>(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [provider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        model = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, playback, engine,
            epg.get(), [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        QList<Channel> channels;
        for (const QString &address : { streams.small, streams.large }) {
            Channel channel = RecordBuilders::playlistChannel(address);
            channel.id = QStringLiteral("ch-%1").arg(channels.size() + 1);
            channel.groupName = QStringLiteral("Bench");
            channel.sourceNumber = channels.size() + 1;
            channels << channel;
        }
        awaitTask(catalog->importChannels(profileID, FakeStreams::of(channels)));
        awaitTask(model->load());
        model->playChannel(channels.first().id, { channels.first().id, channels.last().id }, true);
        ScreenScene::waitFor([this] { return model->isPlayerPresented(); });
        if (!scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlayerScreen"),
                { { QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get()) },
                    { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } }))
            qFatal("%s", qPrintable(scene.errors()));
    }

    QVideoSink *sink() const { return engine->videoSink(); }
};

// Spins until a frame of this size has reached the sink and, with a window, until the window
// has drawn after it; the time of that, or nothing after 20 s.
std::optional<SteadyClock::time_point> firstFrame(QVideoSink *sink, QSize size, QQuickWindow *window)
{
    bool arrived = false;
    std::optional<SteadyClock::time_point> shown;
    const QMetaObject::Connection frames
        = QObject::connect(sink, &QVideoSink::videoFrameChanged, sink, [&](const QVideoFrame &frame) {
              arrived = arrived || frame.surfaceFormat().viewport().width() == size.width();
          });
    QMetaObject::Connection swaps;
    if (window)
        swaps = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (arrived && !shown)
                    shown = SteadyClock::now();
            },
            Qt::DirectConnection);
    ScreenScene::waitFor(
        [&] {
            if (!window && arrived && !shown)
                shown = SteadyClock::now();
            return shown.has_value();
        },
        20000);
    QObject::disconnect(frames);
    QObject::disconnect(swaps);
    return shown;
}

int zap(int rounds)
{
    Streams streams;
    Player player(streams, QSize(1280, 720));
    if (!firstFrame(player.sink(), kSmall, player.scene.window()))
        qFatal("no first picture in the window");
    VLCEngine engine(vlcInstance(), Clock::system());
    engine.setMuted(true);
    QVideoSink sink;
    engine.attach(&sink);
    engine.play(*Url::parse(streams.small), std::nullopt, 1);
    if (!firstFrame(&sink, kSmall, nullptr))
        qFatal("no first picture on the bare engine");
    // Window and bare engine take turns on the same switch, so that a swing of the machine's
    // load falls on both alike; each is timed while the other plays on.
    std::vector<double> window;
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        const bool toLarge = round % 2 == 0;
        const QSize size = toLarge ? kLarge : kSmall;
        auto start = SteadyClock::now();
        player.scene.press(toLarge ? Qt::Key_Down : Qt::Key_Up);
        auto shown = firstFrame(player.sink(), size, player.scene.window());
        if (!shown)
            qFatal("no picture after zap %d", round);
        window.push_back(std::chrono::duration<double, std::milli>(*shown - start).count());

        start = SteadyClock::now();
        engine.play(*Url::parse(toLarge ? streams.large : streams.small), std::nullopt, quint64(round + 2));
        shown = firstFrame(&sink, size, nullptr);
        if (!shown)
            qFatal("no picture after bare switch %d", round);
        bare.push_back(std::chrono::duration<double, std::milli>(*shown - start).count());
    }
    engine.stop();
    std::vector<double> differences;
    for (std::size_t i = 0; i < window.size(); ++i)
        differences.push_back(window.at(i) - bare.at(i));
    std::printf("zap to picture, median of %d taken in turns (ms): window %.1f, bare engine %.1f, difference %.1f "
                "(median of the pairs' differences %.1f)\n",
        rounds, median(window), median(bare), median(window) - median(bare), median(differences));
    return 0;
}

// CPU seconds per second of video while the engine's position moves `seconds` on.
double cpuPerVideoSecond(const VLCEngine &engine, double seconds)
{
    ScreenScene::waitFor([&] { return engine.positionSeconds() > 0.5; }, 20000);
    const double startPosition = engine.positionSeconds();
    const double startCPU = cpuSeconds();
    ScreenScene::waitFor([&] { return engine.positionSeconds() - startPosition >= seconds; }, 20000);
    return (cpuSeconds() - startCPU) / std::max(0.001, engine.positionSeconds() - startPosition);
}

int cpu()
{
    Streams streams;
    double bare = 0;
    {
        VLCEngine engine(vlcInstance(), Clock::system());
        engine.setMuted(true);
        QVideoSink sink;
        engine.attach(&sink);
        engine.play(*Url::parse(streams.large), std::nullopt, 1);
        bare = cpuPerVideoSecond(engine, 5);
        engine.stop();
    }
    double window = 0;
    {
        Player player(streams, QSize(1920, 1080));
        player.scene.press(Qt::Key_Down);
        const auto *engine = static_cast<const VLCEngine *>(player.engine->fallback());
        if (!firstFrame(player.sink(), kLarge, player.scene.window()))
            qFatal("no 720p picture in the window");
        window = cpuPerVideoSecond(*engine, 5);
    }
    std::printf("CPU seconds per second of 720p video: window 1920x1080 %.3f, bare engine %.3f, ratio %.2f\n", window,
        bare, window / std::max(0.001, bare));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (mode == QStringLiteral("zap"))
        return zap(20);
    if (mode == QStringLiteral("cpu"))
        return cpu();
    std::fprintf(stderr, "usage: player_window_tool zap|cpu\n");
    return 2;
}
