#include "Core/Runtime/SerialExecutor.h"

#include "tests/support/TaskWaiting.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <atomic>
#include <stdexcept>

namespace {

class PortalError : public AppError
{
public:
    explicit PortalError(int status)
        : status(status)
    { }
    int status;
};

QCoro::Task<> record(SerialExecutor *executor, int index, QList<int> *order, QList<QThread *> *threads)
{
    co_await executor->run([=] {
        order->append(index);
        threads->append(QThread::currentThread());
    });
}

QCoro::Task<int> sumAndNoteThread(SerialExecutor *executor, int a, int b, QThread **resumedOn)
{
    const int sum = co_await executor->run([a, b] { return a + b; });
    *resumedOn = QThread::currentThread();
    co_return sum;
}

// Started on another executor's thread: must go on there, not on the thread that ran the job.
QCoro::Task<> awaitFromThere(SerialExecutor *worker, std::atomic<QThread *> *resumedOn, QSemaphore *done)
{
    co_await worker->run([] { return 0; });
    *resumedOn = QThread::currentThread();
    done->release();
}

} // namespace

class SerialExecutorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsJobsOneAfterAnotherOnItsThread()
    {
        SerialExecutor executor(QStringLiteral("test"));
        QList<int> order;
        QList<QThread *> threads;
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < 200; ++i)
            tasks.push_back(record(&executor, i, &order, &threads));
        for (auto &task : tasks)
            QCoro::waitFor(task);

        QList<int> expected;
        for (int i = 0; i < 200; ++i)
            expected.append(i);
        QCOMPARE(order, expected);
        QVERIFY(executor.thread() != QThread::currentThread());
        QCOMPARE(QSet<QThread *>(threads.begin(), threads.end()), QSet<QThread *> { executor.thread() });
        QCOMPARE(executor.thread()->objectName(), QStringLiteral("test"));
    }

    void resumesOnTheCallersThread()
    {
        SerialExecutor executor;
        QThread *resumedOn = nullptr;
        QCOMPARE(QCoro::waitFor(sumAndNoteThread(&executor, 2, 3, &resumedOn)), 5);
        QCOMPARE(resumedOn, QThread::currentThread());

        SerialExecutor caller;
        std::atomic<QThread *> resumedThere = nullptr;
        QSemaphore done;
        caller.runBlocking([&] { awaitFromThere(&executor, &resumedThere, &done); });
        done.acquire();
        QCOMPARE(resumedThere.load(), caller.thread());
    }

    void keepsTheOriginalException()
    {
        SerialExecutor executor;
        std::exception_ptr failure = waitForOutcome(executor.run([]() -> int { throw PortalError(401); })).error;
        try {
            std::rethrow_exception(failure);
        } catch (const PortalError &error) {
            QCOMPARE(error.status, 401);
        } catch (...) {
            QFAIL("the exception lost its type");
        }

        failure = waitForOutcome(executor.run([] { throw std::out_of_range("row"); })).error;
        try {
            std::rethrow_exception(failure);
        } catch (const std::out_of_range &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("row"));
        } catch (...) {
            QFAIL("the exception lost its type");
        }
    }

    void runBlocking()
    {
        SerialExecutor executor;
        QCOMPARE(executor.runBlocking([] { return QStringLiteral("ok"); }), QStringLiteral("ok"));
        QVERIFY_THROWS_EXCEPTION(PortalError, executor.runBlocking([] { throw PortalError(500); }));

        // From one of its own jobs it runs at once instead of waiting for itself.
        const int nested = executor.runBlocking(
            [&executor] { return executor.runBlocking([&executor] { return executor.isCurrentThread() ? 7 : -1; }); });
        QCOMPARE(nested, 7);
    }

    void destructionFinishesQueuedJobs()
    {
        std::atomic<int> ran = 0;
        QSemaphore gate;
        std::vector<QCoro::Task<int>> tasks;
        {
            SerialExecutor executor;
            // Holds the queue so that everything below is still waiting when destruction starts.
            tasks.push_back(executor.run([&gate] {
                gate.acquire();
                return -1;
            }));
            for (int i = 0; i < 50; ++i)
                tasks.push_back(executor.run([&ran, i] {
                    ++ran;
                    return i;
                }));
            gate.release();
        }
        QCOMPARE(ran.load(), 50);
        // The awaiting coroutines go on after the executor is gone.
        QCOMPARE(QCoro::waitFor(tasks.front()), -1);
        QCOMPARE(QCoro::waitFor(tasks.back()), 49);
    }

    // Its owner ends the thread while the executor is still reachable: what was queued runs,
    // what comes later fails at once rather than waiting for a thread that is gone.
    void stopRunsWhatWasQueuedAndRefusesTheRest()
    {
        SerialExecutor executor;
        std::atomic<int> ran = 0;
        QSemaphore gate;
        StartedTask<int> held(executor.run([&gate] {
            gate.acquire();
            return -1;
        }));
        StartedTask<int> queued(executor.run([&ran] { return ++ran; }));
        gate.release();
        executor.stop();
        QVERIFY(executor.thread()->isFinished());
        QCOMPARE(ran.load(), 1);
        QCOMPARE(held.result(), -1);
        QCOMPARE(queued.result(), 1);

        QVERIFY(errorAs<CancelledError>(waitForOutcome(executor.run([&ran] { return ++ran; })).error));
        QVERIFY_THROWS_EXCEPTION(CancelledError, executor.runBlocking([&ran] { return ++ran; }));
        QCOMPARE(ran.load(), 1);
        executor.stop();
    }
};

QTEST_GUILESS_MAIN(SerialExecutorTest)
#include "SerialExecutorTest.moc"
