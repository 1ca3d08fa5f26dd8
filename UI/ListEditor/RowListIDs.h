#pragma once

#include "UI/Organization/ConnectionSet.h"
#include "UI/Shared/RowList.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The ids of a list's rows in their current order, kept up to date, for the DragReorder of a
// list that the user reorders by dragging.
class RowListIDs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RowList *rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(QStringList ids READ ids NOTIFY idsChanged)

public:
    explicit RowListIDs(QObject *parent = nullptr);

    RowList *rows() const { return m_rows; }
    void setRows(RowList *rows);
    const QStringList &ids() const { return m_ids; }

Q_SIGNALS:
    void rowsChanged();
    void idsChanged();

private:
    void refresh();

    QPointer<RowList> m_rows;
    ConnectionSet m_connections;
    QStringList m_ids;
};
