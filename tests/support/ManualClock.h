#pragma once

#include "Core/Runtime/Clock.h"

#include <map>
#include <memory>

// A clock that moves only when a test says so. Sleeping coroutines resume inside advance(),
// one after the other in deadline order (equal deadlines in the order they began to sleep),
// each seeing the clock at its own deadline. A cancelled sleep fails with CancelledError on
// the sleeper's event loop, like the real clock. Sleeps still pending when the clock goes fail
// with CancelledError there and then, and so does a sleep begun meanwhile: a test that never
// advances the clock far enough leaves no coroutine suspended for good. Use it from one thread.
class ManualClock : public Clock
{
public:
    explicit ManualClock(Instant now = Instant(1'700'000'000), double uptime = 1000);
    ~ManualClock() override;

    Instant now() const override { return m_now; }
    double uptime() const override { return m_uptime; }
    QCoro::Task<> sleep(double seconds, CancellationToken token = CancellationToken()) override;

    // Moves the wall clock only, forward or back; sleeps follow the uptime and stay put.
    void setNow(Instant now) { m_now = now; }
    // Moves the wall clock and the uptime forward by seconds and resumes every sleep whose
    // deadline is reached.
    void advance(double seconds);
    // Sleeps that have neither ended nor been cancelled.
    int pendingSleeps() const;
    // Sleeping coroutines not yet resumed, a cancelled one whose resumption is still posted to
    // the event loop included: an owner that goes leaves none of its sleeps here.
    int suspendedSleeps() const { return *m_suspended; }

private:
    struct Sleeper;
    struct SleepAwaiter;

    Instant m_now;
    double m_uptime;
    bool m_ending = false;
    // Shared with the sleepers, which may be resumed after the clock has gone.
    std::shared_ptr<int> m_suspended = std::make_shared<int>(0);
    std::multimap<double, std::shared_ptr<Sleeper>> m_sleepers;
};
