#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

// One run of an operation at a time: a caller that arrives while it runs waits for its end and
// shares its outcome instead of starting another run. Main thread only.
//
// The owner calls close() when it goes: waiting callers then resume and learn that the owner is
// gone, so none stays suspended for ever or touches what is destroyed.
class JoinedRun
{
public:
    struct Outcome
    {
        // False when the owner went before the run ended.
        bool ownerAlive = true;
        std::exception_ptr failure;
    };

    // Copyable, its state shared: GCC 12 copies a named awaiter in co_await.
    struct Join
    {
        JoinedRun *run;
        std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

        bool await_ready() const { return !run->m_running; }
        void await_suspend(std::coroutine_handle<> waiting) { run->m_waiting.push_back({ waiting, outcome }); }
        Outcome await_resume() const { return *outcome; }
    };

    JoinedRun() = default;
    JoinedRun(const JoinedRun &) = delete;
    JoinedRun &operator=(const JoinedRun &) = delete;
    ~JoinedRun() { close(); }

    bool isRunning() const { return m_running; }
    void begin() { m_running = true; }
    // Ends the run and resumes every caller that waited for it with its outcome.
    void end(std::exception_ptr failure) { finish(true, std::move(failure)); }
    void close() { finish(false, nullptr); }
    // Waits for the running run's end; at once when none runs.
    Join join() { return Join { this }; }

private:
    struct Waiting
    {
        std::coroutine_handle<> handle;
        std::shared_ptr<Outcome> outcome;
    };

    void finish(bool ownerAlive, std::exception_ptr failure)
    {
        m_running = false;
        std::vector<Waiting> waiting;
        waiting.swap(m_waiting);
        for (Waiting &entry : waiting) {
            entry.outcome->ownerAlive = ownerAlive;
            entry.outcome->failure = failure;
            entry.handle.resume();
        }
    }

    bool m_running = false;
    std::vector<Waiting> m_waiting;
};
