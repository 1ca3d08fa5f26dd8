#pragma once

#include <QObject>

#include <coroutine>
#include <functional>

class QThread;

// The event loop of the thread that created it. Work finished on another thread comes back
// through it: a model's coroutine must go on on the main thread, not on the worker thread
// that happened to complete what it waited for. Posting is safe from any thread; the posted
// functions run in posting order on the owning thread's event loop.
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
    // Lives on the owning thread; posted calls and its deletion are queued on that thread in
    // order, so a call posted before this object dies is still delivered.
    QObject *m_receiver;
};
