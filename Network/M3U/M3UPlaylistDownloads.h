#pragma once

#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/Url.h"
#include "Network/Http/FileDownloader.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

// One download of a playlist address for everything that reads it in one go: the sign-in check,
// the live channels, the movie and series index and the guide's header. Without it each of them
// fetched the same body again, a playlist of tens of megabytes three times for one sign-in.
//
// A request for an address whose download is under way waits for that download; one that comes
// within the share window after it finished gets the same body. Each caller still gets a file of
// its own (a second name of the kept file), which it removes when done, as with the downloader
// itself. The kept body goes when the window has passed, at the latest when this object goes.
// Safe from any thread that runs a Qt event loop.
class M3UPlaylistDownloads : public std::enable_shared_from_this<M3UPlaylistDownloads>
{
public:
    // Seconds a finished download serves further readers: long enough for the readers that one
    // sign-in or one refresh starts one after the other (the live list is imported before the
    // guide asks for the header), as long as the movie and series index serves what it read.
    static constexpr double kShareWindow = 120;

    // An empty download means FileDownloader::function(), an absent clock the system's.
    static std::shared_ptr<M3UPlaylistDownloads> create(
        FileDownloader::Function download, std::shared_ptr<Clock> clock = nullptr, double shareWindow = kShareWindow);
    ~M3UPlaylistDownloads();
    M3UPlaylistDownloads(const M3UPlaylistDownloads &) = delete;
    M3UPlaylistDownloads &operator=(const M3UPlaylistDownloads &) = delete;

    // The downloader's shape, sharing as described above. Its failures are the downloader's; a
    // request that waited for a failed download fails with the same error.
    FileDownloader::Function function();
    // A file of the caller's own with the body of the address, when a download of it finished
    // within the share window; none otherwise. Asks nothing of the network.
    std::optional<QString> recentBody(const Url &url);
    // Lets go of every kept body now.
    void forgetAll();

private:
    struct Body;
    struct Entry
    {
        QFuture<void> pending;
        std::shared_ptr<Body> body;
        Instant finished;
    };

    M3UPlaylistDownloads(FileDownloader::Function download, std::shared_ptr<Clock> clock, double shareWindow);

    static QCoro::Task<QString> fetch(
        std::shared_ptr<M3UPlaylistDownloads> self, HTTPRequest request, CancellationToken cancellation);
    // A second name of the kept body in the private temporary folder, a copy where the file
    // system refuses one.
    static QString handOut(const Body &body);
    // Under m_lock.
    void dropStale();
    void scheduleDrop();

    const FileDownloader::Function m_download;
    const std::shared_ptr<Clock> m_clock;
    const double m_shareWindow;
    QMutex m_lock;
    QHash<Url, Entry> m_entries;
};
