#pragma once

#include "Core/Runtime/Json.h"

#include <QString>
#include <QStringList>
#include <QUuid>

// A folder of channels of the user's own. The order of the folders is kept by the store.
struct ChannelFolder
{
    QUuid id;
    QString name;
    // In the user's order; duplicates are the creator's business, not the record's.
    QStringList channelIDs;

    // The form a folder takes inside a backup; all three keys are required.
    static ChannelFolder readJson(const Json::ObjectReader &json);
    void writeJson(Json::ObjectWriter &json) const;

    friend bool operator==(const ChannelFolder &, const ChannelFolder &) = default;
};

size_t qHash(const ChannelFolder &folder, size_t seed = 0) noexcept;
