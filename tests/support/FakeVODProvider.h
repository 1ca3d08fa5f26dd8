#pragma once

#include "Core/Contracts/VODProviding.h"

#include <QHash>

#include <exception>

// A source's library as the test sets it. Details are looked up by the item's sourceID; asking for
// one the test did not set fails, as an unknown item at a source would.
class FakeVODProvider : public VODProviding
{
public:
    QList<VODItem> movies;
    QList<VODItem> series;
    QHash<qint64, MovieDetail> movieDetails;
    QHash<qint64, SeriesDetail> seriesDetails;
    // When set, every call fails with it.
    std::exception_ptr failure;
    mutable QList<VODKind> itemRequests;
    mutable QList<VODItem> detailRequests;

    QCoro::Task<QList<VODItem>> fetchItems(VODKind kind) const override;
    QCoro::Task<MovieDetail> fetchMovieDetail(VODItem item) const override;
    QCoro::Task<SeriesDetail> fetchSeriesDetail(VODItem item) const override;
};
