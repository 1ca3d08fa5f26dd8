#include "UI/Multiview/MultiviewSlotList.h"

#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"

MultiviewSlotList::MultiviewSlotList(QObject *parent)
    : QAbstractListModel(parent)
{ }

int MultiviewSlotList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MultiviewSlotList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ChannelNameRole:
        return row.channelName;
    case SlotIDRole:
        return row.id;
    case ChannelIDRole:
        return row.channelID;
    case LogoURLRole:
        return row.logoURL;
    case EngineRole:
        return QVariant::fromValue(row.engine);
    case PlaybackRole:
        return QVariant::fromValue(row.playback);
    case HasSoundRole:
        return m_audioSlotID == row.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> MultiviewSlotList::roleNames() const
{
    return {
        { Qt::DisplayRole, "display" },
        { SlotIDRole, "slotID" },
        { ChannelIDRole, "channelID" },
        { ChannelNameRole, "channelName" },
        { LogoURLRole, "logoURL" },
        { EngineRole, "engine" },
        { PlaybackRole, "playback" },
        { HasSoundRole, "hasSound" },
    };
}

void MultiviewSlotList::append(Row row)
{
    const int index = int(m_rows.size());
    beginInsertRows(QModelIndex(), index, index);
    m_rows.append(std::move(row));
    endInsertRows();
}

void MultiviewSlotList::removeAt(int index)
{
    beginRemoveRows(QModelIndex(), index, index);
    m_rows.removeAt(index);
    endRemoveRows();
}

void MultiviewSlotList::replaceAt(int index, Row row)
{
    m_rows[index] = std::move(row);
    const QModelIndex changed = this->index(index);
    Q_EMIT dataChanged(changed, changed);
}

void MultiviewSlotList::clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void MultiviewSlotList::setAudioSlotID(const std::optional<QUuid> &id)
{
    if (id == m_audioSlotID)
        return;
    m_audioSlotID = id;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { HasSoundRole });
}
