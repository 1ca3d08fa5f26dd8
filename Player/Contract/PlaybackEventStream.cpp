#include "Player/Contract/PlaybackEventStream.h"

#include "Core/Runtime/CallerThread.h"

#include <memory>

// Woken by the first of a push, the end and close(); it goes on once, on its own thread, never
// inside the engine's push.
struct PlaybackEventStream::Waiter
{
    std::coroutine_handle<> consumer;
    CallerThread caller;
    bool resumed = false;

    void resume()
    {
        if (std::exchange(resumed, true))
            return;
        consumer.resume();
    }
};

struct PlaybackEventStream::WakeAwaiter
{
    PlaybackEventStream *stream;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> coroutine)
    {
        std::lock_guard lock(stream->m_mutex);
        if (!stream->m_queue.empty() || stream->m_finished)
            return false;
        auto waiter = std::make_shared<Waiter>();
        waiter->consumer = coroutine;
        stream->m_waiter = waiter;
        stream->m_suspended = waiter;
        return true;
    }
    void await_resume() const noexcept { }
};

void PlaybackEventStream::wake(const std::shared_ptr<Waiter> &waiter)
{
    if (waiter)
        waiter->caller.post([waiter] { waiter->resume(); });
}

void PlaybackEventStream::push(PlaybackEvent event)
{
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_queue.push_back(std::move(event));
        while (m_queue.size() > kCapacity)
            m_queue.pop_front();
        waiter = std::exchange(m_waiter, nullptr);
    }
    wake(waiter);
}

void PlaybackEventStream::finish()
{
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        waiter = std::exchange(m_waiter, nullptr);
    }
    wake(waiter);
}

// Called by the consumer on its own thread: a wake posted already may wait for a turn of the
// event loop that never comes, so the consumer is woken again, and goes on with the first.
void PlaybackEventStream::close()
{
    std::deque<PlaybackEvent> dropped;
    std::shared_ptr<Waiter> waiter;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        dropped.swap(m_queue);
        waiter = m_suspended.lock();
        m_waiter.reset();
    }
    wake(waiter);
}

std::optional<PlaybackEvent> PlaybackEventStream::tryTakeLocked()
{
    if (m_queue.empty())
        return std::nullopt;
    PlaybackEvent event = std::move(m_queue.front());
    m_queue.pop_front();
    return event;
}

QCoro::Task<std::optional<PlaybackEvent>> PlaybackEventStream::next()
{
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (auto event = tryTakeLocked())
                co_return event;
            if (m_finished)
                co_return std::nullopt;
        }
        WakeAwaiter awaiter { this };
        co_await awaiter;
    }
}

std::size_t PlaybackEventStream::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}
