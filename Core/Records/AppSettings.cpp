/*
 * Reads and writes the settings record as JSON and derives the visible home rows, the time zone
 * and the guide offset in seconds from it. Reading starts from a default record and overwrites a
 * field only when its key yields a usable value. The home page lists go through a helper that
 * returns nothing instead of failing, while most other keys fail the whole record on a wrong kind.
 * Reader and writer share their key names as plain literals, so a key must change in both.
 */
#include "Core/Records/AppSettings.h"

#include <cmath>

QList<HomeSection> AppSettings::visibleHomeSections() const
{
    QList<HomeSection> visible;
    // The order is normalised here as well as on reading, because homeOrder can be assigned
    // directly. A section missing from it is still shown unless it is hidden.
    for (const HomeSection section : HomeSection::normalizedOrder(homeOrder)) {
        if (!hiddenHomeSections.contains(section))
            visible.append(section);
    }
    return visible;
}

QTimeZone AppSettings::timeZone() const
{
    // The id is checked first because a QTimeZone built from an unknown id is invalid. The stored
    // id stays as it is, so it takes effect again on a system that knows the zone.
    if (timeZoneID) {
        const QByteArray id = timeZoneID->toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(id))
            return QTimeZone(id);
    }
    return QTimeZone::systemTimeZone();
}

double AppSettings::epgOffset() const
{
    // An offset of 90 minutes gives 5400.0 and one of -30 gives -1800.0.
    return double(epgOffsetMinutes) * 60.0;
}

namespace {

// The raw values of the HomeSection cases among the strings of an array; nothing when the value
// is not an array of strings, which the tolerant keys treat like a missing key.
std::optional<QList<HomeSection>> knownHomeSections(const Json::ValueReader &value)
{
    if (!value.value().isArray())
        return std::nullopt;
    QList<HomeSection> sections;
    for (const QJsonValue element : value.value().toArray()) {
        // One element that is no string discards the whole array, while a string that names no
        // known section is merely skipped. A list of one known and one unknown name therefore
        // yields one section.
        if (!element.isString())
            return std::nullopt;
        if (const auto section = HomeSection::fromRawValue(element.toString()))
            sections.append(*section);
    }
    return sections;
}

QStringList rawValues(const QList<HomeSection> &sections)
{
    QStringList values;
    values.reserve(sections.size());
    for (const HomeSection section : sections)
        values.append(section.rawValue());
    return values;
}

} // namespace

AppSettings AppSettings::readJson(const Json::ObjectReader &json)
{
    AppSettings settings;

    // Taken as text and not through optionalParsed, because an unknown accent must not fail the
    // record.
    if (const auto accent = json.optional(QStringLiteral("accent")))
        settings.accent = AccentChoice::fromStoredText(accent->toString());
    // Without the key the look stays dark, the default of this record, and not system, which a
    // default-constructed AppearanceMode holds.
    if (const auto appearance = json.optionalParsed(QStringLiteral("appearance"), &AppearanceMode::fromRawValue))
        settings.appearance = *appearance;
    // Clamping happens on the 64-bit value before it is narrowed to int, so a huge number cannot
    // wrap around: 1000 becomes 720 and -800 becomes -720.
    if (const auto minutes = json.optionalInteger(QStringLiteral("epgOffsetMinutes")))
        settings.epgOffsetMinutes = epgOffsetRange.clamped(*minutes);
    if (const auto zone = json.optionalString(QStringLiteral("timeZoneID")))
        settings.timeZoneID = *zone;
    if (const auto buffer = json.optionalDouble(QStringLiteral("bufferSeconds"))) {
        // Zero, negative and non-finite sizes leave the default of 4.0. A positive size outside
        // bufferChoices, such as 6, is kept.
        if (std::isfinite(*buffer) && *buffer > 0)
            settings.bufferSeconds = *buffer;
    }
    if (const auto aspect = json.optionalParsed(QStringLiteral("aspect"), &AspectMode::fromRawValue))
        settings.aspect = *aspect;
    if (const auto flag = json.optionalBool(QStringLiteral("resumeLastChannelOnLaunch")))
        settings.resumeLastChannelOnLaunch = *flag;
    if (const auto flag = json.optionalBool(QStringLiteral("autoRefresh")))
        settings.autoRefresh = *flag;
    if (const auto flag = json.optionalBool(QStringLiteral("autoPlayNextEpisode")))
        settings.autoPlayNextEpisode = *flag;
    if (const auto flag = json.optionalBool(QStringLiteral("topShelfEnabled")))
        settings.topShelfEnabled = *flag;
    // Every key is a profile id whose value must be an array of strings. Without the object no
    // group is locked.
    if (const auto locked = json.optionalObject(QStringLiteral("lockedGroups"))) {
        for (const QString &profileID : locked->object().keys())
            settings.lockedGroups.insert(profileID, locked->requiredArray(profileID).strings());
    }
    if (const auto flag = json.optionalBool(QStringLiteral("showsChannelNames")))
        settings.showsChannelNames = *flag;

    // Fetched as a bare value so that a wrong kind can be told apart here and read as regular
    // instead of failing the record.
    const QJsonValue tileSize = json.value(QStringLiteral("tileSize")).value();
    settings.tileSize = tileSize.isString() ? TileSize::fromRawValue(tileSize.toString()).value_or(TileSize::regular)
                                            : TileSize::regular;

    // Unknown names are already gone at this point, and normalizing puts back the sections the
    // stored list lacks. An unreadable list leaves the default order.
    if (const auto order = knownHomeSections(json.value(QStringLiteral("homeOrder"))))
        settings.homeOrder = HomeSection::normalizedOrder(*order);
    // Duplicates collapse in the set, and an empty array hides nothing.
    if (const auto hidden = knownHomeSections(json.value(QStringLiteral("hiddenHomeSections"))))
        settings.hiddenHomeSections = QSet<HomeSection>(hidden->cbegin(), hidden->cend());

    return settings;
}

void AppSettings::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("accent"), accent.rawValue())
        .setString(QStringLiteral("appearance"), appearance.rawValue())
        .setInteger(QStringLiteral("epgOffsetMinutes"), epgOffsetMinutes)
        .setOptionalString(QStringLiteral("timeZoneID"), timeZoneID)
        .setDouble(QStringLiteral("bufferSeconds"), bufferSeconds)
        .setString(QStringLiteral("aspect"), aspect.rawValue())
        .setBool(QStringLiteral("resumeLastChannelOnLaunch"), resumeLastChannelOnLaunch)
        .setBool(QStringLiteral("autoRefresh"), autoRefresh)
        .setBool(QStringLiteral("autoPlayNextEpisode"), autoPlayNextEpisode)
        .setBool(QStringLiteral("topShelfEnabled"), topShelfEnabled)
        .setNested(QStringLiteral("lockedGroups"),
            [this](Json::ObjectWriter &nested) {
                // QMap iterates in key order, so the profiles are written in the same order on
                // each save.
                for (auto it = lockedGroups.cbegin(); it != lockedGroups.cend(); ++it)
                    nested.setStrings(it.key(), it.value());
            })
        .setBool(QStringLiteral("showsChannelNames"), showsChannelNames)
        .setString(QStringLiteral("tileSize"), tileSize.rawValue())
        .setStrings(QStringLiteral("homeOrder"), rawValues(homeOrder));

    // A set has no order of its own; declaration order keeps the text stable between saves.
    QList<HomeSection> hidden;
    for (const HomeSection section : HomeSection::allCases()) {
        if (hiddenHomeSections.contains(section))
            hidden.append(section);
    }
    json.setStrings(QStringLiteral("hiddenHomeSections"), rawValues(hidden));
}
