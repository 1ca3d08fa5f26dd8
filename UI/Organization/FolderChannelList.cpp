/*
 * Shows the channels of one folder, looked up by its id, and keeps them in step with the
 * organization model. A new model, a new id and the model's signals lead to refresh(), which
 * rebuilds the rows and the held copy of the folder. The edits go to the model and come back as
 * its signals; they do nothing while no folder is found, except that deleteFolder() then still
 * emits deleted().
 */
#include "UI/Organization/FolderChannelList.h"

#include <QUuid>

FolderChannelList::FolderChannelList(QObject *parent)
    : RowList({}, parent)
{ }

void FolderChannelList::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    // The former model must not go on refreshing this list.
    m_connections.clear();
    m_organization = organization;
    if (organization) {
        m_connections.add(connect(organization, &OrganizationModel::foldersChanged, this, &FolderChannelList::refresh));
        m_connections.add(
            connect(organization, &OrganizationModel::folderChannelsChanged, this, &FolderChannelList::refresh));
        m_connections.add(
            connect(organization, &OrganizationModel::preferencesChanged, this, &FolderChannelList::refresh));
    }
    Q_EMIT organizationChanged();
    refresh();
}

void FolderChannelList::setFolderID(const QString &folderID)
{
    if (folderID == m_folderID)
        return;
    m_folderID = folderID;
    Q_EMIT folderIDChanged();
    refresh();
}

QString FolderChannelList::name() const
{
    return m_folder ? m_folder->name : QStringLiteral("Ordner");
}

void FolderChannelList::refresh()
{
    std::optional<ChannelFolder> folder;
    QList<Row> rows;
    // Text that is no UUID gives a null id and so an empty list.
    const QUuid id = QUuid::fromString(m_folderID);
    if (m_organization && !id.isNull()) {
        for (const ChannelFolder &candidate : m_organization->folders()) {
            if (candidate.id == id) {
                folder = candidate;
                break;
            }
        }
        if (folder) {
            for (const Channel &channel : m_organization->folderChannels().value(id)) {
                Row row;
                row.id = channel.id;
                row.title = m_organization->displayName(channel);
                row.image = channel.logoURL ? channel.logoURL->text() : QString();
                rows.append(std::move(row));
            }
        }
    }
    setRows(std::move(rows));
    // Comparing the optionals covers a folder that appears, changes or vanishes.
    if (folder != m_folder) {
        m_folder = std::move(folder);
        Q_EMIT folderChanged();
    }
}

void FolderChannelList::move(const QString &channelID, int step)
{
    if (m_organization && m_folder)
        m_organization->moveFolderChannel(channelID, m_folderID, step);
}

void FolderChannelList::remove(const QString &channelID)
{
    if (m_organization && m_folder)
        m_organization->removeFromFolder(channelID, m_folderID);
}

void FolderChannelList::rename()
{
    if (m_organization && m_folder)
        m_organization->editFolderName(m_folderID);
}

void FolderChannelList::deleteFolder()
{
    if (!m_organization || !m_folder) {
        Q_EMIT deleted();
        return;
    }
    // The folder goes in as a copy, since refresh() may reset m_folder while the task waits;
    // dropping the task object does not stop the coroutine.
    QCoro::Task<> running = deleteAndReport(this, m_organization, *m_folder);
}

QCoro::Task<> FolderChannelList::deleteAndReport(
    QPointer<FolderChannelList> list, QPointer<OrganizationModel> organization, ChannelFolder folder)
{
    // The model turns a failure into its message and never throws.
    co_await organization->deleteFolder(std::move(folder));
    // The list may be destroyed while the model deletes.
    if (list)
        Q_EMIT list->deleted();
}
