#include "Network/Guide/GuideFile.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/Gzip.h"
#include "Network/Http/GzipReader.h"

#include <QFile>

#include <utility>

namespace {

// Programmes parsed ahead of the import that takes them: enough to keep both threads busy, few
// against the batch the import holds.
constexpr std::size_t kProgrammesAhead = 1024;

// A guide file that the road owns: removed when its owner goes, whether the reading ended,
// failed or never started.
class OwnedPath
{
public:
    explicit OwnedPath(QString path)
        : m_path(std::move(path))
    { }
    OwnedPath(OwnedPath &&other) noexcept
        : m_path(std::exchange(other.m_path, QString()))
    { }
    OwnedPath &operator=(OwnedPath &&) = delete;
    OwnedPath(const OwnedPath &) = delete;
    OwnedPath &operator=(const OwnedPath &) = delete;
    ~OwnedPath()
    {
        // A guide that cannot be removed is left behind; the reading itself is done.
        if (!m_path.isEmpty())
            QFile::remove(m_path);
    }

    const QString &path() const { return m_path; }

private:
    QString m_path;
};

bool startsLikeGzip(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw XMLTVError::unreadableFile(path);
    char bytes[2];
    return file.read(bytes, 2) == 2 && static_cast<unsigned char>(bytes[0]) == 0x1F
        && static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// The producer of a guide's programme stream, on the worker pool: the file is read (and, when it
// is gzip, inflated on a thread of its own) while the import writes what was read before.
struct GuideReading
{
    OwnedPath file;
    std::optional<QSet<QString>> channelIDs;
    Instant intervalStart;
    Instant intervalEnd;

    void operator()(StreamWriter<EPGProgramme> &writer)
    {
        std::unique_ptr<QIODevice> device;
        std::shared_ptr<const std::exception_ptr> inflating;
        if (startsLikeGzip(file.path())) {
            auto reader = std::make_unique<GzipReader>(file.path());
            reader->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
            inflating = reader->failure();
            device = std::move(reader);
        } else {
            device = std::make_unique<QFile>(file.path());
        }
        Stream<EPGProgramme> parsed
            = XMLTVParser::programmes(std::move(device), std::move(channelIDs), intervalStart, intervalEnd);
        try {
            while (std::optional<EPGProgramme> programme = parsed.nextBlocking()) {
                if (!writer.push(std::move(*programme)))
                    return;
            }
        } catch (const XMLTVError &) {
            // What broke the document was the inflating: that failure is the one to report.
            if (inflating && *inflating)
                std::rethrow_exception(*inflating);
            throw;
        }
    }
};

QString copyToPrivateFile(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, path, source.error(), source.errorString());
    TemporaryFile copy = TemporaryFile::create(TemporaryFile::Kind::xml);
    QFile target(copy.path());
    if (!target.open(QIODevice::WriteOnly))
        throw FileError(FileError::Operation::open, target.fileName(), target.error(), target.errorString());
    QByteArray block(qsizetype(256) << 10, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source.read(block.data(), block.size());
        if (read < 0)
            throw FileError(FileError::Operation::read, path, source.error(), source.errorString());
        if (read == 0)
            break;
        if (target.write(block.constData(), read) != read)
            throw FileError(FileError::Operation::write, target.fileName(), target.error(), target.errorString());
    }
    if (!target.flush())
        throw FileError(FileError::Operation::write, target.fileName(), target.error(), target.errorString());
    return copy.release();
}

} // namespace

QCoro::Task<Stream<EPGProgramme>> GuideFile::download(FileDownloader::Function download, HTTPRequest request,
    std::optional<QSet<QString>> channelIDs, DateInterval interval)
{
    QCoro::Task<QString> downloading = download(std::move(request), CancellationToken());
    const QString path = co_await downloading;
    co_return GuideFile::programmes(path, std::move(channelIDs), interval.start, interval.end());
}

QCoro::Task<Stream<EPGProgramme>> GuideFile::copy(
    QString path, std::optional<QSet<QString>> channelIDs, DateInterval interval)
{
    auto copying = WorkerPool::run([&path] { return copyToPrivateFile(path); });
    const QString copied = co_await copying;
    co_return GuideFile::programmes(copied, std::move(channelIDs), interval.start, interval.end());
}

QString GuideFile::unpackIfGzipped(const QString &path)
{
    if (!Gzip::isGzip(path))
        return path;
    // The compressed download is consumed once inflating was tried, whatever the outcome.
    TemporaryFile unpacked;
    try {
        unpacked = TemporaryFile::create(TemporaryFile::Kind::xml);
        Gzip::decompress(path, unpacked.path());
    } catch (...) {
        unpacked.remove();
        QFile::remove(path);
        throw;
    }
    QFile::remove(path);
    return unpacked.release();
}

Stream<EPGProgramme> GuideFile::programmes(
    QString path, std::optional<QSet<QString>> channelIDs, Instant intervalStart, Instant intervalEnd)
{
    return Stream<EPGProgramme>::fromWorker(
        GuideReading { OwnedPath(std::move(path)), std::move(channelIDs), intervalStart, intervalEnd },
        kProgrammesAhead);
}
