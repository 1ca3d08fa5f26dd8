/*
 * Answers time questions about one broadcast and converts it to and from JSON. The time methods
 * work from start and stop alone and change nothing, while reader and writer share one set of key
 * constants.
 */
#include "Core/Records/EPGProgramme.h"

#include "Core/Runtime/RecordHasher.h"

bool EPGProgramme::isAiring(Instant instant) const
{
    // The half-open range keeps back-to-back programmes apart: at 21:00 a programme from 20:00 to
    // 21:00 has ended and the one starting at 21:00 is airing.
    return start <= instant && instant < stop;
}

double EPGProgramme::progress(Instant instant) const
{
    const double duration = stop.secondsSince(start);
    // Written as "not greater than" so that a NaN length or share also gives 0.
    if (!(duration > 0))
        return 0;
    // For 20:00 to 21:00, 20:15 gives 900 / 3600 = 0.25. At 21:30 the share is 1.5 and is cut to
    // 1; before 20:00 it is negative and becomes 0.
    double fraction = instant.secondsSince(start) / duration;
    if (!(fraction > 0))
        fraction = 0;
    if (fraction > 1)
        fraction = 1;
    return fraction;
}

EPGProgramme EPGProgramme::shifted(double seconds) const
{
    // Both ends move by the same amount, so the length stays: -3600 turns 20:00 to 21:00 into
    // 19:00 to 20:00. A shift of 0 returns the instants untouched.
    EPGProgramme copy = *this;
    if (seconds != 0) {
        copy.start = start.addingSeconds(seconds);
        copy.stop = stop.addingSeconds(seconds);
    }
    return copy;
}

namespace {

const QString kChannelID = QStringLiteral("channelID");
const QString kStart = QStringLiteral("start");
const QString kStop = QStringLiteral("stop");
const QString kTitle = QStringLiteral("title");
const QString kSubtitle = QStringLiteral("subtitle");
const QString kDescription = QStringLiteral("description");
const QString kCategory = QStringLiteral("category");
const QString kIconURL = QStringLiteral("iconURL");

} // namespace

EPGProgramme EPGProgramme::readJson(const Json::ObjectReader &json)
{
    // Matched by position, so a field added or moved in the struct needs the same change here;
    // neighbours of equal type, such as start and stop, could be swapped without a compile error.
    return EPGProgramme {
        json.requiredString(kChannelID),
        json.requiredInstantSeconds(kStart),
        json.requiredInstantSeconds(kStop),
        json.requiredString(kTitle),
        json.optionalString(kSubtitle),
        json.optionalString(kDescription),
        json.optionalString(kCategory),
        json.optionalParsed(kIconURL, &Url::parse, QStringLiteral("Invalid URL string.")),
    };
}

void EPGProgramme::writeJson(Json::ObjectWriter &json) const
{
    json.setString(kChannelID, channelID)
        .setInstantSeconds(kStart, start)
        .setInstantSeconds(kStop, stop)
        .setString(kTitle, title)
        .setOptionalString(kSubtitle, subtitle)
        .setOptionalString(kDescription, description)
        .setOptionalString(kCategory, category);
    if (iconURL)
        json.setString(kIconURL, iconURL->text());
}

size_t qHash(const EPGProgramme &programme, size_t seed) noexcept
{
    return RecordHasher(seed)
        .add(programme.channelID)
        .add(programme.start)
        .add(programme.stop)
        .add(programme.title)
        .add(programme.subtitle)
        .add(programme.description)
        .add(programme.category)
        .add(programme.iconURL)
        .result();
}
