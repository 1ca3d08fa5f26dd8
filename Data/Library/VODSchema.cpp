#include "Data/Library/VODSchema.h"

StoreSchema VODSchema::schema()
{
    StoreSchema schema;
    schema.storeName = storeName();
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE VODRecord ("
                       "profileID BLOB NOT NULL, kindRawValue TEXT NOT NULL, importID INTEGER NOT NULL, "
                       "sourceID INTEGER NOT NULL, name TEXT NOT NULL, posterURLString TEXT, groupName TEXT NOT NULL, "
                       "rating REAL, year TEXT, containerExtension TEXT, addedAt REAL, streamURLString TEXT, "
                       "seasonsJSON BLOB, sortIndex INTEGER NOT NULL, foldedName TEXT NOT NULL)"),
        // sortIndex completes the group index so that a group's first rows come without a sort.
        QStringLiteral("CREATE INDEX VODRecordByGroup ON VODRecord (profileID, kindRawValue, importID, groupName, "
                       "sortIndex)"),
        // Name searches walk the import in stream order and stop at their limit; the folded name
        // in the index spares reading the rows that do not match.
        QStringLiteral("CREATE INDEX VODRecordByPosition ON VODRecord (profileID, kindRawValue, importID, sortIndex, "
                       "foldedName)"),
        QStringLiteral("CREATE INDEX VODRecordBySource ON VODRecord (profileID, kindRawValue, importID, sourceID)"),
        QStringLiteral("CREATE INDEX VODRecordByAdded ON VODRecord (profileID, kindRawValue, importID, "
                       "addedAt DESC, sortIndex)"),
        QStringLiteral("CREATE TABLE VODGroupRecord (profileID BLOB NOT NULL, kindRawValue TEXT NOT NULL, "
                       "name TEXT NOT NULL, itemCount INTEGER NOT NULL, sortIndex INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE VODStateRecord (profileID BLOB NOT NULL, kindRawValue TEXT NOT NULL, "
                       "importID INTEGER NOT NULL, updatedAt REAL NOT NULL)"),
    });
    // Each import writes a table of its own, without indexes while its items arrive, and builds
    // them once it has all of them: building the four indexes over a finished table is several
    // times faster than keeping them up to date row by row. This table names the import tables
    // with their profiles and kinds, so that a failed or killed import's table is found again.
    // The items stored before stay in VODRecord and are read from there until the next import of
    // their profile and kind.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE VODTableRecord (importID INTEGER PRIMARY KEY, profileID BLOB NOT NULL, "
                       "kindRawValue TEXT NOT NULL)"),
    });
    return schema;
}

QString VODSchema::importTable(qint64 importID)
{
    return QStringLiteral("VODRecord_%1").arg(importID);
}

QString VODSchema::createTable(const QString &table)
{
    return QStringLiteral(
        "CREATE TABLE %1 ("
        "profileID BLOB NOT NULL, kindRawValue TEXT NOT NULL, importID INTEGER NOT NULL, "
        "sourceID INTEGER NOT NULL, name TEXT NOT NULL, posterURLString TEXT, groupName TEXT NOT NULL, "
        "rating REAL, year TEXT, containerExtension TEXT, addedAt REAL, streamURLString TEXT, "
        "seasonsJSON BLOB, sortIndex INTEGER NOT NULL, foldedName TEXT NOT NULL)")
        .arg(table);
}

QStringList VODSchema::createIndexes(const QString &table)
{
    return {
        QStringLiteral("CREATE INDEX %1ByGroup ON %1 (profileID, kindRawValue, importID, groupName, sortIndex)")
            .arg(table),
        QStringLiteral("CREATE INDEX %1 ON %2 (profileID, kindRawValue, importID, sortIndex, foldedName)")
            .arg(byPosition(table), table),
        QStringLiteral("CREATE INDEX %1BySource ON %1 (profileID, kindRawValue, importID, sourceID)").arg(table),
        QStringLiteral("CREATE INDEX %1ByAdded ON %1 (profileID, kindRawValue, importID, addedAt DESC, sortIndex)")
            .arg(table),
    };
}
