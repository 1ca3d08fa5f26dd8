#include "Core/Records/BackupDocument.h"

BackupDocument BackupDocument::readJson(const Json::ObjectReader &json)
{
    return BackupDocument {
        .version = json.requiredInteger(QStringLiteral("version")),
        .createdAt = json.requiredInstantIso8601(QStringLiteral("createdAt")),
        .settings = AppSettings::readJson(json.requiredObject(QStringLiteral("settings"))),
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
