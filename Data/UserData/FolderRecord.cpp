/*
 * Maps folder rows to FolderRecord values and back with SQL on the connection the caller passes
 * in. Reads select kColumns and go through readRows, which decodes by position; writes go through
 * bindFields, which binds by position too, so the column lists, both helpers and the SQL texts
 * must change together. Nothing here opens a transaction, so a caller that reads and then writes
 * has to wrap both. A record gets its rowID from a fetch or from insert, and update needs it to
 * find its row.
 */
#include "Data/UserData/FolderRecord.h"

#include "Data/Store/StoreError.h"
#include "Data/UserData/UserDataSchema.h"
#include "Data/UserData/UserDataValues.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The position of each name here is the index readRows uses, so rowid is 0 and updatedAt is 6.
const QString kColumns = QStringLiteral("rowid, profileID, folderID, name, sortIndex, channelIDs, updatedAt");

QList<FolderRecord> readRows(SqlStatement &row)
{
    QList<FolderRecord> result;
    while (row.next()) {
        // Decoding comes first, so an unreadable row is dropped before a record is built and the
        // other rows still come through.
        std::optional<QStringList> channelIDs = FolderRecord::decodeChannelIDs(row.blob(5));
        if (!channelIDs)
            continue;
        FolderRecord record;
        record.rowID = row.int64(0);
        record.profileID = UserDataValues::uuid(row.blob(1));
        record.folderID = UserDataValues::uuid(row.blob(2));
        record.name = row.text(3);
        record.sortIndex = row.int64(4);
        record.channelIDs = std::move(*channelIDs);
        record.updatedAt = Instant(row.real(6));
        result.append(std::move(record));
    }
    return result;
}

void bindFields(SqlStatement &statement, const FolderRecord &record)
{
    // Covers indexes 0 to 5 in the order both INSERT and UPDATE list their placeholders; index 6
    // stays free for the rowid of an UPDATE.
    statement.bind(0, UserDataValues::uuid(record.profileID))
        .bind(1, UserDataValues::uuid(record.folderID))
        .bind(2, record.name)
        .bind(3, record.sortIndex)
        .bind(4, FolderRecord::encodeChannelIDs(record.channelIDs))
        .bind(5, UserDataValues::instant(record.updatedAt));
}

} // namespace

FolderRecord FolderRecord::make(QUuid profileID, const ChannelFolder &folder, qint64 sortIndex, Instant now)
{
    FolderRecord record;
    record.profileID = profileID;
    record.folderID = folder.id;
    record.sortIndex = sortIndex;
    // Fills in name, channel ids and timestamp; rowID stays 0 until insert sets it.
    record.apply(folder, now);
    return record;
}

void FolderRecord::apply(const ChannelFolder &folder, Instant now)
{
    name = folder.name;
    channelIDs = folder.channelIDs;
    updatedAt = now;
}

ChannelFolder FolderRecord::folder() const
{
    return ChannelFolder { folderID, name, channelIDs };
}

QByteArray FolderRecord::encodeChannelIDs(const QStringList &channelIDs)
{
    QJsonArray array;
    for (const QString &id : channelIDs) {
        if (!id.isValidUtf16())
            throw StoreError(StoreError::Case::encodingFailed, UserDataSchema::storeName(),
                QStringLiteral("writing the channels of a folder"));
        array.append(id);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> FolderRecord::decodeChannelIDs(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A stored empty array reads as an empty list, while empty data is a parse error and gives
    // nothing.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &value : document.array()) {
        // One foreign element rejects the whole list, so a caller cannot take a shortened list for
        // the full one and write it back.
        if (!value.isString())
            return std::nullopt;
        result.append(value.toString());
    }
    return result;
}

QList<FolderRecord> FolderRecord::fetch(StoreConnection &db, std::optional<QUuid> profileID)
{
    if (!profileID) {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM FolderRecord ORDER BY sortIndex, rowid"));
        statement.exec();
        return readRows(statement);
    }
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM FolderRecord WHERE profileID = ? ORDER BY sortIndex, rowid"));
    statement.bind(0, UserDataValues::uuid(*profileID)).exec();
    return readRows(statement);
}

std::optional<FolderRecord> FolderRecord::fetchFirst(StoreConnection &db, QUuid profileID, QUuid folderID)
{
    SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kColumns
        + QStringLiteral(" FROM FolderRecord WHERE profileID = ? AND folderID = ? ORDER BY rowid"));
    statement.bind(0, UserDataValues::uuid(profileID)).bind(1, UserDataValues::uuid(folderID)).exec();
    // Unreadable rows are dropped before the first is taken: if rowid 3 does not decode and rowid
    // 8 does, 8 is returned.
    QList<FolderRecord> rows = readRows(statement);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.takeFirst();
}

void FolderRecord::insert(StoreConnection &db)
{
    SqlStatement statement = db.prepare(QStringLiteral("INSERT INTO FolderRecord (profileID, folderID, name, "
                                                       "sortIndex, channelIDs, updatedAt) VALUES (?, ?, ?, ?, ?, ?)"));
    bindFields(statement, *this);
    statement.exec();
    // SQLite keeps this value per connection, so it must be read before another insert runs on db.
    SqlStatement last = db.prepare(QStringLiteral("SELECT last_insert_rowid()"));
    last.exec();
    rowID = last.next() ? last.int64(0) : 0;
}

void FolderRecord::update(StoreConnection &db) const
{
    SqlStatement statement = db.prepare(QStringLiteral("UPDATE FolderRecord SET profileID = ?, folderID = ?, name = ?, "
                                                       "sortIndex = ?, channelIDs = ?, updatedAt = ? WHERE rowid = ?"));
    bindFields(statement, *this);
    statement.bind(6, rowID).exec();
}
