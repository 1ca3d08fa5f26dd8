#pragma once

#include "Core/Records/LiveResumeState.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "Data/Store/StoreExecutor.h"
#include "Data/UserData/ProfileRecord.h"

#include <QList>
#include <QUuid>

#include <memory>
#include <optional>

// The profile executor of the "UserData" store. The operations below run on the executor's
// thread only (PersistedProfileRepository moves them there); each is one transaction of its own,
// rolled back when it fails.
//
// Where two rows carry one profile id, every operation on one profile works on the oldest, the
// one the listing shows; deleting removes them all.
class ProfileActor
{
public:
    // Opens the connection on the executor's thread; throws StoreError.
    ProfileActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);

    StoreExecutor &executor() { return m_executor; }
    const std::shared_ptr<const StoreContainer> &container() const { return m_executor.container(); }

    QList<Profile> profiles();
    void addProfile(const Profile &profile);
    void deleteProfile(QUuid profileID);
    std::optional<LiveResumeState> liveResumeState(QUuid profileID);
    // No state clears the resume point and stamps the current time.
    void saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID);
    std::optional<ProfileRecord> profileRecord(QUuid profileID);

private:
    StoreConnection &connection() const { return m_executor.connection(); }

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;
};
