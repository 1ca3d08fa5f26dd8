#pragma once

#include "Network/M3U/M3UHeader.h"

#include <QtGlobal>

// What one run of the parser over a playlist found besides its entries.
struct M3UParseResult
{
    M3UHeader header;
    // Entries handed to the callback and accepted by it.
    qint64 entryCount = 0;
    // Address lines that did not become an entry.
    qint64 skippedCount = 0;

    friend bool operator==(const M3UParseResult &, const M3UParseResult &) = default;
};
