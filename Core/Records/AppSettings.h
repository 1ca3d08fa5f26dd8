#pragma once

#include "Core/Records/AccentChoice.h"
#include "Core/Records/AppearanceMode.h"
#include "Core/Records/AspectMode.h"
#include "Core/Records/HomeSection.h"
#include "Core/Records/TileSize.h"
#include "Core/Runtime/Json.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <array>
#include <optional>

// The one record of user settings of the whole program. A default-constructed value holds the
// defaults; the store returns it when nothing is stored.
struct AppSettings
{
    struct MinuteRange
    {
        int lowerBound;
        int upperBound;

        constexpr int clamped(qint64 minutes) const
        {
            return minutes < lowerBound ? lowerBound : minutes > upperBound ? upperBound : int(minutes);
        }
    };

    // The offsets the guide settings offer, both ends included (in steps of 30).
    static constexpr MinuteRange epgOffsetRange { -720, 720 };
    // The buffer sizes the playback settings offer, in seconds.
    static constexpr std::array<double, 4> bufferChoices { 1.5, 4, 8, 15 };
    // A catalogue whose last import is at least this old is imported again automatically.
    static constexpr double catalogRefreshAge = 86400;
    static constexpr double defaultBufferSeconds = 4.0;

    AccentChoice accent = AccentChoice::mono;
    AppearanceMode appearance = AppearanceMode::dark;
    // Added to all guide times.
    int epgOffsetMinutes = 0;
    // Zone in which programme times are shown; absent means the device's zone.
    std::optional<QString> timeZoneID;
    // Playback buffer handed to both playback engines.
    double bufferSeconds = defaultBufferSeconds;
    AspectMode aspect = AspectMode::fit;
    bool resumeLastChannelOnLaunch = false;
    bool autoRefresh = true;
    bool autoPlayNextEpisode = true;
    bool topShelfEnabled = true;
    // Parental lock lists: profile id (upper-case UUID text) to the GroupKey texts locked there.
    QMap<QString, QStringList> lockedGroups;
    bool showsChannelNames = true;
    TileSize tileSize = TileSize::regular;
    QList<HomeSection> homeOrder = HomeSection::allCases();
    QSet<HomeSection> hiddenHomeSections;

    // The rows the home page shows, in order.
    QList<HomeSection> visibleHomeSections() const;
    // The named zone when the system knows it, otherwise the device's zone.
    QTimeZone timeZone() const;
    // epgOffsetMinutes in seconds.
    double epgOffset() const;

    // Settings are read back from a file and from backups of older versions, so reading is
    // tolerant: a missing key or null keeps the default. A value of the wrong kind, or an
    // appearance or aspect that is no raw value, fails the whole record; an unknown accent reads
    // as mono. Unreadable "tileSize", "homeOrder" and "hiddenHomeSections" fall back to their
    // defaults instead, and the home order is completed by HomeSection::normalizedOrder.
    // Values outside what the settings offer are brought into range: the guide offset is clamped
    // to epgOffsetRange, and a buffer that is not a positive finite number is the default.
    static AppSettings readJson(const Json::ObjectReader &json);
    // All fifteen keys but an absent timeZoneID. A buffer that is not finite is refused.
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const AppSettings &, const AppSettings &) = default;
};
