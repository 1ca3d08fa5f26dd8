/*
 * Serves the status given at construction; refresh completes without waiting and leaves that
 * status as it was.
 */
#include "Data/Sync/StaticSyncMonitor.h"

StaticSyncMonitor::StaticSyncMonitor(SyncStatus status, QObject *parent)
    : SyncMonitoring(parent)
    , m_status(std::move(status))
{ }

Stream<SyncMonitoring::Change> StaticSyncMonitor::changes()
{
    return Stream<Change>();
}

QCoro::Task<> StaticSyncMonitor::refresh()
{
    co_return;
}
