#include "Data/Catalog/CatalogSchema.h"

StoreSchema CatalogSchema::schema()
{
    StoreSchema schema;
    schema.storeName = storeName();
    // Profiles are 16-byte UUIDs, imports small integers: rows number in the millions.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE ChannelRecord ("
                       "profileID BLOB NOT NULL, importID INTEGER NOT NULL, channelID TEXT NOT NULL, "
                       "name TEXT NOT NULL, xtreamStreamID INTEGER, urlString TEXT, logoURLString TEXT, "
                       "groupName TEXT NOT NULL, epgChannelID TEXT, archiveDays INTEGER, catchupType TEXT, "
                       "catchupTemplate TEXT, sortIndex INTEGER NOT NULL, foldedName TEXT NOT NULL)"),
        // sortIndex completes the group index so that a group's first rows come without a sort.
        QStringLiteral(
            "CREATE INDEX ChannelRecordByGroup ON ChannelRecord (profileID, importID, groupName, sortIndex)"),
        QStringLiteral("CREATE INDEX ChannelRecordByChannel ON ChannelRecord (profileID, importID, channelID)"),
        // Name searches walk the import in stream order and stop at their limit; the folded
        // name in the index spares reading the rows that do not match.
        QStringLiteral(
            "CREATE INDEX ChannelRecordByPosition ON ChannelRecord (profileID, importID, sortIndex, foldedName)"),
        // The guide lookups (every guide id of the catalog, the first channel per guide id)
        // would otherwise read the whole import for each id.
        QStringLiteral(
            "CREATE INDEX ChannelRecordByGuideChannel ON ChannelRecord (profileID, importID, epgChannelID, sortIndex)"),
        QStringLiteral(
            "CREATE TABLE GroupRecord ("
            "profileID BLOB NOT NULL, name TEXT NOT NULL, channelCount INTEGER NOT NULL, sortIndex INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE CatalogStateRecord ("
                       "profileID BLOB NOT NULL, importID INTEGER NOT NULL, updatedAt REAL NOT NULL)"),
        QStringLiteral("CREATE TABLE ChannelNumbersRecord (profileID BLOB NOT NULL, data BLOB NOT NULL)"),
    });
    // Hand edits of single numbers since the map was last written whole, applied over it in
    // insertion order: an edit then writes two rows instead of the whole map of a large catalog.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE ChannelNumberEdit (profileID BLOB NOT NULL, channelID TEXT NOT NULL, "
                       "number INTEGER NOT NULL)"),
        QStringLiteral("CREATE INDEX ChannelNumberEditByProfile ON ChannelNumberEdit (profileID)"),
    });
    return schema;
}
