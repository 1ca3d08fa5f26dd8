#pragma once

#include "Core/Contracts/VODProviding.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UVODIndex.h"
#include "Network/M3U/M3UVODIndexRegistry.h"

#include <memory>

// The movies and series of a playlist profile, served by the playlist's shared index. Details
// come from the items themselves: a playlist has nothing more to ask for.
class M3UVODProvider : public VODProviding
{
public:
    // Takes the address's index from indexes, or makes it there with download and clock.
    M3UVODProvider(Url url, M3UVODIndexRegistry &indexes, FileDownloader::Function download,
        std::shared_ptr<Clock> clock = Clock::system());

    const Url &url() const { return m_url; }
    const std::shared_ptr<M3UVODIndex> &index() const { return m_index; }

    // The movies or the series of the playlist, in playlist order (series in the order of their
    // first episode). Fails as the index's load fails.
    QCoro::Task<QList<VODItem>> fetchItems(VODKind kind) const override;
    // Only the item's own container extension; never fails.
    QCoro::Task<MovieDetail> fetchMovieDetail(VODItem item) const override;
    // Only the item's own seasons (none: an empty list); never fails.
    QCoro::Task<SeriesDetail> fetchSeriesDetail(VODItem item) const override;

private:
    static QCoro::Task<QList<VODItem>> itemsOf(std::shared_ptr<M3UVODIndex> index, VODKind kind);

    Url m_url;
    std::shared_ptr<M3UVODIndex> m_index;
};
