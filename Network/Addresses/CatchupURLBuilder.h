#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Url.h"

#include <QString>
#include <QTimeZone>

#include <optional>

// The address from which a past programme of a channel with an archive plays back. Nothing goes
// over the network: whether the source really serves the archive shows only when the player
// opens the address. Pure functions of their arguments; any thread.
class CatchupURLBuilder
{
public:
    CatchupURLBuilder() = delete;

    // The caller has already checked that the programme lies in the archive window and shifted
    // start and end by the guide offset. Portal channels get
    // <server>/timeshift/<user>/<password>/<minutes>/<yyyy-MM-dd%3AHH-mm>/<streamID>.m3u8 with the
    // start written in the server's time zone (UTC when none is given or it is not valid);
    // playlist channels get playlistCatchupURL. Every catch-up covers at least 60 seconds.
    // Throws CatchupError notSupported for a channel without an archive (checked first),
    // invalidAddress when no address can be formed or StreamURLResolver::isPlayable refuses it,
    // and StreamURLError credentialsDoNotMatchChannel for a portal channel with playlist
    // credentials.
    static Url catchupURL(const Channel &channel, const SourceCredentials &credentials, Instant start, Instant end,
        Instant now, const std::optional<QTimeZone> &serverTimeZone);

    // The playlist forms, chosen by the channel's catch-up type (lower-cased, "default" when
    // absent) and template: the expanded template appended to or replacing the address; the
    // query form ?utc=<start>&lutc=<now>; or the default form, which puts
    // video-<start>-<duration>.m3u8 in place of a last path component index.m3u8, mpegts,
    // video.m3u8 or playlist.m3u8. Throws CatchupError invalidAddress. The scheme is not vetted
    // here: catchupURL does that with the profile's credentials.
    static Url playlistCatchupURL(
        const Channel &channel, const Url &channelAddress, Instant start, qint64 durationSeconds, Instant now);

    // Replaces "${key}" and then "{key}" for each of the keys start, utc, timestamp, lutc, end,
    // utcend, duration, offset, Y, m, d, H, M and S (case-sensitive; the date keys in UTC).
    // Anything else stays as written, braces included.
    static QString expandTemplate(const QString &catchupTemplate, Instant start, qint64 durationSeconds, Instant now);
};
