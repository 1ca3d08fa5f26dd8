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
    return schema;
}
