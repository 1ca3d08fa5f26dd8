/*
 * Moves seasons and their episodes to and from JSON, and a whole list of them to and from the text
 * of one store column. The list functions let a JsonError through; the two column functions wrap
 * them and turn that error into no value.
 */
#include "Core/Records/Season.h"

#include "Core/Runtime/RecordHasher.h"

size_t qHash(const Season &season, size_t seed) noexcept
{
    return RecordHasher(seed).add(season.number).add(season.episodes).result();
}

Season Season::readJson(const Json::ObjectReader &json)
{
    return Season {
        .number = json.requiredInteger(QStringLiteral("number")),
        .episodes = json.requiredArray(QStringLiteral("episodes")).mapObjects(&Episode::readJson),
    };
}

void Season::writeJson(Json::ObjectWriter &json) const
{
    json.setInteger(QStringLiteral("number"), number)
        .setObjectArray(QStringLiteral("episodes"), episodes,
            [](Json::ObjectWriter &element, const Episode &episode) { episode.writeJson(element); });
}

QByteArray Season::writeJsonList(const QList<Season> &seasons)
{
    QJsonArray array;
    // Array order is list order, so the seasons read back in the order they were given.
    for (qsizetype i = 0; i < seasons.size(); ++i) {
        Json::ObjectWriter element({ Json::indexKey(i) });
        seasons.at(i).writeJson(element);
        array.append(element.object());
    }
    return Json::serialize(array, Json::Format::compact);
}

QList<Season> Season::readJsonList(const QByteArray &json)
{
    return Json::ArrayReader(Json::parseArray(json)).mapObjects(&Season::readJson);
}

std::optional<QByteArray> Season::columnText(const std::optional<QList<Season>> &seasons)
{
    // No seasons and an empty list stay distinct: the first stores nothing, the second stores
    // "[]".
    if (!seasons)
        return std::nullopt;
    try {
        return writeJsonList(*seasons);
    } catch (const JsonError &) {
        // A list that cannot be written is stored like one that was absent, so the caller cannot
        // tell the two apart.
        return std::nullopt;
    }
}

std::optional<QList<Season>> Season::fromColumnText(const std::optional<QByteArray> &text)
{
    if (!text)
        return std::nullopt;
    // Only JsonError is caught, so any other exception still reaches the caller. One bad episode
    // drops all the seasons of the row, since readJsonList gives no partial result.
    try {
        return readJsonList(*text);
    } catch (const JsonError &) {
        return std::nullopt;
    }
}
