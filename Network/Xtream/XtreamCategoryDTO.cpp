/*
 * Reads category records: readList() hands the whole body to the shared list reader, and
 * readJson() converts an object's keys first, so the fields are asked for by their camel-case
 * names.
 */
#include "Network/Xtream/XtreamCategoryDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"
#include "Network/Xtream/XtreamListReader.h"

XtreamCategoryDTO XtreamCategoryDTO::readJson(const Json::ValueReader &value)
{
    const Json::ObjectReader json = SnakeCaseKeys::object(value);
    XtreamCategoryDTO category;
    category.categoryId = LossyString::required(json, QStringLiteral("categoryId"));
    category.categoryName = json.optionalString(QStringLiteral("categoryName"));
    return category;
}

QList<XtreamCategoryDTO> XtreamCategoryDTO::readList(const QByteArray &body)
{
    return XtreamListReader::readList<XtreamCategoryDTO>(body);
}
