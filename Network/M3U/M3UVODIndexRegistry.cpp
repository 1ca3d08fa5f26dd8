/*
 * Keeps one shared index per address, made on first request, and stops them all on destruction.
 */
#include "Network/M3U/M3UVODIndexRegistry.h"

#include "Network/M3U/M3UVODIndex.h"

M3UVODIndexRegistry::M3UVODIndexRegistry() = default;

M3UVODIndexRegistry::~M3UVODIndexRegistry()
{
    for (const std::shared_ptr<M3UVODIndex> &index : std::as_const(m_indexes))
        index->stop();
}

std::shared_ptr<M3UVODIndex> M3UVODIndexRegistry::index(
    const Url &url, FileDownloader::Function download, std::shared_ptr<Clock> clock)
{
    QMutexLocker locker(&m_lock);
    // A new address gets an empty pointer here, filled through the reference while the lock is
    // held.
    std::shared_ptr<M3UVODIndex> &index = m_indexes[url];
    if (!index)
        index.reset(new M3UVODIndex(url, std::move(download), std::move(clock)));
    return index;
}
