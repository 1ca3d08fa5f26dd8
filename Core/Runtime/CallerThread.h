#pragma once

#include <QObject>

#include <coroutine>
#include <functional>

class QThread;

// The event loop of the thread that created it. Work finished on another thread comes back
// through it: a model's coroutine must go on on the main thread, not on the worker thread
// that happened to complete what it waited for. Posting is safe from any thread; the posted
// functions run in posting order on the owning thread's event loop.
//
// Dropping one is safe on any thread and at any time: it never reaches the owning thread, whose
// event loop (the main thread's, at exit) may already be gone when a worker lets go of it.
class CallerThread
{
public:
    // Binds to the current thread, which must run (or later run) an event loop.
    CallerThread();
    ~CallerThread();
    CallerThread(const CallerThread &) = delete;
    CallerThread &operator=(const CallerThread &) = delete;

    QThread *thread() const;
    bool isCurrent() const;

    void post(std::function<void()> function) const;
    void resume(std::coroutine_handle<> coroutine) const
    {
        post([coroutine] { coroutine.resume(); });
    }

private:
    // The owning thread's one receiver of posted calls, shared by every CallerThread bound to
    // that thread and destroyed only as the thread itself ends.
    QObject *m_receiver;
};
