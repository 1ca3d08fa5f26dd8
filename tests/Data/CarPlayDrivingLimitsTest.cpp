/*
 * Pins down how many items a CarPlay list may show, how long texts are shortened and when two rows
 * count as equal. The first two are table-driven: Qt Test calls the method ending in _data first,
 * then runs the test of the same name once per row, which fetches its columns by name and type.
 * The cases share no state, so they can run in any order or alone.
 */
#include "Data/CarPlay/CarPlayDrivingLimits.h"

#include "Data/CarPlay/CarPlayRow.h"

#include <QtTest>

class CarPlayDrivingLimitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Counts are held between 1 and 12: -3 and 0 both come back as 1, 40 comes back as 12, and
    // values inside the range pass unchanged.
    void itemCounts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("clamped");
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 2;
        QTest::newRow("twelve") << 12 << 12;
        QTest::newRow("forty") << 40 << 12;
    }

    void itemCounts()
    {
        QFETCH(int, count);
        QFETCH(int, clamped);
        QCOMPARE(CarPlayDrivingLimits::clampedItemCount(count), clamped);
    }

    // The text is trimmed before it is measured, and the ellipsis counts towards the maximum:
    // "Tagesschau" has 10 characters, so it fits in 10, while a maximum of 5 leaves 4 of them plus
    // the ellipsis.
    void truncation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits after trimming") << QStringLiteral("  Fernsehen \n") << 10 << QStringLiteral("Fernsehen");
        QTest::newRow("exactly") << QStringLiteral(" Tagesschau ") << 10 << QStringLiteral("Tagesschau");
        QTest::newRow("cut") << QStringLiteral(" Tagesschau ") << 5 << QStringLiteral("Tage\u2026");
        // The first four characters are "SRF " and the space at the cut is dropped, so the result
        // has 4 characters although 5 are allowed.
        QTest::newRow("space before the cut") << QStringLiteral("SRF 1 HD") << 5 << QStringLiteral("SRF\u2026");
        QTest::newRow("line break before the cut kept")
            << QStringLiteral("ab\ncdef") << 4 << QStringLiteral("ab\n\u2026");
        QTest::newRow("one") << QStringLiteral("ab") << 1 << QStringLiteral("\u2026");
        QTest::newRow("one fits") << QStringLiteral(" a ") << 1 << QStringLiteral("a");
        // Nothing is left after trimming, so the result is empty and carries no ellipsis.
        QTest::newRow("empty") << QStringLiteral(" \n ") << 3 << QString();
        // Combining accents, a flag and an emoji with skin tone count as one character each.
        QTest::newRow("combining") << QStringLiteral("e\u0301e\u0301e\u0301e\u0301") << 3
                                   << QStringLiteral("e\u0301e\u0301\u2026");
        QTest::newRow("combining fits") << QStringLiteral("e\u0301e\u0301e\u0301") << 3
                                        << QStringLiteral("e\u0301e\u0301e\u0301");
        QTest::newRow("flags") << QStringLiteral("\U0001F1E8\U0001F1ED\U0001F1E9\U0001F1EA\U0001F1E6\U0001F1F9") << 2
                               << QStringLiteral("\U0001F1E8\U0001F1ED\u2026");
        QTest::newRow("emoji") << QStringLiteral("\U0001F44D\U0001F3FDab") << 2
                               << QStringLiteral("\U0001F44D\U0001F3FD\u2026");
    }

    void truncation()
    {
        QFETCH(QString, text);
        QFETCH(int, maximum);
        QFETCH(QString, expected);
        QCOMPARE(CarPlayDrivingLimits::truncated(text, maximum), expected);
    }

    void rowsCompareEveryField()
    {
        CarPlayRow row;
        row.id = QStringLiteral("srf1");
        row.title = QStringLiteral("SRF 1");
        CarPlayRow withLogo = row;
        withLogo.logoURL = Url::parse(QStringLiteral("https://logo.example.test/srf1.png"));
        QVERIFY(!(row == withLogo));
        CarPlayRow withSubtitle = row;
        // A subtitle that is set but empty must differ from one that was never set.
        withSubtitle.subtitle = QString();
        QVERIFY(!(row == withSubtitle));
        CarPlayRow same = row;
        QCOMPARE(same, row);
    }
};

QTEST_GUILESS_MAIN(CarPlayDrivingLimitsTest)
#include "CarPlayDrivingLimitsTest.moc"
