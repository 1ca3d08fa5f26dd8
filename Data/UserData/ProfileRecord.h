#pragma once

#include "Core/Records/Profile.h"
#include "Core/Runtime/Instant.h"
#include "Data/Store/StoreConnection.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

// One row of ProfileRecord: a profile with its live resume point and its progress clear stamp.
// Two rows may carry one id (made on two devices before they met); the oldest counts.
struct ProfileRecord
{
    // The row's own identity in the store; 0 for a record not yet inserted.
    qint64 rowID = 0;
    QUuid id;
    QString name;
    QString kindRawValue = QStringLiteral("xtream");
    Instant createdAt;
    std::optional<QString> lastChannelID;
    std::optional<QString> sourceFingerprint;
    std::optional<Instant> lastChannelUpdatedAt;
    std::optional<Instant> lastTimeshiftInstant;
    // Progress rows dated at or before it no longer count.
    std::optional<Instant> progressClearedAt;

    // A new record for the profile, created now.
    static ProfileRecord make(const Profile &profile, Instant now);
    static QString kindText(ProfileKind kind);

    // Nothing for a kind text that is neither "xtream" nor "m3u".
    std::optional<Profile> profile() const;

    // Every row, oldest first (rows of equal age in the order they were written).
    static QList<ProfileRecord> fetchAll(StoreConnection &db);
    // The rows of one id, oldest first; at most `limit` of them when it is positive.
    static QList<ProfileRecord> fetch(StoreConnection &db, QUuid id, qint64 limit = 0);

    void insert(StoreConnection &db);
    // Writes every field back to the row.
    void update(StoreConnection &db) const;
    void remove(StoreConnection &db) const;
};
