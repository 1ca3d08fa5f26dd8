#include "UI/Search/SearchResultList.h"

SearchResultList::SearchResultList(QObject *parent)
    : QAbstractListModel(parent)
{ }

int SearchResultList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SearchResultList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case IdRole:
        return row.id;
    case SubtitleRole:
        return row.subtitle;
    case ImageRole:
        return row.image;
    case GroupRole:
        return row.group;
    case StartRole:
        return row.start ? QVariant(*row.start) : QVariant();
    case StopRole:
        return row.stop ? QVariant(*row.stop) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchResultList::roleNames() const
{
    return {
        { IdRole, "entryID" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { ImageRole, "image" },
        { GroupRole, "group" },
        { StartRole, "start" },
        { StopRole, "stop" },
    };
}

void SearchResultList::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}
