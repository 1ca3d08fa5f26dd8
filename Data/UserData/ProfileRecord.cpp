/*
 * Maps rows of the ProfileRecord table to records and back, and records to profiles. The kind
 * stays plain text in the record, so a row of unknown kind can still be fetched, changed and
 * written back without losing it; only the step to a Profile refuses it. Reads and writes each go
 * through one helper that works by column number, so a new column needs a change in the column
 * list, both helpers and both write statements.
 */
#include "Data/UserData/ProfileRecord.h"

#include "Data/UserData/UserDataValues.h"

namespace {

const QString kColumns = QStringLiteral("rowid, id, name, kindRawValue, createdAt, lastChannelID, sourceFingerprint, "
                                        "lastChannelUpdatedAt, lastTimeshiftInstant, progressClearedAt");

QList<ProfileRecord> readRows(SqlStatement &row)
{
    QList<ProfileRecord> result;
    while (row.next()) {
        ProfileRecord record;
        record.rowID = row.int64(0);
        record.id = UserDataValues::uuid(row.blob(1));
        record.name = row.text(2);
        record.kindRawValue = row.text(3);
        record.createdAt = Instant(row.real(4));
        record.lastChannelID = row.optionalText(5);
        record.sourceFingerprint = row.optionalText(6);
        record.lastChannelUpdatedAt = UserDataValues::optionalInstant(row, 7);
        record.lastTimeshiftInstant = UserDataValues::optionalInstant(row, 8);
        record.progressClearedAt = UserDataValues::optionalInstant(row, 9);
        result.append(std::move(record));
    }
    return result;
}

// The indexes are one lower than in readRows, as rowid is not bound here: createdAt is column 4
// there and parameter 3 here.
void bindFields(SqlStatement &statement, const ProfileRecord &record)
{
    statement.bind(0, UserDataValues::uuid(record.id))
        .bind(1, record.name)
        .bind(2, record.kindRawValue)
        .bind(3, UserDataValues::instant(record.createdAt))
        .bind(4, record.lastChannelID)
        .bind(5, record.sourceFingerprint)
        .bind(6, UserDataValues::instant(record.lastChannelUpdatedAt))
        .bind(7, UserDataValues::instant(record.lastTimeshiftInstant))
        .bind(8, UserDataValues::instant(record.progressClearedAt));
}

} // namespace

// The resume point and the clear stamp start out empty, and rowID stays 0 until insert sets it.
ProfileRecord ProfileRecord::make(const Profile &profile, Instant now)
{
    ProfileRecord record;
    record.id = profile.id;
    record.name = profile.name;
    record.kindRawValue = kindText(profile.kind);
    record.createdAt = now;
    record.sourceFingerprint = profile.sourceFingerprint;
    return record;
}

QString ProfileRecord::kindText(ProfileKind kind)
{
    // Whatever isn't m3u is stored as "xtream", so a new ProfileKind needs its own text here and
    // its own branch in profile(); otherwise it would come back as xtream.
    return kind == ProfileKind::m3u ? QStringLiteral("m3u") : QStringLiteral("xtream");
}

std::optional<Profile> ProfileRecord::profile() const
{
    Profile result;
    // The comparison is exact and minds upper and lower case: "m3u" is accepted, "M3U" gives
    // nothing.
    if (kindRawValue == QLatin1String("xtream"))
        result.kind = ProfileKind::xtream;
    else if (kindRawValue == QLatin1String("m3u"))
        result.kind = ProfileKind::m3u;
    else
        return std::nullopt;
    result.id = id;
    result.name = name;
    result.sourceFingerprint = sourceFingerprint;
    return result;
}

QList<ProfileRecord> ProfileRecord::fetchAll(StoreConnection &db)
{
    // The rowid settles ties between equal createdAt values. ProfileActor::profiles depends on
    // this order, since it keeps the first row of each id.
    SqlStatement statement = db.prepare(
        QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM ProfileRecord ORDER BY createdAt, rowid"));
    statement.exec();
    return readRows(statement);
}

QList<ProfileRecord> ProfileRecord::fetch(StoreConnection &db, QUuid id, qint64 limit)
{
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM ProfileRecord WHERE id = ? ORDER BY createdAt, rowid LIMIT ?"));
    // SQLite reads a negative LIMIT as no limit, so the default 0 is bound as -1 and returns all
    // rows of the id, while 1 returns just the oldest.
    statement.bind(0, UserDataValues::uuid(id)).bind(1, limit > 0 ? limit : qint64(-1)).exec();
    return readRows(statement);
}

void ProfileRecord::insert(StoreConnection &db)
{
    SqlStatement statement
        = db.prepare(QStringLiteral("INSERT INTO ProfileRecord (id, name, kindRawValue, createdAt, lastChannelID, "
                                    "sourceFingerprint, lastChannelUpdatedAt, lastTimeshiftInstant, progressClearedAt) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    bindFields(statement, *this);
    statement.exec();
    // Has to follow the insert directly on the same connection, because another insert there would
    // replace the value.
    SqlStatement last = db.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.exec();
    rowID = last.next() ? last.int64(0) : 0;
}

void ProfileRecord::update(StoreConnection &db) const
{
    SqlStatement statement = db.prepare(
        QStringLiteral("UPDATE ProfileRecord SET id = ?, name = ?, kindRawValue = ?, createdAt = ?, lastChannelID = ?, "
                       "sourceFingerprint = ?, lastChannelUpdatedAt = ?, lastTimeshiftInstant = ?, "
                       "progressClearedAt = ? WHERE rowid = ?"));
    bindFields(statement, *this);
    // Follows parameters 0 to 8 from bindFields. Since all fields are written, a record read long
    // ago would put its old values back.
    statement.bind(9, rowID).exec();
}

void ProfileRecord::remove(StoreConnection &db) const
{
    db.prepare(QStringLiteral("DELETE FROM ProfileRecord WHERE rowid = ?")).bind(0, rowID).exec();
}
