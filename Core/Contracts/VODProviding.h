#pragma once

#include "Core/Records/MovieDetail.h"
#include "Core/Records/SeriesDetail.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"

#include <QCoro/QCoroTask>
#include <QList>

// The movies and series of a source. A provider is made fresh for one screen or refresh from the
// profile's credentials and may be used from any thread. Every call fails with an error whose user
// message the caller shows.
class VODProviding
{
public:
    virtual ~VODProviding() = default;

    // The catalogue of the kind in the source's own order, which the library store keeps. An empty
    // list is an answer, not a failure.
    virtual QCoro::Task<QList<VODItem>> fetchItems(VODKind kind) const = 0;

    // The detail page of a movie of the catalogue.
    virtual QCoro::Task<MovieDetail> fetchMovieDetail(VODItem item) const = 0;

    // The detail page of a series of the catalogue with its seasons; callers that need the seasons
    // in number order sort them themselves.
    virtual QCoro::Task<SeriesDetail> fetchSeriesDetail(VODItem item) const = 0;
};
