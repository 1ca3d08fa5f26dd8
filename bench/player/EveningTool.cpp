// Usage: player_evening_tool   (the picture goes to sinks without a window; no X server needed)
//
// A scripted evening on the program's own libvlc instance, made as the program makes it (without
// sound where the machine has none), on loopback live streams: zaps between a 720p stream and a
// small one, a multiview of four beside the one player, the multiview left, a film on the
// platform player. It prints the lines written to the terminal (stderr: libvlc, GStreamer, the
// sound libraries and Qt's log alike) over the whole evening, and the memory resident and in use
// with the one player before the multiview and after leaving it.
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Player/Platform/AVPlayerEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaPlayer>
#include <QVideoSink>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kZaps = 20;
constexpr int kTiles = 4;

QByteArray media(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing media %s", qPrintable(path));
    return file.readAll();
}

bool waitFor(const std::function<bool()> &condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void settle(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}

double residentMiB()
{
    std::ifstream file("/proc/self/statm");
    double size = 0;
    double resident = 0;
    file >> size >> resident;
    return resident * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double heapInUseMiB()
{
    return double(mallinfo2().uordblks) / (1024 * 1024);
}

// Everything written to file descriptor 2 from now on passes through a pipe that counts its
// lines on the way to the terminal: the libraries' own writes as well as Qt's log.
class StderrLines
{
public:
    StderrLines()
    {
        std::fflush(stderr);
        int ends[2];
        if (pipe(ends) != 0)
            qFatal("no pipe");
        m_terminal = dup(2);
        dup2(ends[1], 2);
        close(ends[1]);
        m_readEnd = ends[0];
        m_reader = std::thread([this] {
            char buffer[4096];
            ssize_t length = 0;
            while ((length = read(m_readEnd, buffer, sizeof buffer)) > 0) {
                m_lines += int(std::count(buffer, buffer + length, '\n'));
                [[maybe_unused]] const ssize_t written = write(m_terminal, buffer, std::size_t(length));
            }
        });
    }

    // Gives the terminal back; the lines written until then. Threads of the libraries that still
    // write later write to the terminal itself.
    int finish()
    {
        std::fflush(stderr);
        dup2(m_terminal, 2);
        m_reader.join();
        close(m_readEnd);
        close(m_terminal);
        return m_lines;
    }

private:
    int m_terminal = -1;
    int m_readEnd = -1;
    std::atomic<int> m_lines { 0 };
    std::thread m_reader;
};

// One engine with its sink, counting the pictures that reach it.
struct Player
{
    std::unique_ptr<VLCEngine> engine = std::make_unique<VLCEngine>(VLCInstance::shared(), Clock::system());
    std::unique_ptr<QVideoSink> sink = std::make_unique<QVideoSink>();
    std::shared_ptr<std::atomic<int>> frames = std::make_shared<std::atomic<int>>(0);

    Player()
    {
        engine->attach(sink.get());
        QObject::connect(sink.get(), &QVideoSink::videoFrameChanged, sink.get(), [count = frames] { ++*count; });
    }

    bool play(const QString &address)
    {
        *frames = 0;
        engine->play(*Url::parse(address), std::nullopt, 1);
        return waitFor([this] { return *frames > 0; }, 30000);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    StderrLines lines;
    LoopbackHttpServer server;
    if (!server.listen())
        qFatal("no loopback server");
    const QByteArray hd = media(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts"));
    QStringList live;
    for (int number = 1; number <= kTiles; ++number) {
        const QString path = QStringLiteral("/live/%1.ts").arg(number);
        server.route(path, LoopbackHttpServer::Response { .body = hd, .chunked = true });
        live << server.address(path);
    }
    server.route(QStringLiteral("/live/small.ts"),
        LoopbackHttpServer::Response {
            .body = media(QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts")), .chunked = true });
    server.route(QStringLiteral("/movie.mp4"),
        LoopbackHttpServer::Response { .body = media(QStringLiteral(ONDIVO_TEST_DATA "/media/movie.mp4")) });

    double oneResident = 0;
    double oneHeap = 0;
    double afterResident = 0;
    double afterHeap = 0;
    double fourResident = 0;
    {
        Player player;
        for (int zap = 0; zap < kZaps; ++zap) {
            if (!player.play(zap % 2 == 0 ? live.first() : server.address(QStringLiteral("/live/small.ts"))))
                qFatal("no picture after zap %d", zap);
        }
        if (!player.play(live.first()))
            qFatal("no picture on the one player");
        settle(3000);
        oneResident = residentMiB();
        oneHeap = heapInUseMiB();
        {
            std::vector<std::unique_ptr<Player>> tiles;
            for (int tile = 0; tile < kTiles; ++tile) {
                tiles.push_back(std::make_unique<Player>());
                tiles.back()->engine->setMuted(true);
                if (!tiles.back()->play(live.at(tile)))
                    qFatal("no picture on tile %d", tile);
            }
            settle(5000);
            fourResident = residentMiB();
        }
        // The tiles' players are released on their own threads.
        settle(5000);
        malloc_trim(0);
        afterResident = residentMiB();
        afterHeap = heapInUseMiB();
        player.engine->stop();
    }
    {
        AVPlayerEngine film;
        QVideoSink sink;
        int frames = 0;
        film.player()->setVideoSink(&sink);
        QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&frames] { ++frames; });
        film.play(*Url::parse(server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
        if (!waitFor([&] { return frames > 30; }, 30000))
            qFatal("the film shows no picture");
        film.stop();
        settle(1000);
    }
    settle(1000);
    const int written = lines.finish();
    std::printf("memory with one player: resident %.0f MiB, heap in use %.0f MiB; with four more: resident %.0f MiB; "
                "after they went: resident %.0f MiB (%+.0f), heap in use %.0f MiB (%+.0f)\n",
        oneResident, oneHeap, fourResident, afterResident, afterResident - oneResident, afterHeap, afterHeap - oneHeap);
    std::printf("lines written to stderr over the evening (%d zaps, four more players, a film): %d\n", kZaps, written);
    return 0;
}
