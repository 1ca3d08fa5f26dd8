/*
 * Maps preferences to rows of the PreferenceRecord table and back. The reads share one column list
 * and one row reader, the writes share one binder, so the SQL text and the indexes in the helpers
 * have to change together. A record has no row until insert stores it and learns its rowid; update
 * and remove then go by that rowid and not by profile and key, so they touch one row even where
 * two carry the same key. No transaction is opened here, so a caller has to wrap steps that belong
 * together in one.
 */
#include "Data/UserData/PreferenceRecord.h"

#include "Data/UserData/UserDataValues.h"

namespace {

// readRows picks these columns by number, from rowid as 0 to updatedAt as 8; a column put in the
// middle shifts each index after it.
const QString kColumns
    = QStringLiteral("rowid, profileID, key, isFavorite, favoriteOrder, isHidden, customName, sortIndex, updatedAt");

QList<PreferenceRecord> readRows(SqlStatement &row)
{
    QList<PreferenceRecord> result;
    while (row.next()) {
        PreferenceRecord record;
        record.rowID = row.int64(0);
        record.profileID = UserDataValues::uuid(row.blob(1));
        record.key = row.text(2);
        record.isFavorite = row.int64(3) != 0;
        record.favoriteOrder = row.int64(4);
        record.isHidden = row.int64(5) != 0;
        record.customName = row.optionalText(6);
        record.sortIndex = row.optionalInt64(7);
        record.updatedAt = Instant(row.real(8));
        result.append(std::move(record));
    }
    return result;
}

// The indexes are one lower than in readRows because rowid is left out: key is column 2 there and
// parameter 1 here. INSERT and UPDATE must name their columns in this order.
void bindFields(SqlStatement &statement, const PreferenceRecord &record)
{
    statement.bind(0, UserDataValues::uuid(record.profileID))
        .bind(1, record.key)
        .bind(2, qint64(record.isFavorite))
        .bind(3, record.favoriteOrder)
        .bind(4, qint64(record.isHidden))
        .bind(5, record.customName)
        .bind(6, record.sortIndex)
        .bind(7, UserDataValues::instant(record.updatedAt));
}

} // namespace

PreferenceRecord PreferenceRecord::make(QUuid profileID, const Preference &preference, Instant now)
{
    PreferenceRecord record;
    record.profileID = profileID;
    record.key = preference.key;
    record.apply(preference, now);
    return record;
}

// Sets updatedAt even when no value differs, and changes only the record in memory until insert or
// update is called.
void PreferenceRecord::apply(const Preference &preference, Instant now)
{
    isFavorite = preference.isFavorite;
    favoriteOrder = preference.favoriteOrder;
    isHidden = preference.isHidden;
    customName = preference.customName;
    sortIndex = preference.sortIndex;
    updatedAt = now;
}

Preference PreferenceRecord::preference() const
{
    Preference result;
    result.key = key;
    result.isFavorite = isFavorite;
    result.favoriteOrder = favoriteOrder;
    result.isHidden = isHidden;
    result.customName = customName;
    result.sortIndex = sortIndex;
    return result;
}

QList<PreferenceRecord> PreferenceRecord::fetch(StoreConnection &db, std::optional<QUuid> profileID)
{
    if (!profileID) {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM PreferenceRecord ORDER BY rowid"));
        statement.exec();
        return readRows(statement);
    }
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM PreferenceRecord WHERE profileID = ? ORDER BY rowid"));
    statement.bind(0, UserDataValues::uuid(*profileID)).exec();
    return readRows(statement);
}

std::optional<PreferenceRecord> PreferenceRecord::fetchFirst(StoreConnection &db, QUuid profileID, const QString &key)
{
    // The lowest rowid wins, whatever updatedAt says: of rows 4 and 9 with the same key, row 4 is
    // returned.
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM PreferenceRecord WHERE profileID = ? AND key = ? ORDER BY rowid LIMIT 1"));
    statement.bind(0, UserDataValues::uuid(profileID)).bind(1, key).exec();
    QList<PreferenceRecord> rows = readRows(statement);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

void PreferenceRecord::insert(StoreConnection &db)
{
    SqlStatement statement = db.prepare(
        QStringLiteral("INSERT INTO PreferenceRecord (profileID, key, isFavorite, favoriteOrder, isHidden, "
                       "customName, sortIndex, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    bindFields(statement, *this);
    statement.exec();
    // SQLite keeps this value per connection, so it has to be asked on the same db before another
    // insert runs there.
    SqlStatement last = db.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.exec();
    rowID = last.next() ? last.int64(0) : 0;
}

void PreferenceRecord::update(StoreConnection &db) const
{
    SqlStatement statement = db.prepare(
        QStringLiteral("UPDATE PreferenceRecord SET profileID = ?, key = ?, isFavorite = ?, favoriteOrder = ?, "
                       "isHidden = ?, customName = ?, sortIndex = ?, updatedAt = ? WHERE rowid = ?"));
    bindFields(statement, *this);
    // bindFields fills parameters 0 to 7, which leaves 8 for the rowid. If no row has it, the
    // statement changes nothing and SQL reports no error.
    statement.bind(8, rowID).exec();
}

void PreferenceRecord::remove(StoreConnection &db) const
{
    db.prepare(QStringLiteral("DELETE FROM PreferenceRecord WHERE rowid = ?")).bind(0, rowID).exec();
}
