#include "UI/Shared/TimeFormatting.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace {

// 0001-01-01T00:00:00Z and 9999-12-31T23:59:59Z: every calendar and zone can show these.
constexpr double kEarliestSeconds = -62135596800.0;
constexpr double kLatestSeconds = 253402300799.0;

double clampedSeconds(Instant date)
{
    const double seconds = date.secondsSince1970;
    if (std::isnan(seconds))
        return 0;
    return std::clamp(seconds, kEarliestSeconds, kLatestSeconds);
}

icu::Locale icuLocale(const QLocale &locale)
{
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    // bcp47Name() drops the script where it is the usual one and keeps it where it matters.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale result = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? result : icu::Locale::getRoot();
}

// ICU's formatters are costly to build and not safe to share between threads: each thread keeps
// the ones of the locale it last used. They format in UTC; the zone's offset at the instant is
// added beforehand, so the zone rules come from the system's time zone database, as everywhere
// else in the program, and not from ICU's own copy.
struct Formatters
{
    QString localeName;
    std::unique_ptr<icu::DateFormat> clockTime;
    std::unique_ptr<icu::DateFormat> weekdayClockTime;
    std::unique_ptr<icu::DateFormat> dayMonthClockTime;
};

// The locale's own arrangement of the fields a skeleton names; none when ICU has none.
std::unique_ptr<icu::DateFormat> skeletonFormat(icu::DateTimePatternGenerator *generator, const icu::Locale &locale,
    const icu::TimeZone &zone, const char16_t *skeleton)
{
    if (!generator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    if (U_FAILURE(status))
        return nullptr;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    if (U_FAILURE(status))
        return nullptr;
    format->setTimeZone(zone);
    return format;
}

Formatters &formattersFor(const QLocale &locale)
{
    thread_local Formatters formatters;
    const QString name = locale.bcp47Name();
    if (formatters.clockTime && formatters.weekdayClockTime && formatters.dayMonthClockTime
        && formatters.localeName == name)
        return formatters;

    const icu::Locale icu = icuLocale(locale);
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));

    formatters.clockTime.reset(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icu));
    if (formatters.clockTime)
        formatters.clockTime->setTimeZone(*utc);

    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icu, status));
    if (U_FAILURE(status))
        generator.reset();
    // The locale's hour (with a day period where it uses a 12-hour clock) and the minute, after
    // the abbreviated weekday, or after the day and the abbreviated month.
    formatters.weekdayClockTime = skeletonFormat(generator.get(), icu, *utc, u"EEEjm");
    formatters.dayMonthClockTime = skeletonFormat(generator.get(), icu, *utc, u"dMMMjm");
    formatters.localeName = name;
    return formatters;
}

QString format(const icu::DateFormat *formatter, Instant date, const QTimeZone &zone)
{
    const double seconds = clampedSeconds(date);
    const qint64 msecs = qint64(std::floor(seconds * 1000.0));
    const int offset = zone.isValid() ? zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc())) : 0;
    if (!formatter)
        return QString();
    icu::UnicodeString text;
    formatter->format(UDate(double(msecs) + double(offset) * 1000.0), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

QString formatClockTime(Instant date, const QTimeZone &zone)
{
    return format(formattersFor(QLocale()).clockTime.get(), date, zone);
}

QString formatWeekdayClockTime(Instant date, const QTimeZone &zone)
{
    return format(formattersFor(QLocale()).weekdayClockTime.get(), date, zone);
}

QString formatDayMonthClockTime(Instant date, const QTimeZone &zone)
{
    return format(formattersFor(QLocale()).dayMonthClockTime.get(), date, zone);
}

QString formatDuration(double seconds)
{
    const double rounded = std::round(seconds);
    qint64 total = 0;
    if (rounded >= 9223372036854775807.0)
        total = std::numeric_limits<qint64>::max();
    else if (rounded > 0)
        total = qint64(rounded);

    const qint64 secondsPart = total % 60;
    if (total < 3600)
        return QStringLiteral("%1:%2").arg(total / 60).arg(secondsPart, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600)
        .arg((total % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(secondsPart, 2, 10, QLatin1Char('0'));
}
