#include "Network/Xtream/XtreamCategoryDTO.h"

#include "Network/Xtream/SnakeCaseKeys.h"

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
    return Json::ArrayReader(Json::parseArray(body)).map(&XtreamCategoryDTO::readJson);
}
