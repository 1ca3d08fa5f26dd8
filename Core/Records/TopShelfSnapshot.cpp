/*
 * Reads and writes the outer object of the shelf file and leaves each entry to TopShelfItem.
 */
#include "Core/Records/TopShelfSnapshot.h"

TopShelfSnapshot TopShelfSnapshot::readJson(const Json::ObjectReader &json)
{
    return TopShelfSnapshot {
        .items = json.requiredArray(QStringLiteral("items")).mapObjects(&TopShelfItem::readJson),
        .updatedAt = json.requiredInstantIso8601(QStringLiteral("updatedAt")),
    };
}

void TopShelfSnapshot::writeJson(Json::ObjectWriter &json) const
{
    // The date is written in whole seconds, so a fraction of a second in updatedAt does not
    // survive a round trip.
    json.setObjectArray(QStringLiteral("items"), items,
            [](Json::ObjectWriter &element, const TopShelfItem &item) { item.writeJson(element); })
        .setInstantIso8601(QStringLiteral("updatedAt"), updatedAt);
}
