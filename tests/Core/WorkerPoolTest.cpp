/*
 * Exercises running work on a thread pool from coroutines and from streams fed by a worker. Two
 * small coroutines start a job, await it and report which threads were involved, and the tests
 * wait for them on the main thread. The stream tests deliberately fill the pool, once with
 * producers blocked on pushing and once with plain jobs held by a semaphore. Counters and
 * semaphores captured by reference must outlive the jobs that use them, so they are declared
 * before the streams.
 */
#include "Core/Runtime/WorkerPool.h"

#include "Core/Runtime/Stream.h"
#include "tests/support/TaskWaiting.h"

#include <QCoro/QCoroTask>
#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <vector>

namespace {

class PortalError : public AppError
{
public:
    explicit PortalError(int status)
        : status(status)
    { }
    int status;
};

struct Ran
{
    int value = 0;
    bool onWorker = false;
    QThread *jobThread = nullptr;
    QThread *resumedOn = nullptr;
};

QCoro::Task<Ran> sumOnPool(int a, int b)
{
    Ran ran;
    // The job writes into ran by reference. That holds because ran lives in the coroutine's frame,
    // which stays suspended at the co_await until the job is finished.
    auto job = WorkerPool::run([a, b, &ran] {
        ran.onWorker = WorkerPool::isWorkerThread();
        ran.jobThread = QThread::currentThread();
        return a + b;
    });
    ran.value = co_await job;
    ran.resumedOn = QThread::currentThread();
    co_return ran;
}

QCoro::Task<QThread *> failOnPool(int status)
{
    // A status of 0 or less lets the job end normally, so one coroutine serves both the failing
    // and the passing case.
    auto job = WorkerPool::run([status] {
        if (status > 0)
            throw PortalError(status);
    });
    co_await job;
    co_return QThread::currentThread();
}

} // namespace

class WorkerPoolTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultComesBackOnTheCallersThread()
    {
        const Ran ran = QCoro::waitFor(sumOnPool(2, 3));
        QCOMPARE(ran.value, 5);
        QVERIFY(ran.onWorker);
        QVERIFY(ran.jobThread != QThread::currentThread());
        QCOMPARE(ran.resumedOn, QThread::currentThread());
        QVERIFY(!WorkerPool::isWorkerThread());
    }

    void failureComesBackAsItself()
    {
        const TaskOutcome<QThread *> failed = waitForOutcome(failOnPool(503));
        // If the error were missing or of another type, the fallback status 0 would fail the
        // comparison with 503 instead of reading an empty optional.
        QCOMPARE(failed.errorAs<PortalError>().value_or(PortalError(0)).status, 503);
        const TaskOutcome<QThread *> passed = waitForOutcome(failOnPool(0));
        QVERIFY(!passed.error);
        QCOMPARE(*passed.value, QThread::currentThread());
    }

    // More producers stuck on a full queue than the pool has threads: each lends its place while
    // it waits, so the later ones still start and other work still runs.
    void blockedWorkDoesNotStarveThePool()
    {
        const int producers = WorkerPool::pool().maxThreadCount() + 3;
        QSemaphore started;
        // The inner scope destroys the streams before refused is read.
        std::atomic<int> refused = 0;
        {
            std::vector<Stream<int>> streams;
            for (int i = 0; i < producers; ++i) {
                streams.push_back(Stream<int>::fromWorker(
                    [&started, &refused](StreamWriter<int> &writer) {
                        started.release();
                        for (int element = 0;; ++element) {
                            // The loop has no other end: a producer stops only when push returns
                            // false.
                            if (!writer.push(element)) {
                                ++refused;
                                return;
                            }
                        }
                    },
                    1));
            }
            // Each producer releases once on starting, so getting all the permits proves that even
            // the three beyond the thread limit got to run.
            QVERIFY(started.tryAcquire(producers, 20000));
            const Ran ran = QCoro::waitFor(sumOnPool(20, 22));
            QCOMPARE(ran.value, 42);
        }
        // Dropping each stream waited for its producer.
        QCOMPARE(refused.load(), producers);
    }

    // A stream dropped before a pool thread took its producer never runs it, and what the
    // producer owns goes with the drop.
    void unstartedProducerIsDroppedWithTheStream()
    {
        const int busy = WorkerPool::pool().maxThreadCount();
        QSemaphore occupied;
        QSemaphore release;
        for (int i = 0; i < busy; ++i) {
            WorkerPool::start([&occupied, &release] {
                occupied.release();
                release.acquire();
            });
        }
        // Wait until every pool thread is held, or the producer below could start at once.
        QVERIFY(occupied.tryAcquire(busy, 20000));
        std::atomic<bool> ran = false;
        // The lambda takes over the only strong reference, so the weak pointer expires exactly
        // when the producer is destroyed.
        auto owned = std::make_shared<int>(7);
        std::weak_ptr<int> watch = owned;
        {
            Stream<int> stream
                = Stream<int>::fromWorker([&ran, owned = std::move(owned)](StreamWriter<int> &) { ran = true; });
        }
        QVERIFY(watch.expired());
        // Freeing the threads and draining the pool gives a leftover producer its chance to run,
        // so the last check means something.
        release.release(busy);
        WorkerPool::pool().waitForDone(20000);
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(WorkerPoolTest)
#include "WorkerPoolTest.moc"
