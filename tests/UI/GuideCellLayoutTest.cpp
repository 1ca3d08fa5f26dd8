#include "UI/Guide/GuideCellLayout.h"

#include "UI/Shared/TimeFormatting.h"
#include "tests/support/RecordBuilders.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <limits>
#include <optional>

using namespace RecordBuilders;

// Where the guide grid draws a programme, from its times against the three-hour window, and the
// clock texts of a window in a zone whose offset is not a whole hour.
class GuideCellLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QStringLiteral("de_CH"))); }

    void aProgrammeIsPlacedByItsTimesAndClippedToTheWindow_data()
    {
        QTest::addColumn<Instant>("start");
        QTest::addColumn<Instant>("stop");
        QTest::addColumn<double>("width");
        // A negative x: no cell.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("cellWidth");

        // The window runs from 20:00 to 23:00.
        QTest::newRow("inside") << at(20, 30) << at(21) << 1080.0 << 180.0 << 180.0;
        QTest::newRow("began before the window") << at(19, 40) << at(20, 40) << 1080.0 << 0.0 << 240.0;
        QTest::newRow("ends after the window") << at(22, 30) << at(23, 30) << 1080.0 << 900.0 << 180.0;
        QTest::newRow("covers the whole window") << at(19) << at(24) << 900.0 << 0.0 << 900.0;
        QTest::newRow("zero length") << at(21) << at(21) << 1080.0 << -1.0 << 0.0;
        QTest::newRow("ended before the window") << at(18) << at(20) << 1080.0 << -1.0 << 0.0;
        QTest::newRow("begins at the window's end") << at(23) << at(24) << 1080.0 << -1.0 << 0.0;
        QTest::newRow("five minutes in a narrow timeline") << at(21) << at(21, 5) << 600.0 << -1.0 << 0.0;
        QTest::newRow("five minutes in a wide timeline") << at(21) << at(21, 5) << 1080.0 << 360.0 << 30.0;
        QTest::newRow("exactly the smallest cell") << at(21) << at(21, 4) << 1080.0 << 360.0 << 24.0;
        QTest::newRow("stop before start") << at(21) << at(20, 30) << 1080.0 << -1.0 << 0.0;
        QTest::newRow("no usable times") << Instant(std::numeric_limits<double>::quiet_NaN()) << at(21) << 1080.0
                                         << -1.0 << 0.0;
    }

    void aProgrammeIsPlacedByItsTimesAndClippedToTheWindow()
    {
        QFETCH(Instant, start);
        QFETCH(Instant, stop);
        QFETCH(double, width);
        QFETCH(double, x);
        QFETCH(double, cellWidth);

        const std::optional<GuideCellLayout::Cell> cell
            = GuideCellLayout::place(programme(QStringLiteral("ard.de"), start, stop), at(20), width);
        QCOMPARE(cell.has_value(), x >= 0);
        if (!cell)
            return;
        QCOMPARE(cell->x, x);
        QCOMPARE(cell->width, cellWidth);
    }

    void aRowKeepsListOrderAndTheIndexOfEachDrawnProgramme()
    {
        const QList<EPGProgramme> programmes { programme(QStringLiteral("a"), at(19), at(20, 30)),
            programme(QStringLiteral("a"), at(20, 30), at(20, 32)), programme(QStringLiteral("a"), at(20, 32), at(22)),
            // Overlaps the one before; it comes later and lies on top.
            programme(QStringLiteral("a"), at(21), at(21, 30)) };

        const QList<GuideCellLayout::Cell> cells = GuideCellLayout::row(programmes, at(20), 1080);

        QCOMPARE(cells.size(), 3);
        QCOMPARE(cells[0], (GuideCellLayout::Cell { 0, 0, 180 }));
        QCOMPARE(cells[1], (GuideCellLayout::Cell { 2, 192, 528 }));
        QCOMPARE(cells[2], (GuideCellLayout::Cell { 3, 360, 180 }));
        // Focus kept at 21:10 lands on the later of the two overlapping cells; before the first
        // cell and in a gap it takes the nearest.
        QCOMPARE(GuideCellLayout::cellAt(cells, 420), 2);
        QCOMPARE(GuideCellLayout::cellAt(cells, 600), 1);
        QCOMPARE(GuideCellLayout::cellAt(cells, 185), 0);
        QCOMPARE(GuideCellLayout::cellAt(cells, 190), 1);
        QCOMPARE(GuideCellLayout::cellAt({}, 100), std::nullopt);
    }

    void theTimelineNeverGetsNarrowerThanItsSmallestWidth_data()
    {
        QTest::addColumn<double>("area");
        QTest::addColumn<double>("expected");

        QTest::newRow("wide") << 1280.0 << 1146.0;
        QTest::newRow("just the smallest") << 374.0 << 240.0;
        QTest::newRow("narrower") << 200.0 << 240.0;
    }

    void theTimelineNeverGetsNarrowerThanItsSmallestWidth()
    {
        QFETCH(double, area);
        QFETCH(double, expected);
        QCOMPARE(GuideCellLayout::timelineWidth(area, 110, 12), expected);
    }

    void theNowLineLiesInsideTheWindowOnly_data()
    {
        QTest::addColumn<Instant>("now");
        QTest::addColumn<double>("fraction");

        QTest::newRow("at the start") << at(20) << 0.0;
        QTest::newRow("a third in") << at(21) << 1.0 / 3;
        QTest::newRow("at the end") << at(23) << 1.0;
        QTest::newRow("before") << at(19, 59) << -1.0;
        QTest::newRow("after") << at(23, 1) << -1.0;
    }

    void theNowLineLiesInsideTheWindowOnly()
    {
        QFETCH(Instant, now);
        QFETCH(double, fraction);
        QCOMPARE(GuideCellLayout::nowFraction(now, at(20)).value_or(-1), fraction);
    }

    void aWindowAcrossMidnightIsPlacedInAbsoluteTimeAndLabelledInTheDisplayZone()
    {
        // Five hours and 45 minutes east of UTC: the window 20:30 to 23:30 UTC reads 02:15 to
        // 05:15 of the next day, and a programme from 22:00 to 24:00 UTC (03:45 to 05:45 there)
        // sits two thirds of the way along however the zone reads it.
        const QTimeZone kathmandu(QByteArrayLiteral("Asia/Kathmandu"));
        QVERIFY(kathmandu.isValid());
        const std::optional<GuideCellLayout::Cell> cell
            = GuideCellLayout::place(programme(QStringLiteral("a"), at(22), at(24)), at(20, 30), 900);
        QVERIFY(cell);
        QCOMPARE(cell->x, 450.0);
        QCOMPARE(cell->width, 450.0);
        QCOMPARE(formatClockTime(at(20, 30), kathmandu), QStringLiteral("02:15"));
        QCOMPARE(formatClockTime(at(23), kathmandu), QStringLiteral("04:45"));

        // A programme across midnight in Zurich (an hour east of UTC that day): 23:30 to 01:30.
        const QTimeZone zurich(QByteArrayLiteral("Europe/Zurich"));
        const std::optional<GuideCellLayout::Cell> late
            = GuideCellLayout::place(programme(QStringLiteral("a"), at(22, 30), at(24, 30)), at(22), 1080);
        QVERIFY(late);
        QCOMPARE(late->x, 180.0);
        QCOMPARE(late->width, 720.0);
        QCOMPARE(formatClockTime(at(22, 30), zurich), QStringLiteral("23:30"));
        QCOMPARE(formatClockTime(at(24, 30), zurich), QStringLiteral("01:30"));
    }
};

QTEST_GUILESS_MAIN(GuideCellLayoutTest)
#include "GuideCellLayoutTest.moc"
