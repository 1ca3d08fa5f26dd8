/*
 * Derives usable values from the stored settings: visible home sections, a time zone and the guide
 * offset.
 */
#include "Core/AppSettings.h"

QList<HomeSection> AppSettings::visibleHomeSections() const
{
    QList<HomeSection> visible;
    for (const HomeSection section : HomeSection::normalizedOrder(homeOrder)) {
        if (!hiddenHomeSections.contains(section))
            visible.append(section);
    }
    return visible;
}

QTimeZone AppSettings::timeZone() const
{
    if (timeZoneID) {
        const QByteArray id = timeZoneID->toUtf8();
        // An id this system does not know falls through to the system zone.
        if (QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
    }
    return QTimeZone::systemTimeZone();
}

double AppSettings::epgOffset() const
{
    // Minutes to seconds: 90 gives 5400.0.
    return double(epgOffsetMinutes) * 60.0;
}
