#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "Catalog" store: ChannelRecord, GroupRecord, CatalogStateRecord and
// ChannelNumbersRecord.
class CatalogSchema
{
public:
    CatalogSchema() = delete;

    static QString storeName() { return QStringLiteral("Catalog"); }
    static StoreSchema schema();
};
