#pragma once

#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <condition_variable>
#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <variant>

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

// The hand-over between a producer thread and the consumer: a bounded queue, so that a fast
// producer waits for a slow consumer instead of filling memory.
template <class T> struct Channel
{
    std::mutex mutex;
    std::condition_variable notFull;
    std::condition_variable notEmpty;
    std::deque<T> queue;
    std::size_t capacity = 1;
    bool producerDone = false;
    std::exception_ptr failure;
    bool consumerGone = false;
    bool finished = false;
    std::function<void()> wake;
    CancellationSource cancellation;

    bool readyLocked() const { return finished || consumerGone || !queue.empty() || producerDone; }

    Step<T> takeLocked(std::unique_lock<std::mutex> &lock)
    {
        if (finished)
            return Step<T>(std::in_place_index<1>);
        if (consumerGone) {
            finished = true;
            return Step<T>(std::in_place_index<2>, std::make_exception_ptr(CancelledError()));
        }
        if (!queue.empty()) {
            Step<T> step(std::in_place_index<0>, std::move(queue.front()));
            queue.pop_front();
            lock.unlock();
            notFull.notify_one();
            return step;
        }
        finished = true;
        if (failure)
            return Step<T>(std::in_place_index<2>, std::exchange(failure, nullptr));
        return Step<T>(std::in_place_index<1>);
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
        m_thread = std::thread([channel = m_channel, producer = std::optional<F>(std::move(producer))]() mutable {
            std::exception_ptr failure;
            try {
                StreamWriter<T> writer(*channel);
                (*producer)(writer);
            } catch (...) {
                failure = std::current_exception();
            }
            // Whatever the producer owns (its temporary file) is gone before the consumer
            // sees the end.
            producer.reset();
            std::function<void()> wake;
            {
                std::lock_guard lock(channel->mutex);
                channel->producerDone = true;
                channel->failure = failure;
                wake = std::exchange(channel->wake, nullptr);
            }
            channel->notEmpty.notify_all();
            if (wake)
                wake();
        });
    }

    ~WorkerSource() override { close(); }

    std::optional<Step<T>> tryTake() override
    {
        std::unique_lock lock(m_channel->mutex);
        if (!m_channel->readyLocked())
            return std::nullopt;
        return m_channel->takeLocked(lock);
    }

    Step<T> take() override
    {
        std::unique_lock lock(m_channel->mutex);
        m_channel->notEmpty.wait(lock, [this] { return m_channel->readyLocked(); });
        return m_channel->takeLocked(lock);
    }

    bool wakeWhenReady(std::function<void()> wake) override
    {
        std::lock_guard lock(m_channel->mutex);
        if (m_channel->readyLocked())
            return false;
        m_channel->wake = std::move(wake);
        return true;
    }

    // Cancels the producer, unblocks a push that waits for room, and waits for the producer
    // thread to end. A consumer still waiting in next() goes on with CancelledError.
    void close() override
    {
        // Cancelled first: a producer told that its push was refused finds its token cancelled.
        m_channel->cancellation.cancel();
        std::deque<T> dropped;
        std::function<void()> wake;
        {
            std::lock_guard lock(m_channel->mutex);
            m_channel->consumerGone = true;
            dropped.swap(m_channel->queue);
            wake = std::exchange(m_channel->wake, nullptr);
        }
        m_channel->notFull.notify_all();
        m_channel->notEmpty.notify_all();
        if (wake)
            wake();
        if (m_thread.joinable()) {
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
    }

private:
    std::shared_ptr<Channel<T>> m_channel;
    std::thread m_thread;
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
        std::function<void()> wake;
        {
            std::unique_lock lock(m_channel.mutex);
            m_channel.notFull.wait(
                lock, [this] { return m_channel.consumerGone || m_channel.queue.size() < m_channel.capacity; });
            if (m_channel.consumerGone)
                return false;
            m_channel.queue.push_back(std::move(element));
            wake = std::exchange(m_channel.wake, nullptr);
        }
        m_channel.notEmpty.notify_one();
        if (wake)
            wake();
        return true;
    }

    // Cancelled when the consumer drops the stream; long reads can register a callback.
    CancellationToken token() const { return m_channel.cancellation.token(); }
    bool isCancelled() const { return m_channel.cancellation.isCancelled(); }

private:
    StreamDetail::Channel<T> &m_channel;
};

// A pull stream: each next() gives the next element, nothing at the end, or throws the
// producer's failure once every element produced before it has been taken. After the end or
// the failure it gives nothing. One consumer pulls at a time.
//
// Dropping the stream (destroying it or assigning over it) cancels its producer and lets go
// of what the producer owns; a worker thread is unblocked and joined.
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

    // Elements made by producer(StreamWriter<T> &) on a thread of its own, handed over
    // through a queue of at most capacity elements. An exception escaping the producer is the
    // stream's failure. The producer and everything it owns are destroyed on its thread
    // before the consumer sees the end.
    template <class F> static Stream fromWorker(F producer, std::size_t capacity = kDefaultCapacity)
    {
        static_assert(std::is_invocable_v<F &, StreamWriter<T> &>, "producer(StreamWriter<T> &)");
        return Stream(std::make_shared<StreamDetail::WorkerSource<T>>(std::move(producer), capacity));
    }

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
