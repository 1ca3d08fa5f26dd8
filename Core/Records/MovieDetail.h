#pragma once

#include "Core/Runtime/Url.h"

#include <QString>

#include <optional>

// The detail page data of one movie, fetched on demand and never persisted.
struct MovieDetail
{
    std::optional<QString> plot;
    std::optional<QString> genre;
    std::optional<QString> cast;
    std::optional<QString> director;
    std::optional<qint64> durationSeconds;
    std::optional<double> rating;
    // As the source gives it, not parsed.
    std::optional<QString> releaseDate;
    std::optional<Url> backdropURL;
    // Takes precedence over the list item's extension when the movie is played.
    std::optional<QString> containerExtension;

    friend bool operator==(const MovieDetail &, const MovieDetail &) = default;
};

size_t qHash(const MovieDetail &detail, size_t seed = 0) noexcept;
