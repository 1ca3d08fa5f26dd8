/*
 * Forms the address that plays back a past programme. A channel with an address of its own goes
 * through playlistCatchupURL(), which expands the channel's template, extends the query or
 * replaces the playlist's file name; any other channel gets a /timeshift/ path on the server of
 * the Xtream credentials. Both ways have to pass StreamURLResolver::isPlayable() before the
 * address is returned. Failures leave as CatchupError or StreamURLError, so callers have to expect
 * both.
 */
#include "Network/Addresses/CatchupURLBuilder.h"

#include "Network/Addresses/CatchupError.h"
#include "Network/Addresses/StreamURLError.h"
#include "Network/Addresses/StreamURLResolver.h"
#include "Network/Addresses/URLSafeCharacters.h"

#include <QDateTime>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr qint64 kMinimumDurationSeconds = 60;
constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max();
constexpr qint64 kMinSeconds = std::numeric_limits<qint64>::min();

// Cut toward zero. An instant outside the 64-bit range saturates and NaN reads as 0, so that a
// broken guide time cannot make the conversion undefined.
qint64 wholeSeconds(double seconds)
{
    if (std::isnan(seconds))
        return 0;
    // 2^63 is exact as a double, but 2^63 - 1 is not. The test therefore uses >=, since 2^63
    // itself no longer fits and casting it would be undefined.
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (seconds >= kTwoToThe63)
        return kMaxSeconds;
    if (seconds <= -kTwoToThe63)
        return kMinSeconds;
    return static_cast<qint64>(seconds);
}

qint64 epochSeconds(Instant instant)
{
    return wholeSeconds(instant.secondsSince1970);
}

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum overflows only when both operands have the same sign, so the sign of b tells which end
    // was passed.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? kMaxSeconds : kMinSeconds;
    return sum;
}

qint64 saturatingSubtract(qint64 a, qint64 b)
{
    qint64 difference = 0;
    // Here the sign works the other way round: taking away a negative b overflows upwards, so
    // kMaxSeconds minus -1 stays kMaxSeconds.
    if (qSubOverflow(a, b, &difference))
        return b < 0 ? kMaxSeconds : kMinSeconds;
    return difference;
}

// The calendar takes the second the instant lies in, also before 1970.
QDateTime calendarTime(Instant instant, const QTimeZone &zone)
{
    // Rounds down where epochSeconds() cuts toward zero: -0.5 lies in second -1, the last second
    // of 1969 in UTC, not in second 0. NaN and infinity fall back to second 0.
    const double seconds = instant.secondsSince1970;
    return QDateTime::fromSecsSinceEpoch(std::isfinite(seconds) ? wholeSeconds(std::floor(seconds)) : 0, zone);
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// "yyyy-MM-dd:HH-mm" with ASCII digits and a 24-hour clock, the colon already written as %3A so
// that it stands in the path as the portals expect it.
QString portalStartText(Instant start, const QTimeZone &zone)
{
    const QDateTime time = calendarTime(start, zone);
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')) + u'-' + twoDigits(date.month()) + u'-'
        + twoDigits(date.day()) + QStringLiteral("%3A") + twoDigits(clock.hour()) + u'-' + twoDigits(clock.minute());
}

bool isDefaultFormFileName(const QString &name)
{
    return name == u"index.m3u8" || name == u"mpegts" || name == u"video.m3u8" || name == u"playlist.m3u8";
}

[[noreturn]] void throwInvalidAddress()
{
    throw CatchupError(CatchupError::Case::invalidAddress);
}

// The query form: utc and lutc as further query items. They go in front of a fragment, where the
// server would never see them.
QString queryFormText(const Url &address, qint64 startTS, qint64 nowTS)
{
    const QString items = QStringLiteral("utc=%1&lutc=%2").arg(startTS).arg(nowTS);
    const auto query = address.query();
    // Without a fragment the items go straight onto the text, so "a.m3u8?x=1" becomes
    // "a.m3u8?x=1&utc=100&lutc=200".
    if (!address.fragment())
        return address.text() + (query ? u'&' : u'?') + items;
    const auto url = address.withQuery(query ? *query + u'&' + items : items);
    if (!url)
        throwInvalidAddress();
    return url->text();
}

// The recording lies next to the live playlist: video-<start>-<duration>.m3u8 in the same folder.
// The folder is kept as written, so that an encoded "/" inside a folder name stays encoded.
QString defaultFormText(const Url &address, qint64 startTS, qint64 durationSeconds)
{
    const QString path = address.encodedPath();
    // Slashes at the end do not count as a file name. For "/live/index.m3u8/" end becomes 16 and
    // slash 5, so the name is the 10 characters from 6 on, the folder is "/live", and start 100
    // with 3600 seconds gives "/live/video-100-3600.m3u8".
    qsizetype end = path.size();
    while (end > 0 && path.at(end - 1) == u'/')
        --end;
    const qsizetype slash = end > 0 ? path.lastIndexOf(u'/', end - 1) : -1;
    // Decoded for the comparison only, so "index%2Em3u8" is recognised too.
    const QString fileName = Url::percentDecode(QStringView(path).mid(slash + 1, end - slash - 1));
    if (end == 0 || !isDefaultFormFileName(fileName))
        throwInvalidAddress();
    const QString folder = slash < 0 ? QString() : path.left(slash);
    const auto url = address.withPath(folder + QStringLiteral("/video-%1-%2.m3u8").arg(startTS).arg(durationSeconds));
    if (!url)
        throwInvalidAddress();
    return url->text();
}

} // namespace

Url CatchupURLBuilder::catchupURL(const Channel &channel, const SourceCredentials &credentials, Instant start,
    Instant end, Instant now, const std::optional<QTimeZone> &serverTimeZone)
{
    if (!channel.hasArchive())
        throw CatchupError(CatchupError::Case::notSupported);

    // A programme of 20 seconds, or one whose end lies before its start, counts as 60 seconds.
    const qint64 durationSeconds = std::max(kMinimumDurationSeconds, wholeSeconds(end.secondsSince(start)));

    if (const auto address = channel.source.address()) {
        Url url = playlistCatchupURL(channel, *address, start, durationSeconds, now);
        if (!StreamURLResolver::isPlayable(url, credentials))
            throwInvalidAddress();
        return url;
    }

    const qint64 streamID = channel.source.streamID().value_or(0);
    const auto xtream = credentials.xtreamCredentials();
    if (!xtream)
        throw StreamURLError(StreamURLError::Case::credentialsDoNotMatchChannel);

    // A missing or invalid zone means UTC. The zone affects only this path; templates are expanded
    // in UTC.
    const QTimeZone zone = serverTimeZone && serverTimeZone->isValid() ? *serverTimeZone : QTimeZone::utc();
    // A started minute counts as a whole one.
    const qint64 minutes = durationSeconds / 60 + (durationSeconds % 60 != 0 ? 1 : 0);
    // Name and password are encoded one by one before the separating slashes are added. With 3601
    // seconds and stream 42, the minutes part is 61 and the last part "42.m3u8".
    const QString path = QStringLiteral("/timeshift/") + URLSafeCharacters::percentEncode(xtream->username) + u'/'
        + URLSafeCharacters::percentEncode(xtream->password) + u'/' + QString::number(minutes) + u'/'
        + portalStartText(start, zone) + u'/' + QString::number(streamID) + QStringLiteral(".m3u8");
    const auto url = xtream->serverURL.withPath(path);
    if (!url || !StreamURLResolver::isPlayable(*url, credentials))
        throwInvalidAddress();
    return *url;
}

Url CatchupURLBuilder::playlistCatchupURL(
    const Channel &channel, const Url &channelAddress, Instant start, qint64 durationSeconds, Instant now)
{
    const qint64 startTS = epochSeconds(start);
    const QString mode = channel.catchupType.value_or(QStringLiteral("default")).toLower();

    QString text;
    // A template that is not empty goes before the mode. Without one, a mode that is missing or
    // not listed below takes the default form.
    if (channel.catchupTemplate && !channel.catchupTemplate->isEmpty()) {
        const QString expanded = expandTemplate(*channel.catchupTemplate, start, durationSeconds, now);
        // A template without "://" is a suffix for the channel's address, such as "?utc={utc}". In
        // append mode even a complete address is treated as a suffix.
        if (mode == u"append" || !expanded.contains(u"://"))
            text = channelAddress.text() + expanded;
        else
            text = expanded;
    } else if (mode == u"append" || mode == u"shift" || mode == u"timeshift") {
        text = queryFormText(channelAddress, startTS, epochSeconds(now));
    } else {
        text = defaultFormText(channelAddress, startTS, durationSeconds);
    }

    auto url = Url::parse(text);
    if (!url || !url->scheme())
        throwInvalidAddress();
    return std::move(*url);
}

QString CatchupURLBuilder::expandTemplate(
    const QString &catchupTemplate, Instant start, qint64 durationSeconds, Instant now)
{
    const qint64 startTS = epochSeconds(start);
    const qint64 nowTS = epochSeconds(now);
    const QString end = QString::number(saturatingAdd(startTS, durationSeconds));
    // With now at 5000 and start at 2000 this is 3000; a start in the future is negative here and
    // goes into the template as 0.
    const qint64 offset = saturatingSubtract(nowTS, startTS);
    // Always the UTC calendar, never the portal's or the user's zone.
    const QDateTime startTime = calendarTime(start, QTimeZone::utc());
    const QDate date = startTime.date();
    const QTime clock = startTime.time();

    const std::pair<QString, QString> values[] = {
        { QStringLiteral("start"), QString::number(startTS) },
        { QStringLiteral("utc"), QString::number(startTS) },
        { QStringLiteral("timestamp"), QString::number(nowTS) },
        { QStringLiteral("lutc"), QString::number(nowTS) },
        { QStringLiteral("end"), end },
        { QStringLiteral("utcend"), end },
        { QStringLiteral("duration"), QString::number(durationSeconds) },
        { QStringLiteral("offset"), QString::number(offset > 0 ? offset : 0) },
        { QStringLiteral("Y"), QString::number(date.year()) },
        { QStringLiteral("m"), twoDigits(date.month()) },
        { QStringLiteral("d"), twoDigits(date.day()) },
        { QStringLiteral("H"), twoDigits(clock.hour()) },
        { QStringLiteral("M"), twoDigits(clock.minute()) },
        { QStringLiteral("S"), twoDigits(clock.second()) },
    };

    QString text = catchupTemplate;
    for (const auto &[key, value] : values) {
        // The "${key}" form has to go first: replacing "{start}" inside "${start}" would leave a
        // stray "$" before the number. Case matters because {m} is the month and {M} the minute.
        // The values contain no braces, so one replacement cannot create another placeholder;
        // unknown placeholders stay as they are.
        text.replace(QStringLiteral("${") + key + u'}', value, Qt::CaseSensitive);
        text.replace(u'{' + key + u'}', value, Qt::CaseSensitive);
    }
    return text;
}
