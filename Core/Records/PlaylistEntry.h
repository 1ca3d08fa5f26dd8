#pragma once

#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One stream of an M3U playlist as the parser read it: the address line and what the
// "#EXTINF" line (and a preceding "#EXTGRP" line) said about it. Lives only while a playlist is
// read. Built with its field-by-field (aggregate) initialiser in declared order; an optional
// field is absent when the playlist gives nothing usable for it.
struct PlaylistEntry
{
    QString name;
    Url url;
    // "tvg-id": becomes the channel's guide channel id.
    std::optional<QString> tvgID;
    // "tvg-name": the channel record does not carry it.
    std::optional<QString> tvgName;
    std::optional<Url> logoURL;
    std::optional<QString> groupTitle;
    std::optional<QString> catchupType;
    // Zero and negative values stay as the playlist has them.
    std::optional<qint64> catchupDays;
    std::optional<QString> catchupSource;
    std::optional<qint64> channelNumber;

    // Keys are the field names; absent optionals are left out; addresses are their text.
    void writeJson(Json::ObjectWriter &json) const;
    // Throws JsonError when "name" or "url" is missing or a value has the wrong kind.
    static PlaylistEntry readJson(const Json::ObjectReader &json);

    friend bool operator==(const PlaylistEntry &, const PlaylistEntry &) = default;
};

size_t qHash(const PlaylistEntry &entry, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(PlaylistEntry)
