#pragma once

#include <QAbstractItemModel>
#include <QList>
#include <QMetaObject>
#include <QObject>

// The connections of an object to what it follows (a model, a list), dropped together when it
// follows something else.
class ConnectionSet
{
public:
    ConnectionSet() = default;
    ConnectionSet(const ConnectionSet &) = delete;
    ConnectionSet &operator=(const ConnectionSet &) = delete;
    ~ConnectionSet() { clear(); }

    void add(QMetaObject::Connection connection) { m_connections.append(std::move(connection)); }

    void clear()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

    // Every change of a list's rows: inserts, removes, moves, resets and changed values.
    template <class Receiver> void followRows(QAbstractItemModel *rows, Receiver *receiver, void (Receiver::*changed)())
    {
        add(QObject::connect(rows, &QAbstractItemModel::rowsInserted, receiver, changed));
        add(QObject::connect(rows, &QAbstractItemModel::rowsRemoved, receiver, changed));
        add(QObject::connect(rows, &QAbstractItemModel::rowsMoved, receiver, changed));
        add(QObject::connect(rows, &QAbstractItemModel::modelReset, receiver, changed));
        add(QObject::connect(rows, &QAbstractItemModel::dataChanged, receiver, changed));
    }

private:
    QList<QMetaObject::Connection> m_connections;
};
