#pragma once

#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/OrganizationActor.h"
#include "Data/UserData/PersistedProfileRepository.h"

#include <memory>

// Preferences and folders of the "UserData" store behind the OrganizationRepository contract.
// Every operation moves onto the store's organization executor and comes back with its result or
// its failure unchanged; copies share the one executor.
class PersistedOrganizationRepository : public OrganizationRepository
{
public:
    // A new executor on the opened store of the profiles.
    explicit PersistedOrganizationRepository(
        const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock = Clock::system());
    explicit PersistedOrganizationRepository(std::shared_ptr<OrganizationActor> actor);

    const std::shared_ptr<OrganizationActor> &actor() const { return m_actor; }

    QCoro::Task<QHash<QString, Preference>> preferences(QUuid profileID) override;
    QCoro::Task<> savePreference(Preference preference, QUuid profileID) override;
    QCoro::Task<> reorderFavorites(QStringList channelIDs, QUuid profileID) override;
    QCoro::Task<QList<ChannelFolder>> folders(QUuid profileID) override;
    QCoro::Task<> saveFolder(ChannelFolder folder, QUuid profileID) override;
    QCoro::Task<> deleteFolder(QUuid folderID, QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;

private:
    std::shared_ptr<OrganizationActor> m_actor;
};
