#pragma once

#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/CancellationToken.h"
#include "Network/M3U/M3UParseResult.h"

#include <QScopeGuard>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Parses a local playlist file on the worker pool and still delivers in playlist order, for the
// large playlists of live catalogs and libraries. The file is cut into blocks of whole lines;
// each worker reads its block from the file itself and parses it from the block's first
// "#EXTINF:" line on, where the parser's state no longer depends on earlier lines, and the lines
// in front of it are read on the calling thread, in order, with the state that the blocks before
// left. So the result is exactly that of M3UStreamParser::parseFile, counts and failures
// included.
//
// Memory stays bounded: a few blocks per worker are under way at a time, whatever the size of
// the playlist. Small files, and files whose size the system does not know (pipes), are parsed
// on the calling thread alone.
class M3UParallelParser
{
public:
    struct Options
    {
        // Blocks scanned at once on the worker pool; 0 takes one per processor (at most
        // kMaxThreads). 1 parses on the calling thread alone.
        int threads = 0;
        // Bytes per block (whole lines; a longer line makes a larger block). Small enough that
        // what the blocks under way hold (their text, entries and values) stays in the caches
        // until it is delivered: larger blocks cost more time, in memory first touched.
        qsizetype blockSize = qsizetype(64) << 10;
    };
    static constexpr int kMaxThreads = 8;

    // Values handed on at once by parseFileInBatches on the calling thread's own road.
    static constexpr size_t kPlainBatch = 256;

    template <class T> using Transform = std::function<std::optional<T>(PlaylistEntry &&)>;
    template <class T> using Delivery = std::function<void(T &&)>;
    // Gets consecutive values in playlist order and may take them (swap the vector); what it
    // leaves is dropped.
    template <class T> using BatchDelivery = std::function<void(std::vector<T> &)>;

    // Every entry goes through transform, on a worker thread (it must be safe to call from
    // several threads at once); what it gives reaches deliver on the calling thread, in playlist
    // order, and none drops the entry. Throws FileError, M3UParseError, CancelledError once the
    // token is cancelled, or what transform or deliver threw, after everything before it in the
    // playlist has been delivered.
    template <class T>
    static M3UParseResult parseFile(
        const QString &path, Transform<T> transform, Delivery<T> deliver, CancellationToken token, Options options);
    // With the default options. An overload, not a default argument: clang refuses a default
    // argument that needs Options' member initialisers inside the class that encloses it.
    template <class T>
    static M3UParseResult parseFile(const QString &path, Transform<T> transform, Delivery<T> deliver,
        CancellationToken token = CancellationToken());
    // The same, the values handed on a block at a time (at most kPlainBatch at a time on the
    // calling thread's own road) rather than one by one: for a consumer that passes them on
    // whole, so that the calling thread does not touch every value. Never an empty batch.
    template <class T>
    static M3UParseResult parseFileInBatches(const QString &path, Transform<T> transform, BatchDelivery<T> deliver,
        CancellationToken token, Options options);

    // What a worker collects from one block, delivered later on the calling thread; once
    // delivered it is empty and may collect the next block.
    class Batch
    {
    public:
        virtual ~Batch() = default;
        virtual void add(PlaylistEntry &&entry) = 0;
        virtual void deliver() = 0;
    };
    // Makes a batch with room for the number of values given.
    using BatchFactory = std::function<std::unique_ptr<Batch>(qsizetype)>;

private:
    template <class T> class TypedBatch;

    static M3UParseResult parseInBlocks(const QString &path, const BatchFactory &makeBatch,
        const std::function<void(PlaylistEntry &&)> &onEntry, const CancellationToken &token, const Options &options);
};

template <class T> class M3UParallelParser::TypedBatch final : public M3UParallelParser::Batch
{
public:
    TypedBatch(const Transform<T> &transform, const BatchDelivery<T> &delivery, qsizetype expected)
        : m_transform(transform)
        , m_delivery(delivery)
        , m_expected(size_t(expected))
    {
        m_values.reserve(m_expected);
    }

    void add(PlaylistEntry &&entry) override
    {
        if (m_failure)
            return;
        try {
            if (std::optional<T> value = m_transform(std::move(entry)))
                m_values.push_back(std::move(*value));
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    void deliver() override
    {
        if (!m_values.empty())
            m_delivery(m_values);
        m_values.clear();
        // A delivery that took the values leaves storage of its own, perhaps none.
        m_values.reserve(m_expected);
        if (m_failure)
            std::rethrow_exception(std::exchange(m_failure, nullptr));
    }

private:
    const Transform<T> &m_transform;
    const BatchDelivery<T> &m_delivery;
    const size_t m_expected;
    std::vector<T> m_values;
    std::exception_ptr m_failure;
};

template <class T>
M3UParseResult M3UParallelParser::parseFile(
    const QString &path, Transform<T> transform, Delivery<T> deliver, CancellationToken token, Options options)
{
    const BatchDelivery<T> deliverAll = [&deliver](std::vector<T> &values) {
        for (T &value : values)
            deliver(std::move(value));
    };
    const auto makeBatch = [&transform, &deliverAll](qsizetype expected) -> std::unique_ptr<Batch> {
        return std::make_unique<TypedBatch<T>>(transform, deliverAll, expected);
    };
    const auto onEntry = [&transform, &deliver](PlaylistEntry &&entry) {
        if (std::optional<T> value = transform(std::move(entry)))
            deliver(std::move(*value));
    };
    return parseInBlocks(path, makeBatch, onEntry, token, options);
}

template <class T>
M3UParseResult M3UParallelParser::parseFileInBatches(
    const QString &path, Transform<T> transform, BatchDelivery<T> deliver, CancellationToken token, Options options)
{
    const auto makeBatch = [&transform, &deliver](qsizetype expected) -> std::unique_ptr<Batch> {
        return std::make_unique<TypedBatch<T>>(transform, deliver, expected);
    };
    // The calling thread's own road collects what it makes; what came before a failure is
    // still handed on ahead of it.
    std::vector<T> pending;
    const auto handOn = [&pending, &deliver] {
        if (pending.empty())
            return;
        // Also when deliver throws, so that the failure's own hand-on does not repeat it.
        const auto cleared = qScopeGuard([&pending] { pending.clear(); });
        deliver(pending);
    };
    const auto onEntry = [&transform, &pending, &handOn](PlaylistEntry &&entry) {
        if (std::optional<T> value = transform(std::move(entry))) {
            pending.push_back(std::move(*value));
            if (pending.size() >= kPlainBatch)
                handOn();
        }
    };
    M3UParseResult result;
    try {
        result = parseInBlocks(path, makeBatch, onEntry, token, options);
    } catch (...) {
        handOn();
        throw;
    }
    handOn();
    return result;
}

template <class T>
M3UParseResult M3UParallelParser::parseFile(
    const QString &path, Transform<T> transform, Delivery<T> deliver, CancellationToken token)
{
    return parseFile<T>(path, std::move(transform), std::move(deliver), std::move(token), Options());
}
