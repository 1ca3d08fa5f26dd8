#pragma once

#include "Core/Contracts/ProgressRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/ProgressActor.h"

#include <QString>

#include <memory>

// Watch progress of the "UserData" store behind the ProgressRepository contract, written as this
// device's rows. Every operation moves onto the store's progress executor and comes back with its
// result or its failure unchanged; copies share the one executor.
class PersistedProgressRepository : public ProgressRepository
{
public:
    // A new executor on the opened store of the profiles; deviceID is DeviceIdentity::current().
    PersistedProgressRepository(
        const PersistedProfileRepository &profiles, QString deviceID, std::shared_ptr<Clock> clock = Clock::system());
    PersistedProgressRepository(std::shared_ptr<ProgressActor> actor, QString deviceID);

    const std::shared_ptr<ProgressActor> &actor() const { return m_actor; }
    const QString &deviceID() const { return m_deviceID; }

    QCoro::Task<QHash<QString, WatchProgress>> progress(QUuid profileID, QStringList keys) override;
    QCoro::Task<QList<WatchProgress>> allProgress(QUuid profileID) override;
    QCoro::Task<> saveProgress(WatchProgress progress, QUuid profileID) override;
    QCoro::Task<QList<WatchProgress>> continueWatching(QUuid profileID, qint64 limit) override;
    QCoro::Task<> setWatched(bool watched, PlaybackTarget target, QUuid profileID) override;
    // Also called directly by the per-profile clean-up.
    QCoro::Task<> clearProgress(QUuid profileID) override;

private:
    std::shared_ptr<ProgressActor> m_actor;
    QString m_deviceID;
};
