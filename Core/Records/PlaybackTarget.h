#pragma once

#include "Core/Records/PlaybackTargetKind.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

struct Episode;
struct VODItem;

// Everything a movie or episode player needs to start one title and to remember it afterwards.
// Its key ties progress, stores and screens together.
struct PlaybackTarget
{
    using Kind = PlaybackTargetKind;

    // Used wherever a source names no file extension.
    static constexpr QStringView defaultContainerExtension = u"mp4";

    Kind kind;
    // The movie's source id or the episode's id: the number that names the stream at the source.
    qint64 streamID = 0;
    QString containerExtension;
    QString title;
    // For an episode: series name, season and episode ("Die Serie · S1 E3").
    std::optional<QString> subtitle;
    std::optional<Url> posterURL;
    std::optional<qint64> seriesID;
    std::optional<QString> groupName;
    std::optional<QString> seriesName;
    // When present the player opens exactly this address.
    std::optional<Url> directURL;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;

    // "movie-1234", "episode-5678": the identity of the target and of its progress.
    QString key() const;
    QString id() const { return key(); }

    // Nothing for a series item.
    static std::optional<PlaybackTarget> forMovie(const VODItem &item);
    // The series item's kind plays no part: any item is taken as the series.
    static PlaybackTarget forEpisode(const Episode &episode, const VODItem &series);

    // Strict: kind, streamID, containerExtension and title are required; an optional is absent
    // when its key is missing or null.
    static PlaybackTarget readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const PlaybackTarget &, const PlaybackTarget &) = default;
};

size_t qHash(const PlaybackTarget &target, size_t seed = 0) noexcept;
