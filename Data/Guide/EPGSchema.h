#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "EPG" store: ProgrammeRecord and EPGStateRecord.
class EPGSchema
{
public:
    EPGSchema() = delete;

    static QString storeName() { return QStringLiteral("EPG"); }
    static StoreSchema schema();
};
