#include "Network/Guide/GuideFile.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Guide/XMLTVParser.h"
#include "Network/Http/Gzip.h"

#include <QFile>

namespace {

// The guide file as the parser reads it; removed with the device, whenever the stream lets go.
class OwnedGuideFile final : public QFile
{
public:
    explicit OwnedGuideFile(const QString &path)
        : QFile(path)
    { }
    ~OwnedGuideFile() override
    {
        close();
        // A guide that cannot be removed is left behind; the reading itself is done.
        QFile::remove(fileName());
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

// Unpacks the file that the guide road owns by now and hands it to the parser's stream.
QCoro::Task<Stream<EPGProgramme>> prepare(QString path, std::optional<QSet<QString>> channelIDs, DateInterval interval)
{
    // The job captures by reference: it is awaited before path goes, and GCC 12 mis-copies
    // closures with non-trivial captures handed into a coroutine frame.
    auto unpacking = WorkerPool::run([&path] {
        try {
            return GuideFile::unpackIfGzipped(path);
        } catch (...) {
            QFile::remove(path);
            throw;
        }
    });
    const QString prepared = co_await unpacking;
    co_return GuideFile::programmes(prepared, std::move(channelIDs), interval.start, interval.end());
}

} // namespace

QCoro::Task<Stream<EPGProgramme>> GuideFile::download(FileDownloader::Function download, HTTPRequest request,
    std::optional<QSet<QString>> channelIDs, DateInterval interval)
{
    QCoro::Task<QString> downloading = download(std::move(request), CancellationToken());
    const QString path = co_await downloading;
    QCoro::Task<Stream<EPGProgramme>> preparing = prepare(path, std::move(channelIDs), interval);
    co_return co_await preparing;
}

QCoro::Task<Stream<EPGProgramme>> GuideFile::copy(
    QString path, std::optional<QSet<QString>> channelIDs, DateInterval interval)
{
    auto copying = WorkerPool::run([&path] { return copyToPrivateFile(path); });
    const QString copied = co_await copying;
    QCoro::Task<Stream<EPGProgramme>> preparing = prepare(copied, std::move(channelIDs), interval);
    co_return co_await preparing;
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
    return XMLTVParser::programmes(
        std::make_unique<OwnedGuideFile>(path), std::move(channelIDs), intervalStart, intervalEnd);
}
