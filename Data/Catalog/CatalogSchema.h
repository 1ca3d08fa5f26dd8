#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "Catalog" store: the channels of every import in a table of its own
// (ChannelTableRecord names them), ChannelRecord, which holds the catalogs stored before imports
// had tables of their own until each profile's next import, GroupRecord, CatalogStateRecord,
// ChannelNumbersRecord and ChannelNumberEdit.
class CatalogSchema
{
public:
    CatalogSchema() = delete;

    static QString storeName() { return QStringLiteral("Catalog"); }
    static StoreSchema schema();

    // The catalog stored before imports had tables of their own.
    static QString sharedTable() { return QStringLiteral("ChannelRecord"); }
    // An import's table: made of the import's number, never of outside text.
    static QString importTable(qint64 importID);
    // The import table with the columns of ChannelRecord, and no index yet.
    static QString createTable(const QString &table);
    // Its indexes, named after it, on the columns of those of ChannelRecord.
    static QStringList createIndexes(const QString &table);
};
