/*
 * Lists the hidden channels and groups of a profile and shows them again on request. refresh()
 * runs on the model's signals and puts channels before groups, with the channel's id as extra
 * value or an empty one for a group. unhide() reads that value back from the row to choose between
 * the model's two ways of showing an item.
 */
#include "UI/Organization/HiddenItemList.h"

#include "Core/Records/GroupArea.h"
#include "Core/Records/PreferenceKey.h"

#include <QStringList>

HiddenItemList::HiddenItemList(QObject *parent)
    : RowList({ QByteArrayLiteral("channelID") }, parent)
{ }

void HiddenItemList::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    m_connections.clear();
    m_organization = organization;
    if (organization) {
        m_connections.add(
            connect(organization, &OrganizationModel::preferencesChanged, this, &HiddenItemList::refresh));
        m_connections.add(
            connect(organization, &OrganizationModel::hiddenChannelsChanged, this, &HiddenItemList::refresh));
    }
    Q_EMIT organizationChanged();
    refresh();
}

QString HiddenItemList::hiddenGroupLabel(const QString &key)
{
    // Pieces from the left, empty ones dropped; once two are taken, the rest is the third,
    // colons and all.
    QStringList pieces;
    qsizetype start = 0;
    // For group:A:Sport:2 this takes group and A, and the rest Sport:2 keeps its colon.
    while (start <= key.size() && pieces.size() < 2) {
        const qsizetype colon = key.indexOf(u':', start);
        if (colon < 0)
            break;
        // Two colons in a row leave no piece between them.
        if (colon > start)
            pieces.append(key.mid(start, colon - start));
        start = colon + 1;
    }
    const QString rest = key.mid(start);
    if (!rest.isEmpty())
        pieces.append(rest);
    if (pieces.size() != 3)
        return key;
    const std::optional<GroupArea> area = GroupArea::fromRawValue(pieces.at(1));
    // An unknown area leaves the raw key as the label.
    if (!area)
        return key;
    return area->title() + QStringLiteral(" \u00B7 ") + pieces.at(2);
}

void HiddenItemList::refresh()
{
    QList<Row> rows;
    if (m_organization) {
        for (const Channel &channel : m_organization->hiddenChannels()) {
            Row row;
            row.id = PreferenceKey::channel(channel.id);
            row.title = channel.name;
            row.extra = { channel.id };
            rows.append(std::move(row));
        }
        // These keys come sorted, so the groups keep one order between refreshes.
        const QStringList keys = m_organization->hiddenKeys(QStringLiteral("group:"));
        for (const QString &key : keys) {
            Row row;
            row.id = key;
            row.title = hiddenGroupLabel(key);
            row.extra = { QString() };
            rows.append(std::move(row));
        }
    }
    setRows(std::move(rows));
}

void HiddenItemList::unhide(const QString &key)
{
    if (!m_organization)
        return;
    const qsizetype at = indexOf(key);
    // A key that is in no row gives an empty id and takes the path by key, like a group.
    const QString channelID = at >= 0 ? rows().at(at).extra.value(0).toString() : QString();
    if (!channelID.isEmpty())
        m_organization->setChannelHidden(false, channelID);
    else
        m_organization->unhideKey(key);
}
