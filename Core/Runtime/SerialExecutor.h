#pragma once

#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <QString>

#include <coroutine>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

class QThread;

// One dedicated thread with an event loop that runs submitted jobs one at a time, in the
// order they were submitted. A store keeps its own SQLite connection on this thread, so the
// thread stays the same for the executor's whole life.
//
// Jobs are plain callables that run to completion; a job must not spin an event loop of its
// own, or queued jobs would run inside it. A long operation is split into several jobs so that
// the other queued jobs get their turn in between.
//
// Stopping (and destruction, which stops first) runs every job submitted before it, then ends
// and joins the thread. A job submitted once the stop has begun fails its waiter with
// CancelledError instead of leaving it waiting for ever.
class SerialExecutor
{
public:
    explicit SerialExecutor(const QString &name = QString());
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;

    QThread *thread() const;
    bool isCurrentThread() const;

    // Ends the thread while the executor itself may still be reachable, so that its owner can
    // have it joined before the application object goes. Waits for the jobs submitted so far;
    // calling it again only waits. Not from one of its own jobs.
    void stop();

    // Runs job on the executor's thread. The awaiting coroutine goes on on the thread it
    // awaited from (which must run an event loop), with the job's result or with the very
    // exception the job threw.
    template <class F> QCoro::Task<std::invoke_result_t<F &>> run(F job);

    // Runs job on the executor's thread and blocks until it is done; for shutdown, tests and
    // callers that are themselves worker threads. Called on the executor's own thread it runs
    // the job at once, since waiting for the queue there would never end.
    template <class F> std::invoke_result_t<F &> runBlocking(F job);

private:
    template <class R> struct Completion;
    template <class R> struct AsyncCompletion;
    template <class R> struct BlockingCompletion;
    template <class R, class F> struct Job;
    template <class R, class F> class JobAwaiter;

    // Queues work on the thread. The callable is destroyed without being called only when
    // the executor has stopped.
    void post(std::function<void()> work) const;

    template <class R, class F> void submit(F job, std::shared_ptr<Completion<R>> completion) const;

    QThread *m_thread;
    QObject *m_context;
    mutable QMutex m_lock;
    // Set, under the lock, in the same step that queues the last call into the thread, the one
    // after which stop() ends its loop: nothing is queued behind it.
    bool m_stopped = false;
};

// The result of one job, its value (nothing for void) or its exception, shared by the job and
// whoever waits for it.
template <class R> struct SerialExecutor::Completion
{
    using Stored = std::conditional_t<std::is_void_v<R>, std::monostate, R>;

    std::optional<Stored> value;
    std::exception_ptr error;

    virtual ~Completion() = default;
    // Called exactly once, on the executor's thread or wherever the queue drops the job.
    virtual void complete() = 0;

    template <class F> void runJob(F &job)
    {
        try {
            if constexpr (std::is_void_v<R>) {
                job();
                value.emplace();
            } else {
                value.emplace(job());
            }
        } catch (...) {
            error = std::current_exception();
        }
    }

    R take()
    {
        if (error)
            std::rethrow_exception(error);
        if constexpr (std::is_void_v<R>)
            return;
        else
            return std::move(*value);
    }
};

template <class R> struct SerialExecutor::AsyncCompletion : Completion<R>
{
    CallerThread caller;
    std::coroutine_handle<> continuation;

    void complete() override { caller.resume(continuation); }
};

template <class R> struct SerialExecutor::BlockingCompletion : Completion<R>
{
    std::promise<void> done;

    void complete() override { done.set_value(); }
};

// Owned by the queue. A job destroyed without having run completes its waiter with
// CancelledError, so no caller waits for a job that will never come.
template <class R, class F> struct SerialExecutor::Job
{
    F job;
    std::shared_ptr<Completion<R>> completion;
    bool ran = false;

    Job(F f, std::shared_ptr<Completion<R>> c)
        : job(std::move(f))
        , completion(std::move(c))
    { }
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    ~Job()
    {
        if (!ran) {
            completion->error = std::make_exception_ptr(CancelledError());
            completion->complete();
        }
    }

    void execute()
    {
        ran = true;
        completion->runJob(job);
        completion->complete();
    }
};

template <class R, class F> void SerialExecutor::submit(F job, std::shared_ptr<Completion<R>> completion) const
{
    auto queued = std::make_shared<Job<R, F>>(std::move(job), std::move(completion));
    post([queued] { queued->execute(); });
}

template <class R, class F> class SerialExecutor::JobAwaiter
{
public:
    JobAwaiter(const SerialExecutor *executor, F job)
        : m_executor(executor)
        , m_job(std::move(job))
        , m_completion(std::make_shared<AsyncCompletion<R>>())
    { }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> coroutine)
    {
        // The job is queued only now, with the way back already known.
        m_completion->continuation = coroutine;
        m_executor->submit<R>(std::move(m_job), m_completion);
    }

    R await_resume() { return m_completion->take(); }

private:
    const SerialExecutor *m_executor;
    F m_job;
    std::shared_ptr<AsyncCompletion<R>> m_completion;
};

template <class F> QCoro::Task<std::invoke_result_t<F &>> SerialExecutor::run(F job)
{
    using R = std::invoke_result_t<F &>;
    static_assert(!std::is_reference_v<R>, "a job returns a value, not a reference into the executor's thread");
    // Nothing of this object is touched after the job has been queued: the executor may be
    // gone by the time the coroutine goes on.
    // A named awaiter: GCC 12 may destroy a temporary awaiter's members twice.
    JobAwaiter<R, F> awaiter(this, std::move(job));
    co_return co_await awaiter;
}

template <class F> std::invoke_result_t<F &> SerialExecutor::runBlocking(F job)
{
    using R = std::invoke_result_t<F &>;
    static_assert(!std::is_reference_v<R>, "a job returns a value, not a reference into the executor's thread");
    if (isCurrentThread())
        return job();
    auto completion = std::make_shared<BlockingCompletion<R>>();
    std::future<void> done = completion->done.get_future();
    submit<R>(std::move(job), completion);
    done.wait();
    return completion->take();
}
