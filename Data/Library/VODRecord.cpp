/*
 * Converts library items to table rows and back. make() flattens an item into columns: addresses
 * become text, seasons become JSON, and the name also gets a folded copy. item() rebuilds the item
 * from those columns. Writing is strict, since seasons that do not survive the round trip raise an
 * error, while reading is lenient and leaves out what does not parse. The profile, import and sort
 * position live only in the row and do not come back from item().
 */
#include "Data/Library/VODRecord.h"

#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/JsonError.h"
#include "Data/Library/VODSchema.h"
#include "Data/Store/StoreError.h"

VODRecord VODRecord::make(
    const VODItem &item, QUuid profileID, qint64 importID, qint64 sortIndex, SeasonsWriter writeSeasons)
{
    VODRecord record;
    record.profileID = profileID;
    record.kindRawValue = item.kind.rawValue();
    record.importID = importID;
    record.sourceID = item.sourceID;
    record.name = item.name;
    if (item.posterURL)
        record.posterURLString = item.posterURL->text();
    record.groupName = item.groupName;
    record.rating = item.rating;
    record.year = item.year;
    record.containerExtension = item.containerExtension;
    record.addedAt = item.addedAt;
    if (item.streamURL)
        record.streamURLString = item.streamURL->text();
    if (item.seasons) {
        // Text that does not read back as the same seasons (a lone surrogate becomes a
        // replacement character) counts as an encoding failure too.
        bool readsBack = false;
        // A JsonError from the writer and one from reading back end the same way: readsBack stays
        // false and the StoreError below replaces them, so callers handle one error type.
        try {
            record.seasonsJSON = writeSeasons(*item.seasons);
            readsBack = Season::readJsonList(*record.seasonsJSON) == *item.seasons;
        } catch (const JsonError &) { }
        if (!readsBack)
            throw StoreError(StoreError::Case::encodingFailed, VODSchema::storeName(),
                QStringLiteral("encoding the seasons of an item"));
    }
    record.sortIndex = sortIndex;
    record.foldedName = TextSearch::folded(item.name);
    return record;
}

std::optional<VODItem> VODRecord::item() const
{
    const std::optional<VODKind> kind = VODKind::fromRawValue(kindRawValue);
    if (!kind)
        return std::nullopt;
    VODItem result;
    result.kind = *kind;
    result.sourceID = sourceID;
    result.name = name;
    if (posterURLString)
        result.posterURL = Url::parse(*posterURLString);
    result.groupName = groupName;
    result.rating = rating;
    result.year = year;
    result.containerExtension = containerExtension;
    result.addedAt = addedAt;
    if (streamURLString)
        result.streamURL = Url::parse(*streamURLString);
    result.seasons = Season::fromColumnText(seasonsJSON);
    return result;
}
