/*
 * Runs the control bar's show-and-hide cycle as one cancellable wait. A reveal shows the bar,
 * cancels the wait before it and starts hideLater with a token from m_task; hide and the
 * destructor cancel through that same source.
 */
#include "UI/Player/BarVisibility.h"

#include "Core/Runtime/SettlingScope.h"

BarVisibility::BarVisibility(QObject *parent)
    : BarVisibility(Clock::system(), parent)
{ }

BarVisibility::BarVisibility(std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
{ }

BarVisibility::~BarVisibility()
{
    SettlingScope settling;
    if (m_task)
        m_task->cancel();
}

void BarVisibility::setHeld(bool held)
{
    if (held == m_isHeld)
        return;
    m_isHeld = held;
    Q_EMIT isHeldChanged();
}

void BarVisibility::setViewClock(ViewClock *clock)
{
    if (clock == m_viewClock)
        return;
    m_viewClock = clock;
    // A null clock leaves m_clock as it was, and a wait already running keeps the clock it started
    // with.
    if (clock)
        m_clock = clock->clock();
    Q_EMIT clockChanged();
}

void BarVisibility::hide()
{
    if (m_task)
        m_task->cancel();
    m_task.reset();
    setVisible(false);
}

void BarVisibility::reveal(double delay)
{
    setVisible(true);
    if (m_task)
        m_task->cancel();
    m_task.emplace();
    hideLater(QPointer<BarVisibility>(this), m_clock, delay, m_task->token());
}

QCoro::Task<> BarVisibility::hideLater(
    QPointer<BarVisibility> self, std::shared_ptr<Clock> clock, double delay, CancellationToken token)
{
    // A sleep that ended just as a newer reveal cancelled it must not hide the bar either.
    const bool slept = co_await clock->sleepsThrough(delay, token);
    // The hold is read once, when the delay ends; releasing it later hides nothing until another
    // reveal's delay runs out or hide is called.
    if (!slept || !self || self->m_isHeld)
        co_return;
    self->setVisible(false);
}

void BarVisibility::setVisible(bool visible)
{
    if (visible == m_isVisible)
        return;
    m_isVisible = visible;
    Q_EMIT isVisibleChanged();
}
