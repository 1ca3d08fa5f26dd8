#include "tests/support/ManualClock.h"

#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/SettlingScope.h"

#include <atomic>

struct ManualClock::Sleeper
{
    CallerThread caller;
    std::shared_ptr<int> suspended;
    std::coroutine_handle<> continuation;
    CancellationRegistration registration;
    // Set on the cancelling thread; the sleeper goes on later on its own thread, and until then
    // the clock neither counts nor wakes it.
    std::atomic<bool> cancelRequested = false;
    bool finished = false;
    bool cancelled = false;

    bool waiting() const { return !finished && !cancelRequested; }

    void finish(bool byCancel)
    {
        if (finished)
            return;
        finished = true;
        cancelled = byCancel;
        registration.reset();
        --*suspended;
        continuation.resume();
    }
};

struct ManualClock::SleepAwaiter
{
    std::shared_ptr<Sleeper> sleeper;
    CancellationToken token;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        sleeper->continuation = coroutine;
        ++*sleeper->suspended;
        std::weak_ptr<Sleeper> weak = sleeper;
        // Cancelling may happen on any thread and inside the canceller's own code; the sleeper
        // goes on later, on its own thread.
        sleeper->registration = token.onCancel([weak] {
            if (const auto self = weak.lock()) {
                self->cancelRequested = true;
                self->caller.post([weak] {
                    if (const auto again = weak.lock())
                        again->finish(true);
                });
            }
        });
    }
    void await_resume() const noexcept { }
};

ManualClock::ManualClock(Instant now, double uptime)
    : m_now(now)
    , m_uptime(uptime)
{ }

// Ended as if cancelled, in deadline order: a suspended coroutine that nobody resumes keeps its
// frame, and whatever the frame holds, for good. Their own handling of a cancelled sleep runs
// here, as it would have on the event loop after a cancel; the calls they post run before the
// clock is gone.
ManualClock::~ManualClock()
{
    m_ending = true;
    SettlingScope settling;
    while (!m_sleepers.empty()) {
        const auto sleeper = m_sleepers.begin()->second;
        m_sleepers.erase(m_sleepers.begin());
        sleeper->finish(true);
    }
}

QCoro::Task<> ManualClock::sleep(double seconds, CancellationToken token)
{
    if (m_ending)
        throw CancelledError();
    token.throwIfCancelled();
    if (!(seconds > 0))
        co_return;
    auto sleeper = std::make_shared<Sleeper>();
    sleeper->suspended = m_suspended;
    m_sleepers.emplace(m_uptime + seconds, sleeper);
    // A named awaiter: GCC 12 destroys the members of a braced temporary in a co_await twice.
    SleepAwaiter awaiter { sleeper, std::move(token) };
    co_await awaiter;
    if (sleeper->cancelled)
        throw CancelledError();
}

void ManualClock::advance(double seconds)
{
    Q_ASSERT(seconds >= 0);
    const double target = m_uptime + seconds;
    for (;;) {
        while (!m_sleepers.empty() && !m_sleepers.begin()->second->waiting())
            m_sleepers.erase(m_sleepers.begin());
        if (m_sleepers.empty() || m_sleepers.begin()->first > target)
            break;
        const double deadline = m_sleepers.begin()->first;
        const auto sleeper = m_sleepers.begin()->second;
        m_sleepers.erase(m_sleepers.begin());
        if (deadline > m_uptime) {
            m_now = m_now.addingSeconds(deadline - m_uptime);
            m_uptime = deadline;
        }
        // May sleep again or advance the clock itself; nothing of the loop is held across it.
        sleeper->finish(false);
    }
    if (target > m_uptime) {
        m_now = m_now.addingSeconds(target - m_uptime);
        m_uptime = target;
    }
}

int ManualClock::pendingSleeps() const
{
    int count = 0;
    for (const auto &entry : m_sleepers)
        count += entry.second->waiting() ? 1 : 0;
    return count;
}
