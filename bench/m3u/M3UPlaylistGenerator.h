#pragma once

#include <QByteArray>
#include <QIODevice>

// Writes a playlist shaped like a large provider's: mostly live channels with portal stream
// addresses that carry the account's credentials, guide ids, logos and groups, some with
// catch-up, then movies under "/movie/" and episodes under "/series/" whose names carry the
// season and episode. Deterministic: the same count gives the same bytes.
class M3UPlaylistGenerator
{
public:
    // Shares of the entries; the rest are episodes.
    static constexpr double kLiveShare = 0.70;
    static constexpr double kMovieShare = 0.15;

    static void write(QIODevice &out, qint64 entries);
    static QByteArray generate(qint64 entries);
};
