#pragma once

#include "Core/Records/VODItem.h"

#include <QString>
#include <QVariant>

#include <optional>

// The facts of a detail page as views read them: a value the source does not name is undefined,
// so that a view can tell it from an empty text or a rating of 0, which it shows.
namespace DetailFacts {

template <class T> QVariant value(const std::optional<T> &fact)
{
    return fact ? QVariant::fromValue(*fact) : QVariant();
}

// One fact of a fetched detail; undefined before the detail has loaded.
template <class Detail, class T> QVariant of(const std::optional<Detail> &detail, std::optional<T> Detail::*fact)
{
    return detail ? value((*detail).*fact) : QVariant();
}

inline QString posterURL(const VODItem &item)
{
    return item.posterURL ? item.posterURL->text() : QString();
}

// The first four characters of the detail's release date when it names one, else the item's year.
inline QVariant year(const std::optional<QString> &releaseDate, const VODItem &item)
{
    return releaseDate ? QVariant(releaseDate->left(4)) : value(item.year);
}

// The detail's rating when it names one, else the item's.
inline QVariant rating(const std::optional<double> &detailRating, const VODItem &item)
{
    return value(detailRating ? detailRating : item.rating);
}

}
