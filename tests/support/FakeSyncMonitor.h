#pragma once

#include "Core/Contracts/SyncMonitoring.h"

#include <QList>

#include <memory>
#include <optional>

// A sync monitor driven by the test: it sets the status and announces imports of remote data.
class FakeSyncMonitor : public SyncMonitoring
{
    Q_OBJECT

public:
    explicit FakeSyncMonitor(SyncStatus status = SyncStatus::checking(), QObject *parent = nullptr);
    ~FakeSyncMonitor() override;

    SyncStatus status() const override { return m_status; }
    Stream<Change> changes() override;
    QCoro::Task<> refresh() override;

    // Publishes the status when it differs from the current one.
    void setStatus(SyncStatus status);
    // Remote data was imported: every open changes() stream yields once, collapsing with an
    // event its consumer has not taken yet.
    void announceChange();

    // What refresh() sets the status to, when anything.
    std::optional<SyncStatus> statusAfterRefresh;
    int refreshes = 0;

private:
    struct Subscriber;

    SyncStatus m_status;
    QList<std::weak_ptr<Subscriber>> m_subscribers;
};
