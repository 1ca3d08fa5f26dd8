/*
 * Moves playlist entries to and from JSON and hashes them. Writer, reader and hash each list the
 * ten fields by hand, and the key texts must agree between writer and reader. A misspelt key of an
 * optional field would read back as absent instead of failing.
 */
#include "Core/Records/PlaylistEntry.h"

#include "Core/Runtime/RecordHasher.h"

namespace {

// Shared by the stream address and the logo address as the description of a text that is no
// address.
const QString kInvalidUrl = QStringLiteral("Invalid URL string.");

}

void PlaylistEntry::writeJson(Json::ObjectWriter &json) const
{
    json.setString(QStringLiteral("name"), name)
        .setString(QStringLiteral("url"), url.text())
        .setOptionalString(QStringLiteral("tvgID"), tvgID)
        .setOptionalString(QStringLiteral("tvgName"), tvgName)
        .setOptionalString(QStringLiteral("logoURL"), logoURL ? std::optional(logoURL->text()) : std::nullopt)
        .setOptionalString(QStringLiteral("groupTitle"), groupTitle)
        .setOptionalString(QStringLiteral("catchupType"), catchupType)
        .setOptionalInteger(QStringLiteral("catchupDays"), catchupDays)
        .setOptionalString(QStringLiteral("catchupSource"), catchupSource)
        .setOptionalInteger(QStringLiteral("channelNumber"), channelNumber);
}

PlaylistEntry PlaylistEntry::readJson(const Json::ObjectReader &json)
{
    // The values are matched to the fields by position alone, so they must keep the declared
    // order. Swapping two of the same type, such as tvgID and tvgName, would still compile and
    // exchange their contents.
    return PlaylistEntry {
        json.requiredString(QStringLiteral("name")),
        json.requiredParsed(QStringLiteral("url"), &Url::parse, kInvalidUrl),
        json.optionalString(QStringLiteral("tvgID")),
        json.optionalString(QStringLiteral("tvgName")),
        json.optionalParsed(QStringLiteral("logoURL"), &Url::parse, kInvalidUrl),
        json.optionalString(QStringLiteral("groupTitle")),
        json.optionalString(QStringLiteral("catchupType")),
        json.optionalInteger(QStringLiteral("catchupDays")),
        json.optionalString(QStringLiteral("catchupSource")),
        json.optionalInteger(QStringLiteral("channelNumber")),
    };
}

size_t qHash(const PlaylistEntry &entry, size_t seed) noexcept
{
    // Takes in every field that equality compares, so entries with the same address but different
    // names are different entries.
    return RecordHasher(seed)
        .add(entry.name)
        .add(entry.url)
        .add(entry.tvgID)
        .add(entry.tvgName)
        .add(entry.logoURL)
        .add(entry.groupTitle)
        .add(entry.catchupType)
        .add(entry.catchupDays)
        .add(entry.catchupSource)
        .add(entry.channelNumber)
        .result();
}
