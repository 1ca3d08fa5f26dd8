/*
 * Runs at most one current wait, whose cancellation source in m_wait doubles as the running flag.
 * restart() cancels the old source and starts a coroutine with a new token; that coroutine reaches
 * finish() only if its sleep ran through and the object still lives. stop() ends the wait without
 * elapsed().
 */
#include "UI/Live/QuietPeriod.h"

#include "Core/Runtime/SettlingScope.h"

QuietPeriod::QuietPeriod(QObject *parent)
    : QObject(parent)
{ }

QuietPeriod::~QuietPeriod()
{
    SettlingScope settling;
    if (m_wait)
        m_wait->cancel();
}

void QuietPeriod::setClock(ViewClock *clock)
{
    if (clock == m_clock)
        return;
    m_clock = clock;
    Q_EMIT clockChanged();
}

void QuietPeriod::setSeconds(double seconds)
{
    if (seconds == m_seconds)
        return;
    m_seconds = seconds;
    Q_EMIT secondsChanged();
}

void QuietPeriod::restart()
{
    const bool wasRunning = isRunning();
    if (m_wait)
        m_wait->cancel();
    m_wait.reset();
    if (m_clock) {
        m_wait.emplace();
        wait(QPointer<QuietPeriod>(this), m_clock->clock(), m_seconds, m_wait->token());
    }
    // A restart during a wait goes from running to running and emits nothing; if the clock has
    // gone meanwhile, the period ends here and that is announced.
    if (isRunning() != wasRunning)
        Q_EMIT isRunningChanged();
}

void QuietPeriod::stop()
{
    if (!m_wait)
        return;
    m_wait->cancel();
    m_wait.reset();
    Q_EMIT isRunningChanged();
}

QCoro::Task<> QuietPeriod::wait(
    QPointer<QuietPeriod> self, std::shared_ptr<Clock> clock, double seconds, CancellationToken token)
{
    // A sleep that ended just as a restart cancelled it is not the end of the newer period.
    const bool slept = co_await clock->sleepsThrough(seconds, token);
    if (!slept || !self)
        co_return;
    self->finish();
}

void QuietPeriod::finish()
{
    // Cleared before the signals, so a handler of elapsed() sees isRunning as false and can call
    // restart() without its new wait being wiped.
    m_wait.reset();
    Q_EMIT isRunningChanged();
    Q_EMIT elapsed();
}
