#include "Core/Runtime/CallerThread.h"

#include "Core/Runtime/SettlingScope.h"

#include <QThread>

#include <memory>

namespace {

// Made on a thread's first use and destroyed as that thread ends, so that no CallerThread has
// to hand a receiver of its own back to its thread for deletion.
QObject *receiverOfCurrentThread()
{
    thread_local const std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
    return receiver.get();
}

} // namespace

CallerThread::CallerThread()
    : m_receiver(receiverOfCurrentThread())
{ }

CallerThread::~CallerThread() = default;

QThread *CallerThread::thread() const
{
    return m_receiver->thread();
}

bool CallerThread::isCurrent() const
{
    return m_receiver->thread() == QThread::currentThread();
}

void CallerThread::post(std::function<void()> function) const
{
    if (SettlingScope::isActive() && isCurrent()) {
        SettlingScope::take(std::move(function));
        return;
    }
    QMetaObject::invokeMethod(m_receiver, std::move(function), Qt::QueuedConnection);
}
