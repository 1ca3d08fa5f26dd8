/*
 * Merges the watch progress that several devices store for one profile, and writes the row of a
 * single device. Reads first fetch the profile's clear stamp, then take the winning row of each
 * key among those dated after it. Writes choose a date that follows the rows already there and the
 * clear stamp, because a row with an older date would lose the merge or stay hidden. Operations
 * also call each other inside their transactions, so these nest on the one connection.
 */
#include "Data/UserData/ProgressActor.h"

#include "Data/UserData/ProfileRecord.h"
#include "Data/UserData/UpdateStamp.h"
#include "Data/UserData/UserDataValues.h"

#include <QSet>

#include <algorithm>
#include <cmath>

ProgressActor::ProgressActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

std::optional<Instant> ProgressActor::progressClearedAt(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        std::optional<Instant> latest;
        // Fetches without a limit, since two rows may carry the profile's id and the latest stamp
        // of them all counts.
        for (const ProfileRecord &record : ProfileRecord::fetch(db, profileID)) {
            if (record.progressClearedAt && (!latest || *latest < *record.progressClearedAt))
                latest = record.progressClearedAt;
        }
        return latest;
    });
}

QList<WatchProgress> ProgressActor::mergedProgress(const QList<WatchProgressRecord> &rows, QUuid profileID)
{
    const Instant cleared = progressClearedAt(profileID).value_or(UserDataValues::kDistantPast);
    // Maps a key to its index in winners, so a newer row replaces the older one in place and the
    // key keeps its position. Rows A1, B, A2 with A2 newer than A1 give A2, B. The pointers in
    // winners refer into rows, which must not change meanwhile.
    QHash<QString, qsizetype> winnerOf;
    QList<const WatchProgressRecord *> winners;
    for (const WatchProgressRecord &row : rows) {
        // The negated comparison drops a row dated exactly at the clear stamp, and also one whose
        // date can't be ordered, such as NaN.
        if (!(row.updatedAt > cleared) || !row.isReadable())
            continue;
        const auto found = winnerOf.constFind(row.key);
        if (found == winnerOf.cend()) {
            winnerOf.insert(row.key, winners.size());
            winners.append(&row);
        } else if (row.isNewer(*winners.at(*found))) {
            winners[*found] = &row;
        }
    }
    QList<WatchProgress> result;
    result.reserve(winners.size());
    // Dereferencing without a test relies on the isReadable check above.
    for (const WatchProgressRecord *row : winners)
        result.append(*row->watchProgress());
    return result;
}

QHash<QString, WatchProgress> ProgressActor::progress(QUuid profileID, const QStringList &keys)
{
    return connection().readTransaction([&](StoreConnection &db) {
        QList<WatchProgressRecord> rows;
        QSet<QString> asked;
        for (const QString &key : keys) {
            if (asked.contains(key))
                continue;
            asked.insert(key);
            rows += WatchProgressRecord::fetch(db, profileID, key);
        }
        // Keyed by the key of the entry's target. A key without visible progress is absent from
        // the result.
        QHash<QString, WatchProgress> result;
        for (WatchProgress &entry : mergedProgress(rows, profileID))
            result.insert(entry.target.key(), std::move(entry));
        return result;
    });
}

QList<WatchProgress> ProgressActor::allProgress(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        const Instant cleared = progressClearedAt(profileID).value_or(UserDataValues::kDistantPast);
        QList<WatchProgress> result;
        // No minimum position is given, and the callback returns true each time so that the walk
        // reaches the last winner.
        WatchProgressRecord::forEachWinner(db, profileID, cleared, std::nullopt, [&](WatchProgressRecord &&row) {
            if (std::optional<WatchProgress> entry = row.watchProgress())
                result.append(std::move(*entry));
            return true;
        });
        return result;
    });
}

QList<WatchProgress> ProgressActor::continueWatching(QUuid profileID, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) {
        const Instant cleared = progressClearedAt(profileID).value_or(UserDataValues::kDistantPast);
        QList<WatchProgress> result;
        QSet<qint64> series;
        // Needed before the walk, because the limit is tested only after a row was handled: a
        // limit of 0 would otherwise still yield one entry.
        if (limit <= 0)
            return result;
        WatchProgressRecord::forEachWinner(
            db, profileID, cleared, kContinueWatchingMinimumPosition, [&](WatchProgressRecord &&row) {
                // Winners arrive newest first, so the first row met of a series is its newest and
                // later ones are passed over. Rows without a seriesID are not grouped.
                if (row.seriesID) {
                    if (series.contains(*row.seriesID))
                        return true;
                    series.insert(*row.seriesID);
                }
                if (std::optional<WatchProgress> entry = row.watchProgress())
                    result.append(std::move(*entry));
                // Returning false ends the walk: with a limit of 2, the second entry makes this 2
                // < 2.
                return qint64(result.size()) < limit;
            });
        return result;
    });
}

void ProgressActor::saveProgress(const WatchProgress &progress, QUuid profileID, const QString &deviceID)
{
    connection().transaction([&](StoreConnection &db) {
        const QString key = progress.target.key();
        QList<WatchProgressRecord> rows = WatchProgressRecord::fetch(db, profileID, key);
        std::optional<Instant> latest;
        for (const WatchProgressRecord &row : rows) {
            // Looks at the rows of all devices, not just this one's. Dates that aren't finite are
            // left out, as no stamp could follow an infinite one.
            if (std::isfinite(row.updatedAt.secondsSince1970) && (!latest || *latest < row.updatedAt))
                latest = row.updatedAt;
        }
        // A date that is no finite number would hide the row from every read.
        const Instant given = std::isfinite(progress.updatedAt.secondsSince1970) ? progress.updatedAt : m_clock->now();
        WatchProgress stamped = progress;
        // The clear stamp counts here too: if the clock runs behind, progress saved just after a
        // clear would otherwise be dated before it and never show.
        stamped.updatedAt = nextUpdateStamp(given, { latest, progressClearedAt(profileID) });

        const auto owned = std::find_if(
            rows.begin(), rows.end(), [&](const WatchProgressRecord &row) { return row.deviceID == deviceID; });
        const auto unclaimed = std::find_if(
            rows.begin(), rows.end(), [](const WatchProgressRecord &row) { return row.deviceID.isEmpty(); });
        // The device's own row comes first, then one without a device, which it takes over, and
        // only then a new row. Repeated saves therefore reuse one row per key.
        if (owned != rows.end()) {
            // The first call takes the values into the record, the second writes the record to the
            // store.
            owned->update(stamped);
            owned->update(db);
        } else if (unclaimed != rows.end()) {
            unclaimed->deviceID = deviceID;
            unclaimed->update(stamped);
            unclaimed->update(db);
        } else {
            WatchProgressRecord::make(profileID, deviceID, stamped).insert(db);
        }
    });
}

void ProgressActor::setWatched(bool watched, const PlaybackTarget &target, QUuid profileID, const QString &deviceID)
{
    connection().transaction([&](StoreConnection &) {
        const QString key = target.key();
        // Read before the save, which resets the position. With 1200 of 5400 stored, the new row
        // holds position 0 and duration 5400; a key that is unknown or hidden by the clear stamp
        // gets duration 0.
        const QHash<QString, WatchProgress> known = progress(profileID, { key });
        const double duration = known.contains(key) ? known.value(key).duration : 0;
        saveProgress(WatchProgress(target, 0, duration, watched, m_clock->now()), profileID, deviceID);
    });
}

void ProgressActor::clearProgress(QUuid profileID)
{
    connection().transaction([&](StoreConnection &db) {
        db.prepare(QStringLiteral("DELETE FROM WatchProgressRecord WHERE profileID = ?"))
            .bind(0, UserDataValues::uuid(profileID))
            .exec();
        QList<ProfileRecord> records = ProfileRecord::fetch(db, profileID);
        std::optional<Instant> latest;
        for (const ProfileRecord &record : records) {
            if (record.progressClearedAt && (!latest || *latest < *record.progressClearedAt))
                latest = record.progressClearedAt;
        }
        // The latest stamp so far is passed in so that a clock running behind can't move the clear
        // point back.
        const Instant stamp = nextUpdateStamp(m_clock->now(), { latest });
        // The stamp goes on each row of the id, and it also hides older progress that reaches the
        // store after the delete. Without a profile row only the delete takes effect.
        for (ProfileRecord &record : records) {
            record.progressClearedAt = stamp;
            record.update(db);
        }
    });
}
