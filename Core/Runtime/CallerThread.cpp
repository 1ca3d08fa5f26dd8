#include "Core/Runtime/CallerThread.h"

#include <QThread>

CallerThread::CallerThread()
    : m_receiver(new QObject)
{ }

CallerThread::~CallerThread()
{
    m_receiver->deleteLater();
}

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
    QMetaObject::invokeMethod(m_receiver, std::move(function), Qt::QueuedConnection);
}
