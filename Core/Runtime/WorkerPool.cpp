#include "Core/Runtime/WorkerPool.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace {

thread_local bool t_workerThread = false;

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
