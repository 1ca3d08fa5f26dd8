#pragma once

#include "Core/Runtime/Clock.h"
#include "Data/Maintenance/ProfileMergeResult.h"
#include "Data/Store/StoreExecutor.h"
#include "Data/UserData/ProfileRecord.h"

#include <QHash>
#include <QList>
#include <QUuid>

#include <memory>

// The maintenance executor of the "UserData" store: the launch-time rewrite of channel ids kept
// in an older form, and the merge of profiles that share one source. Both work on the records of
// all profiles. The operations below run on the executor's thread only (UserDataMaintenance moves
// them there); each is one transaction, so a failure half-way leaves the store as it was and the
// operation runs whole at the next launch. A second run over its own result changes nothing.
class UserDataMaintenanceActor
{
public:
    UserDataMaintenanceActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);

    StoreExecutor &executor() { return m_executor; }

    // True when anything was rewritten.
    bool migrateLegacyChannelKeys();
    QHash<QUuid, QUuid> plannedProfileMerges();
    ProfileMergeResult mergeDuplicateProfiles();

    // The steps of the merge, for one duplicate d and its survivor s.
    void mergeProgress(QUuid duplicate, QUuid survivor);
    void mergePreferences(QUuid duplicate, QUuid survivor);
    void mergeFolders(QUuid duplicate, QUuid survivor);
    void mergeProfileRecord(QUuid duplicate, QUuid survivor, QList<ProfileRecord> &records);
    // The survivors' lock lists that changed.
    QMap<QString, QStringList> mergeSettings(const QHash<QUuid, QUuid> &plan);

private:
    StoreConnection &connection() const { return m_executor.connection(); }

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;
};
