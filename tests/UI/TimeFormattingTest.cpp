/*
 * Pins the texts for durations, clock times and weekdays with clock times, including what comes
 * out for infinite, negative and undefined numbers. Instants are written as ISO texts in UTC and
 * turned into seconds, and each test passes the time zone in explicitly. The language comes from
 * the application's default locale, which is global state, so tests change it through a guard that
 * puts the old one back.
 */
#include "UI/Shared/TimeFormatting.h"

#include <QLocale>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// A literal that does not parse is a mistake in the test itself, so the run is aborted at once
// instead of going on with a wrong instant.
Instant at(const char *iso)
{
    const std::optional<Instant> instant = Instant::fromIso8601(QString::fromLatin1(iso));
    if (!instant)
        qFatal("test instant does not parse: %s", iso);
    return *instant;
}

// ICU puts a narrow no-break space before the day period.
const QString kNarrowSpace = QString(QChar(0x202F));

// The locale of the application for the length of one test.
class DefaultLocale
{
public:
    // QLocale() is a copy of the current default and has to be taken before setDefault() replaces
    // it; the initializer list runs before the body and guarantees that.
    explicit DefaultLocale(const QString &name)
        : m_previous(QLocale())
    {
        QLocale::setDefault(QLocale(name));
    }
    // Runs also when a failed QCOMPARE returns from the test early, so the locale does not leak
    // into the next test.
    ~DefaultLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace

class TimeFormattingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void durationFollowsTheHourBoundaryAndRoundsFirst_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");

        QTest::newRow("zero") << 0.0 << "0:00";
        QTest::newRow("minutes unpadded") << 65.0 << "1:05";
        QTest::newRow("half rounds away from zero") << 29.5 << "0:30";
        // Rounding comes before the split into fields: 59.6 becomes 60 and then 1:00. Splitting
        // first would leave 0 minutes and round the seconds to 60.
        QTest::newRow("never 0:60") << 59.6 << "1:00";
        QTest::newRow("59.5 carries into the minute") << 59.5 << "1:00";
        QTest::newRow("last second below the hour") << 3599.0 << "59:59";
        QTest::newRow("just below the hour") << 3599.4 << "59:59";
        QTest::newRow("rounds up to the hour") << 3599.5 << "1:00:00";
        QTest::newRow("one hour") << 3600.0 << "1:00:00";
        // 7384 = 2 * 3600 + 3 * 60 + 4. Once there are hours, the minutes are padded to two
        // digits.
        QTest::newRow("hours minutes seconds") << 7384.0 << "2:03:04";
        QTest::newRow("ten hours") << 36000.0 << "10:00:00";
        QTest::newRow("hours are not grouped") << 3600.0 * 100000 << "100000:00:00";
        QTest::newRow("negative rounding to zero") << -0.4 << "0:00";
        // Rounded away from zero this is -1, so negative counts need a floor at zero of their own.
        QTest::newRow("negative half") << -0.5 << "0:00";
        QTest::newRow("negative") << -3700.0 << "0:00";
        QTest::newRow("not a number") << kNaN << "0:00";
        QTest::newRow("minus infinity") << -kInfinity << "0:00";
        // 2562047788015215 hours, 30 minutes and 7 seconds are 9223372036854775807 seconds, the
        // largest signed 64-bit number. Converting a larger double to such an integer is undefined
        // in C++, so the limit must be applied before the conversion.
        QTest::newRow("infinity is the largest count") << kInfinity << "2562047788015215:30:07";
        QTest::newRow("beyond the integer range") << 1e300 << "2562047788015215:30:07";
    }

    void durationFollowsTheHourBoundaryAndRoundsFirst()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);

        QCOMPARE(formatDuration(seconds), expected);
        // Plain digits whatever the locale.
        DefaultLocale arabic(QStringLiteral("ar_EG"));
        // QLocale writes Arabic-Indic digits for this locale, so a duration formatted through the
        // default locale would differ here.
        QCOMPARE(formatDuration(seconds), expected);
    }

    void clockTimeInTheGivenZone_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("instant");
        QTest::addColumn<QString>("expected");

        // 13:05 in UTC is 14:05 in Zurich in winter (one hour ahead), 22:05 in Tokyo (nine ahead)
        // and 08:05 in New York (five behind).
        const double friday = at("2024-03-01T13:05:00Z").secondsSince1970;
        QTest::newRow("Zurich in winter") << "de_CH" << QByteArray("Europe/Zurich") << friday << "14:05";
        QTest::newRow("same instant in Tokyo") << "de_CH" << QByteArray("Asia/Tokyo") << friday << "22:05";
        QTest::newRow("same instant in New York") << "de_CH" << QByteArray("America/New_York") << friday << "08:05";
        QTest::newRow("Zurich in summer time")
            << "de_CH" << QByteArray("Europe/Zurich") << at("2024-07-01T13:05:00Z").secondsSince1970 << "15:05";
        QTest::newRow("after midnight in the zone")
            << "de_CH" << QByteArray("Europe/Zurich") << at("2024-03-01T23:30:00Z").secondsSince1970 << "00:30";
        QTest::newRow("seconds are not shown")
            << "de_CH" << QByteArray("Europe/Zurich") << at("2024-03-01T13:05:59Z").secondsSince1970 << "14:05";
        QTest::newRow("12-hour locale") << "en_US" << QByteArray("Europe/Zurich") << friday
                                        << QStringLiteral("2:05") + kNarrowSpace + QStringLiteral("PM");
        QTest::newRow("zone not valid is UTC") << "de_CH" << QByteArray() << friday << "13:05";
        // NaN counts as second 0, which is midnight in UTC and 01:00 in Zurich.
        QTest::newRow("not a number is 1970") << "de_CH" << QByteArray("Europe/Zurich") << kNaN << "01:00";
        QTest::newRow("infinity is the end of 9999") << "de_CH" << QByteArray() << kInfinity << "23:59";
        QTest::newRow("minus infinity is the start of year 1") << "de_CH" << QByteArray() << -kInfinity << "00:00";
    }

    void clockTimeInTheGivenZone()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(double, instant);
        QFETCH(QString, expected);

        DefaultLocale defaultLocale(locale);
        // An empty name in the table stands for a default-constructed, invalid zone, for which UTC
        // is expected.
        const QTimeZone timeZone = zone.isEmpty() ? QTimeZone() : QTimeZone(zone);
        // Fails early if the system does not know a named zone, which would otherwise look like a
        // formatting error.
        QVERIFY(zone.isEmpty() || timeZone.isValid());
        QCOMPARE(formatClockTime(Instant(instant), timeZone), expected);
    }

    void weekdayWithClockTime_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<double>("instant");
        QTest::addColumn<QString>("expected");

        const double friday = at("2024-03-01T13:05:00Z").secondsSince1970;
        QTest::newRow("Swiss German") << "de_CH" << QByteArray("Europe/Zurich") << friday << "Fr., 14:05";
        // Nine hours after Friday 16:30 it is Saturday 01:30, so the weekday must be taken after
        // the conversion to the zone.
        QTest::newRow("the zone moves the day")
            << "de_CH" << QByteArray("Asia/Tokyo") << at("2024-03-01T16:30:00Z").secondsSince1970 << "Sa., 01:30";
        QTest::newRow("a day back in the west") << "de_CH" << QByteArray("America/Los_Angeles")
                                                << at("2024-03-01T03:00:00Z").secondsSince1970 << "Do., 19:00";
        QTest::newRow("12-hour locale") << "en_US" << QByteArray("Europe/Zurich") << friday
                                        << QStringLiteral("Fri 2:05") + kNarrowSpace + QStringLiteral("PM");
        QTest::newRow("not a number is 1970") << "de_CH" << QByteArray() << kNaN << "Do., 00:00";
    }

    void weekdayWithClockTime()
    {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(double, instant);
        QFETCH(QString, expected);

        DefaultLocale defaultLocale(locale);
        const QTimeZone timeZone = zone.isEmpty() ? QTimeZone() : QTimeZone(zone);
        QCOMPARE(formatWeekdayClockTime(Instant(instant), timeZone), expected);
    }

    void aLocaleChangeShowsInTheNextText()
    {
        const Instant friday = at("2024-03-01T13:05:00Z");
        const QTimeZone zurich("Europe/Zurich");
        DefaultLocale swiss(QStringLiteral("de_CH"));
        QCOMPARE(formatWeekdayClockTime(friday, zurich), QStringLiteral("Fr., 14:05"));

        // Set directly while the guard above is alive; the guard still restores the locale from
        // before the test. Instant and zone stay the same, so a text or locale remembered from the
        // first call would show here.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        QCOMPARE(formatClockTime(friday, zurich), QStringLiteral("14:05"));
        QCOMPARE(formatWeekdayClockTime(friday, zurich), QStringLiteral("Fri 14:05"));

        QLocale::setDefault(QLocale(QStringLiteral("de_CH")));
        QCOMPARE(formatWeekdayClockTime(friday, zurich), QStringLiteral("Fr., 14:05"));
    }

    void theDeviceZoneIsNeverRead()
    {
        // qgetenv() gives a null array for an unset variable and an empty one for a variable set
        // to nothing; isNull() below keeps the two apart when restoring.
        const QByteArray previous = qgetenv("TZ");
        qputenv("TZ", "Pacific/Auckland");
        DefaultLocale swiss(QStringLiteral("de_CH"));
        // In Auckland it is 02:05 on the next day, so any use of the device's zone would change
        // the text. The variable is restored before the comparison, because a failing QCOMPARE
        // returns at once.
        const QString text = formatClockTime(at("2024-03-01T13:05:00Z"), QTimeZone("Europe/Zurich"));
        if (previous.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous);
        QCOMPARE(text, QStringLiteral("14:05"));
    }
};

QTEST_MAIN(TimeFormattingTest)
#include "TimeFormattingTest.moc"
