#pragma once

#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/WorkerPool.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <condition_variable>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

template <class T> class StreamWriter;

namespace StreamDetail {

struct End
{
};

// What one pull gives: an element, the end, or the producer's failure.
template <class T> using Step = std::variant<T, End, std::exception_ptr>;

template <class T> class Source
{
public:
    virtual ~Source() = default;
    // The next step when one is there without waiting.
    virtual std::optional<Step<T>> tryTake() = 0;
    // Blocks the calling thread until the next step is there.
    virtual Step<T> take() = 0;
    // Arranges for wake to be called, on any thread, once a step is there. Returns false and
    // keeps nothing when one already is.
    virtual bool wakeWhenReady(std::function<void()> wake)
    {
        Q_UNUSED(wake);
        return false;
    }
    // The consumer has gone: stop the producer and let go of what it holds.
    virtual void close() { }
};

template <class T> class ListSource final : public Source<T>
{
public:
    explicit ListSource(QList<T> elements)
        : m_elements(std::move(elements))
    { }

    std::optional<Step<T>> tryTake() override
    {
        if (m_next < m_elements.size())
            return Step<T>(std::in_place_index<0>, std::move(m_elements[m_next++]));
        m_elements.clear();
        m_next = 0;
        return Step<T>(std::in_place_index<1>);
    }
    Step<T> take() override { return *tryTake(); }
    void close() override { m_elements.clear(); }

private:
    QList<T> m_elements;
    qsizetype m_next = 0;
};

// Calls the producer on the consumer's thread, once per pull, until it gives nothing or
// throws; then lets go of it at once, so that whatever it owns (a temporary file) goes too.
template <class T, class F> class LazySource final : public Source<T>
{
public:
    explicit LazySource(F produce)
        : m_produce(std::move(produce))
    { }

    std::optional<Step<T>> tryTake() override
    {
        if (!m_produce)
            return Step<T>(std::in_place_index<1>);
        try {
            std::optional<T> element = (*m_produce)();
            if (element)
                return Step<T>(std::in_place_index<0>, std::move(*element));
            m_produce.reset();
            return Step<T>(std::in_place_index<1>);
        } catch (...) {
            m_produce.reset();
            return Step<T>(std::in_place_index<2>, std::current_exception());
        }
    }
    Step<T> take() override { return *tryTake(); }
    void close() override { m_produce.reset(); }

private:
    std::optional<F> m_produce;
};

// Passes another source's steps on, except that an end before any element becomes the given
// failure: for the consumers to whom an answer without a single element is a bad answer.
template <class T> class NonEmptySource final : public Source<T>
{
public:
    NonEmptySource(std::shared_ptr<Source<T>> inner, std::exception_ptr failure)
        : m_inner(std::move(inner))
        , m_failure(std::move(failure))
    { }

    std::optional<Step<T>> tryTake() override
    {
        if (!m_inner)
            return checked(Step<T>(std::in_place_index<1>));
        std::optional<Step<T>> step = m_inner->tryTake();
        if (!step)
            return std::nullopt;
        return checked(std::move(*step));
    }
    Step<T> take() override { return checked(m_inner ? m_inner->take() : Step<T>(std::in_place_index<1>)); }
    bool wakeWhenReady(std::function<void()> wake) override
    {
        return m_inner && m_inner->wakeWhenReady(std::move(wake));
    }
    void close() override
    {
        if (m_inner)
            m_inner->close();
    }

private:
    Step<T> checked(Step<T> step)
    {
        if (step.index() == 1 && m_failure)
            return Step<T>(std::in_place_index<2>, std::exchange(m_failure, nullptr));
        // Whatever comes first decides: an element, or a failure of the source's own.
        m_failure = nullptr;
        return step;
    }

    std::shared_ptr<Source<T>> m_inner;
    std::exception_ptr m_failure;
};

// Runs the producer of a worker stream; type-erased, so that the channel can hold it until a
// pool thread takes it.
template <class T> class Producer
{
public:
    virtual ~Producer() = default;
    virtual void produce(StreamWriter<T> &writer) = 0;
};

template <class T, class F> class ProducerOf final : public Producer<T>
{
public:
    explicit ProducerOf(F producer)
        : m_producer(std::move(producer))
    { }
    void produce(StreamWriter<T> &writer) override { m_producer(writer); }

private:
    F m_producer;
};

// The hand-over between a producer on the worker pool and the consumer: a bounded queue, so
// that a fast producer waits for a slow consumer instead of filling memory. The consumer takes
// everything queued at once, and each side signals the other only when that side is waiting:
// one lock and at most one wake-up per batch rather than per element.
template <class T> struct Channel
{
    std::mutex mutex;
    std::condition_variable notFull;
    std::condition_variable notEmpty;
    std::condition_variable producerEnded;
    // The elements in order, in the batches they came in; every batch holds at least one. A
    // batch handed over whole changes hands as it is, without touching its elements, and the
    // consumer takes the whole queue at once. Vectors, not deques: a deque of large elements
    // allocates a node for each, and the consumer would free them on its own thread.
    std::vector<std::vector<T>> queue;
    std::size_t queued = 0;
    // Batches the consumer has emptied, their storage kept for the producer's next ones.
    std::vector<std::vector<T>> spare;
    std::size_t capacity = 1;
    // Not yet taken by a pool thread; dropped by whichever side gets to it first.
    std::unique_ptr<Producer<T>> producer;
    bool producerStarted = false;
    std::thread::id producerThread;
    bool producerDone = false;
    bool producerWaits = false;
    bool consumerWaits = false;
    std::exception_ptr failure;
    bool consumerGone = false;
    bool finished = false;
    std::function<void()> wake;
    CancellationSource cancellation;

    bool readyLocked() const { return finished || consumerGone || queued > 0 || producerDone; }

    // An empty vector for a new batch, with the storage of an emptied one where there is one.
    std::vector<T> spareLocked()
    {
        if (spare.empty())
            return std::vector<T>();
        std::vector<T> batch = std::move(spare.back());
        spare.pop_back();
        return batch;
    }

    void appendLocked(T &&element)
    {
        if (queue.empty())
            queue.push_back(spareLocked());
        queue.back().push_back(std::move(element));
        ++queued;
    }

    // Moves what is queued into taken (empty on entry) or gives the end, the failure or the
    // cancellation. emptied holds the batches the consumer has emptied since; they are kept.
    std::optional<Step<T>> takeLocked(
        std::unique_lock<std::mutex> &lock, std::vector<std::vector<T>> &taken, std::vector<std::vector<T>> &emptied)
    {
        // A few are enough: the producer takes one for each batch it hands over.
        for (std::vector<T> &batch : emptied) {
            if (spare.size() < 4)
                spare.push_back(std::move(batch));
        }
        emptied.clear();
        if (finished)
            return Step<T>(std::in_place_index<1>);
        if (consumerGone) {
            finished = true;
            return Step<T>(std::in_place_index<2>, std::make_exception_ptr(CancelledError()));
        }
        if (queued > 0) {
            taken.swap(queue);
            queued = 0;
            const bool producerWaited = producerWaits;
            lock.unlock();
            if (producerWaited)
                notFull.notify_one();
            return std::nullopt;
        }
        finished = true;
        if (failure)
            return Step<T>(std::in_place_index<2>, std::exchange(failure, nullptr));
        return Step<T>(std::in_place_index<1>);
    }

    // On the pool thread: runs the producer unless the consumer has already gone.
    void run(const std::shared_ptr<Channel> &self)
    {
        std::unique_ptr<Producer<T>> running;
        {
            std::lock_guard lock(mutex);
            running = std::move(producer);
            producerStarted = true;
            producerThread = std::this_thread::get_id();
        }
        std::exception_ptr caught;
        if (running) {
            try {
                StreamWriter<T> writer(*self);
                running->produce(writer);
            } catch (...) {
                caught = std::current_exception();
            }
            // Whatever the producer owns (its temporary file) is gone before the consumer
            // sees the end.
            running.reset();
        }
        std::function<void()> wakeConsumer;
        {
            std::lock_guard lock(mutex);
            producerDone = true;
            failure = caught;
            wakeConsumer = std::exchange(wake, nullptr);
        }
        notEmpty.notify_all();
        producerEnded.notify_all();
        if (wakeConsumer)
            wakeConsumer();
    }
};

template <class T> class WorkerSource final : public Source<T>
{
public:
    template <class F>
    WorkerSource(F producer, std::size_t capacity)
        : m_channel(std::make_shared<Channel<T>>())
    {
        m_channel->capacity = capacity > 0 ? capacity : 1;
        m_channel->producer = std::make_unique<ProducerOf<T, F>>(std::move(producer));
        WorkerPool::start([channel = m_channel] { channel->run(channel); });
    }

    ~WorkerSource() override { close(); }

    // Elements are moved once, from the taken batch into the step: they are large (channels).
    std::optional<Step<T>> tryTake() override
    {
        if (T *element = nextTaken())
            return std::optional<Step<T>>(std::in_place, std::in_place_index<0>, std::move(*element));
        std::unique_lock lock(m_channel->mutex);
        if (!m_channel->readyLocked())
            return std::nullopt;
        if (auto step = m_channel->takeLocked(lock, m_taken, m_emptied))
            return step;
        return std::optional<Step<T>>(std::in_place, std::in_place_index<0>, std::move(*nextTaken()));
    }

    Step<T> take() override
    {
        if (T *element = nextTaken())
            return Step<T>(std::in_place_index<0>, std::move(*element));
        std::unique_lock lock(m_channel->mutex);
        if (!m_channel->readyLocked()) {
            WorkerPool::Blocking blocking;
            m_channel->consumerWaits = true;
            m_channel->notEmpty.wait(lock, [this] { return m_channel->readyLocked(); });
            m_channel->consumerWaits = false;
        }
        if (auto step = m_channel->takeLocked(lock, m_taken, m_emptied))
            return std::move(*step);
        return Step<T>(std::in_place_index<0>, std::move(*nextTaken()));
    }

    bool wakeWhenReady(std::function<void()> wake) override
    {
        if (hasTaken())
            return false;
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->readyLocked())
            return false;
        m_channel->wake = std::move(wake);
        return true;
    }

    // Cancels the producer, unblocks a push that waits for room, and waits for a running
    // producer to end; one that has not started yet is dropped here and never runs. A consumer
    // still waiting in next() goes on with CancelledError.
    void close() override
    {
        // Cancelled first: a producer told that its push was refused finds its token cancelled.
        m_channel->cancellation.cancel();
        std::vector<std::vector<T>> dropped;
        dropped.swap(m_taken);
        m_batchAt = 0;
        m_takenAt = 0;
        std::unique_ptr<Producer<T>> unstarted;
        std::function<void()> wake;
        bool waitForProducer = false;
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->consumerGone = true;
            dropped.insert(dropped.end(), std::make_move_iterator(m_channel->queue.begin()),
                std::make_move_iterator(m_channel->queue.end()));
            m_channel->queue.clear();
            m_channel->queued = 0;
            unstarted = std::move(m_channel->producer);
            wake = std::exchange(m_channel->wake, nullptr);
            // The producer itself may drop the stream; it cannot wait for its own end.
            waitForProducer = m_channel->producerStarted && !m_channel->producerDone
                && m_channel->producerThread != std::this_thread::get_id();
        }
        m_channel->notFull.notify_all();
        m_channel->notEmpty.notify_all();
        if (wake)
            wake();
        unstarted.reset();
        if (waitForProducer) {
            WorkerPool::Blocking blocking;
            std::unique_lock lock(m_channel->mutex);
            m_channel->producerEnded.wait(lock, [this] { return m_channel->producerDone; });
        }
    }

private:
    bool hasTaken() const
    {
        return m_batchAt < m_taken.size() && (m_takenAt < m_taken[m_batchAt].size() || m_batchAt + 1 < m_taken.size());
    }

    // The next element taken, or none once they have all been handed on.
    T *nextTaken()
    {
        while (m_batchAt < m_taken.size()) {
            std::vector<T> &batch = m_taken[m_batchAt];
            if (m_takenAt < batch.size())
                return &batch[m_takenAt++];
            // Given back to the producer at the next take.
            batch.clear();
            m_emptied.push_back(std::move(batch));
            ++m_batchAt;
            m_takenAt = 0;
        }
        // Empty again, its storage kept for the next swap.
        m_taken.clear();
        m_batchAt = 0;
        return nullptr;
    }

    std::shared_ptr<Channel<T>> m_channel;
    // Taken from the queue in one go; touched by the consumer only.
    std::vector<std::vector<T>> m_taken;
    std::size_t m_batchAt = 0;
    std::size_t m_takenAt = 0;
    std::vector<std::vector<T>> m_emptied;
};

} // namespace StreamDetail

// The producer's side of a worker-thread stream.
template <class T> class StreamWriter
{
public:
    explicit StreamWriter(StreamDetail::Channel<T> &channel)
        : m_channel(channel)
    { }
    StreamWriter(const StreamWriter &) = delete;
    StreamWriter &operator=(const StreamWriter &) = delete;

    // Hands an element to the consumer, waiting while the queue is full. Returns false, and
    // drops the element, once the consumer has gone; the producer should then stop.
    bool push(T element)
    {
        return handOver([&] { m_channel.appendLocked(std::move(element)); });
    }

    // Hands over every element of elements at once (leaving it empty): one lock and at most one
    // wake-up for the lot, for producers that make elements far faster than a hand-over each
    // costs. Waits while the queue is full as push does; the queue may then go over its capacity
    // by the batch. Returns false, and drops the elements, once the consumer has gone; an empty
    // batch hands over nothing and returns true.
    template <class Batch> bool pushAll(Batch &elements)
    {
        if (elements.empty())
            return true;
        const bool handed = handOver([&] {
            // A vector changes hands whole; the producer goes on with the storage of one that
            // the consumer has emptied.
            if constexpr (std::is_same_v<Batch, std::vector<T>>) {
                m_channel.queued += elements.size();
                m_channel.queue.push_back(std::move(elements));
                elements = m_channel.spareLocked();
            } else {
                for (auto &element : elements)
                    m_channel.appendLocked(std::move(element));
            }
        });
        elements.clear();
        return handed;
    }

    // Cancelled when the consumer drops the stream; long reads can register a callback.
    CancellationToken token() const { return m_channel.cancellation.token(); }
    bool isCancelled() const { return m_channel.cancellation.isCancelled(); }

private:
    // Waits for room, then lets enqueue add to the queue under the lock and wakes the consumer.
    // False, with nothing added, once the consumer has gone.
    template <class Enqueue> bool handOver(Enqueue enqueue)
    {
        std::function<void()> wake;
        bool consumerWaits = false;
        {
            std::unique_lock lock(m_channel.mutex);
            if (!m_channel.consumerGone && m_channel.queued >= m_channel.capacity) {
                WorkerPool::Blocking blocking;
                m_channel.producerWaits = true;
                m_channel.notFull.wait(
                    lock, [this] { return m_channel.consumerGone || m_channel.queued < m_channel.capacity; });
                m_channel.producerWaits = false;
            }
            if (m_channel.consumerGone)
                return false;
            enqueue();
            // Only a consumer that found the queue empty is waiting; it takes whatever has
            // arrived by the time it runs.
            wake = std::exchange(m_channel.wake, nullptr);
            consumerWaits = m_channel.consumerWaits;
        }
        if (consumerWaits)
            m_channel.notEmpty.notify_one();
        if (wake)
            wake();
        return true;
    }

    StreamDetail::Channel<T> &m_channel;
};

// A pull stream: each next() gives the next element, nothing at the end, or throws the
// producer's failure once every element produced before it has been taken. After the end or
// the failure it gives nothing. One consumer pulls at a time.
//
// Dropping the stream (destroying it or assigning over it) cancels its producer and lets go
// of what the producer owns; a running worker producer is unblocked and waited for.
template <class T> class Stream
{
public:
    static constexpr std::size_t kDefaultCapacity = 1024;

    // A stream that ends at once.
    Stream() = default;
    Stream(Stream &&other) noexcept = default;
    Stream &operator=(Stream &&other) noexcept
    {
        if (this != &other) {
            close();
            m_source = std::move(other.m_source);
        }
        return *this;
    }
    Stream(const Stream &) = delete;
    Stream &operator=(const Stream &) = delete;
    ~Stream() { close(); }

    // Every element of a finished list, in order; never fails.
    static Stream fromList(QList<T> elements)
    {
        return Stream(std::make_shared<StreamDetail::ListSource<T>>(std::move(elements)));
    }

    // Elements made on demand: produce() runs on the consumer's thread for each pull and
    // returns the next element, nothing at the end, or throws the failure.
    template <class F> static Stream lazy(F produce)
    {
        static_assert(std::is_invocable_r_v<std::optional<T>, F &>, "produce() returns std::optional<T>");
        return Stream(std::make_shared<StreamDetail::LazySource<T, F>>(std::move(produce)));
    }

    // Elements made by producer(StreamWriter<T> &) on the worker pool, handed over through a
    // queue of at most capacity elements (the consumer may hold as many more, taken in one go).
    // An exception escaping the producer is the stream's failure. The producer and everything
    // it owns are destroyed on its thread before the consumer sees the end.
    template <class F> static Stream fromWorker(F producer, std::size_t capacity = kDefaultCapacity)
    {
        static_assert(std::is_invocable_v<F &, StreamWriter<T> &>, "producer(StreamWriter<T> &)");
        return Stream(std::make_shared<StreamDetail::WorkerSource<T>>(std::move(producer), capacity));
    }

    // The elements of the stream; an end before the first element is the failure instead.
    static Stream failingWhenEmpty(Stream stream, std::exception_ptr failure)
    {
        return Stream(std::make_shared<StreamDetail::NonEmptySource<T>>(
            std::exchange(stream.m_source, nullptr), std::move(failure)));
    }

    // Elements from a source of the caller's own making, for one that is neither a list, nor
    // made on demand, nor a worker: events announced from outside (a test's fake monitor).
    static Stream fromSource(std::shared_ptr<StreamDetail::Source<T>> source) { return Stream(std::move(source)); }

    // The awaiting coroutine goes on on the thread it awaited from.
    QCoro::Task<std::optional<T>> next() { return pull(m_source); }

    // For consumers on a worker thread: blocks until the next step is there.
    std::optional<T> nextBlocking()
    {
        if (!m_source)
            return std::nullopt;
        return unwrap(m_source->take());
    }

private:
    using Source = StreamDetail::Source<T>;

    explicit Stream(std::shared_ptr<Source> source)
        : m_source(std::move(source))
    { }

    void close()
    {
        if (m_source) {
            m_source->close();
            m_source.reset();
        }
    }

    static std::optional<T> unwrap(StreamDetail::Step<T> step)
    {
        if (step.index() == 0)
            return std::optional<T>(std::move(std::get<0>(step)));
        if (step.index() == 2)
            std::rethrow_exception(std::get<2>(step));
        return std::nullopt;
    }

    struct WakeAwaiter
    {
        Source *source;

        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> coroutine)
        {
            auto caller = std::make_shared<CallerThread>();
            return source->wakeWhenReady([caller, coroutine] { caller->resume(coroutine); });
        }
        void await_resume() const noexcept { }
    };

    // Holds its own reference to the source: the stream may be moved or dropped while a
    // pull waits.
    static QCoro::Task<std::optional<T>> pull(std::shared_ptr<Source> source)
    {
        if (!source)
            co_return std::nullopt;
        for (;;) {
            if (auto step = source->tryTake())
                co_return unwrap(std::move(*step));
            WakeAwaiter awaiter { source.get() };
            co_await awaiter;
        }
    }

    std::shared_ptr<Source> m_source;
};

// The whole list, buffered at once; a consumer reads it in order and then sees the end.
template <class T> Stream<T> makeThrowingStream(QList<T> elements)
{
    return Stream<T>::fromList(std::move(elements));
}
