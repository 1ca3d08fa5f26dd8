#pragma once

#include "Core/Records/ChannelGroup.h"
#include "Core/Records/GroupArea.h"
#include "UI/Organization/ConnectionSet.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/RowList.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// Every group of one area in the user's order, hidden ones included, as the editing pages list
// them: the name to show as title, the provider's name as subtitle when an own name replaces it,
// the channel count, whether the group is hidden and whether it stands first or last. It follows
// the provider's list and the organization model, and hands the edits of its rows to the model.
class GroupOrderList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)
    // A GroupArea value.
    Q_PROPERTY(int area READ areaValue WRITE setAreaValue NOTIFY areaChanged)
    // The provider's groups as a catalog model lists them: the name as row id, the count as the
    // first own value.
    Q_PROPERTY(RowList *groups READ groups WRITE setGroups NOTIFY groupsChanged)
    Q_PROPERTY(int hiddenCount READ hiddenCount NOTIFY summaryChanged)
    Q_PROPERTY(bool hasCustomOrder READ hasCustomOrder NOTIFY summaryChanged)

public:
    enum Roles {
        ChannelCountRole = ExtraRole,
        HiddenRole,
        FirstRole,
        LastRole,
    };
    Q_ENUM(Roles)

    explicit GroupOrderList(QObject *parent = nullptr);

    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    GroupArea area() const { return m_area; }
    void setArea(GroupArea area);
    int areaValue() const { return int(m_area.value()); }
    void setAreaValue(int area) { setArea(GroupArea(GroupArea::Value(area))); }
    RowList *groups() const { return m_groups; }
    void setGroups(RowList *groups);
    int hiddenCount() const { return m_hiddenCount; }
    bool hasCustomOrder() const { return m_hasCustomOrder; }

    // The provider's groups, in the provider's order.
    QList<ChannelGroup> providerGroups() const;

    // A row's eye: the opposite of the hidden flag the row was drawn with.
    Q_INVOKABLE void setHidden(const QString &name, bool hidden);
    Q_INVOKABLE void rename(const QString &name);
    Q_INVOKABLE void move(const QString &name, int step);
    // The offsets of a drag in the rows as shown.
    Q_INVOKABLE void moveRows(const QList<int> &sources, int destination);
    Q_INVOKABLE void resetOrder();

Q_SIGNALS:
    void organizationChanged();
    void areaChanged();
    void groupsChanged();
    void summaryChanged();

private:
    void refresh();
    QStringList providerNames() const;

    QPointer<OrganizationModel> m_organization;
    GroupArea m_area = GroupArea::live;
    QPointer<RowList> m_groups;
    ConnectionSet m_organizationConnections;
    ConnectionSet m_groupConnections;
    int m_hiddenCount = 0;
    bool m_hasCustomOrder = false;
};
