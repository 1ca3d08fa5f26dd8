/*
 * Converts one shelf entry to and from a JSON object, with addresses carried as text and parsed
 * again on reading. Reader and writer spell out the same six keys separately, so a key has to be
 * changed in both.
 */
#include "Core/Records/TopShelfItem.h"

namespace {

QString invalidUrlDescription()
{
    return QStringLiteral("Invalid URL string.");
}

} // namespace

TopShelfItem TopShelfItem::readJson(const Json::ObjectReader &json)
{
    // The braces evaluate in member order, so with several bad keys the earliest member's error
    // comes first, such as id before title.
    return TopShelfItem {
        .id = json.requiredString(QStringLiteral("id")),
        .title = json.requiredString(QStringLiteral("title")),
        .subtitle = json.optionalString(QStringLiteral("subtitle")),
        .imageURL = json.optionalParsed(QStringLiteral("imageURL"), &Url::parse, invalidUrlDescription()),
        .progress = json.requiredDouble(QStringLiteral("progress")),
        .deepLink = json.requiredParsed(QStringLiteral("deepLink"), &Url::parse, invalidUrlDescription()),
    };
}

void TopShelfItem::writeJson(Json::ObjectWriter &json) const
{
    // A missing image is passed on as an absent value, not as empty text, which the reader would
    // try to parse as an address.
    json.setString(QStringLiteral("id"), id)
        .setString(QStringLiteral("title"), title)
        .setOptionalString(QStringLiteral("subtitle"), subtitle)
        .setOptionalString(QStringLiteral("imageURL"), imageURL ? std::optional(imageURL->text()) : std::nullopt)
        .setDouble(QStringLiteral("progress"), progress)
        .setString(QStringLiteral("deepLink"), deepLink.text());
}
