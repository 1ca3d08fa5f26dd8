/*
 * Builds preference keys whose prefixes keep a channel id apart from a group of the same text.
 */
#include "Core/Records/PreferenceKey.h"

#include "Core/Records/GroupKey.h"

QString PreferenceKey::channel(const QString &channelID)
{
    return QStringLiteral("channel:") + channelID;
}

QString PreferenceKey::group(GroupArea area, const QString &name)
{
    return QStringLiteral("group:") + GroupKey::key(area, name);
}
