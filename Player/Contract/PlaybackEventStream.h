#pragma once

#include "Player/Contract/PlaybackEvent.h"

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

// The one road from an engine to its controller. The engine must never wait for the controller
// (its media player calls back on threads of its own and must not be held up), so the queue is
// bounded by dropping: when the consumer falls behind, the oldest undelivered events go and only
// the newest kCapacity stay. An event of a stall or a failure that is dropped this way is
// superseded by the newer ones that follow it.
//
// Pushing is safe from any thread. There is one consumer; its next() goes on on the thread it
// awaited from, which must run an event loop. The stream ends when the engine finishes it (on
// its destruction); the events pushed before are delivered first.
class PlaybackEventStream
{
public:
    static constexpr std::size_t kCapacity = 16;

    PlaybackEventStream() = default;
    PlaybackEventStream(const PlaybackEventStream &) = delete;
    PlaybackEventStream &operator=(const PlaybackEventStream &) = delete;

    // Never waits. Ignored once the stream is finished.
    void push(PlaybackEvent event);
    void finish();
    // The consumer's side, as it goes: the events not yet taken are dropped, a waiting next()
    // gives nothing as at the end, and the engine's later pushes are ignored.
    void close();

    // The next event, or nothing once the stream has ended and every event was taken. The
    // stream must outlive the await: the consumer holds it.
    QCoro::Task<std::optional<PlaybackEvent>> next();

    // Events waiting for the consumer.
    std::size_t pending() const;

private:
    struct Waiter;
    struct WakeAwaiter;

    std::optional<PlaybackEvent> tryTakeLocked();
    static void wake(const std::shared_ptr<Waiter> &waiter);

    mutable std::mutex m_mutex;
    std::deque<PlaybackEvent> m_queue;
    bool m_finished = false;
    // The consumer waiting in next() until the first push or the end wakes it.
    std::shared_ptr<Waiter> m_waiter;
    // The same consumer until it has gone on: its wake may be posted already when close() comes.
    std::weak_ptr<Waiter> m_suspended;
};
