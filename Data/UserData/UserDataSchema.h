#pragma once

#include "Data/Store/StoreSchema.h"

// The tables of the "UserData" store: ProfileRecord, WatchProgressRecord, SettingsRecord,
// PreferenceRecord and FolderRecord.
//
// Rows of one key may come twice (two devices made them before they met), so no table has a
// uniqueness constraint: each operation says how it copes. Every column that is not optional has
// a default, so that a row written by an older or newer version still reads.
class UserDataSchema
{
public:
    UserDataSchema() = delete;

    static QString storeName() { return QStringLiteral("UserData"); }
    static StoreSchema schema();
};
