#pragma once

#include <QList>

#include <coroutine>
#include <memory>

// The end of a main-thread job that later callers may wait for: a load that concurrent loads
// join, or a store write that the next write must not overtake. Main thread only.
class LiveTaskHandle
{
public:
    // Copyable with its state shared: GCC 12 with QCoro 0.8 copies a named awaiter in co_await.
    struct Awaiter
    {
        std::shared_ptr<LiveTaskHandle> handle;

        bool await_ready() const noexcept { return handle->m_done; }
        void await_suspend(std::coroutine_handle<> waiting) { handle->m_waiters.append(waiting); }
        void await_resume() const noexcept { }
    };

    bool isDone() const { return m_done; }
    // Resumes every waiter, in the order they began to wait.
    void finish();

    // Ends at once when the job has ended already.
    static Awaiter waitFor(std::shared_ptr<LiveTaskHandle> handle) { return Awaiter { std::move(handle) }; }

private:
    bool m_done = false;
    QList<std::coroutine_handle<>> m_waiters;
};
