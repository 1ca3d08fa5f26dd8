#pragma once

#include <QString>

// Where a store lives. The composition root passes a name and leaves the folder empty, which
// means the program's data folder; tests pass a folder of their own or keep the store in memory.
struct StoreConfiguration
{
    QString name;
    // Rows live only as long as the process; nothing is written to disk.
    bool inMemory = false;
    QString folder;
};
