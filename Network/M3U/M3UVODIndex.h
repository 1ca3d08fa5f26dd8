#pragma once

#include "Core/Records/PlaylistEntry.h"
#include "Core/Records/VODItem.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/SerialExecutor.h"
#include "Core/Runtime/Url.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UMediaClassifier.h"

#include <QCoro/QCoroTask>
#include <QFutureInterface>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The movies and series of one playlist, read from its entries: movie entries become movie
// items, episode entries are grouped by show into series with complete seasons. One index per
// playlist address lives in the registry (M3UVODIndexRegistry); what it read stays valid for
// kCacheLifetime, so that the movie list and the series list of one library visit come from one
// download, and requests that arrive while a load is under way share that load.
class M3UVODIndex
{
public:
    struct Content
    {
        QList<VODItem> movies;
        QList<VODItem> series;

        friend bool operator==(const Content &, const Content &) = default;
    };

    // A show while its episodes are being collected.
    struct Show
    {
        QString name;
        QString group;
        std::optional<Url> poster;
        QList<Episode> episodes;
    };

    // Seconds a read playlist is served from memory.
    static constexpr double kCacheLifetime = 120;
    // Seconds a playlist download waits for data.
    static constexpr double kDownloadTimeout = 60;

    ~M3UVODIndex();
    M3UVODIndex(const M3UVODIndex &) = delete;
    M3UVODIndex &operator=(const M3UVODIndex &) = delete;

    const Url &url() const { return m_url; }

    // What the playlist holds: from memory while it is fresh, else from a load, which requests
    // arriving in the meantime share. A failed load leaves the earlier result in place (no longer
    // served once stale) and reaches every request that waited for it.
    QCoro::Task<Content> content();
    // Downloads (or opens) the playlist and reads it, without looking at or filling the cache.
    // Throws M3UPlaylistError for a failed download (the download function's other failures
    // unchanged), M3UParseError, FileError.
    QCoro::Task<Content> load();

    // Reads a local playlist file; the work of load() after the download.
    static Content read(const QString &path, CancellationToken token = CancellationToken());

    static VODItem movieItem(const PlaylistEntry &entry);
    static Episode episode(const PlaylistEntry &entry, const M3UMediaClassifier::Episode &kind);
    static VODItem seriesItem(const Show &show);
    // The first 19xx or 20xx standing as a word of its own in the name.
    static std::optional<QString> yearInName(const QString &name);
    // The address's path extension lower-cased, "mp4" when it has none.
    static QString containerExtension(const Url &url);

private:
    friend class M3UVODIndexRegistry;
    struct Decision;

    M3UVODIndex(Url url, FileDownloader::Function download, std::shared_ptr<Clock> clock);

    // Ends the executor's thread; requests from then on fail with CancelledError.
    void stop() { m_executor.stop(); }

    // On the executor: the fresh cache, the load under way, or a new load for the caller.
    Decision decide();
    // On the executor: the load has ended.
    void finishLoad(const std::optional<Content> &content);

    const Url m_url;
    const FileDownloader::Function m_download;
    const std::shared_ptr<Clock> m_clock;
    SerialExecutor m_executor;

    // Touched on the executor only.
    struct Cached
    {
        Instant date;
        Content content;
    };
    std::optional<Cached> m_cached;
    std::shared_ptr<QFutureInterface<Content>> m_loading;
};
