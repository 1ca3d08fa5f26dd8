#pragma once

#include "Core/Records/ChannelGroup.h"
#include "UI/Shared/RowList.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// The groups of one library in stored order with their item counts. The catalog model fills it;
// views read it only. A group's name is both its row id and its title.
class VODGroupList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The library model fills its group list.")

public:
    enum Roles {
        CountRole = ExtraRole,
    };
    Q_ENUM(Roles)

    explicit VODGroupList(QObject *parent = nullptr);

    void setGroups(const QList<ChannelGroup> &groups);
};
