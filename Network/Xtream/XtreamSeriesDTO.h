#pragma once

#include "Core/Runtime/Json.h"
#include "Network/Xtream/LossyString.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One series of the answer to "get_series".
struct XtreamSeriesDTO
{
    LossyString seriesId;
    std::optional<QString> name;
    // Poster address.
    std::optional<QString> cover;
    std::optional<LossyString> rating;
    // Filled by release_date and releaseDate alike; its first four characters give the year.
    std::optional<LossyString> releaseDate;
    std::optional<LossyString> categoryId;

    // Strict: an object with a readable series_id whose other fields are missing, null or of
    // their kind. Throws JsonError.
    static XtreamSeriesDTO readJson(const Json::ValueReader &value);
    // The whole answer: a top-level array in which every element must read.
    static QList<XtreamSeriesDTO> readList(const QByteArray &body);

    friend bool operator==(const XtreamSeriesDTO &, const XtreamSeriesDTO &) = default;
};
