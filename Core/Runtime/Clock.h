#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Instant.h"

#include <QCoro/QCoroTask>

#include <memory>

// The one source of time for models and controllers, injected so that tests drive time by
// hand. Deadlines that must survive the computer sleeping are compared with the clock when
// they matter; timers alone cannot be trusted with them.
class Clock
{
public:
    virtual ~Clock() = default;

    // Wall-clock time.
    virtual Instant now() const = 0;
    // Seconds on a monotonic clock with an arbitrary origin; never goes back.
    virtual double uptime() const = 0;

    // Ends after the given number of seconds of uptime. Ends at once for zero, a negative or
    // a NaN duration, and never for infinity unless cancelled. Fails with CancelledError as
    // soon as token is cancelled (at once when it already is); the awaiting coroutine goes on
    // on the thread it awaited from, which must run an event loop.
    virtual QCoro::Task<> sleep(double seconds, CancellationToken token = CancellationToken()) = 0;
    // sleep() for delayed work: true once the time has passed, false when the token was
    // cancelled, also when the cancel came just as the sleep ended, so that the work it held
    // back does not run after all.
    QCoro::Task<bool> sleepsThrough(double seconds, CancellationToken token);

    // The real clock, shared by the whole program.
    static std::shared_ptr<Clock> system();
};
