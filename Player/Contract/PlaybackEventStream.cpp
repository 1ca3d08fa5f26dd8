#include "Player/Contract/PlaybackEventStream.h"

#include "Core/Runtime/CallerThread.h"

#include <memory>

struct PlaybackEventStream::WakeAwaiter
{
    PlaybackEventStream *stream;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> coroutine)
    {
        std::lock_guard lock(stream->m_mutex);
        if (!stream->m_queue.empty() || stream->m_finished)
            return false;
        // The consumer goes on on its own thread, never inside the engine's push.
        auto caller = std::make_shared<CallerThread>();
        stream->m_wake = [caller, coroutine] { caller->resume(coroutine); };
        return true;
    }
    void await_resume() const noexcept { }
};

void PlaybackEventStream::push(PlaybackEvent event)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return;
        m_queue.push_back(std::move(event));
        while (m_queue.size() > kCapacity)
            m_queue.pop_front();
        wake = std::exchange(m_wake, nullptr);
    }
    if (wake)
        wake();
}

void PlaybackEventStream::finish()
{
    std::function<void()> wake;
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        wake = std::exchange(m_wake, nullptr);
    }
    if (wake)
        wake();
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
