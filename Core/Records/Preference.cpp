/*
 * Decides whether a preference holds any choice worth keeping, and moves preferences to and from
 * JSON under the field names.
 */
#include "Core/Records/Preference.h"

bool Preference::isDefault() const
{
    // The optional sort index is tested for presence, not value: an index of 0 is a real position
    // and makes the record non-default. A custom name that is present but empty counts as none,
    // and a favourite order of 3 without the mark changes nothing.
    return !isFavorite && !isHidden && (!customName || customName->isEmpty()) && !sortIndex;
}

Preference Preference::readJson(const Json::ObjectReader &json)
{
    return Preference {
        .key = json.requiredString(QStringLiteral("key")),
        .isFavorite = json.requiredBool(QStringLiteral("isFavorite")),
        .favoriteOrder = json.requiredInteger(QStringLiteral("favoriteOrder")),
        .isHidden = json.requiredBool(QStringLiteral("isHidden")),
        .customName = json.optionalString(QStringLiteral("customName")),
        .sortIndex = json.optionalInteger(QStringLiteral("sortIndex")),
    };
}

void Preference::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("key"), key)
        .setBool(QStringLiteral("isFavorite"), isFavorite)
        .setInteger(QStringLiteral("favoriteOrder"), favoriteOrder)
        .setBool(QStringLiteral("isHidden"), isHidden)
        .setOptionalString(QStringLiteral("customName"), customName)
        .setOptionalInteger(QStringLiteral("sortIndex"), sortIndex);
}
