#pragma once

#include "UI/Organization/ConnectionSet.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/RowList.h"

#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Everything one profile hides, as the page of favourites and folders lists it: first the hidden
// channels the catalog knows, each under its provider's name (an own name would hide which
// channel it is), then the hidden groups by their preference keys in key order. A row's id is
// its preference key; a channel's row carries the channel's id as its own value.
class HiddenItemList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)

public:
    enum Roles {
        ChannelIDRole = ExtraRole,
    };
    Q_ENUM(Roles)

    explicit HiddenItemList(QObject *parent = nullptr);

    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);

    // "Live TV · Sport" for the key of the live group Sport; a key that does not read as
    // "group:" + area + ":" + name stays as it is.
    static QString hiddenGroupLabel(const QString &key);

    // Shows the item of the row again.
    Q_INVOKABLE void unhide(const QString &key);

Q_SIGNALS:
    void organizationChanged();

private:
    void refresh();

    QPointer<OrganizationModel> m_organization;
    ConnectionSet m_connections;
};
