/*
 * Gives a catalogue entry its text identity, its hash and its JSON form. The eleven members are
 * listed separately in qHash, readJson and writeJson. A new member left out of the hash only makes
 * collisions likelier, but one left out of the JSON is lost when the item is carried as a value.
 */
#include "Core/Records/VODItem.h"

#include "Core/Runtime/RecordHasher.h"

namespace {

QString invalidUrlDescription()
{
    return QStringLiteral("Invalid URL string.");
}

std::optional<QString> urlText(const std::optional<Url> &url)
{
    // An absent address stays absent instead of becoming empty text, so the reader has nothing to
    // parse.
    return url ? std::optional(url->text()) : std::nullopt;
}

std::optional<QList<Season>> optionalSeasons(const Json::ObjectReader &json)
{
    // A missing list and an empty one stay apart: without the key the result is absent, while
    // "seasons": [] gives a list with no seasons.
    const auto array = json.optionalArray(QStringLiteral("seasons"));
    if (!array)
        return std::nullopt;
    return array->mapObjects(&Season::readJson);
}

} // namespace

QString VODItem::id() const
{
    // A negative number keeps its sign, so a movie with -5 becomes "movie--5"; code that splits an
    // id should cut at the first dash, not the last.
    return kind.rawValue() + u'-' + QString::number(sourceID);
}

size_t qHash(const VODItem &item, size_t seed) noexcept
{
    // Covers the same members as operator==, so equal items hash alike. The same title with a
    // changed rating is a different key; use id() to recognise it across such changes.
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

VODItem VODItem::readJson(const Json::ObjectReader &json)
{
    // Members are read in declared order, which designated initialisers require. A kind other than
    // the two known texts yields no value from fromRawValue, and kind is required.
    return VODItem {
        .kind = json.requiredParsed(QStringLiteral("kind"), &VODKind::fromRawValue),
        .sourceID = json.requiredInteger(QStringLiteral("sourceID")),
        .name = json.requiredString(QStringLiteral("name")),
        .posterURL = json.optionalParsed(QStringLiteral("posterURL"), &Url::parse, invalidUrlDescription()),
        .groupName = json.requiredString(QStringLiteral("groupName")),
        .rating = json.optionalDouble(QStringLiteral("rating")),
        .year = json.optionalString(QStringLiteral("year")),
        .containerExtension = json.optionalString(QStringLiteral("containerExtension")),
        .addedAt = json.optionalInstantSeconds(QStringLiteral("addedAt")),
        .streamURL = json.optionalParsed(QStringLiteral("streamURL"), &Url::parse, invalidUrlDescription()),
        .seasons = optionalSeasons(json),
    };
}

void VODItem::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("kind"), kind.rawValue())
        .setInteger(QStringLiteral("sourceID"), sourceID)
        .setString(QStringLiteral("name"), name)
        .setOptionalString(QStringLiteral("posterURL"), urlText(posterURL))
        .setString(QStringLiteral("groupName"), groupName)
        .setOptionalDouble(QStringLiteral("rating"), rating)
        .setOptionalString(QStringLiteral("year"), year)
        .setOptionalString(QStringLiteral("containerExtension"), containerExtension)
        .setOptionalInstantSeconds(QStringLiteral("addedAt"), addedAt)
        .setOptionalString(QStringLiteral("streamURL"), urlText(streamURL));
    // Tested for presence, not for content: an empty list is still written, so it reads back as
    // empty and not as absent.
    if (seasons) {
        json.setObjectArray(QStringLiteral("seasons"), *seasons,
            [](Json::ObjectWriter &element, const Season &season) { season.writeJson(element); });
    }
}
