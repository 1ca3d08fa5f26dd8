/*
 * Builds one row for each group of an area in the user's order and sums up how many are hidden and
 * whether an own order is saved. It follows two sources with separate connection sets, the
 * provider's rows and the organization model, so replacing one leaves the other connected. Their
 * signals lead to refresh(). The edits change nothing here: they pass names and the area to the
 * model, whose signals bring the result back.
 */
#include "UI/Organization/GroupOrderList.h"

// The order of these names has to match the Roles values and the values put into row.extra by
// refresh().
GroupOrderList::GroupOrderList(QObject *parent)
    : RowList({ QByteArrayLiteral("channelCount"), QByteArrayLiteral("hidden"), QByteArrayLiteral("first"),
                  QByteArrayLiteral("last") },
        parent)
{ }

void GroupOrderList::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    m_organizationConnections.clear();
    m_organization = organization;
    if (organization) {
        // Own names and hidden flags change the preferences; saved orders raise the revision.
        m_organizationConnections.add(
            connect(organization, &OrganizationModel::preferencesChanged, this, &GroupOrderList::refresh));
        m_organizationConnections.add(
            connect(organization, &OrganizationModel::revisionChanged, this, &GroupOrderList::refresh));
    }
    Q_EMIT organizationChanged();
    refresh();
}

void GroupOrderList::setArea(GroupArea area)
{
    if (area == m_area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
    refresh();
}

void GroupOrderList::setGroups(RowList *groups)
{
    if (groups == m_groups)
        return;
    m_groupConnections.clear();
    m_groups = groups;
    if (groups)
        m_groupConnections.followRows(groups, this, &GroupOrderList::refresh);
    Q_EMIT groupsChanged();
    refresh();
}

QList<ChannelGroup> GroupOrderList::providerGroups() const
{
    QList<ChannelGroup> groups;
    if (!m_groups)
        return groups;
    groups.reserve(m_groups->count());
    for (const Row &row : m_groups->rows()) {
        ChannelGroup group;
        group.name = row.id;
        // A row without own values counts as 0 channels.
        group.channelCount = row.extra.isEmpty() ? 0 : row.extra.first().toLongLong();
        groups.append(std::move(group));
    }
    return groups;
}

QStringList GroupOrderList::providerNames() const
{
    QStringList names;
    if (m_groups) {
        for (const Row &row : m_groups->rows())
            names.append(row.id);
    }
    return names;
}

void GroupOrderList::refresh()
{
    QList<Row> rows;
    int hidden = 0;
    bool custom = false;
    if (m_organization) {
        const QList<ChannelGroup> provided = providerGroups();
        const QList<ChannelGroup> ordered = m_organization->orderedGroups(provided, m_area);
        rows.reserve(ordered.size());
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            const ChannelGroup &group = ordered.at(i);
            const bool isHidden = m_organization->isGroupHidden(group.name, m_area);
            hidden += isHidden ? 1 : 0;
            Row row;
            row.id = group.name;
            row.title = m_organization->groupName(group.name, m_area);
            // The group Sport under the own name Fussball gets Sport as its subtitle; without an
            // own name the subtitle stays empty.
            row.subtitle = row.title == group.name ? QString() : group.name;
            // With a single group both the first and the last flag are set.
            row.extra = { group.channelCount, isHidden, i == 0, i == ordered.size() - 1 };
            rows.append(std::move(row));
        }
        custom = m_organization->hasCustomGroupOrder(m_area, provided);
    }
    setRows(std::move(rows));
    // The members are set before the one signal for both, so its readers get the new values.
    if (hidden != m_hiddenCount || custom != m_hasCustomOrder) {
        m_hiddenCount = hidden;
        m_hasCustomOrder = custom;
        Q_EMIT summaryChanged();
    }
}

void GroupOrderList::setHidden(const QString &name, bool hidden)
{
    if (m_organization)
        m_organization->setGroupHiddenByName(hidden, name, m_area.value());
}

void GroupOrderList::rename(const QString &name)
{
    if (m_organization)
        m_organization->editGroupName(m_area.value(), name);
}

void GroupOrderList::move(const QString &name, int step)
{
    // The names go in the provider's order; the model applies the saved positions before it moves,
    // so step counts in the rows as shown.
    if (m_organization)
        m_organization->moveGroupByName(name, m_area.value(), providerNames(), step);
}

void GroupOrderList::moveRows(const QList<int> &sources, int destination)
{
    if (m_organization)
        m_organization->moveGroupRows(m_area.value(), providerNames(), sources, destination);
}

void GroupOrderList::resetOrder()
{
    if (m_organization)
        m_organization->resetGroupOrderOf(m_area.value(), providerNames());
}
