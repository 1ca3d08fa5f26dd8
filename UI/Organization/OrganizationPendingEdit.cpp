/*
 * Builds the edit that waits for a name and derives its identity text. Each factory fills only the
 * payload of its kind, and id() relies on that when it reads the optional channel or folder
 * without a check.
 */
#include "UI/Organization/OrganizationPendingEdit.h"

OrganizationPendingEdit OrganizationPendingEdit::renameChannel(Channel channel)
{
    OrganizationPendingEdit edit(Kind::renameChannel);
    edit.m_channel = std::move(channel);
    return edit;
}

OrganizationPendingEdit OrganizationPendingEdit::renameGroup(GroupArea area, QString groupName)
{
    OrganizationPendingEdit edit(Kind::renameGroup);
    edit.m_area = area;
    edit.m_groupName = std::move(groupName);
    return edit;
}

OrganizationPendingEdit OrganizationPendingEdit::newFolder(std::optional<Channel> adding)
{
    OrganizationPendingEdit edit(Kind::newFolder);
    edit.m_channel = std::move(adding);
    return edit;
}

OrganizationPendingEdit OrganizationPendingEdit::renameFolder(ChannelFolder folder)
{
    OrganizationPendingEdit edit(Kind::renameFolder);
    edit.m_folder = std::move(folder);
    return edit;
}

// The prefix keeps the kinds apart: a channel with the id 7 gives channel-7 when it is renamed and
// folder-new-7 when a new folder starts with it.
QString OrganizationPendingEdit::id() const
{
    switch (m_kind) {
    case Kind::renameChannel:
        return QStringLiteral("channel-") + m_channel->id;
    case Kind::renameGroup:
        return QStringLiteral("group-") + m_area.rawValue() + QLatin1Char('-') + m_groupName;
    case Kind::newFolder:
        return QStringLiteral("folder-new-") + (m_channel ? m_channel->id : QString());
    case Kind::renameFolder:
        return QStringLiteral("folder-") + m_folder->id.toString(QUuid::WithoutBraces).toUpper();
    }
    return QString();
}
