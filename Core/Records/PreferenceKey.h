#pragma once

#include "Core/Records/GroupArea.h"

#include <QString>

// The text keys under which preferences are stored. Names are taken verbatim, so a group name
// holding ":" yields more than three colon-separated parts; readers that take a key apart split
// at the first two colons only.
class PreferenceKey
{
public:
    // "channel:" followed by the channel id.
    static QString channel(const QString &channelID);
    // "group:" + the area's raw value + ":" + the group name.
    static QString group(GroupArea area, const QString &name);
};
