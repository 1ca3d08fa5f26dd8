#include "Network/M3U/M3UParallelParser.h"

#include "Core/Runtime/FileError.h"
#include "Network/M3U/M3ULineReader.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "Network/M3U/M3UText.h"

#include <QFile>
#include <QStringList>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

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

// Workers that scan blocks; results are taken in block order.
class BlockWorkers
{
public:
    BlockWorkers(int count, const M3UParallelParser::BatchFactory &makeBatch)
        : m_makeBatch(makeBatch)
    {
        m_threads.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~BlockWorkers()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_jobReady.notify_all();
        for (std::thread &thread : m_threads)
            thread.join();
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
            m_jobs.push_back({ index, std::move(bytes) });
        }
        m_jobReady.notify_one();
    }

    BlockResult take(qint64 index)
    {
        std::unique_lock lock(m_mutex);
        m_resultReady.wait(lock, [&] { return m_results.count(index) > 0; });
        auto node = m_results.extract(index);
        return std::move(node.mapped());
    }

private:
    struct Job
    {
        qint64 index;
        QByteArray bytes;
    };

    void work()
    {
        M3ULineReader reader;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_jobReady.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            BlockResult result = scan(job.bytes, reader);
            {
                std::lock_guard lock(m_mutex);
                m_results.emplace(job.index, std::move(result));
                m_freeBuffers.push_back(std::move(job.bytes));
            }
            m_resultReady.notify_all();
        }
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
    std::condition_variable m_jobReady;
    std::condition_variable m_resultReady;
    std::deque<Job> m_jobs;
    std::map<qint64, BlockResult> m_results;
    std::vector<QByteArray> m_freeBuffers;
    std::vector<std::unique_ptr<M3UParallelParser::Batch>> m_freeBatches;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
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

    BlockWorkers workers(threads, makeBatch);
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
