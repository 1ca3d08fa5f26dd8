#pragma once

#include "Core/Contracts/OrganizationRepository.h"

#include <QHash>

#include <exception>

// Preferences and folders in memory, honouring every rule of OrganizationRepository.
class FakeOrganizationRepository : public OrganizationRepository
{
public:
    QCoro::Task<QHash<QString, Preference>> preferences(QUuid profileID) override;
    QCoro::Task<> savePreference(Preference preference, QUuid profileID) override;
    QCoro::Task<> reorderFavorites(QStringList channelIDs, QUuid profileID) override;
    QCoro::Task<QList<ChannelFolder>> folders(QUuid profileID) override;
    QCoro::Task<> saveFolder(ChannelFolder folder, QUuid profileID) override;
    QCoro::Task<> deleteFolder(QUuid folderID, QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;

    // Every later operation fails with this until it is cleared with nullptr.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

private:
    void throwIfFailing() const;

    std::exception_ptr m_failure;
    QHash<QUuid, QHash<QString, Preference>> m_preferences;
    // In stored order.
    QHash<QUuid, QList<ChannelFolder>> m_folders;
};
