#include "UI/Library/VODGroupList.h"

VODGroupList::VODGroupList(QObject *parent)
    : QAbstractListModel(parent)
{ }

int VODGroupList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_groups.size());
}

QVariant VODGroupList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelGroup &group = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return group.name;
    case CountRole:
        return group.channelCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> VODGroupList::roleNames() const
{
    return { { NameRole, "name" }, { CountRole, "count" } };
}

void VODGroupList::setGroups(const QList<ChannelGroup> &groups)
{
    if (groups == m_groups)
        return;
    beginResetModel();
    m_groups = groups;
    endResetModel();
}
