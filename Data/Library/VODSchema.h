#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "VOD" store: VODRecord, VODGroupRecord and VODStateRecord.
class VODSchema
{
public:
    VODSchema() = delete;

    static QString storeName() { return QStringLiteral("VOD"); }
    static StoreSchema schema();
};
