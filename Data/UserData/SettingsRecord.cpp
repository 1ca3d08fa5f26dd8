/*
 * Maps settings documents between AppSettings, their compact JSON and rows of the SettingsRecord
 * table. Queries hand the JSON over undecoded, so a document that does not parse still arrives as
 * a row and fails only once settings() is called on it. insert() fills rowID, and update() and
 * remove() find their row by that number alone, so they need a record that was fetched or inserted
 * before.
 */
#include "Data/UserData/SettingsRecord.h"

#include "Core/Runtime/JsonError.h"
#include "Data/UserData/UserDataValues.h"

namespace {

QList<SettingsRecord> readRows(SqlStatement &row)
{
    QList<SettingsRecord> result;
    while (row.next()) {
        SettingsRecord record;
        record.rowID = row.int64(0);
        record.key = row.text(1);
        record.json = row.blob(2);
        record.updatedAt = Instant(row.real(3));
        result.append(std::move(record));
    }
    return result;
}

} // namespace

AppSettings SettingsRecord::settings() const
{
    return AppSettings::readJson(Json::ObjectReader(Json::parseObject(json)));
}

std::optional<AppSettings> SettingsRecord::readableSettings() const
{
    // Only JsonError turns into an empty result; any other exception still reaches the caller.
    try {
        return settings();
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

QByteArray SettingsRecord::encode(const AppSettings &settings)
{
    Json::ObjectWriter writer;
    settings.writeJson(writer);
    return Json::serialize(writer.object(), Json::Format::compact);
}

QList<SettingsRecord> SettingsRecord::fetch(StoreConnection &db, const QString &key)
{
    SqlStatement statement = db.prepare(QStringLiteral(
        "SELECT rowid, key, json, updatedAt FROM SettingsRecord WHERE key = ? ORDER BY updatedAt DESC, rowid"));
    statement.bind(0, key).exec();
    return readRows(statement);
}

QList<SettingsRecord> SettingsRecord::fetchAll(StoreConnection &db)
{
    SqlStatement statement
        = db.prepare(QStringLiteral("SELECT rowid, key, json, updatedAt FROM SettingsRecord ORDER BY rowid"));
    statement.exec();
    return readRows(statement);
}

void SettingsRecord::insert(StoreConnection &db)
{
    SqlStatement statement
        = db.prepare(QStringLiteral("INSERT INTO SettingsRecord (key, json, updatedAt) VALUES (?, ?, ?)"));
    statement.bind(0, key).bind(1, json).bind(2, UserDataValues::instant(updatedAt)).exec();
    // SQLite keeps this number per connection and the next insert replaces it, so it is asked for
    // on the same connection straight after the insert.
    SqlStatement last = db.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.exec();
    rowID = last.next() ? last.int64(0) : 0;
}

void SettingsRecord::update(StoreConnection &db) const
{
    // When no row has this rowid, the statement changes nothing and SQLite reports no error.
    db.prepare(QStringLiteral("UPDATE SettingsRecord SET key = ?, json = ?, updatedAt = ? WHERE rowid = ?"))
        .bind(0, key)
        .bind(1, json)
        .bind(2, UserDataValues::instant(updatedAt))
        .bind(3, rowID)
        .exec();
}

void SettingsRecord::remove(StoreConnection &db) const
{
    db.prepare(QStringLiteral("DELETE FROM SettingsRecord WHERE rowid = ?")).bind(0, rowID).exec();
}
