#pragma once

#include "Core/Contracts/ProfileRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/Store/StoreConfiguration.h"
#include "Data/UserData/ProfileActor.h"

#include <QString>

#include <memory>
#include <optional>

// The "UserData" store's profiles behind the ProfileRepository contract, and the opened store
// itself: the organization, settings, progress and maintenance executors are built on its
// container. Every operation moves onto the profile executor and comes back with its result or
// its failure unchanged; copies share the one executor.
class PersistedProfileRepository : public ProfileRepository
{
public:
    // The cloud database the store would be mirrored to when sync is on.
    static QString cloudContainerIdentifier() { return QStringLiteral("iCloud.ch.zuvo.ondivo"); }

    // Opens "UserData" in the program's data folder, or in memory; throws StoreError when the
    // store cannot be opened or was written by a newer version of the program. This platform has
    // no cloud database: a container identifier is accepted and the store stays local.
    static PersistedProfileRepository open(bool inMemory, std::optional<QString> cloudContainer);
    // For tests and tools: a folder of their own, and the clock that stamps records.
    static PersistedProfileRepository open(
        StoreConfiguration configuration, std::shared_ptr<Clock> clock = Clock::system());

    explicit PersistedProfileRepository(std::shared_ptr<ProfileActor> actor);

    const std::shared_ptr<ProfileActor> &actor() const { return m_actor; }
    const std::shared_ptr<const StoreContainer> &container() const { return m_actor->container(); }

    QCoro::Task<QList<Profile>> profiles() override;
    QCoro::Task<> addProfile(Profile profile) override;
    QCoro::Task<> deleteProfile(QUuid profileID) override;
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override;
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override;

private:
    std::shared_ptr<ProfileActor> m_actor;
};
