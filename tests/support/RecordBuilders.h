#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Runtime/Instant.h"

#include <QString>

#include <optional>

// Records that tests build again and again. Tests start from one of these and change what they
// look at; designated initialisers may leave fields out in tests.
namespace RecordBuilders {

// A portal channel; catch-up works on it unless archiveDays says otherwise.
Channel portalChannel(qint64 streamID, std::optional<qint64> archiveDays = 3);
// A playlist channel with one day of archive unless told otherwise.
Channel playlistChannel(const QString &address, std::optional<QString> catchupType = std::nullopt,
    std::optional<QString> catchupTemplate = std::nullopt, std::optional<qint64> archiveDays = 1);
// A playlist channel whose address is made from its id.
Channel channel(const QString &id, const QString &group, std::optional<qint64> sourceNumber = std::nullopt,
    std::optional<QString> epgChannelID = std::nullopt, const QString &name = QString());

SourceCredentials portal(const QString &server = QStringLiteral("http://portal.example:8080"),
    const QString &username = QStringLiteral("anna"), const QString &password = QStringLiteral("geheim"));
SourceCredentials remotePlaylist();
SourceCredentials localPlaylist();

// Hours and minutes on one fixed day, so that cases read like a programme listing.
Instant at(int hour, int minute = 0);
// Untitled programmes are named after their channel and start.
EPGProgramme programme(const QString &channelID, Instant start, Instant stop, const QString &title = QString());

// Unnamed items are named after their kind and id.
VODItem vodItem(VODKind kind, qint64 sourceID, const QString &group, std::optional<Instant> addedAt = std::nullopt,
    const QString &name = QString());

} // namespace RecordBuilders
