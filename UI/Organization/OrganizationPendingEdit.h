#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelFolder.h"
#include "Core/Records/GroupArea.h"

#include <QString>

#include <optional>

// The rename or new-folder edit that the name sheet asks a name for. Its id() is the sheet's
// identity; equality decides whether setting it again tells the views anything.
class OrganizationPendingEdit
{
public:
    enum class Kind { renameChannel, renameGroup, newFolder, renameFolder };

    // A new folder that starts empty; value types of Qt need a default.
    OrganizationPendingEdit()
        : m_kind(Kind::newFolder)
    { }

    static OrganizationPendingEdit renameChannel(Channel channel);
    static OrganizationPendingEdit renameGroup(GroupArea area, QString groupName);
    static OrganizationPendingEdit newFolder(std::optional<Channel> adding = std::nullopt);
    static OrganizationPendingEdit renameFolder(ChannelFolder folder);

    Kind kind() const { return m_kind; }
    // The channel to rename, or the one a new folder starts with.
    const std::optional<Channel> &channel() const { return m_channel; }
    GroupArea area() const { return m_area; }
    const QString &groupName() const { return m_groupName; }
    const std::optional<ChannelFolder> &folder() const { return m_folder; }

    QString id() const;

    // Fields a case does not use stay at their defaults, so comparing all of them compares the
    // case and its payload only.
    friend bool operator==(const OrganizationPendingEdit &, const OrganizationPendingEdit &) = default;

private:
    explicit OrganizationPendingEdit(Kind kind)
        : m_kind(kind)
    { }

    Kind m_kind;
    std::optional<Channel> m_channel;
    GroupArea m_area;
    QString m_groupName;
    std::optional<ChannelFolder> m_folder;
};
