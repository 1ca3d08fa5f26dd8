/*
 * Checks when BarVisibility hides, on a ManualClock, so seconds pass by advance() and not by
 * waiting. A table drives a series of reveals followed by one later look at the bar. Two more
 * tests count the change signals and destroy a bar while its delay is still running. Each test
 * builds its own clock and shares it with the bar, so no time carries over.
 */
#include "UI/Player/BarVisibility.h"

#include "tests/support/ManualClock.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

class BarVisibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBarHidesOneDelayAfterTheLastReveal_data()
    {
        // Reveals at the listed seconds with the players' 4 s delay; the bar is looked at later.
        QTest::addColumn<QList<double>>("reveals");
        QTest::addColumn<bool>("held");
        QTest::addColumn<double>("at");
        QTest::addColumn<bool>("visible");
        QTest::newRow("new bar, no reveal") << QList<double> {} << false << 100.0 << true;
        QTest::newRow("just before the delay") << QList<double> { 0 } << false << 3.99 << true;
        QTest::newRow("at the delay") << QList<double> { 0 } << false << 4.0 << false;
        QTest::newRow("second reveal restarts the delay") << QList<double> { 0, 3 } << false << 6.5 << true;
        QTest::newRow("hidden 4 s after the second") << QList<double> { 0, 3 } << false << 7.0 << false;
        QTest::newRow("held bar stays") << QList<double> { 0 } << true << 10.0 << true;
        QTest::newRow("pointer moving all the time")
            << QList<double> { 0, 1, 2, 3, 4.5, 6, 7.5, 9 } << false << 12.9 << true;
    }

    void theBarHidesOneDelayAfterTheLastReveal()
    {
        QFETCH(QList<double>, reveals);
        QFETCH(bool, held);
        QFETCH(double, at);
        QFETCH(bool, visible);
        auto clock = std::make_shared<ManualClock>();
        BarVisibility bar(clock);
        bar.setHeld(held);
        double now = 0;
        for (double reveal : reveals) {
            // The listed reveals are absolute seconds while advance() takes a step: { 0, 3 }
            // looked at 6.5 advances by 0, 3 and 3.5.
            clock->advance(reveal - now);
            now = reveal;
            bar.reveal(BarVisibility::kDelay);
            // Also catches a bar that hides between reveals; the longest gap in the table is 3 s,
            // below the delay.
            QVERIFY(bar.isVisible());
        }
        clock->advance(at - now);
        QCOMPARE(bar.isVisible(), visible);
    }

    void visibilityIsSignalledOnlyOnAChange()
    {
        auto clock = std::make_shared<ManualClock>();
        BarVisibility bar(clock);
        QSignalSpy changes(&bar, &BarVisibility::isVisibleChanged);
        bar.reveal(4);
        bar.reveal(4);
        // A new bar is already visible, so neither reveal changes anything.
        QCOMPARE(changes.size(), 0);
        clock->advance(4);
        QCOMPARE(changes.size(), 1);
        bar.reveal(4);
        QCOMPARE(changes.size(), 2);
        QVERIFY(bar.isVisible());
    }

    void aClosedPlayersBarIsGoneBeforeItsDelayEnds()
    {
        auto clock = std::make_shared<ManualClock>();
        auto bar = std::make_unique<BarVisibility>(clock);
        bar->reveal(4);
        bar.reset();
        // Time runs to the end of the delay after the bar is gone, so a wait that outlived it
        // would resume here.
        clock->advance(4);
        QCOMPARE(clock->pendingSleeps(), 0);
    }
};

QTEST_MAIN(BarVisibilityTest)
#include "BarVisibilityTest.moc"
