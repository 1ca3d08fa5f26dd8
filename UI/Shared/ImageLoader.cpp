#include "UI/Shared/ImageLoader.h"

#include "Core/Runtime/WorkerPool.h"
#include "Network/Http/NetworkAccess.h"
#include "UI/Shared/ImageResponseCache.h"

#include <QBuffer>
#include <QCache>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QWaitCondition>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>

// Decoded images in memory. The cache is read from any thread (views look up synchronously
// while they are built), so it has its own lock.
struct ImageLoader::State
{
    explicit State(const QString &cacheFolder, std::shared_ptr<NetworkAccess> networkSession)
        : session(networkSession ? std::move(networkSession) : NetworkAccess::create(kRequestTimeout))
        , responses(std::make_shared<ImageResponseCache>(cacheFolder, kResponseMemoryBytes, kResponseDiskBytes))
        , memory(kMemoryCostLimit)
    { }

    const std::shared_ptr<NetworkAccess> session;
    const std::shared_ptr<ImageResponseCache> responses;

    mutable QMutex memoryMutex;
    QCache<QString, QImage> memory;

    QHash<QString, std::shared_ptr<Inflight>> inflight;

    // Bodies being written to disk after their pictures were handed back. The loader's end and
    // clear() wait for them, so that no file appears after either.
    QMutex writesMutex;
    QWaitCondition writesDone;
    int writes = 0;

    QImage lookup(const QString &key) const
    {
        QMutexLocker locker(&memoryMutex);
        const QImage *image = memory.object(key);
        return image ? *image : QImage();
    }

    void remember(const QString &key, const QImage &image)
    {
        QMutexLocker locker(&memoryMutex);
        memory.insert(key, new QImage(image), image.sizeInBytes());
    }

    // Keeps the body in memory at once and writes it to disk on the worker pool.
    static void storeLater(std::shared_ptr<State> state, QString address, std::shared_ptr<QByteArray> body)
    {
        state->responses->remember(address, *body);
        {
            QMutexLocker locker(&state->writesMutex);
            ++state->writes;
        }
        WorkerPool::start([state, address, body] {
            state->responses->store(address, *body);
            QMutexLocker locker(&state->writesMutex);
            if (--state->writes == 0)
                state->writesDone.wakeAll();
        });
    }

    void waitForWrites()
    {
        const WorkerPool::Blocking blocking;
        QMutexLocker locker(&writesMutex);
        while (writes > 0)
            writesDone.wait(&writesMutex);
    }
};

// One download and decoding that every caller of the same key waits for.
struct ImageLoader::Inflight
{
    bool done = false;
    QImage image;
    QList<std::coroutine_handle<>> waiters;
};

// Copyable with its state shared: GCC 12 with QCoro 0.8 copies a named awaiter in co_await.
struct ImageLoader::InflightAwaiter
{
    std::shared_ptr<Inflight> inflight;

    bool await_ready() const noexcept { return inflight->done; }
    void await_suspend(std::coroutine_handle<> coroutine) { inflight->waiters.append(coroutine); }
    QImage await_resume() const { return inflight->image; }
};

ImageLoader::ImageLoader(const QString &cacheFolder, std::shared_ptr<NetworkAccess> session)
    : m_state(std::make_shared<State>(cacheFolder, std::move(session)))
{ }

ImageLoader::~ImageLoader()
{
    m_state->waitForWrites();
}

ImageLoader &ImageLoader::shared()
{
    // Never destroyed: downloads may still finish while the program ends.
    static ImageLoader *loader = new ImageLoader(defaultCacheFolder());
    return *loader;
}

QString ImageLoader::defaultCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/Images");
}

QString ImageLoader::cacheKey(const Url &url, int maxPixel)
{
    return url.text() + QLatin1Char('@') + QString::number(maxPixel);
}

QImage ImageLoader::cachedImage(const Url &url, int maxPixel) const
{
    return m_state->lookup(cacheKey(url, maxPixel));
}

QCoro::Task<> ImageLoader::clear()
{
    const std::shared_ptr<State> state = m_state;
    {
        QMutexLocker locker(&state->memoryMutex);
        state->memory.clear();
    }
    const std::shared_ptr<ImageResponseCache> responses = state->responses;
    auto clearing = WorkerPool::run([state, responses] {
        state->waitForWrites();
        responses->clear();
    });
    co_await clearing;
}

int ImageLoader::inflightCount() const
{
    return int(m_state->inflight.size());
}

QCoro::Task<QImage> ImageLoader::image(Url url, int maxPixel)
{
    const std::shared_ptr<State> state = m_state;
    const QString key = cacheKey(url, maxPixel);
    if (const QImage cached = state->lookup(key); !cached.isNull())
        co_return cached;

    std::shared_ptr<Inflight> inflight = state->inflight.value(key);
    if (!inflight) {
        inflight = std::make_shared<Inflight>();
        state->inflight.insert(key, inflight);
        // Runs on by itself: the result is cached even when no caller waits for it any more.
        QCoro::Task<> running = runDownload(state, inflight, key, std::move(url), maxPixel);
    }
    InflightAwaiter awaiter { inflight };
    co_return co_await awaiter;
}

QCoro::Task<> ImageLoader::runDownload(
    std::shared_ptr<State> state, std::shared_ptr<Inflight> inflight, QString key, Url url, int maxPixel)
{
    QImage image;
    try {
        image = co_await download(state, std::move(url), maxPixel);
    } catch (...) {
        image = QImage();
    }
    if (state->inflight.value(key) == inflight)
        state->inflight.remove(key);
    if (!image.isNull())
        state->remember(key, image);
    inflight->done = true;
    inflight->image = image;
    // Already on the loader's thread: the waiters go on from here, not one more turn of the
    // event loop later.
    const QList<std::coroutine_handle<>> waiters = std::exchange(inflight->waiters, {});
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}

QCoro::Task<QImage> ImageLoader::download(std::shared_ptr<State> state, Url url, int maxPixel)
{
    const QString scheme = url.scheme().value_or(QString()).toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || maxPixel < 1)
        co_return QImage();

    const std::shared_ptr<ImageResponseCache> responses = state->responses;
    const QString address = url.text();
    auto lookup = WorkerPool::run([responses, address, maxPixel]() -> std::optional<QImage> {
        const std::optional<QByteArray> body = responses->lookup(address);
        if (!body)
            return std::nullopt;
        return decode(*body, maxPixel);
    });
    if (const std::optional<QImage> stored = co_await lookup; stored && !stored->isNull())
        co_return *stored;

    HTTPRequest request;
    request.url = std::move(url);
    NetworkAccess::Limits limits;
    limits.requestTimeout = kRequestTimeout;
    limits.maxBodyBytes = kMaxBodyBytes;
    const auto body = std::make_shared<QByteArray>();
    const auto collect = [body](QByteArrayView piece) -> std::exception_ptr {
        body->append(piece);
        return nullptr;
    };
    std::optional<HTTPResponse> response;
    try {
        response = co_await NetworkAccess::send(state->session, std::move(request), limits, collect, {});
    } catch (...) {
        co_return QImage();
    }
    if (!response || response->statusCode < 200 || response->statusCode > 299)
        co_return QImage();

    auto decoding = WorkerPool::run([state, address, body, maxPixel] {
        QImage image = decode(*body, maxPixel);
        // Only pictures are worth keeping: a body that is no image is asked for again next time.
        // The file is written after the picture is handed back (writing takes milliseconds, a
        // sync to disk included): the views wait for the picture, not for the disk.
        if (!image.isNull())
            State::storeLater(state, address, body);
        return image;
    });
    co_return co_await decoding;
}

QImage ImageLoader::decode(const QByteArray &data, int maxPixel)
{
    if (maxPixel < 1 || data.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return QImage();
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeAllocationLimitMiB);
    if (!reader.canRead())
        return QImage();

    // Scaled while decoding where the format allows it, so a large picture is never held at its
    // full size; the longer side decides, whichever way the picture is turned.
    const QSize size = reader.size();
    const int longer = size.isValid() ? std::max(size.width(), size.height()) : 0;
    if (longer > maxPixel) {
        const double factor = double(maxPixel) / double(longer);
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * factor))),
            std::max(1, int(std::lround(size.height() * factor)))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return QImage();
    if (std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
