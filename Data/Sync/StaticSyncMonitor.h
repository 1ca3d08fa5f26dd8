#pragma once

#include "Core/Contracts/SyncMonitoring.h"

// A monitor whose status never changes: cloud sync switched off, or not offered at all.
class StaticSyncMonitor final : public SyncMonitoring
{
    Q_OBJECT

public:
    explicit StaticSyncMonitor(SyncStatus status, QObject *parent = nullptr);

    SyncStatus status() const override { return m_status; }
    // Ends at once: nothing is ever imported.
    Stream<Change> changes() override;
    QCoro::Task<> refresh() override;

private:
    const SyncStatus m_status;
};
