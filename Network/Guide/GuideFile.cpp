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

// Programmes go from the parser to the consumer in batches: handed over one by one, the
// threads spent more time waking each other than parsing. Four batches wait at most between the
// reader and the builder. Between the builder and the consumer wait as many as make two of the
// guide store's write batches (5000 programmes each), ten thousand programmes or so: with fewer,
// the reading stopped each time the store wrote a batch, and the import took as long as reading
// and writing one after the other.
constexpr qsizetype kHandOverBatch = 256;
constexpr std::size_t kBatchesAhead = 4;
constexpr std::size_t kBatchesAheadOfTheConsumer = 40;

using Batch = QList<EPGProgramme>;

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

// The consumer's side of the batches: one programme per pull, a batch taken from the parser's
// queue whenever the last one is used up.
class BatchSource final : public StreamDetail::Source<EPGProgramme>
{
public:
    using Step = StreamDetail::Step<EPGProgramme>;

    explicit BatchSource(std::shared_ptr<StreamDetail::Source<Batch>> batches)
        : m_batches(std::move(batches))
    { }
    ~BatchSource() override { close(); }

    std::optional<Step> tryTake() override
    {
        while (m_next == m_batch.size()) {
            std::optional<StreamDetail::Step<Batch>> step = m_batches->tryTake();
            if (!step)
                return std::nullopt;
            if (std::optional<Step> end = refill(std::move(*step)))
                return end;
        }
        return Step(std::in_place_index<0>, std::move(m_batch[m_next++]));
    }

    Step take() override
    {
        while (m_next == m_batch.size()) {
            if (std::optional<Step> end = refill(m_batches->take()))
                return std::move(*end);
        }
        return Step(std::in_place_index<0>, std::move(m_batch[m_next++]));
    }

    bool wakeWhenReady(std::function<void()> wake) override
    {
        if (m_next < m_batch.size())
            return false;
        return m_batches->wakeWhenReady(std::move(wake));
    }

    void close() override
    {
        m_batch.clear();
        m_next = 0;
        m_batches->close();
    }

private:
    // Takes a batch in, or gives the end or the failure.
    std::optional<Step> refill(StreamDetail::Step<Batch> step)
    {
        if (step.index() == 1)
            return Step(std::in_place_index<1>);
        if (step.index() == 2)
            return Step(std::in_place_index<2>, std::get<2>(std::move(step)));
        m_batch = std::get<0>(std::move(step));
        m_next = 0;
        return std::nullopt;
    }

    std::shared_ptr<StreamDetail::Source<Batch>> m_batches;
    Batch m_batch;
    qsizetype m_next = 0;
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

// Thrown through the parser when the consumer has gone: nothing waits for the rest.
struct ConsumerGone
{
};

// The first stage of a guide's programme stream, on the worker pool: the file is read (and, when
// it is gzip, inflated on a thread of its own), cut into parts that parsers on threads of their
// own read at once, and its programmes are handed on in order as the readers found them.
struct GuideReading
{
    OwnedPath file;
    std::optional<QSet<QString>> channelIDs;
    Instant intervalStart;
    Instant intervalEnd;

    void operator()(StreamWriter<XMLTVParser::ProgrammeBatch> &writer)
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
        try {
            XMLTVParser::parallelProgrammeBatches(*device, channelIDs, intervalStart, intervalEnd, kHandOverBatch,
                [&writer](XMLTVParser::ProgrammeBatch batch) {
                    if (!writer.push(std::move(batch)))
                        throw ConsumerGone();
                });
        } catch (const ConsumerGone &) {
            return;
        } catch (const XMLTVError &) {
            // What broke the document was the inflating: that failure is the one to report.
            if (inflating && *inflating)
                std::rethrow_exception(*inflating);
            throw;
        }
    }
};

// The second stage, on the worker pool as well: the programmes are made of what the reader
// found, while the reader goes on with the document. The reading's failure ends the stream
// after every programme before it.
struct ProgrammeBuilding
{
    Stream<XMLTVParser::ProgrammeBatch> read;

    void operator()(StreamWriter<Batch> &writer)
    {
        XMLTVParser::ProgrammeBuilder builder;
        while (std::optional<XMLTVParser::ProgrammeBatch> batch = read.nextBlocking()) {
            if (!writer.push(builder.build(*batch)))
                return;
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
    Stream<XMLTVParser::ProgrammeBatch> read = Stream<XMLTVParser::ProgrammeBatch>::fromWorker(
        GuideReading { OwnedPath(std::move(path)), std::move(channelIDs), intervalStart, intervalEnd }, kBatchesAhead);
    auto batches = std::make_shared<StreamDetail::WorkerSource<Batch>>(
        ProgrammeBuilding { std::move(read) }, kBatchesAheadOfTheConsumer);
    return Stream<EPGProgramme>::fromSource(std::make_shared<BatchSource>(std::move(batches)));
}
