#include "Core/Records/BackupDocument.h"

BackupDocument BackupDocument::readJson(const Json::ObjectReader &json)
{
    const Json::ObjectReader settings = json.requiredObject(QStringLiteral("settings"));
    settings.optionalParsed(QStringLiteral("accent"), &AccentChoice::fromRawValue);
    return BackupDocument {
        .version = json.requiredInteger(QStringLiteral("version")),
        .createdAt = json.requiredParsed(
            QStringLiteral("createdAt"), &Instant::fromIso8601WholeSeconds, Json::iso8601DateDescription()),
        .settings = AppSettings::readJson(settings),
        .profiles = json.requiredArray(QStringLiteral("profiles")).mapObjects(&ProfileBackup::readJson),
    };
}

void BackupDocument::writeJson(Json::ObjectWriter &json) const
{
    json.setInteger(QStringLiteral("version"), version)
        .setInstantIso8601(QStringLiteral("createdAt"), createdAt)
        .setNested(QStringLiteral("settings"), [this](Json::ObjectWriter &nested) { settings.writeJson(nested); })
        .setObjectArray(QStringLiteral("profiles"), profiles,
            [](Json::ObjectWriter &element, const ProfileBackup &profile) { profile.writeJson(element); });
}

QByteArray BackupDocument::fileData() const
{
    Json::ObjectWriter writer;
    writeJson(writer);
    // Outside strings the pretty text holds no slash (numbers, literals, punctuation and blanks
    // only), and UTF-8 never uses the byte inside a longer character, so every slash byte is one
    // inside a string.
    return Json::serialize(writer.object(), Json::Format::pretty).replace('/', "\\/");
}

BackupDocument BackupDocument::fromFileData(const QByteArray &data)
{
    return readJson(Json::ObjectReader(Json::parseObject(data)));
}
