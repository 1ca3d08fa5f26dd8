#include "Core/Runtime/WorkerPool.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

thread_local bool t_workerThread = false;

std::mutex g_drainLock;
bool g_drainArranged = false;

// A job's last step posts into its caller's event loop; the main thread's loop goes with the
// application object. So the pool finishes its jobs and ends its threads first, in the
// application's clean-up, before the event dispatcher is taken down.
void drainPool()
{
    {
        const std::lock_guard lock(g_drainLock);
        g_drainArranged = false;
    }
    WorkerPool::pool().waitForDone();
}

// Once per application object: its clean-up calls each routine once and forgets it.
void arrangeDrain()
{
    const std::lock_guard lock(g_drainLock);
    if (g_drainArranged || !QCoreApplication::instance())
        return;
    g_drainArranged = true;
    qAddPostRoutine(drainPool);
}

} // namespace

QThreadPool &WorkerPool::pool()
{
    static QThreadPool *const instance = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("worker-pool"));
        created->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        return created;
    }();
    return *instance;
}

bool WorkerPool::isWorkerThread()
{
    return t_workerThread;
}

void WorkerPool::startRunnable(QRunnable *runnable)
{
    arrangeDrain();
    runnable->setAutoDelete(true);
    pool().start(runnable);
}

void WorkerPool::enterWorkerThread()
{
    t_workerThread = true;
}

WorkerPool::Blocking::Blocking()
    : m_lent(t_workerThread)
{
    // Another thread may take this one's place until the wait is over.
    if (m_lent)
        pool().releaseThread();
}

WorkerPool::Blocking::~Blocking()
{
    if (m_lent)
        pool().reserveThread();
}
