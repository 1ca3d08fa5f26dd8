/*
 * Picks the zone for programme times, checking a stored identifier first because an unknown one
 * would build an invalid QTimeZone.
 */
#include "UI/Settings/DisplayTimeZone.h"

QTimeZone DisplayTimeZone::deviceDefault()
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone;
}

QTimeZone DisplayTimeZone::forSettings(const AppSettings &settings)
{
    if (settings.timeZoneID) {
        const QByteArray id = settings.timeZoneID->toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
    }
    return deviceDefault();
}
