#pragma once

#include "Core/Records/ChannelFolder.h"
#include "Core/Records/Preference.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// The user's own choices about a profile's channels and groups, and its channel folders. Every
// operation may fail with the storage's error.
class OrganizationRepository
{
public:
    virtual ~OrganizationRepository() = default;

    // Every stored preference of the profile, keyed by its key.
    virtual QCoro::Task<QHash<QString, Preference>> preferences(QUuid profileID) = 0;

    // Inserts or replaces by key. A preference that says nothing (Preference::isDefault) removes
    // the stored one of its key, or stores nothing.
    virtual QCoro::Task<> savePreference(Preference preference, QUuid profileID) = 0;

    // For the id at position i, the preference of PreferenceKey::channel(id) gets favoriteOrder i
    // when it is a favourite; every other preference stays as it is.
    virtual QCoro::Task<> reorderFavorites(QStringList channelIDs, QUuid profileID) = 0;

    // In their stored order.
    virtual QCoro::Task<QList<ChannelFolder>> folders(QUuid profileID) = 0;

    // Inserts or replaces by folder id; a folder that is new goes last, one that exists keeps
    // its place.
    virtual QCoro::Task<> saveFolder(ChannelFolder folder, QUuid profileID) = 0;

    virtual QCoro::Task<> deleteFolder(QUuid folderID, QUuid profileID) = 0;

    // Every preference and folder of the profile, when the profile is removed.
    virtual QCoro::Task<> deleteAll(QUuid profileID) = 0;
};
