/*
 * Builds the store's schema as a single step: a list of SQL statements in which each table comes
 * before the index on it. No table declares an INTEGER PRIMARY KEY, so the records address their
 * rows by SQLite's implicit rowid. SQLite may renumber such rowids on VACUUM, which makes them
 * unfit as lasting identities. A column added here also has to be added to the SELECT, INSERT and
 * UPDATE texts of its record, which name their columns one by one.
 */
#include "Data/UserData/UserDataSchema.h"

StoreSchema UserDataSchema::schema()
{
    // Instants are seconds since 1970 as REAL; "now" for a default is written the same way.
    // UUIDs are their 16 bytes. The indexes serve the lookups by profile and key; none of them is
    // unique.
    StoreSchema schema;
    schema.storeName = storeName();
    // The date default turns days into seconds: 2440587.5 is the Julian day on which 1970 began in
    // UTC, so a moment half a day later gives 0.5 * 86400 = 43200. SQLite evaluates a default in
    // parentheses for each inserted row, so rows without an id get different random ones. The
    // declared types are affinities and no strict checks: text that is no number stays text in a
    // REAL column, and readers have to expect that. SettingsRecord has no index, so a lookup by
    // its key scans the table.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE ProfileRecord ("
                       "id BLOB NOT NULL DEFAULT (randomblob(16)), name TEXT NOT NULL DEFAULT '', "
                       "kindRawValue TEXT NOT NULL DEFAULT 'xtream', "
                       "createdAt REAL NOT NULL DEFAULT ((julianday('now') - 2440587.5) * 86400.0), "
                       "lastChannelID TEXT, sourceFingerprint TEXT, lastChannelUpdatedAt REAL, "
                       "lastTimeshiftInstant REAL, progressClearedAt REAL)"),
        QStringLiteral("CREATE INDEX ProfileRecordByID ON ProfileRecord (id, createdAt)"),
        QStringLiteral("CREATE TABLE WatchProgressRecord ("
                       "profileID BLOB NOT NULL DEFAULT (randomblob(16)), key TEXT NOT NULL DEFAULT '', "
                       "deviceID TEXT NOT NULL DEFAULT '', kindRawValue TEXT NOT NULL DEFAULT 'movie', "
                       "streamID INTEGER NOT NULL DEFAULT 0, containerExtension TEXT NOT NULL DEFAULT 'mp4', "
                       "title TEXT NOT NULL DEFAULT '', subtitle TEXT, posterURLString TEXT, seriesID INTEGER, "
                       "seasonNumber INTEGER, episodeNumber INTEGER, groupName TEXT, seriesName TEXT, "
                       "directURLString TEXT, position REAL NOT NULL DEFAULT 0, duration REAL NOT NULL DEFAULT 0, "
                       "watched INTEGER NOT NULL DEFAULT 0, "
                       "updatedAt REAL NOT NULL DEFAULT ((julianday('now') - 2440587.5) * 86400.0))"),
        // Date and device in the index decide between the rows of one key without reading them.
        QStringLiteral(
            "CREATE INDEX WatchProgressRecordByKey ON WatchProgressRecord (profileID, key, updatedAt, deviceID)"),
        QStringLiteral("CREATE TABLE SettingsRecord ("
                       "key TEXT NOT NULL DEFAULT '', json BLOB NOT NULL DEFAULT x'', "
                       "updatedAt REAL NOT NULL DEFAULT ((julianday('now') - 2440587.5) * 86400.0))"),
        QStringLiteral("CREATE TABLE PreferenceRecord ("
                       "profileID BLOB NOT NULL DEFAULT (randomblob(16)), key TEXT NOT NULL DEFAULT '', "
                       "isFavorite INTEGER NOT NULL DEFAULT 0, favoriteOrder INTEGER NOT NULL DEFAULT 0, "
                       "isHidden INTEGER NOT NULL DEFAULT 0, customName TEXT, sortIndex INTEGER, "
                       "updatedAt REAL NOT NULL DEFAULT ((julianday('now') - 2440587.5) * 86400.0))"),
        QStringLiteral("CREATE INDEX PreferenceRecordByKey ON PreferenceRecord (profileID, key)"),
        QStringLiteral("CREATE TABLE FolderRecord ("
                       "profileID BLOB NOT NULL DEFAULT (randomblob(16)), "
                       "folderID BLOB NOT NULL DEFAULT (randomblob(16)), name TEXT NOT NULL DEFAULT '', "
                       "sortIndex INTEGER NOT NULL DEFAULT 0, channelIDs BLOB NOT NULL DEFAULT x'5b5d', "
                       "updatedAt REAL NOT NULL DEFAULT ((julianday('now') - 2440587.5) * 86400.0))"),
        QStringLiteral("CREATE INDEX FolderRecordByProfile ON FolderRecord (profileID, sortIndex)"),
    });
    return schema;
}
