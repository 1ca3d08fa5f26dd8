#pragma once

#include <QStringList>

// What a restore did with the profiles of a backup file, for the message after it.
struct RestoreSummary
{
    // Per backup profile that found a profile here, that profile's name as this device shows it,
    // in file order; a name stands twice when two backup profiles went into one profile.
    QStringList restoredProfiles;
    // The names, as the file has them, of the backup profiles that found none, in file order.
    QStringList skippedProfiles;

    friend bool operator==(const RestoreSummary &, const RestoreSummary &) = default;
};
