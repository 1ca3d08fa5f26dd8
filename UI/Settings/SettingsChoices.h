#pragma once

#include <QList>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

// What the pickers of the settings pages offer and how each choice reads. A stored value that
// none of the fixed lists holds (from another device or an older backup) is offered as well, so
// that a picker never stands without a selection.
class SettingsChoices
{
public:
    // Seconds to their names; any other size is named by bufferLabel's number rule.
    static const QMap<double, QString> &bufferLabels();
    // The presets, with `current` in its place when it is none of them.
    static QList<double> bufferChoices(double current);
    // The shortest decimal form with a point ("2.5 s", "6.0 s") for sizes without a name.
    static QString bufferLabel(double seconds);

    // Every multiple of 30 minutes from -720 to +720, with `current` in its place when it is
    // none of them.
    static QList<int> offsetChoices(int current);
    // "Kein Versatz", "+1 Std.", "+1 Std. 30 Min.", "−0 Std. 30 Min." (with the minus sign U+2212).
    static QString offsetLabel(int minutes);

    // The zones offered to everybody, in the order shown.
    static const QStringList &fixedTimeZones();
    // `current` (empty for the device's zone) first when it is set and not a fixed zone, then
    // the fixed zones.
    static QStringList timeZoneChoices(const QString &current);
    // The identifier with spaces for underscores.
    static QString timeZoneTitle(const QString &zoneID);
    // The row that stands for the device's zone and stores none.
    static QString deviceTimeZoneTitle(const QString &systemZoneID);

    // The program's languages, most preferred first; it speaks Swiss German only.
    static QStringList preferredLocalizations();
    // The first localization ("de" without any) named in `locale`, each word capitalised; the
    // bare code when the locale has no name for it.
    static QString languageName(const QStringList &localizations, const QLocale &locale);
};
