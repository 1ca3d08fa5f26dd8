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
    // Each import writes a table of its own, without indexes while its rows arrive, and builds
    // them once it has all of them: building the four indexes over a finished table is several
    // times faster than keeping them up to date row by row. This table names the import tables
    // and their profiles, so that a killed import's table is found again. The catalog stored
    // before stays in ChannelRecord and is read from there until the profile's next import.
    schema.steps.append(QStringList {
        QStringLiteral("CREATE TABLE ChannelTableRecord (importID INTEGER PRIMARY KEY, profileID BLOB NOT NULL)"),
    });
    return schema;
}

QString CatalogSchema::importTable(qint64 importID)
{
    return QStringLiteral("ChannelRecord_%1").arg(importID);
}

QString CatalogSchema::createTable(const QString &table)
{
    return QStringLiteral("CREATE TABLE %1 ("
                          "profileID BLOB NOT NULL, importID INTEGER NOT NULL, channelID TEXT NOT NULL, "
                          "name TEXT NOT NULL, xtreamStreamID INTEGER, urlString TEXT, logoURLString TEXT, "
                          "groupName TEXT NOT NULL, epgChannelID TEXT, archiveDays INTEGER, catchupType TEXT, "
                          "catchupTemplate TEXT, sortIndex INTEGER NOT NULL, foldedName TEXT NOT NULL)")
        .arg(table);
}

QStringList CatalogSchema::createIndexes(const QString &table)
{
    return {
        QStringLiteral("CREATE INDEX %1ByGroup ON %1 (profileID, importID, groupName, sortIndex)").arg(table),
        QStringLiteral("CREATE INDEX %1ByChannel ON %1 (profileID, importID, channelID)").arg(table),
        QStringLiteral("CREATE INDEX %1ByPosition ON %1 (profileID, importID, sortIndex, foldedName)").arg(table),
        QStringLiteral("CREATE INDEX %1ByGuideChannel ON %1 (profileID, importID, epgChannelID, sortIndex)").arg(table),
    };
}
