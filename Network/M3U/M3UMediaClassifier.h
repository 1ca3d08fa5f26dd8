#pragma once

#include "Core/Records/PlaylistEntry.h"
#include "Core/Runtime/Url.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <variant>

// Tells a playlist's live channels from its movies and series episodes, from the entry's
// address and name alone, and reads show, season, episode and title from an episode's name.
class M3UMediaClassifier
{
public:
    struct Episode
    {
        QString show;
        int season = 0;
        int number = 0;
        std::optional<QString> title;

        friend bool operator==(const Episode &, const Episode &) = default;
    };
    struct Live
    {
        friend bool operator==(const Live &, const Live &) = default;
    };
    struct Movie
    {
        friend bool operator==(const Movie &, const Movie &) = default;
    };
    using Kind = std::variant<Episode, Live, Movie>;

    static constexpr std::array<QStringView, 8> kVODExtensions
        = { u"mkv", u"mp4", u"avi", u"mov", u"m4v", u"wmv", u"flv", u"webm" };
    // Show, then S01E02 or 1x02, then an optional title after a separator. Capture groups: 1 the
    // show (shortest possible), 2 and 3 season and episode of the S-E form, 4 and 5 those of the
    // N-x-M form, 6 the title.
    static constexpr QStringView kEpisodePattern
        = uR"(^(.*?)[\s._\-:]*(?:[Ss](\d{1,2})[\s._\-]*[Ee](\d{1,3})|(\d{1,2})[xX](\d{1,3}))(?:[\s._\-:]+(.*))?$)";

    // The movie file extensions as a set, built once.
    static const QSet<QString> &vodExtensions();
    // kEpisodePattern compiled once; shared by every thread.
    static const QRegularExpression &episodePattern();

    // What an address says about its entry, read once per entry.
    struct AddressTraits
    {
        // The decoded path, lower-cased, contains "/series/" or "/movie/".
        bool seriesPath = false;
        bool moviePath = false;
        // The path extension, lower-cased, is one of the movie file extensions.
        bool videoFile = false;

        bool looksLikeVOD() const { return seriesPath || moviePath || videoFile; }
    };
    static AddressTraits addressTraits(const Url &url);
    // The text after the last full stop of the last component of the decoded path (trailing
    // slashes aside), as written; empty when there is none.
    static QString pathExtension(const Url &url);

    // An address that looks like a movie or an episode is an episode when its name has an
    // episode marker, whatever the path; without one it is a movie, or a live channel when the
    // address lies under "/series/". Every other entry is live, whatever its name.
    static Kind classify(const PlaylistEntry &entry);
    // The same answer as classify() == Live, for callers that drop movies and episodes: the
    // episode pattern runs only for addresses under "/series/", where it decides.
    static bool isLive(const PlaylistEntry &entry);

    // The episode that the name announces, or none when the pattern does not match, the show
    // part is empty or a number is not an ASCII decimal.
    static std::optional<Episode> parseEpisode(const QString &name);
};
