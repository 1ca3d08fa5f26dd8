/*
 * Reads and writes preferences and folders through the executor's connection. A save looks up the
 * existing row first, then updates it or inserts a new one, with look-up and write inside the same
 * transaction lambda. PreferenceRecord and FolderRecord do the row work, while the bulk deletes
 * and the search for a new folder's place use SQL directly. Timestamps come from m_clock.
 */
#include "Data/UserData/OrganizationActor.h"

#include "Core/Records/PreferenceKey.h"
#include "Data/UserData/FolderRecord.h"
#include "Data/UserData/UserDataValues.h"

#include <limits>

OrganizationActor::OrganizationActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

QHash<QString, Preference> OrganizationActor::preferences(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        const QList<PreferenceRecord> records = PreferenceRecord::fetch(db, profileID);
        QHash<QString, Preference> result;
        result.reserve(records.size());
        for (const PreferenceRecord &record : records) {
            // QHash::insert would replace an earlier entry, so this check is what makes the first
            // fetched row of a repeated key win.
            if (!result.contains(record.key))
                result.insert(record.key, record.preference());
        }
        return result;
    });
}

void OrganizationActor::savePreference(const Preference &preference, QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        // preferenceRecord opens a read transaction inside this one on the same connection, so
        // StoreConnection has to allow that nesting.
        std::optional<PreferenceRecord> stored = preferenceRecord(profileID, preference.key);
        // A default preference is represented by having no row, so saving one removes what was
        // stored and inserts nothing.
        if (preference.isDefault()) {
            if (stored)
                stored->remove(db);
            return;
        }
        if (stored) {
            stored->apply(preference, m_clock->now());
            stored->update(db);
        } else {
            PreferenceRecord::make(profileID, preference, m_clock->now()).insert(db);
        }
    });
}

void OrganizationActor::reorderFavorites(const QStringList &channelIDs, QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        // Read once, so the rows changed by one reordering carry the same timestamp.
        const Instant now = m_clock->now();
        for (qsizetype i = 0; i < channelIDs.size(); ++i) {
            std::optional<PreferenceRecord> record
                = PreferenceRecord::fetchFirst(db, profileID, PreferenceKey::channel(channelIDs.at(i)));
            // Ids without a favorite row are skipped but still use up their index: for A, B, C
            // with B no favorite, A gets 0 and C gets 2.
            if (!record || !record->isFavorite)
                continue;
            record->favoriteOrder = i;
            record->updatedAt = now;
            record->update(db);
        }
    });
}

QList<ChannelFolder> OrganizationActor::folders(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        QList<ChannelFolder> result;
        for (const FolderRecord &record : FolderRecord::fetch(db, profileID))
            result.append(record.folder());
        return result;
    });
}

void OrganizationActor::saveFolder(const ChannelFolder &folder, QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        std::optional<FolderRecord> stored = FolderRecord::fetchFirst(db, profileID, folder.id);
        if (stored) {
            stored->apply(folder, m_clock->now());
            stored->update(db);
            return;
        }
        // Counting the folders would give a place that an existing folder holds once an earlier
        // one was deleted.
        SqlStatement last = db.prepare(QStringLiteral("SELECT max(sortIndex) FROM FolderRecord WHERE profileID = ?"));
        last.bind(0, UserDataValues::uuid(profileID)).exec();
        qint64 sortIndex = 0;
        // max over no rows still yields one row, holding NULL, so a profile's first folder keeps
        // place 0. With places 0 and 2 left, the next one is 3.
        if (last.next() && !last.isNull(0)) {
            const qint64 largest = last.int64(0);
            // Adding 1 to the largest value would overflow, so the new folder then shares that
            // place and rowid decides the order.
            sortIndex = largest == std::numeric_limits<qint64>::max() ? largest : largest + 1;
        }
        // The SELECT was stepped to its row but not to its end, so it is finished before the
        // insert writes to the same table.
        last.finish();
        FolderRecord::make(profileID, folder, sortIndex, m_clock->now()).insert(db);
    });
}

void OrganizationActor::deleteFolder(QUuid folderID, QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        // Matches by id in SQL without decoding, so rows whose channel list does not read are
        // deleted too.
        db.prepare(QStringLiteral("DELETE FROM FolderRecord WHERE profileID = ? AND folderID = ?"))
            .bind(0, UserDataValues::uuid(profileID))
            .bind(1, UserDataValues::uuid(folderID))
            .exec();
    });
}

void OrganizationActor::deleteAll(QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        const QByteArray profile = UserDataValues::uuid(profileID);
        db.prepare(QStringLiteral("DELETE FROM PreferenceRecord WHERE profileID = ?")).bind(0, profile).exec();
        db.prepare(QStringLiteral("DELETE FROM FolderRecord WHERE profileID = ?")).bind(0, profile).exec();
    });
}

std::optional<PreferenceRecord> OrganizationActor::preferenceRecord(QUuid profileID, const QString &key)
{
    return connection().readTransaction(
        [&](StoreConnection &db) { return PreferenceRecord::fetchFirst(db, profileID, key); });
}
