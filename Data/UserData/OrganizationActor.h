#pragma once

#include "Core/Records/ChannelFolder.h"
#include "Core/Records/Preference.h"
#include "Core/Runtime/Clock.h"
#include "Data/Store/StoreExecutor.h"
#include "Data/UserData/PreferenceRecord.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

// The organization executor of the "UserData" store: preferences and folders of every profile.
// The operations below run on the executor's thread only (PersistedOrganizationRepository moves
// them there); each is one transaction of its own, rolled back when it fails, so a reordering
// or a folder save is either written whole or not at all.
//
// Of two rows with one key, or with one folder id, the one written first is the one read and
// changed; deleting removes them all.
class OrganizationActor
{
public:
    OrganizationActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);

    StoreExecutor &executor() { return m_executor; }

    QHash<QString, Preference> preferences(QUuid profileID);
    void savePreference(const Preference &preference, QUuid profileID);
    void reorderFavorites(const QStringList &channelIDs, QUuid profileID);
    QList<ChannelFolder> folders(QUuid profileID);
    // A new folder goes one place past the last one, whatever gaps earlier deletions left.
    void saveFolder(const ChannelFolder &folder, QUuid profileID);
    void deleteFolder(QUuid folderID, QUuid profileID);
    void deleteAll(QUuid profileID);
    std::optional<PreferenceRecord> preferenceRecord(QUuid profileID, const QString &key);

private:
    StoreConnection &connection() const { return m_executor.connection(); }

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;
};
