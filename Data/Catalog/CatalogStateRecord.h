#pragma once

#include "Core/Runtime/Instant.h"

#include <QUuid>

// Names a profile's current import: the last one that completed, and when.
struct CatalogStateRecord
{
    QUuid profileID;
    qint64 importID = 0;
    Instant updatedAt;

    friend bool operator==(const CatalogStateRecord &, const CatalogStateRecord &) = default;
};
