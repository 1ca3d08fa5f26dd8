#pragma once

#include "Core/Records/ChannelGroup.h"

#include <QString>
#include <QUuid>

// One group of a profile's current import; every completed import replaces them all.
struct GroupRecord
{
    QUuid profileID;
    QString name;
    qint64 channelCount = 0;
    // Position of the group in the order in which the import's stream first named it.
    qint64 sortIndex = 0;

    ChannelGroup group() const { return ChannelGroup { name, channelCount }; }

    friend bool operator==(const GroupRecord &, const GroupRecord &) = default;
};
