#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "EPG" store: EPGStateRecord, the programmes of every import in a table of its
// own (ProgrammeTableRecord names them), and ProgrammeRecord, which holds the guides stored before
// imports had tables of their own until each profile's next import.
class EPGSchema
{
public:
    EPGSchema() = delete;

    static QString storeName() { return QStringLiteral("EPG"); }
    static StoreSchema schema();

    // The guide stored before imports had tables of their own.
    static QString sharedTable() { return QStringLiteral("ProgrammeRecord"); }
    // An import's table: made of the import's number, never of outside text.
    static QString importTable(qint64 importID);
    // The import table with the columns of ProgrammeRecord, and no index yet.
    static QString createTable(const QString &table);
    // The indexes of a programme table, named after it: table + "ByChannel" and table + "ByStart",
    // the same columns as those of ProgrammeRecord.
    static QStringList createIndexes(const QString &table);
    static QString byChannel(const QString &table) { return table + QStringLiteral("ByChannel"); }
    static QString byStart(const QString &table) { return table + QStringLiteral("ByStart"); }
};
