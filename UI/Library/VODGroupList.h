#pragma once

#include "Core/Records/ChannelGroup.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The groups of one library in stored order with their item counts. The catalog model fills it;
// views read it only.
class VODGroupList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model fills its group list.")

public:
    enum Roles {
        NameRole = Qt::UserRole + 1,
        CountRole,
    };
    Q_ENUM(Roles)

    explicit VODGroupList(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setGroups(const QList<ChannelGroup> &groups);

private:
    QList<ChannelGroup> m_groups;
};
