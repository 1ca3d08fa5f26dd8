/*
 * Turns library items and watch progress into rows for poster cards. Both setters build a complete
 * new list in the order of their input and hand it to setRows() in one call. Missing posters and
 * subtitles become empty strings.
 */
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
    // Filled for progress rows only; the row of an item keeps the Row defaults for both values.
    row.fraction = progress.fraction();
    row.watched = progress.watched;
    return row;
}

PosterList::PosterList(QObject *parent)
    : RowList({}, parent)
{ }

void PosterList::setItems(const QList<VODItem> &items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (const VODItem &item : items)
        rows.append(itemRow(item));
    setRows(std::move(rows));
}

void PosterList::setProgress(const QList<WatchProgress> &progress)
{
    QList<Row> rows;
    rows.reserve(progress.size());
    for (const WatchProgress &entry : progress)
        rows.append(progressRow(entry));
    setRows(std::move(rows));
}
