/*
 * Puts together and takes apart one profile's backup by handing each part to its own record's JSON
 * methods. This code fixes only the four outer keys; the form inside them belongs to the records.
 */
#include "Core/Records/ProfileBackup.h"

ProfileBackup ProfileBackup::readJson(const Json::ObjectReader &json)
{
    // The profile is read first, then the lists in the order written, so a bad profile is reported
    // before any bad list element.
    return ProfileBackup {
        .profile = Profile::readJson(json.requiredObject(QStringLiteral("profile"))),
        .preferences = json.requiredArray(QStringLiteral("preferences")).mapObjects(&Preference::readJson),
        .folders = json.requiredArray(QStringLiteral("folders")).mapObjects(&ChannelFolder::readJson),
        .progress = json.requiredArray(QStringLiteral("progress")).mapObjects(&WatchProgress::readJson),
    };
}

void ProfileBackup::writeJson(Json::ObjectWriter &json) const
{
    // The profile is a single nested object, while the three lists become arrays with one object
    // per element, in list order.
    json.setNested(QStringLiteral("profile"), [this](Json::ObjectWriter &nested) { profile.writeJson(nested); })
        .setObjectArray(QStringLiteral("preferences"), preferences,
            [](Json::ObjectWriter &element, const Preference &preference) { preference.writeJson(element); })
        .setObjectArray(QStringLiteral("folders"), folders,
            [](Json::ObjectWriter &element, const ChannelFolder &folder) { folder.writeJson(element); })
        .setObjectArray(QStringLiteral("progress"), progress,
            [](Json::ObjectWriter &element, const WatchProgress &entry) { entry.writeJson(element); });
}
