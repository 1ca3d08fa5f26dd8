/*
 * Checks that a cancel on a source reaches its tokens and their copies, runs a registered callback
 * once and makes throwIfCancelled throw. A registration counts only while the object returned by
 * onCancel lives, so the tests keep it in a named variable. Callbacks run on the thread that
 * cancels, or at once when the token is already cancelled.
 */
#include "Core/Runtime/CancellationToken.h"

#include <QtTest>

#include <atomic>
#include <thread>

class CancellationTokenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultTokenIsNeverCancelled()
    {
        const CancellationToken token;
        QVERIFY(!token.canBeCancelled());
        QVERIFY(!token.isCancelled());
        bool called = false;
        const auto registration = token.onCancel([&called] { called = true; });
        token.throwIfCancelled();
        QVERIFY(!called);
    }

    void cancelReachesEveryCopyOnce()
    {
        CancellationSource source;
        const CancellationSource sourceCopy = source;
        const CancellationToken token = source.token();
        const CancellationToken tokenCopy = token;
        QVERIFY(token.canBeCancelled());

        int calls = 0;
        int removedCalls = 0;
        const auto kept = tokenCopy.onCancel([&calls] { ++calls; });
        {
            // This registration ends with the block, before the cancel, so its callback must not
            // run.
            const auto removed = token.onCancel([&removedCalls] { ++removedCalls; });
        }

        QVERIFY(source.cancel());
        // The second cancel returns false and does not run the callback again, so calls stays at
        // 1.
        QVERIFY(!source.cancel());
        QVERIFY(sourceCopy.isCancelled());
        QVERIFY(token.isCancelled());
        QVERIFY(tokenCopy.isCancelled());
        QCOMPARE(calls, 1);
        QCOMPARE(removedCalls, 0);

        // Registering on a cancelled token calls back at once.
        bool late = false;
        const auto lateRegistration = token.onCancel([&late] { late = true; });
        QVERIFY(late);
    }

    void cancelledErrorIsAnAppError()
    {
        CancellationSource source;
        source.cancel();
        try {
            source.token().throwIfCancelled();
            QFAIL("no exception");
        } catch (const AppError &error) {
            QVERIFY(dynamic_cast<const CancelledError *>(&error));
            QCOMPARE(error.userMessage(), AppError::genericMessage());
        }
    }

    void cancelFromAnotherThread()
    {
        CancellationSource source;
        const CancellationToken token = source.token();
        std::atomic<std::thread::id> calledOn;
        const auto registration = token.onCancel([&calledOn] { calledOn = std::this_thread::get_id(); });
        std::thread canceller([source]() mutable { source.cancel(); });
        // The ID has to be read before join: afterwards the object no longer stands for a thread
        // and returns an empty ID.
        const std::thread::id cancellerId = canceller.get_id();
        canceller.join();
        QVERIFY(token.isCancelled());
        QVERIFY(calledOn.load() == cancellerId);
    }
};

QTEST_GUILESS_MAIN(CancellationTokenTest)
#include "CancellationTokenTest.moc"
