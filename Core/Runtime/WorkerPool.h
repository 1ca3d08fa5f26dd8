#pragma once

#include "Core/Runtime/CallerThread.h"

#include <QRunnable>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

class QThreadPool;

// The one pool of worker threads for work that owns no thread of its own: decoding portal
// answers, parsing playlists, unpacking guides, producing streams. It is bounded by the number
// of processors. Work that has to block inside it (a producer waiting for room in its queue, a
// parser waiting for its blocks) does so in a Blocking scope, which lends its place to the pool
// for the time it waits, so that blocked work never keeps the rest from running.
//
// A thread that owns something for its whole life (a store's connection) is a SerialExecutor,
// not a job here.
//
// When the application object goes, the pool first finishes every job it holds and ends its
// threads; work that would wait for the main thread's event loop must have been let go of by
// then (a dropped stream stops its producer).
class WorkerPool
{
public:
    template <class F> class Job;

    // Runs job() on the pool once the returned job is awaited; the awaiting coroutine goes on on
    // the thread it awaited from (which must run an event loop) with the result, or with the very
    // exception that job() threw.
    //
    // A plain function rather than a coroutine: GCC 12 mis-copies a closure passed by value into
    // a coroutine frame. Keep the job in a named variable before co_await for the same reason.
    template <class F> static Job<F> run(F job) { return Job<F>(std::move(job)); }

    // Starts job() on the pool and does not wait for it. An exception escaping it is dropped.
    template <class F> static void start(F job) { startRunnable(new Runnable<F>(std::move(job))); }

    // True on a thread of the pool.
    static bool isWorkerThread();

    static QThreadPool &pool();

    // Wraps a wait that may take long on a pool thread; elsewhere it does nothing.
    class Blocking
    {
    public:
        Blocking();
        ~Blocking();
        Blocking(const Blocking &) = delete;
        Blocking &operator=(const Blocking &) = delete;

    private:
        bool m_lent;
    };

private:
    template <class F> class Runnable final : public QRunnable
    {
    public:
        explicit Runnable(F job)
            : m_job(std::move(job))
        { }

        void run() override
        {
            enterWorkerThread();
            try {
                m_job();
            } catch (...) { }
        }

    private:
        F m_job;
    };

    static void startRunnable(QRunnable *runnable);
    static void enterWorkerThread();
};

template <class F> class WorkerPool::Job
{
public:
    using Result = std::invoke_result_t<F &>;
    static_assert(!std::is_reference_v<Result>, "a job returns a value, not a reference into the pool");

    explicit Job(F job)
        : m_job(std::move(job))
        , m_state(std::make_shared<State>())
    { }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> coroutine)
    {
        // The way back is known before the job can finish.
        m_state->caller.emplace();
        m_state->continuation = coroutine;
        WorkerPool::start([state = m_state, job = std::move(*m_job)]() mutable {
            state->runJob(job);
            state->caller->resume(state->continuation);
        });
        m_job.reset();
    }

    Result await_resume() { return m_state->take(); }

private:
    struct State
    {
        using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;

        std::optional<CallerThread> caller;
        std::coroutine_handle<> continuation;
        std::optional<Stored> value;
        std::exception_ptr error;

        void runJob(F &job)
        {
            try {
                if constexpr (std::is_void_v<Result>) {
                    job();
                    value.emplace();
                } else {
                    value.emplace(job());
                }
            } catch (...) {
                error = std::current_exception();
            }
        }

        Result take()
        {
            if (error)
                std::rethrow_exception(error);
            if constexpr (!std::is_void_v<Result>)
                return std::move(*value);
        }
    };

    std::optional<F> m_job;
    std::shared_ptr<State> m_state;
};
