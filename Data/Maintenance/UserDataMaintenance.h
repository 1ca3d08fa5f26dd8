#pragma once

#include "Core/Runtime/Clock.h"
#include "Data/Maintenance/ProfileMergeResult.h"
#include "Data/Maintenance/UserDataMaintenanceActor.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/ProfileRecord.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QUuid>

#include <memory>

// The launch maintenance of the "UserData" store. Every operation moves onto the maintenance
// executor and comes back with its result or its failure unchanged; copies share the executor.
class UserDataMaintenance
{
public:
    explicit UserDataMaintenance(
        const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock = Clock::system());
    explicit UserDataMaintenance(std::shared_ptr<UserDataMaintenanceActor> actor);

    const std::shared_ptr<UserDataMaintenanceActor> &actor() const { return m_actor; }

    // Rewrites channel ids still kept as stream addresses (preference keys, folder lists, last
    // channels) into today's form, and progress rows that hold a stream address into stream
    // numbers. True when anything was rewritten.
    QCoro::Task<bool> migrateLegacyChannelKeys();
    // The merge that mergeDuplicateProfiles() would carry out now; changes nothing.
    QCoro::Task<QHash<QUuid, QUuid>> plannedProfileMerges();
    // Folds every profile that shares its source fingerprint with another into the one whose id
    // sorts first: progress, preferences, folders, resume point, clear stamp and parental locks.
    QCoro::Task<ProfileMergeResult> mergeDuplicateProfiles();

    // Each duplicate's id to its survivor's: per fingerprint with at least two ids, the id whose
    // upper-case text sorts first survives. Records without a fingerprint take no part.
    static QHash<QUuid, QUuid> mergePlan(const QList<ProfileRecord> &records);

private:
    std::shared_ptr<UserDataMaintenanceActor> m_actor;
};
