/*
 * Mirrors the row ids of a RowList: refresh() rebuilds them and signals only if an id or the order
 * differs.
 */
#include "UI/ListEditor/RowListIDs.h"

RowListIDs::RowListIDs(QObject *parent)
    : QObject(parent)
{ }

void RowListIDs::setRows(RowList *rows)
{
    if (rows == m_rows)
        return;
    m_connections.clear();
    m_rows = rows;
    if (rows)
        m_connections.followRows(rows, this, &RowListIDs::refresh);
    Q_EMIT rowsChanged();
    // Needed for a null list too, which leaves the ids empty.
    refresh();
}

void RowListIDs::refresh()
{
    QStringList ids;
    if (m_rows) {
        for (const RowList::Row &row : m_rows->rows())
            ids.append(row.id);
    }
    if (ids == m_ids)
        return;
    m_ids = std::move(ids);
    Q_EMIT idsChanged();
}
