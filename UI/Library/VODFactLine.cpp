/*
 * Builds the short fact texts of posters and detail pages. Each line collects the parts that are
 * present and joins them at the end, so a missing fact leaves no stray separator.
 */
#include "UI/Library/VODFactLine.h"

#include <QStringList>

#include <charconv>
#include <cmath>

QString vodRatingText(double rating)
{
    // The largest double has 309 digits before the point; with sign, point and one decimal that
    // fits, so the result's error code needs no check.
    char buffer[400];
    const std::to_chars_result written
        = std::to_chars(buffer, buffer + sizeof buffer, rating, std::chars_format::fixed, 1);
    return QStringLiteral("★ ") + QString::fromLatin1(buffer, written.ptr - buffer);
}

QString vodRunningTime(double seconds)
{
    // Infinity and NaN count as one minute, and the cap at 1e12 keeps the cast in range. 5520
    // seconds give 92 minutes, hence 1 hour and 32 minutes.
    const qint64 minutes = std::isfinite(seconds) ? std::max<qint64>(1, qint64(std::min(seconds, 1e12) / 60)) : 1;
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (hours == 0)
        return QStringLiteral("%1 Min.").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 Std.").arg(hours);
    return QStringLiteral("%1 Std., %2 Min.").arg(hours).arg(rest);
}

QString vodDetailFactLine(
    const QVariant &year, const QVariant &durationSeconds, const QVariant &rating, const QVariant &genre)
{
    QStringList parts;
    if (year.isValid())
        parts.append(year.toString());
    if (durationSeconds.isValid() && durationSeconds.toDouble() > 0)
        parts.append(vodRunningTime(durationSeconds.toDouble()));
    if (rating.isValid())
        parts.append(vodRatingText(rating.toDouble()));
    if (genre.isValid())
        parts.append(genre.toString());
    return parts.join(QStringLiteral(" · "));
}

QString vodFactLine(const VODItem &item)
{
    QStringList parts;
    if (item.year)
        parts.append(*item.year);
    if (item.rating)
        parts.append(vodRatingText(*item.rating));
    return parts.join(QStringLiteral(" · "));
}
