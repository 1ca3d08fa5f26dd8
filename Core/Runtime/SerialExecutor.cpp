#include "Core/Runtime/SerialExecutor.h"

#include <QSemaphore>
#include <QThread>

#include <memory>

SerialExecutor::SerialExecutor(const QString &name)
    : m_thread(new QThread)
    , m_context(new QObject)
{
    m_thread->setObjectName(name.isEmpty() ? QStringLiteral("SerialExecutor") : name);
    m_context->moveToThread(m_thread);
    m_thread->start();
}

SerialExecutor::~SerialExecutor()
{
    stop();
    // The thread has ended and nothing was queued behind its end, so its objects may go.
    delete m_context;
    delete m_thread;
}

QThread *SerialExecutor::thread() const
{
    return m_thread;
}

bool SerialExecutor::isCurrentThread() const
{
    return QThread::currentThread() == m_thread;
}

void SerialExecutor::stop()
{
    Q_ASSERT_X(!isCurrentThread(), "SerialExecutor", "an executor cannot be stopped by one of its own jobs");
    std::shared_ptr<QSemaphore> drained;
    {
        QMutexLocker locker(&m_lock);
        if (!m_stopped) {
            m_stopped = true;
            drained = std::make_shared<QSemaphore>();
            // Queued behind every job submitted so far, so those still run.
            QMetaObject::invokeMethod(
                m_context, [drained] { drained->release(); }, Qt::QueuedConnection);
        }
    }
    if (drained) {
        drained->acquire();
        // The loop is ended from here, not by a call queued into it: a thread still busy with
        // a job takes such a call up without being woken, and may end and destroy its event
        // dispatcher while the queueing thread is still in postEvent() waking that dispatcher.
        // quit() holds the thread's lock, which its end waits for before the dispatcher goes.
        m_thread->quit();
    }
    m_thread->wait();
}

void SerialExecutor::post(std::function<void()> work) const
{
    {
        QMutexLocker locker(&m_lock);
        if (!m_stopped) {
            QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
            return;
        }
    }
    // Dropped outside the lock: a job that never runs completes its waiter with CancelledError,
    // and that waiter may submit again.
    work = nullptr;
}
