/*
 * Decodes a series listing: readList passes the body to the shared list reader, which builds each
 * element through readJson, so one element that throws fails the whole list.
 */
#include "Network/Xtream/XtreamSeriesDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamListReader.h"

XtreamSeriesDTO XtreamSeriesDTO::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamSeriesDTO series;
    // The one required field: without a readable id this throws, and the partly filled series
    // never reaches the caller.
    series.seriesId = LossyString::required(json, QStringLiteral("seriesId"));
    series.name = json.optionalString(QStringLiteral("name"));
    series.cover = json.optionalString(QStringLiteral("cover"));
    series.rating = LossyString::optional(json, QStringLiteral("rating"));
    series.releaseDate = LossyString::optional(json, QStringLiteral("releaseDate"));
    series.categoryId = LossyString::optional(json, QStringLiteral("categoryId"));
    return series;
}

QList<XtreamSeriesDTO> XtreamSeriesDTO::readList(const QByteArray &body)
{
    return XtreamListReader::readList<XtreamSeriesDTO>(body);
}
