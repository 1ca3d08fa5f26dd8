#include "Network/M3U/M3UParallelParser.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/M3U/M3ULineReader.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "Network/M3U/M3UText.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

// The lines of one block up to its first "#EXTINF:" line, and the parse of the rest.
struct BlockResult
{
    QStringList leadingLines;
    bool hasEntryLine = false;
    M3UStreamParser::Session rest;
    std::unique_ptr<M3UParallelParser::Batch> batch;
    std::exception_ptr failure;
};

// Scans blocks on the worker pool; results are taken in block order.
class BlockWorkers
{
public:
    explicit BlockWorkers(const M3UParallelParser::BatchFactory &makeBatch)
        : m_makeBatch(makeBatch)
    { }

    // Waits for every block job, started or not: each refers to this object. Jobs that have not
    // started by now skip their block.
    ~BlockWorkers()
    {
        std::unique_lock lock(m_mutex);
        m_stopping = true;
        if (m_outstanding > 0) {
            WorkerPool::Blocking blocking;
            m_jobDone.wait(lock, [this] { return m_outstanding == 0; });
        }
    }

    // A buffer of an earlier block, so that blocks do not keep asking for fresh memory.
    QByteArray recycledBuffer()
    {
        std::lock_guard lock(m_mutex);
        if (m_freeBuffers.empty())
            return QByteArray();
        QByteArray buffer = std::move(m_freeBuffers.back());
        m_freeBuffers.pop_back();
        return buffer;
    }

    // A delivered batch keeps its storage for a later block: hundreds of large values per block
    // would otherwise land on fresh memory, block after block.
    void recycle(std::unique_ptr<M3UParallelParser::Batch> batch)
    {
        std::lock_guard lock(m_mutex);
        m_freeBatches.push_back(std::move(batch));
    }

    void submit(qint64 index, QByteArray bytes)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_outstanding;
        }
        WorkerPool::start([this, index, bytes = std::move(bytes)]() mutable { work(index, std::move(bytes)); });
    }

    BlockResult take(qint64 index)
    {
        std::unique_lock lock(m_mutex);
        if (m_results.count(index) == 0) {
            WorkerPool::Blocking blocking;
            m_jobDone.wait(lock, [&] { return m_results.count(index) > 0; });
        }
        auto node = m_results.extract(index);
        return std::move(node.mapped());
    }

private:
    void work(qint64 index, QByteArray bytes)
    {
        std::unique_ptr<M3ULineReader> reader;
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping && !m_freeReaders.empty()) {
                reader = std::move(m_freeReaders.back());
                m_freeReaders.pop_back();
            }
        }
        std::optional<BlockResult> result;
        if (!stopping()) {
            try {
                if (!reader)
                    reader = std::make_unique<M3ULineReader>();
                result = scan(bytes, *reader);
            } catch (...) {
                result.emplace();
                result->failure = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (result)
                m_results.emplace(index, std::move(*result));
            m_freeBuffers.push_back(std::move(bytes));
            if (reader)
                m_freeReaders.push_back(std::move(reader));
            --m_outstanding;
            // Under the lock: once it is released the destructor may already have returned, and
            // the condition variable with it.
            m_jobDone.notify_all();
        }
    }

    bool stopping()
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }

    std::unique_ptr<M3UParallelParser::Batch> takeBatch()
    {
        {
            std::lock_guard lock(m_mutex);
            if (!m_freeBatches.empty()) {
                std::unique_ptr<M3UParallelParser::Batch> batch = std::move(m_freeBatches.back());
                m_freeBatches.pop_back();
                return batch;
            }
        }
        return m_makeBatch();
    }

    BlockResult scan(const QByteArray &bytes, M3ULineReader &reader)
    {
        BlockResult result { {}, false, M3UStreamParser::Session::afterHeader(), nullptr, nullptr };
        try {
            result.batch = takeBatch();
            reader.reset();
            reader.append(bytes);
            reader.finish();
            while (const auto line = reader.nextLine()) {
                if (!result.hasEntryLine) {
                    if (!M3UText::trimmedWhitespaceAndNewlines(*line).startsWith(u"#EXTINF:")) {
                        result.leadingLines.append(line->toString());
                        continue;
                    }
                    result.hasEntryLine = true;
                }
                if (auto entry = result.rest.feed(*line))
                    result.batch->add(std::move(*entry));
            }
        } catch (...) {
            result.failure = std::current_exception();
        }
        return result;
    }

    const M3UParallelParser::BatchFactory &m_makeBatch;
    std::mutex m_mutex;
    std::condition_variable m_jobDone;
    std::map<qint64, BlockResult> m_results;
    std::vector<QByteArray> m_freeBuffers;
    std::vector<std::unique_ptr<M3UParallelParser::Batch>> m_freeBatches;
    std::vector<std::unique_ptr<M3ULineReader>> m_freeReaders;
    qint64 m_outstanding = 0;
    bool m_stopping = false;
};

// Reads the next block of whole lines into buffer; pending holds the unfinished last line
// between calls.
QByteArray readBlock(QFile &file, QByteArray buffer, QByteArray &pending, qsizetype blockSize, bool &atEnd)
{
    buffer.resize(0);
    buffer.append(pending);
    pending.clear();
    for (;;) {
        const qsizetype kept = buffer.size();
        buffer.resize(kept + blockSize);
        const qint64 read = file.read(buffer.data() + kept, blockSize);
        buffer.resize(kept + qMax<qint64>(read, 0));
        if (read < 0)
            throw FileError(FileError::Operation::read, file.fileName(), file.error(), file.errorString());
        if (read == 0) {
            atEnd = true;
            return buffer;
        }
        qsizetype cut = buffer.size();
        while (cut > kept && buffer[cut - 1] != '\n' && buffer[cut - 1] != '\r')
            --cut;
        if (cut > kept) {
            pending = buffer.sliced(cut);
            buffer.truncate(cut);
            return buffer;
        }
    }
}

} // namespace

M3UParseResult M3UParallelParser::parseInBlocks(const QString &path, const BatchFactory &makeBatch,
    const std::function<void(PlaylistEntry &&)> &onEntry, const CancellationToken &token, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, path, file.error(), file.errorString());
    const int threads = options.threads > 0 ? options.threads : qMin(QThread::idealThreadCount(), kMaxThreads);
    const qsizetype blockSize = qMax<qsizetype>(options.blockSize, 1);
    if (threads <= 1 || file.size() < 2 * blockSize) {
        file.close();
        return M3UStreamParser::parseFile(path, onEntry, token);
    }

    BlockWorkers workers(makeBatch);
    M3UStreamParser::Session session;
    QByteArray pending;
    bool atEnd = false;
    qint64 submitted = 0;
    qint64 merged = 0;
    const qint64 inFlight = 2 * qint64(threads);
    for (;;) {
        token.throwIfCancelled();
        while (!atEnd && submitted - merged < inFlight) {
            QByteArray block = readBlock(file, workers.recycledBuffer(), pending, blockSize, atEnd);
            if (!block.isEmpty())
                workers.submit(submitted++, std::move(block));
        }
        if (merged == submitted)
            break;
        BlockResult block = workers.take(merged++);
        if (block.failure)
            std::rethrow_exception(block.failure);
        for (const QString &line : std::as_const(block.leadingLines)) {
            if (auto entry = session.feed(line))
                onEntry(std::move(*entry));
        }
        if (block.hasEntryLine) {
            // The block's "#EXTINF:" line would be the first line of the playlist.
            if (!session.header())
                throw M3UParseError(M3UParseError::Case::missingHeader);
            block.batch->deliver();
            workers.recycle(std::move(block.batch));
            session.continueWith(block.rest);
        }
    }
    return session.finish();
}
