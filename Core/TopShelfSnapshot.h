#pragma once

#include "Core/Instant.h"
#include "Core/TopShelfItem.h"

#include <QList>

// The continue-watching shelf as published to the shelf file "topshelf.json".
struct TopShelfSnapshot
{
    // In shelf order.
    QList<TopShelfItem> items;
    // When the snapshot was made.
    Instant updatedAt;

    friend bool operator==(const TopShelfSnapshot &, const TopShelfSnapshot &) = default;
};
