/*
 * Keeps a cached time and renews it through a chain of single sleeps: schedule starts one, tick
 * waits for it, then refreshes the time and schedules the next. m_next belongs to the pending
 * sleep, and the count of holders picks the step.
 */
#include "UI/Shared/ViewClock.h"

#include "Core/Runtime/SettlingScope.h"

#include <cmath>

ViewClock::ViewClock(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_now(m_clock->now().secondsSince1970)
{
    schedule();
}

ViewClock::~ViewClock()
{
    SettlingScope settling;
    if (m_next)
        m_next->cancel();
}

QDateTime ViewClock::dateTime() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::floor(m_now * 1000)), Qt::UTC);
}

void ViewClock::holdSeconds()
{
    if (++m_secondHolders == 1) {
        // Refreshed first, as the cached time may be nearly a minute old.
        refresh();
        schedule();
        Q_EMIT ticksSecondsChanged();
    }
}

void ViewClock::releaseSeconds()
{
    // Without this, an unmatched release would leave the count at -1 and the next hold would not
    // reach 1.
    if (m_secondHolders == 0)
        return;
    if (--m_secondHolders == 0) {
        schedule();
        Q_EMIT ticksSecondsChanged();
    }
}

void ViewClock::refresh()
{
    const double now = m_clock->now().secondsSince1970;
    if (now == m_now)
        return;
    m_now = now;
    Q_EMIT nowChanged();
}

// Sleeps until the next whole second or minute of the wall clock; the sleep is on the uptime,
// so a wall clock set by hand is caught up at the next tick.
void ViewClock::schedule()
{
    if (m_next)
        m_next->cancel();
    const double step = ticksSeconds() ? 1 : 60;
    const double now = m_clock->now().secondsSince1970;
    // At 125.5 with a step of 60 this gives (2 + 1) * 60 - 125.5 = 54.5 seconds.
    double wait = (std::floor(now / step) + 1) * step - now;
    if (!(wait > 0) || wait > step)
        wait = step;
    CancellationSource next;
    m_next = next;
    QCoro::Task<> waiting = tick(QPointer<ViewClock>(this), m_clock, wait, next.token());
}

QCoro::Task<> ViewClock::tick(
    QPointer<ViewClock> self, std::shared_ptr<Clock> clock, double seconds, CancellationToken token)
{
    const bool slept = co_await clock->sleepsThrough(seconds, token);
    // The object may have gone during the wait, so none of its members is used before this check.
    if (!slept || !self)
        co_return;
    self->refresh();
    self->schedule();
}
