#pragma once

#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Json.h"
#include "Core/Runtime/Url.h"

#include <QMetaType>
#include <QString>

#include <optional>

// One broadcast of one guide channel. It belongs to a catalog channel only through channelID,
// compared as text (case-sensitive, untrimmed) with the channel's guide id. Times are absolute
// instants: a guide offset chosen by the user moves programmes (shifted), never the stored times.
struct EPGProgramme
{
    QString channelID;
    Instant start;
    // Exclusive: the programme no longer airs at this instant.
    Instant stop;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> description;
    std::optional<QString> category;
    std::optional<Url> iconURL;

    // True when start <= instant < stop.
    bool isAiring(Instant instant) const;
    // The elapsed share at the instant, from 0 to 1; 0 for a programme without a positive length.
    double progress(Instant instant) const;
    // A copy moved by the given seconds (negative moves it earlier).
    EPGProgramme shifted(double seconds) const;

    // Keys are the field names; absent optionals are left out and read back from a missing key or
    // null. Instants are seconds since 1970, which keep every fraction and so read back exactly.
    static EPGProgramme readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const EPGProgramme &, const EPGProgramme &) = default;
};

size_t qHash(const EPGProgramme &programme, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(EPGProgramme)
