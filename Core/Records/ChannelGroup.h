#pragma once

#include <QMetaType>
#include <QString>

// A group as listed: live channel groups, and movie or series groups with their item counts.
// Lists identify a group by its name.
struct ChannelGroup
{
    QString name;
    // Channels in the group, or items when it lists a movie or series group.
    qint64 channelCount = 0;

    const QString &id() const { return name; }

    friend bool operator==(const ChannelGroup &, const ChannelGroup &) = default;
};

size_t qHash(const ChannelGroup &group, size_t seed = 0) noexcept;

Q_DECLARE_METATYPE(ChannelGroup)
