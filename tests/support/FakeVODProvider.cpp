/*
 * Answers each fetch from the lists and hashes a test fills in. A call is recorded before the
 * failure check, so a failed request still shows up in the record, and both detail fetches append
 * to the same list.
 */
#include "tests/support/FakeVODProvider.h"

#include "tests/support/FakeError.h"

QCoro::Task<QList<VODItem>> FakeVODProvider::fetchItems(VODKind kind) const
{
    itemRequests.append(kind);
    if (failure)
        std::rethrow_exception(failure);
    co_return kind == VODKind::movie ? movies : series;
}

QCoro::Task<MovieDetail> FakeVODProvider::fetchMovieDetail(VODItem item) const
{
    detailRequests.append(item);
    if (failure)
        std::rethrow_exception(failure);
    // An absent sourceID has to throw, since QHash could otherwise only offer a default-made
    // detail.
    const auto found = movieDetails.constFind(item.sourceID);
    if (found == movieDetails.constEnd())
        throw FakeError();
    co_return *found;
}

QCoro::Task<SeriesDetail> FakeVODProvider::fetchSeriesDetail(VODItem item) const
{
    detailRequests.append(item);
    if (failure)
        std::rethrow_exception(failure);
    const auto found = seriesDetails.constFind(item.sourceID);
    if (found == seriesDetails.constEnd())
        throw FakeError();
    co_return *found;
}
