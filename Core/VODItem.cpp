/*
 * Builds an item's text id and hashes the item field by field.
 */
#include "Core/VODItem.h"

#include "Core/RecordHasher.h"

QString VODItem::id() const
{
    // Source number 7 gives the kind's raw value followed by "-7", keeping the kind in the id.
    return kind.rawValue() + u'-' + QString::number(sourceID);
}

size_t qHash(const VODItem &item, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(item.kind)
        .add(item.sourceID)
        .add(item.name)
        .add(item.posterURL)
        .add(item.groupName)
        .add(item.rating)
        .add(item.year)
        .add(item.containerExtension)
        .add(item.addedAt)
        .add(item.streamURL)
        .add(item.seasons)
        .result();
}
