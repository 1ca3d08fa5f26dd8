/*
 * Marks the job done before resuming waiters from a detached list, so a resumed coroutine that
 * awaits again continues at once.
 */
#include "UI/Live/LiveTaskHandle.h"

#include <utility>

void LiveTaskHandle::finish()
{
    m_done = true;
    const QList<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
    for (const std::coroutine_handle<> waiter : waiters)
        waiter.resume();
}
