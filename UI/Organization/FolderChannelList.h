#pragma once

#include "Core/Records/ChannelFolder.h"
#include "UI/Organization/ConnectionSet.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/RowList.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One folder as its editor shows it, followed by its id: its name and the channels of it that
// the catalog knows, in the folder's order, each under the name to show. The folder is looked up
// in the model afresh at every change, so a rename shows at once and a deleted folder leaves an
// empty list named "Ordner".
class FolderChannelList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)
    Q_PROPERTY(QString folderID READ folderID WRITE setFolderID NOTIFY folderIDChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY folderChanged)
    Q_PROPERTY(QString name READ name NOTIFY folderChanged)

public:
    explicit FolderChannelList(QObject *parent = nullptr);

    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    const QString &folderID() const { return m_folderID; }
    void setFolderID(const QString &folderID);
    bool exists() const { return m_folder.has_value(); }
    QString name() const;

    Q_INVOKABLE void move(const QString &channelID, int step);
    Q_INVOKABLE void remove(const QString &channelID);
    Q_INVOKABLE void rename();
    // Deletes the folder and reports deleted() once the model is done, whatever the outcome: a
    // failure is the model's message.
    Q_INVOKABLE void deleteFolder();

Q_SIGNALS:
    void organizationChanged();
    void folderIDChanged();
    void folderChanged();
    void deleted();

private:
    void refresh();
    static QCoro::Task<> deleteAndReport(
        QPointer<FolderChannelList> list, QPointer<OrganizationModel> organization, ChannelFolder folder);

    QPointer<OrganizationModel> m_organization;
    QString m_folderID;
    std::optional<ChannelFolder> m_folder;
    ConnectionSet m_connections;
};
