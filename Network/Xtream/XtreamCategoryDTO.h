#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One category of the answers to "get_live_categories", "get_vod_categories" and
// "get_series_categories".
struct XtreamCategoryDTO
{
    LossyString categoryId;
    std::optional<QString> categoryName;

    // Strict: the value must be an object with a readable category_id; category_name, when
    // present and not null, must be a string. Throws JsonError.
    static XtreamCategoryDTO readJson(const Json::ValueReader &value);
    // The whole answer: a top-level array in which every element must read.
    static QList<XtreamCategoryDTO> readList(const QByteArray &body);

    friend bool operator==(const XtreamCategoryDTO &, const XtreamCategoryDTO &) = default;
};
