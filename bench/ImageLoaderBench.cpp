/*
 * Times 100 logos from request to decoded image against a loopback server, then the downloads
 * alone, then a repeat request for one decoded picture. Each request runs as a coroutine that
 * reports into a shared Tiles, while the benchmark turns the Qt event loop until the expected
 * number has finished. The server and its PNGs are built once, before the timed loops, and serve
 * all three measurements.
 */
#include "Network/Http/NetworkAccess.h"
#include "UI/Shared/ImageLoader.h"
#include "tests/support/LoopbackHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <ctime>
#include <memory>

namespace {

constexpr int kTiles = 100;
constexpr int kLogoPixels = 512;
constexpr int kTilePixels = 160;

// QCoreApplication keeps references to argc and argv, so these are static and live as long as the
// application does.
void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "ondivo_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
}

// Counts the calling thread only, so decoding on other threads does not show up here. 2 s and
// 500,000,000 ns give 2500 ms.
double threadCpuMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A logo of its own for every tile, as a PNG of the size sources usually send.
QByteArray logo(int index)
{
    QImage image(kLogoPixels, kLogoPixels, QImage::Format_ARGB32);
    // 37 shares no factor with 360, so the 100 indexes give 100 different hues; index 10 wraps
    // from 370 to 10.
    image.fill(QColor::fromHsv((index * 37) % 360, 200, 220));
    for (int y = 0; y < kLogoPixels; y += 8)
        for (int x = (index + y) % 16; x < kLogoPixels; x += 16)
            image.setPixel(x, y, qRgba(index, y % 256, x % 256, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// Shared by the waiting loop and its coroutines. A request that ends without an image raises only
// finished, so the difference between the two is the number of failures.
struct Tiles
{
    int shown = 0;
    int finished = 0;
};

// The url and the counters are taken by value because the coroutine outlives the caller's loop
// pass: dropping a QCoro task does not cancel it. The loader is a bare pointer and must live until
// finished has counted this tile.
QCoro::Task<> showTile(ImageLoader *loader, Url url, std::shared_ptr<Tiles> tiles)
{
    const QImage image = co_await loader->image(std::move(url), kTilePixels);
    tiles->shown += image.isNull() ? 0 : 1;
    tiles->finished += 1;
}

// Built on the first call and never deleted, so the routes stay valid for every benchmark. Callers
// reach it before their timed loop, which keeps the PNG encoding out of the figures.
LoopbackHttpServer &serverWithLogos()
{
    static LoopbackHttpServer *server = [] {
        auto *made = new LoopbackHttpServer;
        made->listen();
        for (int i = 0; i < kTiles; ++i) {
            LoopbackHttpServer::Response response;
            response.body = logo(i);
            response.headers = { { "Content-Type", "image/png" } };
            made->route(QStringLiteral("/logo/%1.png").arg(i), response);
        }
        return made;
    }();
    return *server;
}

// The index must be below kTiles, since only those paths have a route.
Url logoUrl(int index)
{
    return *Url::parse(serverWithLogos().address(QStringLiteral("/logo/%1.png").arg(index)));
}

// 100 tiles ask for 100 different logos at once, with empty caches: every logo is downloaded
// once and decoded on the worker pool. mainThreadCpuMs is what the main thread spent meanwhile.
void BM_HundredTilesAtOnce(benchmark::State &state)
{
    ensureApplication();
    LoopbackHttpServer &server = serverWithLogos();
    double mainThreadCpu = 0;
    for (auto _ : state) {
        // A new folder and loader in each iteration keep the caches empty. The folder is declared
        // first so that it is removed only after the loader is gone.
        QTemporaryDir folder;
        ImageLoader loader(folder.path());
        // The server's count runs on across iterations, so only the difference is checked: 200
        // before must become 300 after.
        const qsizetype requestsBefore = server.requestCount();
        const double cpuBefore = threadCpuMilliseconds();

        auto tiles = std::make_shared<Tiles>();
        for (int i = 0; i < kTiles; ++i)
            QCoro::Task<> running = showTile(&loader, logoUrl(i), tiles);
        // Blocks until an event arrives instead of polling, which would add idle spinning to the
        // main thread's CPU time.
        while (tiles->finished < kTiles)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

        mainThreadCpu += threadCpuMilliseconds() - cpuBefore;
        if (tiles->shown != kTiles) {
            state.SkipWithError("not every tile got its logo");
            break;
        }
        if (server.requestCount() - requestsBefore != kTiles) {
            state.SkipWithError("a logo was fetched more than once");
            break;
        }
    }
    // The sum is divided by the iterations: 250 ms over five of them is reported as 50.
    state.counters["mainThreadCpuMs"] = benchmark::Counter(mainThreadCpu, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_HundredTilesAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Holds its own share of the session for as long as the transfer runs. The byte counter lives in
// the coroutine's frame, so the callback's reference to it stays valid across the await.
QCoro::Task<> downloadOnly(std::shared_ptr<NetworkAccess> session, Url url, std::shared_ptr<Tiles> tiles)
{
    HTTPRequest request;
    request.url = std::move(url);
    qsizetype bytes = 0;
    try {
        co_await NetworkAccess::send(session, std::move(request), NetworkAccess::Limits(),
            [&bytes](QByteArrayView piece) -> std::exception_ptr {
                bytes += piece.size();
                return nullptr;
            },
            {});
    } catch (...) {
        // A transfer that breaks off after some bytes must not count as shown.
        bytes = 0;
    }
    tiles->shown += bytes > 0 ? 1 : 0;
    tiles->finished += 1;
}

// The same 100 logos downloaded and thrown away, without decoding or caching: the share of the
// network and the loopback server in the measurement above.
void BM_HundredDownloadsOnly(benchmark::State &state)
{
    ensureApplication();
    serverWithLogos();
    for (auto _ : state) {
        const std::shared_ptr<NetworkAccess> session = NetworkAccess::create(ImageLoader::kRequestTimeout);
        auto tiles = std::make_shared<Tiles>();
        for (int i = 0; i < kTiles; ++i)
            QCoro::Task<> running = downloadOnly(session, logoUrl(i), tiles);
        while (tiles->finished < kTiles)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (tiles->shown != kTiles) {
            state.SkipWithError("a download failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kTiles);
}
BENCHMARK(BM_HundredDownloadsOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A second request for a picture that is already decoded: answered from memory.
void BM_CachedImageAgain(benchmark::State &state)
{
    ensureApplication();
    QTemporaryDir folder;
    ImageLoader loader(folder.path());
    const Url url = logoUrl(0);
    auto tiles = std::make_shared<Tiles>();
    QCoro::Task<> first = showTile(&loader, url, tiles);
    while (tiles->finished < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    for (auto _ : state) {
        QCoro::Task<> again = showTile(&loader, url, tiles);
        // Ready straight after the call means the coroutine ran through without suspending, which
        // is why this timed loop never turns the event loop.
        if (!again.isReady()) {
            state.SkipWithError("the cached image was not served at once");
            break;
        }
    }
    // The warm-up request is counted too: 1000 iterations end with 1001 in both counters if every
    // one gave an image.
    if (tiles->shown != tiles->finished)
        state.SkipWithError("a cached request gave no image");
}
BENCHMARK(BM_CachedImageAgain)->Unit(benchmark::kMicrosecond);

} // namespace
