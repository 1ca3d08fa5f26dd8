#pragma once

#include "Core/Records/VODItem.h"

#include <QString>
#include <QVariant>

// The facts under a poster: the year and "★ " with the rating to one decimal, joined by " · ";
// what the item lacks is left out.
QString vodFactLine(const VODItem &item);

// "★ " and the rating to one decimal after a point, as printf's "%.1f" in the C locale, whatever
// the user's locale.
QString vodRatingText(double rating);

// A running time in hours and minutes with abbreviated units ("1 Std., 32 Min.", "45 Min."),
// whole minutes counted down; anything under a minute is shown as one minute.
QString vodRunningTime(double seconds);

// The fact line of a detail page from its facts, each undefined when missing: the year, the
// running time (only above 0 seconds), "★ " with the rating, the genre, joined by " · ". An
// empty text still counts as a part.
QString vodDetailFactLine(
    const QVariant &year, const QVariant &durationSeconds, const QVariant &rating, const QVariant &genre);
