#pragma once

#include "Core/Records/TopShelfItem.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"

#include <QList>

// The continue-watching shelf as published to the shelf file "topshelf.json".
struct TopShelfSnapshot
{
    // In shelf order.
    QList<TopShelfItem> items;
    // When the snapshot was made.
    Instant updatedAt;

    // The shelf file: "items" and "updatedAt" as ISO 8601 text in whole seconds, both required.
    static TopShelfSnapshot readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const TopShelfSnapshot &, const TopShelfSnapshot &) = default;
};
