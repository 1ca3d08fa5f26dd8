#include "Core/Runtime/Clock.h"

#include "Core/Runtime/CallerThread.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using SteadyClock = std::chrono::steady_clock;

double steadySeconds()
{
    return std::chrono::duration<double>(SteadyClock::now().time_since_epoch()).count();
}

// One sleep of the real clock. Both ways out (the deadline and a cancellation) run on the
// sleeping coroutine's thread; whichever comes first resumes it.
struct RealSleep : std::enable_shared_from_this<RealSleep>
{
    double deadline = 0;
    CallerThread caller;
    std::coroutine_handle<> continuation;
    QPointer<QTimer> timer;
    CancellationRegistration registration;
    bool finished = false;
    bool cancelled = false;

    // A QTimer holds a whole number of milliseconds in an int; long sleeps are slept in
    // slices, and each slice checks the monotonic clock again.
    void arm()
    {
        static constexpr double sliceSeconds = 86400;
        const double remaining = deadline - steadySeconds();
        const double slice = std::min(remaining, sliceSeconds);
        timer->start(std::max(0, int(std::ceil(slice * 1000))));
    }

    void start(CancellationToken token)
    {
        std::weak_ptr<RealSleep> weak = weak_from_this();
        if (std::isfinite(deadline)) {
            timer = new QTimer;
            timer->setSingleShot(true);
            timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(timer, &QTimer::timeout, timer, [weak] {
                const auto self = weak.lock();
                if (!self)
                    return;
                if (steadySeconds() < self->deadline)
                    self->arm();
                else
                    self->finish(false);
            });
            arm();
        }
        // Registered last: a token cancelled meanwhile calls back at once, and the posted
        // finish then finds everything in place.
        registration = token.onCancel([weak] {
            if (const auto self = weak.lock())
                self->caller.post([weak] {
                    if (const auto again = weak.lock())
                        again->finish(true);
                });
        });
    }

    void finish(bool byCancel)
    {
        if (finished)
            return;
        finished = true;
        cancelled = byCancel;
        if (timer) {
            timer->stop();
            timer->deleteLater();
        }
        registration.reset();
        // Already on the sleeper's thread; whoever called holds a reference to this object.
        continuation.resume();
    }
};

struct RealSleepAwaiter
{
    std::shared_ptr<RealSleep> sleep;
    CancellationToken token;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        sleep->continuation = coroutine;
        sleep->start(token);
    }
    void await_resume() const noexcept { }
};

class SystemClock : public Clock
{
public:
    Instant now() const override { return Instant::now(); }
    double uptime() const override { return steadySeconds(); }

    QCoro::Task<> sleep(double seconds, CancellationToken token) override
    {
        token.throwIfCancelled();
        if (!(seconds > 0))
            co_return;
        auto state = std::make_shared<RealSleep>();
        state->deadline = steadySeconds() + seconds;
        // A named awaiter: GCC 12 destroys the members of a braced temporary in a co_await twice.
        RealSleepAwaiter awaiter { state, std::move(token) };
        co_await awaiter;
        if (state->cancelled)
            throw CancelledError();
    }
};

} // namespace

QCoro::Task<bool> Clock::sleepsThrough(double seconds, CancellationToken token)
{
    try {
        co_await sleep(seconds, token);
    } catch (...) {
        co_return false;
    }
    co_return !token.isCancelled();
}

std::shared_ptr<Clock> Clock::system()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
