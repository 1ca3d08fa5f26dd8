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

#include <cerrno>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unistd.h>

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

// Up to size bytes of the file at offset; fewer only where the file ends. Any number of threads
// read the one descriptor at once: a positioned read moves no shared offset.
qint64 readAt(int descriptor, const QString &path, char *into, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t read = ::pread(descriptor, into + done, size_t(size - done), off_t(offset + done));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(FileError::Operation::read, path, QFileDevice::ReadError, qt_error_string(errno));
        }
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

// Where the first line break from from on and before to lies in bytes, or -1.
qsizetype lineBreakIn(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    const char *data = bytes.constData();
    for (qsizetype at = from; at < qMin(to, bytes.size()); ++at) {
        if (data[at] == '\n' || data[at] == '\r')
            return at;
    }
    return -1;
}

// Reads and scans blocks on the worker pool; results are taken in block order.
//
// Block n holds the lines that start at or after n * blockSize and before (n + 1) * blockSize,
// the last one everything to the end of the file. A line starts at 0 and after every CR and LF
// (so between the two of a CR LF pair too, where the line reader sees an empty line, which the
// parser passes over). Each block finds its own bounds, and neighbours agree on them.
class BlockWorkers
{
public:
    BlockWorkers(const M3UParallelParser::BatchFactory &makeBatch, int descriptor, const QString &path,
        qint64 blockSize, qint64 blockCount)
        : m_makeBatch(makeBatch)
        , m_descriptor(descriptor)
        , m_path(path)
        , m_blockSize(blockSize)
        , m_blockCount(blockCount)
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

    // A delivered batch keeps its storage for a later block: hundreds of large values per block
    // would otherwise land on fresh memory, block after block.
    void recycle(std::unique_ptr<M3UParallelParser::Batch> batch)
    {
        std::lock_guard lock(m_mutex);
        m_freeBatches.push_back(std::move(batch));
    }

    void submit(qint64 index)
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_outstanding;
        }
        WorkerPool::start([this, index] { work(index); });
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
    // What a job needs besides its block, kept between jobs so that blocks do not keep asking
    // for fresh memory.
    struct Tools
    {
        QByteArray bytes;
        M3ULineReader reader;
    };

    void work(qint64 index)
    {
        std::unique_ptr<Tools> tools;
        {
            std::lock_guard lock(m_mutex);
            if (!m_stopping && !m_freeTools.empty()) {
                tools = std::move(m_freeTools.back());
                m_freeTools.pop_back();
            }
        }
        std::optional<BlockResult> result;
        if (!stopping()) {
            try {
                if (!tools)
                    tools = std::make_unique<Tools>();
                result = scan(readBlock(index, tools->bytes), tools->reader);
            } catch (...) {
                result.emplace();
                result->failure = std::current_exception();
            }
        }
        {
            std::lock_guard lock(m_mutex);
            if (result)
                m_results.emplace(index, std::move(*result));
            if (tools)
                m_freeTools.push_back(std::move(tools));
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

    // The bytes of block index, read into buffer.
    QByteArrayView readBlock(qint64 index, QByteArray &buffer) const
    {
        // From the byte before the block, which tells whether a line starts at its first byte.
        const qint64 start = index * m_blockSize;
        const qint64 base = index == 0 ? 0 : start - 1;
        buffer.resize(0);
        const auto readMore = [&](qint64 size) {
            const qsizetype kept = buffer.size();
            buffer.resize(kept + size);
            const qint64 read = readAt(m_descriptor, m_path, buffer.data() + kept, size, base + kept);
            buffer.resize(kept + read);
            return read > 0;
        };
        // Lines that run past the block are read on in pieces of this size.
        const qint64 piece = qMax<qint64>(m_blockSize / 4, 4096);

        if (index == m_blockCount - 1) {
            // The last block runs to the end, also of a file that has grown since it was opened.
            readMore(start + m_blockSize - base);
            while (readMore(piece)) { }
            qsizetype begin = 0;
            if (index > 0) {
                const qsizetype lineBreak = lineBreakIn(buffer, 0, buffer.size());
                begin = lineBreak < 0 ? buffer.size() : lineBreak + 1;
            }
            return QByteArrayView(buffer).sliced(begin);
        }

        readMore(start + m_blockSize - base);
        // Where the next block's search for its first line starts.
        const qsizetype nextBase = qsizetype(start + m_blockSize - 1 - base);
        qsizetype begin = 0;
        if (index > 0) {
            const qsizetype lineBreak = lineBreakIn(buffer, 0, nextBase);
            // No line starts in this block: the next one begins where this one would.
            if (lineBreak < 0)
                return QByteArrayView();
            begin = lineBreak + 1;
        }
        qsizetype end = -1;
        for (qsizetype searched = nextBase;;) {
            const qsizetype lineBreak = lineBreakIn(buffer, searched, buffer.size());
            if (lineBreak >= 0) {
                end = lineBreak + 1;
                break;
            }
            searched = qMax(searched, buffer.size());
            if (!readMore(piece)) {
                end = buffer.size();
                break;
            }
        }
        return QByteArrayView(buffer).sliced(begin, qMax<qsizetype>(end - begin, 0));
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
        // Entries take well over a hundred bytes of playlist; growing the list block after
        // block would touch fresh memory each time.
        return m_makeBatch(qsizetype(m_blockSize / 128));
    }

    BlockResult scan(QByteArrayView bytes, M3ULineReader &reader)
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
    const int m_descriptor;
    const QString m_path;
    const qint64 m_blockSize;
    const qint64 m_blockCount;
    std::mutex m_mutex;
    std::condition_variable m_jobDone;
    std::map<qint64, BlockResult> m_results;
    std::vector<std::unique_ptr<M3UParallelParser::Batch>> m_freeBatches;
    std::vector<std::unique_ptr<Tools>> m_freeTools;
    qint64 m_outstanding = 0;
    bool m_stopping = false;
};

} // namespace

M3UParseResult M3UParallelParser::parseInBlocks(const QString &path, const BatchFactory &makeBatch,
    const std::function<void(PlaylistEntry &&)> &onEntry, const CancellationToken &token, const Options &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(FileError::Operation::open, path, file.error(), file.errorString());
    const int threads = options.threads > 0 ? options.threads : qMin(QThread::idealThreadCount(), kMaxThreads);
    const qsizetype blockSize = qMax<qsizetype>(options.blockSize, 1);
    const qint64 size = file.size();
    if (threads <= 1 || size < 2 * blockSize || file.handle() < 0) {
        file.close();
        return M3UStreamParser::parseFile(path, onEntry, token);
    }

    const qint64 blockCount = (size + blockSize - 1) / blockSize;
    BlockWorkers workers(makeBatch, file.handle(), path, blockSize, blockCount);
    M3UStreamParser::Session session;
    // The entries that the lines in front of a block's first "#EXTINF:" line complete, handed
    // on before that block's own.
    const std::unique_ptr<Batch> leading = makeBatch(0);
    qint64 submitted = 0;
    qint64 merged = 0;
    const qint64 inFlight = 2 * qint64(threads);
    while (merged < blockCount) {
        token.throwIfCancelled();
        while (submitted < blockCount && submitted - merged < inFlight)
            workers.submit(submitted++);
        BlockResult block = workers.take(merged++);
        if (block.failure)
            std::rethrow_exception(block.failure);
        try {
            for (const QString &line : std::as_const(block.leadingLines)) {
                if (auto entry = session.feed(line))
                    leading->add(std::move(*entry));
            }
        } catch (...) {
            leading->deliver();
            throw;
        }
        leading->deliver();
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
