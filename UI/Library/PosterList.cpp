#include "UI/Library/PosterList.h"

#include "UI/Library/VODFactLine.h"

PosterList::Row PosterList::itemRow(const VODItem &item)
{
    Row row;
    row.id = item.id();
    row.title = item.name;
    row.subtitle = vodFactLine(item);
    row.image = item.posterURL ? item.posterURL->text() : QString();
    return row;
}

PosterList::Row PosterList::progressRow(const WatchProgress &progress)
{
    Row row;
    row.id = progress.target.key();
    row.title = progress.target.title;
    row.subtitle = progress.target.subtitle.value_or(QString());
    row.image = progress.target.posterURL ? progress.target.posterURL->text() : QString();
    row.fraction = progress.fraction();
    row.watched = progress.watched;
    return row;
}

PosterList::PosterList(QObject *parent)
    : QAbstractListModel(parent)
{ }

int PosterList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PosterList::data(const QModelIndex &index, int role) const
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
    case FractionRole:
        return row.fraction;
    case WatchedRole:
        return row.watched;
    default:
        return {};
    }
}

QHash<int, QByteArray> PosterList::roleNames() const
{
    return {
        { IdRole, "entryID" },
        { TitleRole, "title" },
        { SubtitleRole, "subtitle" },
        { ImageRole, "image" },
        { FractionRole, "fraction" },
        { WatchedRole, "watched" },
    };
}

void PosterList::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void PosterList::setItems(const QList<VODItem> &items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (const VODItem &item : items)
        rows.append(itemRow(item));
    setRows(rows);
}

void PosterList::setProgress(const QList<WatchProgress> &progress)
{
    QList<Row> rows;
    rows.reserve(progress.size());
    for (const WatchProgress &entry : progress)
        rows.append(progressRow(entry));
    setRows(rows);
}
