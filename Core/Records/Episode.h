#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QString>

#include <optional>

// One episode of a series. Its id is its identity: the stream id of its playback target and the
// last path part of an Xtream series address.
struct Episode
{
    qint64 id = 0;
    qint64 seasonNumber = 0;
    qint64 episodeNumber = 0;
    QString title;
    std::optional<QString> plot;
    std::optional<qint64> durationSeconds;
    // A playback target falls back to the series poster without it.
    std::optional<Url> imageURL;
    // Never absent: the builders fill in a default extension.
    QString containerExtension;
    // A complete stream address, when the source gives one.
    std::optional<Url> streamURL;

    // Strict: a missing required key, a value of the wrong kind (a fraction where an integer
    // belongs included) or an address that does not parse fails the read.
    static Episode readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const Episode &, const Episode &) = default;
};

size_t qHash(const Episode &episode, size_t seed = 0) noexcept;
