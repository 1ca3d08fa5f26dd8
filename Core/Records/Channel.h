#pragma once

#include "Core/Records/ChannelSource.h"
#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>
#include <QString>

#include <optional>

// The one record of a live channel, whatever kind of source delivered it. Field-by-field
// construction is the aggregate initialiser in declared order; the catalog store rebuilds
// channels with it from its rows.
struct Channel
{
    // The identity within its profile: for playlist channels the content identity of the
    // stream address, for portal channels set by the portal client.
    QString id;
    QString name;
    ChannelSource source;
    std::optional<Url> logoURL;
    QString groupName;
    std::optional<QString> epgChannelID;
    // Depth of the catch-up archive in days; absent or below 1 means no catch-up.
    std::optional<qint64> archiveDays;
    std::optional<QString> catchupType;
    std::optional<QString> catchupTemplate;
    // Attached by the catalog store when it reads channels back; sources leave it absent.
    std::optional<qint64> number;
    // The number the source itself gives, input to the catalog's numbering.
    std::optional<qint64> sourceNumber;

    // The group of everything that comes without one.
    static QString defaultGroupName() { return QStringLiteral("Ohne Gruppe"); }

    // The channel of a playlist entry: its id is the content identity of the entry's address,
    // so that it survives changing credentials and tokens in the playlist.
    static Channel fromPlaylistEntry(PlaylistEntry entry);

    bool hasArchive() const { return archiveDays && *archiveDays > 0; }

    // Keys are the field names; absent optionals are left out; addresses are their text.
    void writeJson(Json::ObjectWriter &json) const;
    // Throws JsonError when "id", "name", "source" or "groupName" is missing or a value has the
    // wrong kind.
    static Channel readJson(const Json::ObjectReader &json);

    friend bool operator==(const Channel &, const Channel &) = default;
};

size_t qHash(const Channel &channel, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(Channel)
