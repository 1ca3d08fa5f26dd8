#pragma once

#include "Core/Runtime/Instant.h"

#include <QString>
#include <QTimeZone>

// The one rendering of clock times, durations and weekday with clock time for every screen. The
// caller passes the zone a time is shown in; nothing here reads the device's zone. Clock times
// follow the application's current locale (QLocale()) at every call, so a change of it shows in
// the next text. Every input gives a text: an instant that is not finite or lies beyond the years
// 1 to 9999 is shown as the nearest of those, a zone that is not valid as UTC.

// The time of day in the locale's short time style ("14:05" in Swiss German).
QString formatClockTime(Instant date, const QTimeZone &zone);

// "m:ss" below an hour, else "h:mm:ss", after rounding to the nearest second (halves away from
// zero); never grouped and the same in every locale. A negative or not-a-number value gives
// "0:00"; a value beyond what the hours can count is shown as the largest one.
QString formatDuration(double seconds);

// The abbreviated weekday with the time of day, fields ordered and separated as the locale does
// it ("Di., 14:05" in Swiss German, "Tue 2:05 PM" in American English).
QString formatWeekdayClockTime(Instant date, const QTimeZone &zone);

// The day, the abbreviated month and the time of day, fields ordered and separated as the locale
// does it ("1. Jan., 14:05" in Swiss German).
QString formatDayMonthClockTime(Instant date, const QTimeZone &zone);
