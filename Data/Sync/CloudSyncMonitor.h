#pragma once

#include "Core/Contracts/SyncMonitoring.h"
#include "Data/Sync/CloudAccountService.h"

#include <QHash>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

// Turns the cloud account status and the mirroring events of the user data into one SyncStatus,
// and tells every change stream when remote data was imported or the account changed. Lives on
// the main thread; it does none of the mirroring itself.
class CloudSyncMonitor final : public SyncMonitoring
{
    Q_OBJECT

public:
    // Starts the first account check once the event loop runs.
    CloudSyncMonitor(
        QString containerIdentifier, std::shared_ptr<CloudAccountService> service, QObject *parent = nullptr);
    // Ends every open change stream.
    ~CloudSyncMonitor() override;

    SyncStatus status() const override { return m_status; }
    Stream<Change> changes() override;
    QCoro::Task<> refresh() override;

    const QString &containerIdentifier() const { return m_containerIdentifier; }
    std::optional<Instant> lastSync() const { return m_lastSync; }
    // The change streams still open.
    qsizetype listenerCount() const;

    static SyncProblem syncProblem(const CloudError &error);

private:
    struct Listener;
    struct Listeners;

    void handleEvent(const EventSnapshot &event);
    void accountChanged();
    QCoro::Task<> refreshAndNotify();
    void notifyListeners();
    void setStatus(SyncStatus status);

    SyncStatus m_status = SyncStatus::checking();
    QString m_containerIdentifier;
    std::shared_ptr<CloudAccountService> m_service;
    std::shared_ptr<Listeners> m_listeners;
    std::optional<Instant> m_lastSync;
    bool m_accountAvailable = false;
    QSet<QUuid> m_runningEvents;
};
