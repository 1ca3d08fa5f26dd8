#include "Network/M3U/M3UPlaylistDownloads.h"

#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Text.h"

#include <QCoreApplication>
#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QPromise>
#include <QScopeGuard>
#include <QTimer>
#include <QUuid>

#include <unistd.h>

// The downloaded file that the share window keeps; removed when the last holder lets go.
struct M3UPlaylistDownloads::Body
{
    TemporaryFile file;
};

std::shared_ptr<M3UPlaylistDownloads> M3UPlaylistDownloads::create(
    FileDownloader::Function download, std::shared_ptr<Clock> clock, double shareWindow)
{
    return std::shared_ptr<M3UPlaylistDownloads>(
        new M3UPlaylistDownloads(std::move(download), std::move(clock), shareWindow));
}

M3UPlaylistDownloads::M3UPlaylistDownloads(
    FileDownloader::Function download, std::shared_ptr<Clock> clock, double shareWindow)
    : m_download(download ? std::move(download) : FileDownloader::function())
    , m_clock(clock ? std::move(clock) : Clock::system())
    , m_shareWindow(shareWindow)
{ }

M3UPlaylistDownloads::~M3UPlaylistDownloads() = default;

FileDownloader::Function M3UPlaylistDownloads::function()
{
    return [self = shared_from_this()](HTTPRequest request, CancellationToken cancellation) {
        return fetch(self, std::move(request), std::move(cancellation));
    };
}

std::optional<QString> M3UPlaylistDownloads::recentBody(const Url &url)
{
    std::shared_ptr<Body> body;
    {
        QMutexLocker locker(&m_lock);
        dropStale();
        const auto found = m_entries.constFind(url);
        if (found == m_entries.cend() || !found->body)
            return std::nullopt;
        body = found->body;
    }
    return handOut(*body);
}

void M3UPlaylistDownloads::forgetAll()
{
    QHash<Url, Entry> dropped;
    {
        QMutexLocker locker(&m_lock);
        // Downloads under way keep their place: their readers wait for them.
        for (auto entry = m_entries.begin(); entry != m_entries.end();) {
            if (entry->body) {
                dropped.insert(entry.key(), *entry);
                entry = m_entries.erase(entry);
            } else {
                ++entry;
            }
        }
    }
}

QCoro::Task<QString> M3UPlaylistDownloads::fetch(
    std::shared_ptr<M3UPlaylistDownloads> self, HTTPRequest request, CancellationToken cancellation)
{
    const Url url = request.url;
    std::shared_ptr<Body> ready;
    std::optional<QFuture<void>> joined;
    std::shared_ptr<QPromise<void>> promise;
    {
        QMutexLocker locker(&self->m_lock);
        self->dropStale();
        const auto found = self->m_entries.constFind(url);
        if (found != self->m_entries.cend() && found->body) {
            ready = found->body;
        } else if (found != self->m_entries.cend()) {
            joined = found->pending;
        } else {
            promise = std::make_shared<QPromise<void>>();
            promise->start();
            Entry entry;
            entry.pending = promise->future();
            self->m_entries.insert(url, entry);
        }
    }
    if (ready)
        co_return handOut(*ready);

    if (joined) {
        // The future only tells the end: what it carried would keep the body alive as long as
        // any copy of it, and the awaiting machinery lets go of its copies late.
        QFuture<void> pending = *joined;
        std::shared_ptr<Body> body;
        try {
            co_await pending;
            // Rethrows the download's failure.
            pending.waitForFinished();
            QMutexLocker locker(&self->m_lock);
            const auto found = self->m_entries.constFind(url);
            if (found != self->m_entries.cend())
                body = found->body;
        } catch (const CancelledError &) {
            // The reader who started it gave up; this one still wants the playlist.
        }
        if (body)
            co_return handOut(*body);
        QCoro::Task<QString> own = self->m_download(std::move(request), std::move(cancellation));
        co_return co_await own;
    }

    // However this download ends, those who wait for it hear of the end, and the address is free
    // for the next download: also when this frame goes before the download has ended.
    std::exception_ptr failure = std::make_exception_ptr(CancelledError());
    std::shared_ptr<Body> body;
    const auto settle = qScopeGuard([&] {
        {
            QMutexLocker locker(&self->m_lock);
            if (body) {
                Entry &entry = self->m_entries[url];
                entry.body = body;
                entry.finished = self->m_clock->now();
            } else {
                self->m_entries.remove(url);
            }
        }
        if (!body)
            promise->setException(failure);
        promise->finish();
    });
    try {
        QCoro::Task<QString> downloading = self->m_download(std::move(request), std::move(cancellation));
        auto downloaded = std::make_shared<Body>();
        downloaded->file = TemporaryFile(co_await downloading);
        body = std::move(downloaded);
    } catch (...) {
        failure = std::current_exception();
        throw;
    }
    self->scheduleDrop();
    co_return handOut(*body);
}

QString M3UPlaylistDownloads::handOut(const Body &body)
{
    const QString path
        = QDir(TemporaryFile::privateFolder())
              .filePath(QStringLiteral("zuvo-") + Text::uuidString(QUuid::createUuid()) + QStringLiteral(".download"));
    // The readers only read their file and remove it, so one body under two names is safe.
    if (::link(QFile::encodeName(body.file.path()).constData(), QFile::encodeName(path).constData()) == 0)
        return path;
    TemporaryFile copy = TemporaryFile::createExclusively(path);
    QFile source(body.file.path());
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, body.file.path(), source.error(), source.errorString());
    QFile target(copy.path());
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(FileError::Operation::open, copy.path(), target.error(), target.errorString());
    QByteArray block(qsizetype(1) << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), block.size());
        if (read < 0)
            throw FileError(FileError::Operation::read, body.file.path(), source.error(), source.errorString());
        if (read == 0)
            break;
        if (target.write(block.constData(), read) != read)
            throw FileError(FileError::Operation::write, copy.path(), target.error(), target.errorString());
    }
    return copy.release();
}

void M3UPlaylistDownloads::dropStale()
{
    const Instant now = m_clock->now();
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        const double age = now.secondsSince(entry->finished);
        // A clock set back counts as a window that has passed.
        if (entry->body && (age >= m_shareWindow || age < 0))
            entry = m_entries.erase(entry);
        else
            ++entry;
    }
}

void M3UPlaylistDownloads::scheduleDrop()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    // A kept playlist may be large: it goes once its window has passed, not with the next request.
    const std::weak_ptr<M3UPlaylistDownloads> weak = weak_from_this();
    const int delay = int(m_shareWindow * 1000) + 1;
    QMetaObject::invokeMethod(
        application,
        [weak, delay, application] {
            QTimer::singleShot(delay, application, [weak] {
                if (const std::shared_ptr<M3UPlaylistDownloads> self = weak.lock()) {
                    QMutexLocker locker(&self->m_lock);
                    self->dropStale();
                }
            });
        },
        Qt::QueuedConnection);
}
