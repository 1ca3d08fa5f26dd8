#pragma once

#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Network/Http/FileDownloader.h"

#include <QHash>
#include <QMutex>

#include <memory>

class M3UVODIndex;

// The movie and series indexes of the playlists, one per address, so that every provider of an
// address shares its index: the movie list and the series list of one library visit come from
// one download. The composition root owns the registry and hands it to the playlist providers it
// makes. The registry ends the indexes' threads when it goes, before the application object
// does; an index still held elsewhere then fails its requests with CancelledError.
class M3UVODIndexRegistry
{
public:
    M3UVODIndexRegistry();
    ~M3UVODIndexRegistry();
    M3UVODIndexRegistry(const M3UVODIndexRegistry &) = delete;
    M3UVODIndexRegistry &operator=(const M3UVODIndexRegistry &) = delete;

    // The index of the address: the one made before, or a new one with this download function
    // and clock. Safe from any thread; the first provider of an address decides both.
    std::shared_ptr<M3UVODIndex> index(const Url &url, FileDownloader::Function download, std::shared_ptr<Clock> clock);

private:
    QMutex m_lock;
    QHash<Url, std::shared_ptr<M3UVODIndex>> m_indexes;
};
