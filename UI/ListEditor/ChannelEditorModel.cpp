/*
 * Shows one source at a time, the favourites or a group, as rows rebuilt from the organization
 * model. A choice goes through load(), which empties the group's channels, refreshes, and starts a
 * fetch for a group; the fetch stores its result and refreshes again. Edits change no row here:
 * they go to the organization model, whose signals lead back to refresh(). The generation number
 * ties each fetch to the choice that started it.
 */
#include "UI/ListEditor/ChannelEditorModel.h"

#include "Core/Records/GroupArea.h"

#include <exception>

QString ChannelEditorModel::loadFailedMessage()
{
    return QStringLiteral("Die Sender konnten nicht geladen werden.");
}

QString ChannelEditorModel::emptyGroupMessage()
{
    return QStringLiteral("Keine Sender in dieser Kategorie.");
}

QString ChannelEditorModel::noFavoritesMessage()
{
    return QStringLiteral("Noch keine Favoriten. Markiere Sender mit dem Stern.");
}

ChannelEditorModel::ChannelEditorModel(QObject *parent)
    : RowList({ QByteArrayLiteral("hidden"), QByteArrayLiteral("favorite") }, parent)
{ }

void ChannelEditorModel::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    // The former model's connections go first, or its changes would still rebuild these rows.
    m_organizationConnections.clear();
    m_organization = organization;
    if (organization) {
        m_organizationConnections.add(
            connect(organization, &OrganizationModel::preferencesChanged, this, &ChannelEditorModel::refresh));
        m_organizationConnections.add(
            connect(organization, &OrganizationModel::favoritesChanged, this, &ChannelEditorModel::refresh));
        m_organizationConnections.add(
            connect(organization, &OrganizationModel::revisionChanged, this, &ChannelEditorModel::refresh));
    }
    Q_EMIT organizationChanged();
    // A group chosen before the model came is loaded now.
    load();
}

void ChannelEditorModel::setGroups(RowList *groups)
{
    if (groups == m_groups)
        return;
    m_groupConnections.clear();
    m_groups = groups;
    if (groups)
        m_groupConnections.followRows(groups, this, &ChannelEditorModel::refresh);
    Q_EMIT groupsChanged();
    refresh();
}

// Rebuilds group records from the live rows, the id as name and the first extra value as count (0
// without one), then lets the organization model sort them. Without either model the list is
// empty, and the picker offers the favourites alone.
QList<ChannelGroup> ChannelEditorModel::orderedGroups() const
{
    QList<ChannelGroup> groups;
    if (!m_groups || !m_organization)
        return groups;
    for (const Row &row : m_groups->rows()) {
        ChannelGroup group;
        group.name = row.id;
        group.channelCount = row.extra.isEmpty() ? 0 : row.extra.first().toLongLong();
        groups.append(std::move(group));
    }
    return m_organization->orderedGroups(groups, GroupArea::live);
}

QStringList ChannelEditorModel::sourceTitles() const
{
    QStringList titles { QStringLiteral("Favoriten") };
    for (const ChannelGroup &group : orderedGroups())
        titles.append(m_organization->groupName(group.name, GroupArea::live));
    return titles;
}

int ChannelEditorModel::sourceIndex() const
{
    if (!m_group)
        return 0;
    // Place 0 belongs to the favourites, so the first group gives 1 and the third gives 3.
    const qsizetype at = orderedGroups().indexOf(*m_group);
    return at < 0 ? -1 : int(at) + 1;
}

QString ChannelEditorModel::message() const
{
    // The failure is asked first: the rows are empty after a failed load, which would otherwise
    // read as a group without channels.
    if (m_failed)
        return loadFailedMessage();
    if (count() > 0)
        return {};
    return m_group ? emptyGroupMessage() : noFavoritesMessage();
}

QList<Channel> ChannelEditorModel::listed() const
{
    if (!m_organization)
        return {};
    // Favourites come straight from the organization model, so they need no fetch and m_channels
    // stays empty for them.
    return m_group ? m_organization->orderedChannels(m_channels) : m_organization->favorites();
}

void ChannelEditorModel::refresh()
{
    QList<Row> rows;
    int visible = 0;
    for (const Channel &channel : listed()) {
        const bool hidden = m_organization->isHidden(channel);
        // Of five channels with two hidden, three count as visible; in a group that is below the
        // row count, so showsUnhideAll turns true.
        visible += hidden ? 0 : 1;
        Row row;
        row.id = channel.id;
        row.title = m_organization->displayName(channel);
        row.subtitle = row.title == channel.name ? QString() : channel.name;
        row.image = channel.logoURL ? channel.logoURL->text() : QString();
        // The order must match the role names given to the constructor: hidden, then favorite.
        row.extra = { hidden, m_organization->isFavorite(channel) };
        rows.append(std::move(row));
    }
    setRows(std::move(rows));
    m_visibleCount = visible;
    // Sent on every refresh, because a change in the organization or the live groups can also
    // rename or reorder the picker's entries.
    Q_EMIT sourcesChanged();
    Q_EMIT summaryChanged();
}

void ChannelEditorModel::chooseSource(int index)
{
    std::optional<ChannelGroup> group;
    // Index 1 is the first group, at position 0. An index of 0 or below leaves the group unset,
    // which means the favourites; one past the end changes nothing.
    if (index > 0) {
        const QList<ChannelGroup> groups = orderedGroups();
        if (index > groups.size())
            return;
        group = groups.at(index - 1);
    }
    if (group == m_group)
        return;
    m_group = std::move(group);
    load();
}

void ChannelEditorModel::load()
{
    // Raised for the favourites too, so that leaving a group also outdates its running fetch.
    const quint64 generation = ++m_loadGeneration;
    m_failed = false;
    m_channels.clear();
    refresh();
    // Dropping the task does not stop the coroutine; it runs on by itself.
    if (m_group && m_organization)
        QCoro::Task<> running = loadGroup(this, generation, *m_group);
}

// Static, with a guarded pointer and arguments by value, because the model may be destroyed during
// the wait. The part before the wait runs at once inside load(), which has just checked the
// organization.
QCoro::Task<> ChannelEditorModel::loadGroup(QPointer<ChannelEditorModel> model, quint64 generation, ChannelGroup group)
{
    // Holding the shared pointer here keeps the repository alive through the wait.
    const std::shared_ptr<CatalogRepository> catalog = model->m_organization->catalog();
    const QUuid profileID = model->m_organization->profile().id;
    QList<Channel> channels;
    bool failed = false;
    try {
        channels = co_await catalog->channelsInGroup(profileID, group.name, channelLimit);
    } catch (...) {
        failed = true;
    }
    // If a group's fetch began as generation 4 and another choice raised the number to 5, the late
    // answer stops here, failed or not.
    if (!model || model->m_loadGeneration != generation)
        co_return;
    // A failed load keeps what the rows showed.
    if (failed)
        model->m_failed = true;
    else
        model->m_channels = std::move(channels);
    model->refresh();
}

void ChannelEditorModel::setHidden(const QString &channelID, bool hidden)
{
    if (m_organization)
        m_organization->setChannelHidden(hidden, channelID);
}

void ChannelEditorModel::toggleFavorite(const QString &channelID)
{
    if (m_organization)
        m_organization->toggleFavorite(channelID);
}

void ChannelEditorModel::rename(const QString &channelID)
{
    if (m_organization)
        m_organization->editChannelName(channelID);
}

void ChannelEditorModel::moveRows(const QList<int> &sources, int destination)
{
    if (!m_organization)
        return;
    // Favourites are moved by row positions alone. A group also passes the ids of its rows, hidden
    // ones included, so that the positions refer to the order on screen.
    if (!m_group) {
        m_organization->moveFavoriteRows(sources, destination);
        return;
    }
    QStringList ids;
    for (const Row &row : rows())
        ids.append(row.id);
    m_organization->moveChannelRows(ids, sources, destination);
}

void ChannelEditorModel::unhideAll()
{
    if (m_organization && m_group)
        QCoro::Task<> running = unhideChannels(m_organization, listed());
}

QCoro::Task<> ChannelEditorModel::unhideChannels(QPointer<OrganizationModel> organization, QList<Channel> channels)
{
    // One after another, each looked up afresh: an edit elsewhere meanwhile counts.
    for (const Channel &channel : channels) {
        // Checked in each round, since the organization model can go during any of the waits.
        if (!organization)
            co_return;
        if (organization->isHidden(channel))
            co_await organization->setChannelHidden(false, channel);
    }
}
