#pragma once

#include "Core/Runtime/Url.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>

#include <memory>

class ImageResponseCache;
class NetworkAccess;

// The one fetcher and cache of pictures from sources (logos, posters, backdrops, programme and
// episode images): it maps an address and a largest pixel size to a decoded image. Decoded
// images are kept in memory within a byte budget; the downloaded bodies are kept in an
// ImageResponseCache (memory and disk) that answers without the network whatever their age.
//
// Only http and https addresses are fetched: addresses come from playlists and portals, and
// must never make the program read a local file. Bodies are limited in size and decoded under an
// allocation limit; whatever fails (a transport error, a status outside 200 to 299, a body that
// is too large or no image, a redirect loop) gives a null image, which views show as their
// placeholder. Failures are not remembered: the next request tries again.
//
// The loader's bookkeeping lives on the thread that made it (the main thread for the shared
// one), where image() and clear() are called; downloads run asynchronously there, decoding and
// disk access on the worker pool. cachedImage() may be called from any thread.
class ImageLoader
{
public:
    static constexpr qint64 kMemoryCostLimit = 80 * 1024 * 1024;
    static constexpr qint64 kResponseMemoryBytes = 20 * 1024 * 1024;
    static constexpr qint64 kResponseDiskBytes = 300 * 1024 * 1024;
    static constexpr double kRequestTimeout = 20.0;
    // The largest body taken from the network, counted after unpacking.
    static constexpr qint64 kMaxBodyBytes = 20 * 1024 * 1024;
    // The most memory one decoding may allocate, in MiB.
    static constexpr int kDecodeAllocationLimitMiB = 256;

    // Keeps downloaded bodies in cacheFolder (empty: in memory only). Without a session the
    // loader makes its own with the 20-second request time-out.
    explicit ImageLoader(const QString &cacheFolder, std::shared_ptr<NetworkAccess> session = nullptr);
    ~ImageLoader();
    ImageLoader(const ImageLoader &) = delete;
    ImageLoader &operator=(const ImageLoader &) = delete;

    // The loader of the whole program, made on first use on the main thread, with its bodies in
    // the program's cache folder.
    static ImageLoader &shared();
    static QString defaultCacheFolder();

    // "<address>@<maxPixel>": the same address at two sizes is two entries.
    static QString cacheKey(const Url &url, int maxPixel);

    // The decoded image in memory, or a null image; never downloads and never looks at the
    // stored bodies. Safe on any thread.
    QImage cachedImage(const Url &url, int maxPixel) const;

    // The image of url with its longer side at most maxPixel (smaller pictures keep their size),
    // upright as its orientation tag says; a null image on any failure. Callers asking for the
    // same address and size while it downloads share one download and decoding. A caller that
    // stops waiting does not stop the download; its result is cached all the same.
    QCoro::Task<QImage> image(Url url, int maxPixel);

    // Empties the decoded images and the stored bodies. Downloads under way go on and their
    // results are cached when they finish.
    QCoro::Task<> clear();

    // Number of downloads under way.
    int inflightCount() const;

    // Decodes data with its longer side at most maxPixel. A null image when data is no image
    // the decoders know or its decoding needs more than the allocation limit.
    static QImage decode(const QByteArray &data, int maxPixel);

private:
    struct State;
    struct Inflight;
    struct InflightAwaiter;

    static QCoro::Task<> runDownload(
        std::shared_ptr<State> state, std::shared_ptr<Inflight> inflight, QString key, Url url, int maxPixel);
    static QCoro::Task<QImage> download(std::shared_ptr<State> state, Url url, int maxPixel);

    std::shared_ptr<State> m_state;
};
