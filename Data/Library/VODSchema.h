#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "VOD" store: the items of every import in a table of its own (VODTableRecord
// names them), VODRecord, which holds the items stored before imports had tables of their own
// until the next import of their profile and kind, VODGroupRecord and VODStateRecord.
class VODSchema
{
public:
    VODSchema() = delete;

    static QString storeName() { return QStringLiteral("VOD"); }
    static StoreSchema schema();

    // The items stored before imports had tables of their own.
    static QString sharedTable() { return QStringLiteral("VODRecord"); }
    // An import's table: made of the import's number, never of outside text.
    static QString importTable(qint64 importID);
    // The import table with the columns of VODRecord, and no index yet.
    static QString createTable(const QString &table);
    // Its indexes, named after it, on the columns of those of VODRecord.
    static QStringList createIndexes(const QString &table);
    // The index that walks a table's items in stream order with their folded names.
    static QString byPosition(const QString &table) { return table + QStringLiteral("ByPosition"); }
};
