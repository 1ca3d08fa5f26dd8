#include "Core/Runtime/WorkerPool.h"
#include "tests/support/OwnApplication.h"

#include <QSemaphore>
#include <QThreadPool>
#include <QtTest>

#include <atomic>

namespace {

QSemaphore g_gate;

void openGate()
{
    g_gate.release();
}

} // namespace

// Runs without an application object of Qt Test's: each case makes and ends its own.
class ApplicationExitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A job still running when the application object goes is finished, and the pool's threads
    // ended, before the main thread's event loop is taken down. Many rounds: each application
    // arranges it anew.
    void poolJobsEndBeforeTheApplication()
    {
        for (int round = 0; round < 20; ++round) {
            std::atomic<bool> finished = false;
            QSemaphore started;
            {
                OwnApplication application;
                WorkerPool::start([&] {
                    started.release();
                    g_gate.acquire();
                    finished = true;
                });
                started.acquire();
                // Clean-up routines run last-arranged first: the job is let go only once the
                // application object has begun to go.
                qAddPostRoutine(openGate);
            }
            QVERIFY(finished);
            QCOMPARE(WorkerPool::pool().activeThreadCount(), 0);
        }
    }
};

QTEST_APPLESS_MAIN(ApplicationExitTest)
#include "ApplicationExitTest.moc"
