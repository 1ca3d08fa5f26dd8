#include "Core/Runtime/Instant.h"

#include <QDateTime>
#include <QHashFunctions>

#include <cmath>

Instant Instant::now()
{
    return fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch());
}

Instant Instant::fromMSecsSinceEpoch(qint64 msecs)
{
    return Instant(double(msecs) / 1000.0);
}

qint64 Instant::toMSecsSinceEpoch() const
{
    return qint64(std::llround(secondsSince1970 * 1000.0));
}

namespace {

// Days from civil date, proleptic Gregorian (H. Hinnant's algorithm); exact for all years
// a guide or backup may carry, unlike QDateTime's millisecond range checks.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

void civilFromDays(qint64 z, qint64 &y, unsigned &m, unsigned &d)
{
    z += 719468;
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = qint64(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp + (mp < 10 ? 3 : -9);
    y += m <= 2;
}

bool readDigits(const QString &text, qsizetype at, int count, int &out)
{
    if (at + count > text.size())
        return false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(at + i);
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    out = value;
    return true;
}

} // namespace

QString Instant::toIso8601() const
{
    if (!std::isfinite(secondsSince1970))
        return QString();
    const qint64 total = qint64(std::floor(secondsSince1970));
    qint64 days = total / 86400;
    qint64 rest = total % 86400;
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    qint64 y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(y, 4, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(d, 2, 10, QLatin1Char('0'))
        .arg(rest / 3600, 2, 10, QLatin1Char('0'))
        .arg((rest / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(rest % 60, 2, 10, QLatin1Char('0'));
}

std::optional<Instant> Instant::fromIso8601(const QString &text)
{
    int y, mo, d, h, mi, s;
    if (text.size() < 20 || !readDigits(text, 0, 4, y) || text.at(4) != u'-' || !readDigits(text, 5, 2, mo)
        || text.at(7) != u'-' || !readDigits(text, 8, 2, d) || text.at(10) != u'T' || !readDigits(text, 11, 2, h)
        || text.at(13) != u':' || !readDigits(text, 14, 2, mi) || text.at(16) != u':' || !readDigits(text, 17, 2, s))
        return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    static constexpr int monthDays[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > monthDays[mo - 1] || (mo == 2 && d == 29 && !leap))
        return std::nullopt;

    qsizetype at = 19;
    double fraction = 0;
    if (at < text.size() && text.at(at) == u'.') {
        ++at;
        double scale = 0.1;
        const qsizetype start = at;
        while (at < text.size() && text.at(at) >= u'0' && text.at(at) <= u'9') {
            fraction += (text.at(at).unicode() - u'0') * scale;
            scale /= 10;
            ++at;
        }
        if (at == start)
            return std::nullopt;
    }
    int offsetSeconds = 0;
    if (at < text.size() && text.at(at) == u'Z') {
        ++at;
    } else if (at < text.size() && (text.at(at) == u'+' || text.at(at) == u'-')) {
        const int sign = text.at(at) == u'-' ? -1 : 1;
        int oh, om;
        if (!readDigits(text, at + 1, 2, oh) || at + 3 >= text.size() || text.at(at + 3) != u':'
            || !readDigits(text, at + 4, 2, om) || oh > 23 || om > 59)
            return std::nullopt;
        offsetSeconds = sign * (oh * 3600 + om * 60);
        at += 6;
    } else {
        return std::nullopt;
    }
    if (at != text.size())
        return std::nullopt;
    const qint64 days = daysFromCivil(y, unsigned(mo), unsigned(d));
    const double seconds = double(days * 86400 + h * 3600 + mi * 60 + s - offsetSeconds) + fraction;
    return Instant(seconds);
}

std::optional<Instant> Instant::fromIso8601WholeSeconds(const QString &text)
{
    // The seconds end at index 19; a fraction would begin right there.
    if (text.size() > 19 && text.at(19) == u'.')
        return std::nullopt;
    return fromIso8601(text);
}

size_t qHash(Instant instant, size_t seed) noexcept
{
    // +0.0 and -0.0 compare equal and must hash alike.
    const double value = instant.secondsSince1970 == 0 ? 0.0 : instant.secondsSince1970;
    return ::qHash(value, seed);
}
