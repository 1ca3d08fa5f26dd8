/*
 * Carries out the maintenance on the store's records. The migration walks preferences, folders,
 * profiles and progress rows in one transaction and rewrites what still has an older form. The
 * merge computes a plan, then for each duplicate moves progress, preferences and folders to the
 * survivor before it folds and removes the profile row, and handles the settings documents last
 * for the whole plan. Where both sides hold the same entry, the newer one wins. The profile list
 * is shared by the steps, so later duplicates see what earlier ones changed.
 */
#include "Data/Maintenance/UserDataMaintenanceActor.h"

#include "Core/Records/PreferenceKey.h"
#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/Text.h"
#include "Core/Runtime/Url.h"
#include "Data/Maintenance/UserDataMaintenance.h"
#include "Data/UserData/FolderRecord.h"
#include "Data/UserData/PreferenceRecord.h"
#include "Data/UserData/SettingsRecord.h"
#include "Data/UserData/UserDataValues.h"
#include "Data/UserData/WatchProgressRecord.h"

#include <QSet>

#include <algorithm>

namespace {

const QString kChannelPrefix = QStringLiteral("channel:");

// Moves a row to another profile and touches nothing else of it: a row that does not read must
// not be rewritten from its unreadable values.
void moveRow(StoreConnection &db, const QString &table, qint64 rowID, QUuid profileID)
{
    // The table name is one of our own.
    db.prepare(QStringLiteral("UPDATE %1 SET profileID = ? WHERE rowid = ?").arg(table))
        .bind(0, UserDataValues::uuid(profileID))
        .bind(1, rowID)
        .exec();
}

// Deletes by rowid, so a row goes even when its other columns do not read.
void removeRow(StoreConnection &db, const QString &table, qint64 rowID)
{
    db.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table)).bind(0, rowID).exec();
}

// The plan's entries in the order of the duplicates' id texts, so that a merge runs the same way
// on every device.
QList<std::pair<QUuid, QUuid>> orderedEntries(const QHash<QUuid, QUuid> &plan)
{
    // QHash iterates in an order that can differ from run to run, so the entries are copied out
    // and sorted.
    QList<std::pair<QUuid, QUuid>> entries;
    for (auto it = plan.cbegin(); it != plan.cend(); ++it)
        entries.append({ it.key(), it.value() });
    std::sort(entries.begin(), entries.end(),
        [](const auto &a, const auto &b) { return Text::uuidString(a.first) < Text::uuidString(b.first); });
    return entries;
}

} // namespace

UserDataMaintenanceActor::UserDataMaintenanceActor(
    std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

bool UserDataMaintenanceActor::migrateLegacyChannelKeys()
{
    return connection().transaction([&](StoreConnection &db) {
        bool changed = false;

        for (const PreferenceRecord &record : PreferenceRecord::fetch(db, std::nullopt)) {
            if (!record.key.startsWith(kChannelPrefix))
                continue;
            // The prefix is eight characters long, so "channel:X" yields X, the bare id that the
            // migration works on.
            const QString old = record.key.mid(kChannelPrefix.size());
            const QString migrated = ContentIdentity::migrateChannelID(old);
            // An id that comes back unchanged is already in today's form. Skipping it avoids a
            // needless write and keeps a repeated run from reporting a change.
            if (migrated == old)
                continue;
            const QString newKey = PreferenceKey::channel(migrated);
            // Sees what this run has written already: a second legacy key of the same channel
            // meets the first one under its new key.
            std::optional<PreferenceRecord> holder = PreferenceRecord::fetchFirst(db, record.profileID, newKey);
            if (!holder) {
                // No record holds the new key yet, so the record keeps its values and only its key
                // changes.
                PreferenceRecord renamed = record;
                renamed.key = newKey;
                renamed.update(db);
            } else {
                // Both keys mean the same channel, so one record has to go. The values of the
                // later change survive; with equal times the holder keeps its own.
                if (record.updatedAt > holder->updatedAt) {
                    holder->apply(record.preference(), m_clock->now());
                    holder->update(db);
                }
                // The old record goes whichever side won, otherwise the next run would find the
                // same legacy key again.
                record.remove(db);
            }
            changed = true;
        }

        // The loop edits fetched copies; a change reaches the store only through update().
        for (FolderRecord &folder : FolderRecord::fetch(db, std::nullopt)) {
            QStringList unique;
            QSet<QString> seen;
            for (const QString &id : std::as_const(folder.channelIDs)) {
                const QString migrated = ContentIdentity::migrateChannelID(id);
                // Two ids can become equal once migrated. The first position is kept: if A
                // migrates to B, the list B, A, C becomes B, C, given that C is current.
                if (seen.contains(migrated))
                    continue;
                seen.insert(migrated);
                unique.append(migrated);
            }
            // Comparing whole lists catches dropped repeats as well as rewritten ids, so B, B is
            // stored as B even though no id changed its form.
            if (unique == folder.channelIDs)
                continue;
            folder.channelIDs = unique;
            folder.update(db);
            changed = true;
        }

        for (ProfileRecord &profile : ProfileRecord::fetchAll(db)) {
            if (!profile.lastChannelID)
                continue;
            const QString migrated = ContentIdentity::migrateChannelID(*profile.lastChannelID);
            if (migrated == *profile.lastChannelID)
                continue;
            profile.lastChannelID = migrated;
            profile.update(db);
            changed = true;
        }

        const QList<WatchProgressRecord> addressed = WatchProgressRecord::fetchWithDirectURL(db);
        for (const WatchProgressRecord &row : addressed) {
            // The row's present number and key are the defaults. They stay when the address does
            // not parse or has no scheme, and then only the address is cleared.
            qint64 streamID = row.streamID;
            QString key = row.key;
            // The dereference relies on fetchWithDirectURL() returning only rows whose address is
            // set.
            const std::optional<Url> address = Url::parse(*row.directURLString);
            if (address && address->scheme()) {
                streamID = ContentIdentity::stableHash(ContentIdentity::normalizedKey(*address));
                // The key repeats the stream number, so both must change together: kind K with
                // number 42 gives "K-42".
                key = row.kindRawValue + u'-' + QString::number(streamID);
            }
            // The address may carry credentials: it goes in every case.
            db.prepare(
                  QStringLiteral(
                      "UPDATE WatchProgressRecord SET streamID = ?, key = ?, directURLString = NULL WHERE rowid = ?"))
                .bind(0, streamID)
                .bind(1, key)
                .bind(2, row.rowID)
                .exec();
        }
        // Each addressed row was rewritten above, if only to clear its address, so a non-empty
        // list counts as a change by itself.
        return changed || !addressed.isEmpty();
    });
}

QHash<QUuid, QUuid> UserDataMaintenanceActor::plannedProfileMerges()
{
    // A read transaction is enough, because the plan is computed from the records and nothing is
    // written.
    return connection().readTransaction(
        [](StoreConnection &db) { return UserDataMaintenance::mergePlan(ProfileRecord::fetchAll(db)); });
}

ProfileMergeResult UserDataMaintenanceActor::mergeDuplicateProfiles()
{
    return connection().transaction([&](StoreConnection &db) {
        // This list is handed to mergeProfileRecord() for every duplicate. It must stay the same
        // object, since the survivor's merged values and the removals are carried in it.
        QList<ProfileRecord> records = ProfileRecord::fetchAll(db);
        ProfileMergeResult result;
        result.plan = UserDataMaintenance::mergePlan(records);
        if (result.plan.isEmpty())
            return result;
        for (const auto &[duplicate, survivor] : orderedEntries(result.plan)) {
            // The profile row is merged and removed last, after the rows that refer to it by id
            // have moved to the survivor.
            mergeProgress(duplicate, survivor);
            mergePreferences(duplicate, survivor);
            mergeFolders(duplicate, survivor);
            mergeProfileRecord(duplicate, survivor, records);
        }
        // Settings documents can hold locks of several profiles, so they are read and written once
        // for the whole plan and not once per duplicate.
        result.mergedLocks = mergeSettings(result.plan);
        return result;
    });
}

void UserDataMaintenanceActor::mergeProgress(QUuid duplicate, QUuid survivor)
{
    connection().transaction([&](StoreConnection &db) {
        const QList<WatchProgressRecord> moving = WatchProgressRecord::fetch(db, duplicate);
        QList<WatchProgressRecord> staying = WatchProgressRecord::fetch(db, survivor);
        // A row is identified by its key and its device together. The same key from two devices
        // makes two pairs, so both rows are kept under the survivor.
        const auto pair = [](const WatchProgressRecord &row) { return row.key + u'|' + row.deviceID; };
        // Holds positions in staying, not pointers, because the list grows below and may move its
        // elements.
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < staying.size(); ++i) {
            // If the survivor already has several rows for one pair, the first is the one compared
            // and updated; the others are left alone.
            if (!index.contains(pair(staying.at(i))))
                index.insert(pair(staying.at(i)), i);
        }
        for (const WatchProgressRecord &row : moving) {
            const auto found = index.constFind(pair(row));
            if (found == index.cend()) {
                moveRow(db, QStringLiteral("WatchProgressRecord"), row.rowID, survivor);
                WatchProgressRecord moved = row;
                moved.profileID = survivor;
                // The moved row now counts as the survivor's. A later row of the duplicate with
                // the same pair is compared with it and does not become a second row.
                index.insert(pair(row), staying.size());
                staying.append(moved);
                continue;
            }
            WatchProgressRecord &target = staying[*found];
            const std::optional<WatchProgress> progress = row.watchProgress();
            // A row whose progress does not read never overwrites the survivor's. It is still
            // removed below, since the survivor has a row for that pair.
            if (progress && row.isNewer(target)) {
                target.update(*progress);
                // The first call changes the record in memory, the second writes it to the store.
                target.update(db);
            }
            removeRow(db, QStringLiteral("WatchProgressRecord"), row.rowID);
        }
    });
}

void UserDataMaintenanceActor::mergePreferences(QUuid duplicate, QUuid survivor)
{
    connection().transaction([&](StoreConnection &db) {
        const QList<PreferenceRecord> moving = PreferenceRecord::fetch(db, duplicate);
        QList<PreferenceRecord> staying = PreferenceRecord::fetch(db, survivor);
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < staying.size(); ++i) {
            if (!index.contains(staying.at(i).key))
                index.insert(staying.at(i).key, i);
        }
        for (const PreferenceRecord &record : moving) {
            const auto found = index.constFind(record.key);
            if (found == index.cend()) {
                // Moving by rowid keeps the record's values and its time of change as they are.
                moveRow(db, QStringLiteral("PreferenceRecord"), record.rowID, survivor);
                continue;
            }
            PreferenceRecord &target = staying[*found];
            // With equal times the survivor's value stays. The duplicate's record is removed in
            // either case, so that no second record for the key remains.
            if (record.updatedAt > target.updatedAt) {
                target.apply(record.preference(), m_clock->now());
                target.update(db);
            }
            record.remove(db);
        }
    });
}

void UserDataMaintenanceActor::mergeFolders(QUuid duplicate, QUuid survivor)
{
    connection().transaction([&](StoreConnection &db) {
        // Folders are not compared with each other: all of the duplicate's go over, and folders
        // that look alike on both sides stay separate.
        db.prepare(QStringLiteral("UPDATE FolderRecord SET profileID = ? WHERE profileID = ?"))
            .bind(0, UserDataValues::uuid(survivor))
            .bind(1, UserDataValues::uuid(duplicate))
            .exec();
    });
}

void UserDataMaintenanceActor::mergeProfileRecord(QUuid duplicate, QUuid survivor, QList<ProfileRecord> &records)
{
    connection().transaction([&](StoreConnection &db) {
        // Points into records itself, so the changes below are visible when the next duplicate of
        // the same survivor is merged. It becomes invalid once removeIf() shortens the list.
        const auto kept = std::find_if(
            records.begin(), records.end(), [&](const ProfileRecord &record) { return record.id == survivor; });
        for (const ProfileRecord &record : std::as_const(records)) {
            if (record.id != duplicate || kept == records.end())
                continue;
            // A survivor without a time loses to any later than the distant past. With the
            // survivor at 10 and duplicates at 30 and 20, the first merge sets 30, and 20 then
            // changes nothing.
            if (record.lastChannelUpdatedAt
                && *record.lastChannelUpdatedAt > kept->lastChannelUpdatedAt.value_or(UserDataValues::kDistantPast)) {
                // The three values describe one resume point and move together; mixing them would
                // pair a channel with the instant of another.
                kept->lastChannelID = record.lastChannelID;
                kept->lastTimeshiftInstant = record.lastTimeshiftInstant;
                kept->lastChannelUpdatedAt = record.lastChannelUpdatedAt;
            }
            // The later clear wins, independently of which side supplied the resume point.
            if (record.progressClearedAt
                && (!kept->progressClearedAt || *kept->progressClearedAt < *record.progressClearedAt))
                kept->progressClearedAt = record.progressClearedAt;
        }
        if (kept != records.end())
            kept->update(db);
        for (const ProfileRecord &record : std::as_const(records)) {
            if (record.id == duplicate)
                record.remove(db);
        }
        // Keeps the list in step with the store, from which the duplicate has just been removed.
        records.removeIf([&](const ProfileRecord &record) { return record.id == duplicate; });
    });
}

QMap<QString, QStringList> UserDataMaintenanceActor::mergeSettings(const QHash<QUuid, QUuid> &plan)
{
    return connection().transaction([&](StoreConnection &db) {
        QMap<QString, QStringList> merged;
        const QList<std::pair<QUuid, QUuid>> entries = orderedEntries(plan);
        for (SettingsRecord &record : SettingsRecord::fetchAll(db)) {
            std::optional<AppSettings> settings = record.readableSettings();
            // A document that does not read is left as stored; encoding it anew would overwrite
            // its contents.
            if (!settings)
                continue;
            bool changed = false;
            for (const auto &[duplicate, survivor] : entries) {
                const QString from = Text::uuidString(duplicate);
                if (!settings->lockedGroups.contains(from))
                    continue;
                const QString to = Text::uuidString(survivor);
                // The survivor gets the union, so a group locked in either profile stays locked:
                // News, Kids and Kids, Sport become Kids, News, Sport. take() also removes the
                // duplicate's entry.
                QStringList groups = settings->lockedGroups.take(from) + settings->lockedGroups.value(to);
                groups.sort();
                groups.removeDuplicates();
                settings->lockedGroups.insert(to, groups);
                // Only the program's own document is reported, though every readable one is
                // rewritten. A second duplicate of the same survivor replaces the entry with a
                // list that already includes the first one's locks.
                if (record.key == SettingsRecord::appKey())
                    merged.insert(to, groups);
                changed = true;
            }
            if (!changed)
                continue;
            record.json = SettingsRecord::encode(*settings);
            record.update(db);
        }
        return merged;
    });
}
