/*
 * Serves a playlist's movies and series by awaiting the shared index and picking one of its two
 * lists; details are copied from the item without any request.
 */
#include "Network/M3U/M3UVODProvider.h"

M3UVODProvider::M3UVODProvider(
    Url url, M3UVODIndexRegistry &indexes, FileDownloader::Function download, std::shared_ptr<Clock> clock)
    : m_url(std::move(url))
    , m_index(indexes.index(m_url, std::move(download), std::move(clock)))
{ }

QCoro::Task<QList<VODItem>> M3UVODProvider::fetchItems(VODKind kind) const
{
    return itemsOf(m_index, kind);
}

// Static, with the index taken by value: the coroutine frame then keeps the index alive even if
// the provider goes while the content is loading.
QCoro::Task<QList<VODItem>> M3UVODProvider::itemsOf(std::shared_ptr<M3UVODIndex> index, VODKind kind)
{
    QCoro::Task<M3UVODIndex::Content> reading = index->content();
    M3UVODIndex::Content content = co_await reading;
    co_return kind == VODKind::movie ? std::move(content.movies) : std::move(content.series);
}

QCoro::Task<MovieDetail> M3UVODProvider::fetchMovieDetail(VODItem item) const
{
    MovieDetail detail;
    detail.containerExtension = item.containerExtension;
    co_return detail;
}

QCoro::Task<SeriesDetail> M3UVODProvider::fetchSeriesDetail(VODItem item) const
{
    SeriesDetail detail;
    detail.seasons = item.seasons.value_or(QList<Season>());
    co_return detail;
}
