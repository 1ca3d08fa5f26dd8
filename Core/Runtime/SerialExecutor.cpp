#include "Core/Runtime/SerialExecutor.h"

#include <QThread>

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
    Q_ASSERT_X(!isCurrentThread(), "SerialExecutor", "an executor cannot be destroyed by one of its own jobs");
    // Queued behind every job submitted so far, so those still run.
    post([] { QThread::currentThread()->quit(); });
    m_thread->wait();
    // The thread has ended, so its objects may go from here. Deleting the context discards
    // any job still queued behind the stop, which fails its waiter with CancelledError.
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

void SerialExecutor::post(std::function<void()> work) const
{
    QMetaObject::invokeMethod(m_context, std::move(work), Qt::QueuedConnection);
}
