#include "Core/Runtime/SettlingScope.h"

#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/Clock.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <thread>

namespace {

QCoro::Task<bool> sleepsAnHour(CancellationToken token)
{
    co_return co_await Clock::system()->sleepsThrough(3600, token);
}

} // namespace

class SettlingScopeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What is posted to this thread inside the scope runs as the outermost scope ends, in order,
    // together with what those calls post; not before, and without the event loop.
    void callsPostedHereRunAsTheScopeEnds()
    {
        CallerThread here;
        QStringList ran;
        {
            SettlingScope outer;
            here.post([&ran] { ran.append(QStringLiteral("first")); });
            {
                SettlingScope inner;
                here.post([&ran, &here] {
                    ran.append(QStringLiteral("second"));
                    here.post([&ran] { ran.append(QStringLiteral("posted by the second")); });
                });
            }
            QVERIFY(ran.isEmpty());
            here.post([&ran] { ran.append(QStringLiteral("third")); });
        }
        QCOMPARE(ran,
            (QStringList { QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                QStringLiteral("posted by the second") }));

        // Outside a scope a call waits for the event loop again.
        here.post([&ran] { ran.append(QStringLiteral("later")); });
        QCOMPARE(ran.size(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(ran.last(), QStringLiteral("later"));
    }

    // Another thread's post is not the scope's business: it waits for this thread's event loop.
    void callsFromAnotherThreadWaitForTheEventLoop()
    {
        CallerThread here;
        bool ran = false;
        {
            SettlingScope settling;
            std::thread([&here, &ran] { here.post([&ran] { ran = true; }); }).join();
        }
        QVERIFY(!ran);
        QCoreApplication::processEvents();
        QVERIFY(ran);
    }

    // A sleep of the real clock cancelled inside a scope has gone on once the scope ends; without
    // one it waits for a turn of the event loop.
    void aSleepCancelledInsideEndsWithTheScope()
    {
        CancellationSource settled;
        auto inScope = sleepsAnHour(settled.token());
        {
            SettlingScope settling;
            settled.cancel();
            QVERIFY(!inScope.isReady());
        }
        QVERIFY(inScope.isReady());
        QVERIFY(!QCoro::waitFor(inScope));

        CancellationSource loose;
        auto outside = sleepsAnHour(loose.token());
        loose.cancel();
        QVERIFY(!outside.isReady());
        QVERIFY(!QCoro::waitFor(outside));
    }
};

QTEST_GUILESS_MAIN(SettlingScopeTest)
#include "SettlingScopeTest.moc"
