#pragma once

#include "Core/Records/Season.h"
#include "Core/Runtime/Url.h"

#include <QList>
#include <QString>

#include <optional>

// The detail page data of one series, fetched on demand and never persisted.
struct SeriesDetail
{
    std::optional<QString> plot;
    std::optional<QString> genre;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<double> rating;
    std::optional<QString> releaseDate;
    std::optional<Url> backdropURL;
    // In the order the builder produced them; may be empty.
    QList<Season> seasons;

    friend bool operator==(const SeriesDetail &, const SeriesDetail &) = default;
};

size_t qHash(const SeriesDetail &detail, size_t seed = 0) noexcept;
