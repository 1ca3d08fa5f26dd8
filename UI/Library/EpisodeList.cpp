#include "UI/Library/EpisodeList.h"

EpisodeList::EpisodeList(QObject *parent)
    : QAbstractListModel(parent)
{ }

int EpisodeList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EpisodeList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.episode.title;
    case IdRole:
        return row.episode.id;
    case EpisodeNumberRole:
        return row.episode.episodeNumber;
    case PlotRole:
        return row.episode.plot.value_or(QString());
    case DurationRole:
        return row.episode.durationSeconds ? QVariant(*row.episode.durationSeconds) : QVariant();
    case ImageRole:
        return row.episode.imageURL ? row.episode.imageURL->text() : QString();
    case WatchedRole:
        return row.watched;
    case FractionRole:
        return row.fraction;
    default:
        return {};
    }
}

QHash<int, QByteArray> EpisodeList::roleNames() const
{
    return {
        { IdRole, "episodeID" },
        { TitleRole, "title" },
        { EpisodeNumberRole, "episodeNumber" },
        { PlotRole, "plot" },
        { DurationRole, "duration" },
        { ImageRole, "image" },
        { WatchedRole, "watched" },
        { FractionRole, "fraction" },
    };
}

void EpisodeList::setRows(const QList<Row> &rows)
{
    if (rows == m_rows)
        return;
    const bool sameEpisodes = rows.size() == m_rows.size()
        && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
            [](const Row &a, const Row &b) { return a.episode == b.episode; });
    if (!sameEpisodes) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    m_rows = rows;
    Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), { WatchedRole, FractionRole });
}
