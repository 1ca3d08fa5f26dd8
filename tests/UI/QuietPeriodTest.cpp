/*
 * Steps a ManualClock by hand to check that a quiet period signals once after its seconds pass
 * without a restart, and not when it is stopped or has no clock.
 */
#include "UI/Live/QuietPeriod.h"

#include "UI/Shared/ViewClock.h"
#include "tests/support/ManualClock.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class QuietPeriodTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void elapsesOnceTheSecondsPassWithoutARestart()
    {
        const auto clock = std::make_shared<ManualClock>();
        ViewClock views(clock);
        QuietPeriod period;
        period.setClock(&views);
        period.setSeconds(0.25);
        QSignalSpy elapsed(&period, &QuietPeriod::elapsed);

        period.restart();
        QVERIFY(period.isRunning());
        clock->advance(0.2);
        // A restart measures the period from now again.
        period.restart();
        // 0.4 seconds after the first start but 0.2 after the restart, which is short of 0.25. The
        // next 0.05 completes it.
        clock->advance(0.2);
        QCOMPARE(elapsed.count(), 0);
        clock->advance(0.05);
        QCOMPARE(elapsed.count(), 1);
        QVERIFY(!period.isRunning());
        // One start gives one signal: it does not repeat.
        clock->advance(1);
        QCOMPARE(elapsed.count(), 1);

        // Stopped, it does not elapse.
        period.restart();
        period.stop();
        QVERIFY(!period.isRunning());
        clock->advance(1);
        QCOMPARE(elapsed.count(), 1);
    }

    void withoutAClockNothingRuns()
    {
        QuietPeriod period;
        period.setSeconds(0.25);
        QSignalSpy elapsed(&period, &QuietPeriod::elapsed);
        // With no clock to measure by, a restart leaves it stopped.
        period.restart();
        QVERIFY(!period.isRunning());
        QCOMPARE(elapsed.count(), 0);
    }
};

QTEST_MAIN(QuietPeriodTest)
#include "QuietPeriodTest.moc"
