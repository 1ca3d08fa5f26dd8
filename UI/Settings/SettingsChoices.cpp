/*
 * Builds the lists and the German labels for the settings pickers. The number lists pass through
 * withCurrent(), which sorts a stored value in, while the zone list puts an unlisted value first
 * and keeps its own order. Labels are made from the value alone, so a value outside the presets
 * still gets a readable text. Nothing here changes after start: the shared tables are function
 * statics that are built on first use.
 */
#include "UI/Settings/SettingsChoices.h"

#include "Core/Records/AppSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

constexpr int kOffsetStep = 30;

// Adds `current` only when the list lacks it, then sorts ascending, so an offset of 45 lands
// between 30 and 60. The lookup compares exactly, also for doubles.
template <class Value> QList<Value> withCurrent(QList<Value> choices, Value current)
{
    if (!choices.contains(current)) {
        choices.append(current);
        std::sort(choices.begin(), choices.end());
    }
    return choices;
}

// Upper-cases the first character of each word and lower-cases the rest by the locale's rules. The
// pieces are strings because one character can grow when converted, as "ß" becomes "SS".
QString capitalizedWords(const QString &text, const QLocale &locale)
{
    QString result;
    bool wordStart = true;
    for (const QChar character : text) {
        const QString piece(character);
        result += wordStart ? locale.toUpper(piece) : locale.toLower(piece);
        // Anything but a letter or digit starts a new word, so the part after a hyphen or bracket
        // is capitalised too.
        wordStart = !character.isLetterOrNumber();
    }
    return result;
}

} // namespace

const QMap<double, QString> &SettingsChoices::bufferLabels()
{
    static const QMap<double, QString> labels {
        { 1.5, QStringLiteral("Klein (1,5 s)") },
        { 4.0, QStringLiteral("Normal (4 s)") },
        { 8.0, QStringLiteral("Gross (8 s)") },
        { 15.0, QStringLiteral("Sehr gross (15 s)") },
    };
    return labels;
}

QList<double> SettingsChoices::bufferChoices(double current)
{
    return withCurrent(QList<double>(AppSettings::bufferChoices.begin(), AppSettings::bufferChoices.end()), current);
}

QString SettingsChoices::bufferLabel(double seconds)
{
    // Only an exact key has a name: 4.0 gives "Normal (4 s)", while 4.1 goes on to the number
    // form.
    const auto named = bufferLabels().constFind(seconds);
    if (named != bufferLabels().constEnd())
        return *named;
    // Numbers write themselves as the shortest text that reads back the same, always with a point
    // or an exponent, so that a whole number of seconds still reads as a measure ("6.0 s").
    const double magnitude = std::abs(seconds);
    QString number;
    // Plain decimals are kept for zero and for sizes from 0.0001 to below 1e16; beyond that the
    // exponent form avoids long runs of zeros, so 1e16 reads "1e+16 s".
    if (magnitude == 0 || (magnitude >= 1e-4 && magnitude < 1e16)) {
        number = QString::number(seconds, 'f', QLocale::FloatingPointShortest);
        if (!number.contains(QLatin1Char('.')))
            number += QStringLiteral(".0");
    } else {
        number = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    }
    return number + QStringLiteral(" s");
}

QList<int> SettingsChoices::offsetChoices(int current)
{
    QList<int> steps;
    for (int minutes = AppSettings::epgOffsetRange.lowerBound; minutes <= AppSettings::epgOffsetRange.upperBound;
         minutes += kOffsetStep)
        steps.append(minutes);
    return withCurrent(std::move(steps), current);
}

QString SettingsChoices::offsetLabel(int minutes)
{
    if (minutes == 0)
        return QStringLiteral("Kein Versatz");
    // The sign is written separately because the whole hours can be 0: for -30, 30 / 60 gives 0
    // and the rest 30, and the text must still show the minus.
    const QString sign = minutes > 0 ? QStringLiteral("+") : QStringLiteral("\u2212");
    // Widened before std::abs because the lowest int has no positive counterpart in int.
    const qint64 magnitude = std::abs(qint64(minutes));
    const qint64 rest = magnitude % 60;
    QString label = sign + QString::number(magnitude / 60) + QStringLiteral(" Std.");
    if (rest != 0)
        label += QStringLiteral(" ") + QString::number(rest) + QStringLiteral(" Min.");
    return label;
}

const QStringList &SettingsChoices::fixedTimeZones()
{
    static const QStringList zones { QStringLiteral("Europe/Zurich"), QStringLiteral("Europe/Berlin"),
        QStringLiteral("Europe/London"), QStringLiteral("Europe/Lisbon"), QStringLiteral("Europe/Athens"),
        QStringLiteral("Europe/Istanbul"), QStringLiteral("Europe/Moscow"), QStringLiteral("Asia/Dubai"),
        QStringLiteral("Asia/Kolkata"), QStringLiteral("Asia/Tokyo"), QStringLiteral("Australia/Sydney"),
        QStringLiteral("America/New_York"), QStringLiteral("America/Chicago"), QStringLiteral("America/Los_Angeles"),
        QStringLiteral("UTC") };
    return zones;
}

QStringList SettingsChoices::timeZoneChoices(const QString &current)
{
    // An empty value is not added, since it stands for the device's zone, which has a row of its
    // own.
    if (current.isEmpty() || fixedTimeZones().contains(current))
        return fixedTimeZones();
    return QStringList { current } + fixedTimeZones();
}

QString SettingsChoices::timeZoneTitle(const QString &zoneID)
{
    // replace() changes the string in place, so it works on a copy.
    return QString(zoneID).replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString SettingsChoices::deviceTimeZoneTitle(const QString &systemZoneID)
{
    return QStringLiteral("Gerät (") + systemZoneID + QStringLiteral(")");
}

QStringList SettingsChoices::preferredLocalizations()
{
    return { QStringLiteral("de") };
}

QString SettingsChoices::languageName(const QStringList &localizations, const QLocale &locale)
{
    const QString code = localizations.isEmpty() ? QStringLiteral("de") : localizations.constFirst();
    UErrorCode status = U_ZERO_ERROR;
    // ICU needs its own locale object; if the language tag cannot be parsed, the bare code is
    // returned.
    const icu::Locale shownIn = icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    if (U_FAILURE(status))
        return code;
    icu::UnicodeString name;
    icu::Locale(code.toStdString().c_str()).getDisplayName(shownIn, name);
    // The buffer is UTF-16 like QString's and need not end in a zero, so the length is passed
    // along.
    const QString text(reinterpret_cast<const QChar *>(name.getBuffer()), name.length());
    // ICU hands the code back when it knows no name for it.
    if (name.isBogus() || text.isEmpty() || text.compare(code, Qt::CaseInsensitive) == 0)
        return code;
    return capitalizedWords(text, locale);
}
