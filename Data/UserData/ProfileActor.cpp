/*
 * Lists, stores and deletes profiles and keeps a live resume point for each, with a transaction
 * around each operation. Reads and changes of one profile find their row through profileRecord,
 * whose own read transaction then nests in the caller's. A change reads the row, sets some fields
 * and writes the whole row back, so both steps have to stay in one transaction or a write in
 * between would be lost.
 */
#include "Data/UserData/ProfileActor.h"

#include "Core/Rules/ContentIdentity.h"
#include "Data/UserData/UpdateStamp.h"
#include "Data/UserData/UserDataValues.h"

#include <QSet>

#include <cmath>

ProfileActor::ProfileActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

QList<Profile> ProfileActor::profiles()
{
    return connection().readTransaction([&](StoreConnection &db) {
        QList<Profile> result;
        QSet<QUuid> seen;
        // Rows come oldest first, so the first one seen of an id is listed. A row of unknown kind
        // is skipped before its id is noted, which lets a younger row of that id still appear.
        for (const ProfileRecord &record : ProfileRecord::fetchAll(db)) {
            const std::optional<Profile> profile = record.profile();
            if (!profile || seen.contains(profile->id))
                continue;
            seen.insert(profile->id);
            result.append(*profile);
        }
        return result;
    });
}

// An existing row keeps its createdAt and resume point, so saving a profile again doesn't move it
// in the listing.
void ProfileActor::addProfile(const Profile &profile)
{
    connection().transaction([&](StoreConnection &db) {
        std::optional<ProfileRecord> record = profileRecord(profile.id);
        if (!record) {
            ProfileRecord::make(profile, m_clock->now()).insert(db);
            return;
        }
        record->name = profile.name;
        record->kindRawValue = ProfileRecord::kindText(profile.kind);
        // A caller that knows no fingerprint must not erase the one that tells duplicates apart.
        if (profile.sourceFingerprint)
            record->sourceFingerprint = profile.sourceFingerprint;
        record->update(db);
    });
}

void ProfileActor::deleteProfile(QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        // Goes by id and not by rowid, so no second row of the profile surfaces in the listing
        // afterwards. An unknown id deletes nothing.
        db.prepare(QStringLiteral("DELETE FROM ProfileRecord WHERE id = ?"))
            .bind(0, UserDataValues::uuid(profileID))
            .exec();
    });
}

std::optional<LiveResumeState> ProfileActor::liveResumeState(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &) -> std::optional<LiveResumeState> {
        const std::optional<ProfileRecord> record = profileRecord(profileID);
        if (!record || !record->lastChannelID)
            return std::nullopt;
        LiveResumeState state;
        state.channelID = ContentIdentity::migrateChannelID(*record->lastChannelID);
        state.timeshiftInstant = record->lastTimeshiftInstant;
        // A resume point without a stamp is still returned, dated kDistantPast.
        state.updatedAt = record->lastChannelUpdatedAt.value_or(UserDataValues::kDistantPast);
        return state;
    });
}

void ProfileActor::saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        std::optional<ProfileRecord> record = profileRecord(profileID);
        if (!record)
            return;
        const Instant now = m_clock->now();
        // Without a state the channel becomes empty, and liveResumeState then returns nothing,
        // though the row still gets a new stamp.
        record->lastChannelID = state ? std::optional<QString>(state->channelID) : std::nullopt;
        // Instants that are no finite number would be stored as nothing or as a date no stamp can
        // follow: a time shift without one is live, a stamp without one is now.
        record->lastTimeshiftInstant
            = state && state->timeshiftInstant && std::isfinite(state->timeshiftInstant->secondsSince1970)
            ? state->timeshiftInstant
            : std::nullopt;
        const Instant given = state && std::isfinite(state->updatedAt.secondsSince1970) ? state->updatedAt : now;
        // The stored stamp is passed along because the given date may lie before it.
        record->lastChannelUpdatedAt = nextUpdateStamp(given, { record->lastChannelUpdatedAt });
        record->update(db);
    });
}

std::optional<ProfileRecord> ProfileActor::profileRecord(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<ProfileRecord> {
        const QList<ProfileRecord> records = ProfileRecord::fetch(db, profileID, 1);
        if (records.isEmpty())
            return std::nullopt;
        return records.first();
    });
}
