#include "Core/Runtime/Clock.h"

#include "tests/support/ManualClock.h"

#include <QCoro/QCoroTask>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>

namespace {

struct Wake
{
    QString name;
    double uptime = 0;
    Instant now;
    bool operator==(const Wake &) const = default;
};

// Sleeps and notes when it woke, or that it was cancelled and on which thread it went on.
QCoro::Task<> sleepAndNote(Clock *clock, double seconds, QString name, QList<Wake> *log, CancellationToken token)
{
    try {
        co_await clock->sleep(seconds, token);
        log->append(Wake { name, clock->uptime(), clock->now() });
    } catch (const CancelledError &) {
        log->append(Wake { name + QStringLiteral(" cancelled"), 0, Instant() });
    }
}

QCoro::Task<> sleepTwice(Clock *clock, QList<Wake> *log)
{
    co_await clock->sleep(1);
    log->append(Wake { QStringLiteral("first"), clock->uptime(), clock->now() });
    co_await clock->sleep(1);
    log->append(Wake { QStringLiteral("second"), clock->uptime(), clock->now() });
}

// Whether the sleep ended by cancellation, and whether it went on on the thread that slept.
struct Outcome
{
    bool cancelled = false;
    bool sameThread = false;
};

QCoro::Task<Outcome> sleepOutcome(Clock *clock, double seconds, CancellationToken token)
{
    QThread *const thread = QThread::currentThread();
    Outcome outcome;
    try {
        co_await clock->sleep(seconds, token);
    } catch (const CancelledError &) {
        outcome.cancelled = true;
    }
    outcome.sameThread = QThread::currentThread() == thread;
    co_return outcome;
}

} // namespace

class ClockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualClockWakesInDeadlineOrder()
    {
        ManualClock clock(Instant(5000), 100);
        QList<Wake> log;
        std::vector<QCoro::Task<>> tasks;
        tasks.push_back(sleepAndNote(&clock, 3, QStringLiteral("three"), &log, {}));
        tasks.push_back(sleepAndNote(&clock, 1, QStringLiteral("one"), &log, {}));
        tasks.push_back(sleepAndNote(&clock, 2, QStringLiteral("two"), &log, {}));
        tasks.push_back(sleepAndNote(&clock, 1, QStringLiteral("one again"), &log, {}));
        QCOMPARE(clock.pendingSleeps(), 4);

        clock.advance(0.5);
        QVERIFY(log.isEmpty());
        clock.advance(0.5);
        QCOMPARE(log,
            (QList<Wake> {
                { QStringLiteral("one"), 101, Instant(5001) }, { QStringLiteral("one again"), 101, Instant(5001) } }));
        // One long step still wakes each sleeper at its own deadline.
        clock.advance(10);
        QCOMPARE(log.mid(2),
            (QList<Wake> {
                { QStringLiteral("two"), 102, Instant(5002) }, { QStringLiteral("three"), 103, Instant(5003) } }));
        QCOMPARE(clock.uptime(), 111.0);
        QCOMPARE(clock.now(), Instant(5011));
        QCOMPARE(clock.pendingSleeps(), 0);
        for (const auto &task : tasks)
            QVERIFY(task.isReady());

        // A sleeper that sleeps again within the same step wakes again within it.
        log.clear();
        auto twice = sleepTwice(&clock, &log);
        clock.setNow(Instant(0));
        clock.advance(5);
        QCOMPARE(log,
            (QList<Wake> {
                { QStringLiteral("first"), 112, Instant(1) }, { QStringLiteral("second"), 113, Instant(2) } }));
        QVERIFY(twice.isReady());
    }

    void manualClockCancellation()
    {
        ManualClock clock;
        CancellationSource source;
        QList<Wake> log;
        auto cancelled = sleepAndNote(&clock, 2, QStringLiteral("cancelled"), &log, source.token());
        auto kept = sleepAndNote(&clock, 2, QStringLiteral("kept"), &log, {});
        source.cancel();
        QCOMPARE(clock.pendingSleeps(), 1);
        QCoro::waitFor(cancelled);
        QCOMPARE(log, (QList<Wake> { { QStringLiteral("cancelled cancelled"), 0, Instant() } }));

        clock.advance(2);
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.last().name, QStringLiteral("kept"));

        // An already cancelled token, or nothing to wait, ends without the clock moving.
        auto early = sleepOutcome(&clock, 60, source.token());
        QVERIFY(early.isReady());
        QVERIFY(QCoro::waitFor(early).cancelled);
        auto zero = sleepOutcome(&clock, 0, {});
        QVERIFY(zero.isReady());
        QVERIFY(!QCoro::waitFor(zero).cancelled);
    }

    // Delayed work runs only when its time passed and nobody cancelled it, also when the cancel
    // comes just as the sleep ends.
    void sleepsThroughOnlyAnUncancelledTime()
    {
        ManualClock clock;
        auto passed = clock.sleepsThrough(2, {});
        QVERIFY(!passed.isReady());
        clock.advance(2);
        QVERIFY(QCoro::waitFor(passed));

        CancellationSource source;
        auto cancelled = clock.sleepsThrough(2, source.token());
        source.cancel();
        QVERIFY(!QCoro::waitFor(cancelled));

        // A clock whose sleep ends normally, but with its token cancelled on the way out.
        struct CancelledAtTheEnd : ManualClock
        {
            CancellationSource *source = nullptr;
            QCoro::Task<> sleep(double, CancellationToken) override
            {
                source->cancel();
                co_return;
            }
        };
        CancelledAtTheEnd racing;
        CancellationSource late;
        racing.source = &late;
        QVERIFY(!QCoro::waitFor(racing.sleepsThrough(2, late.token())));
    }

    // Sleeps still pending when a manual clock goes end as cancelled ones, there and then: a
    // cancelled one whose wake waits for the event loop, one never cancelled, and one that the
    // cancellation's handling begins anew.
    void manualClockEndsItsSleepsWhenItGoes()
    {
        CancellationSource source;
        std::optional<QCoro::Task<Outcome>> cancelled;
        std::optional<QCoro::Task<Outcome>> pending;
        std::optional<QCoro::Task<bool>> delayed;
        std::optional<QCoro::Task<Outcome>> again;
        {
            auto clock = std::make_unique<ManualClock>();
            cancelled = sleepOutcome(clock.get(), 5, source.token());
            pending = sleepOutcome(clock.get(), 60, {});
            delayed = clock->sleepsThrough(10, {});
            again = [](Clock *clock) -> QCoro::Task<Outcome> {
                try {
                    co_await clock->sleep(30);
                } catch (const CancelledError &) { }
                co_return co_await sleepOutcome(clock, 30, {});
            }(clock.get());
            source.cancel();
            QVERIFY(!cancelled->isReady());
        }
        QVERIFY(cancelled->isReady());
        QVERIFY(QCoro::waitFor(*cancelled).cancelled);
        QVERIFY(pending->isReady());
        QVERIFY(QCoro::waitFor(*pending).cancelled);
        QVERIFY(delayed->isReady());
        QVERIFY(!QCoro::waitFor(*delayed));
        QVERIFY(again->isReady());
        QVERIFY(QCoro::waitFor(*again).cancelled);
    }

    void systemClockEndsAtOnceWithNothingToWait_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -5.0;
        QTest::newRow("nan") << std::nan("");
    }

    void systemClockEndsAtOnceWithNothingToWait()
    {
        QFETCH(double, seconds);
        auto task = sleepOutcome(Clock::system().get(), seconds, {});
        QVERIFY(task.isReady());
        QVERIFY(!QCoro::waitFor(task).cancelled);
    }

    void systemClockCancellation_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("fromAnotherThread");
        QTest::newRow("hour, same thread") << 3600.0 << false;
        QTest::newRow("hour, other thread") << 3600.0 << true;
        QTest::newRow("forever") << std::numeric_limits<double>::infinity() << true;
        QTest::newRow("beyond a timer's range") << 1e9 << false;
    }

    void systemClockCancellation()
    {
        QFETCH(double, seconds);
        QFETCH(bool, fromAnotherThread);
        CancellationSource source;
        auto task = sleepOutcome(Clock::system().get(), seconds, source.token());
        QVERIFY(!task.isReady());
        if (fromAnotherThread)
            std::thread([source]() mutable { source.cancel(); }).join();
        else
            source.cancel();
        const Outcome outcome = QCoro::waitFor(task);
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.sameThread);

        auto early = sleepOutcome(Clock::system().get(), seconds, source.token());
        QVERIFY(early.isReady());
        QVERIFY(QCoro::waitFor(early).cancelled);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "ClockTest.moc"
