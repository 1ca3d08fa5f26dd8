#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "UI/Organization/ConnectionSet.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Shared/RowList.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The page "Sender" of the list editor: the favourites, or the channels of one live group in the
// user's order, hidden ones included, each with its name to show, the provider's name as
// subtitle when an own name replaces it, its logo, and whether it is hidden or a favourite.
//
// Choosing another group empties the rows at once and loads that group's channels; a load that
// a later choice overtook writes nothing, so one group's channels never stand under another's
// title. Edits go to the organization model; the rows follow what it publishes.
class ChannelEditorModel : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY organizationChanged)
    // The live groups as the live model lists them: the name as row id, the count first.
    Q_PROPERTY(RowList *groups READ groups WRITE setGroups NOTIFY groupsChanged)
    // "Favoriten", then every live group in the user's order under its name to show.
    Q_PROPERTY(QList<QString> sourceTitles READ sourceTitles NOTIFY sourcesChanged)
    // The chosen source's place in sourceTitles; -1 when its group is no longer listed.
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY sourcesChanged)
    Q_PROPERTY(bool isGroupSource READ isGroupSource NOTIFY sourcesChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY summaryChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY summaryChanged)
    // The one line above the rows, empty when there is none.
    Q_PROPERTY(QString message READ message NOTIFY summaryChanged)
    Q_PROPERTY(bool showsUnhideAll READ showsUnhideAll NOTIFY summaryChanged)

public:
    enum Roles {
        HiddenRole = ExtraRole,
        FavoriteRole,
    };
    Q_ENUM(Roles)

    // A group lists at most this many channels here.
    static constexpr qint64 channelLimit = 300;

    static QString loadFailedMessage();
    static QString emptyGroupMessage();
    static QString noFavoritesMessage();

    explicit ChannelEditorModel(QObject *parent = nullptr);

    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    RowList *groups() const { return m_groups; }
    void setGroups(RowList *groups);

    QStringList sourceTitles() const;
    int sourceIndex() const;
    bool isGroupSource() const { return m_group.has_value(); }
    // The chosen group; none for the favourites.
    const std::optional<ChannelGroup> &group() const { return m_group; }
    bool failed() const { return m_failed; }
    int visibleCount() const { return m_visibleCount; }
    QString message() const;
    bool showsUnhideAll() const { return m_group && m_visibleCount < count(); }

    // 0 for the favourites, else the group at that place of the picker.
    Q_INVOKABLE void chooseSource(int index);
    Q_INVOKABLE void setHidden(const QString &channelID, bool hidden);
    Q_INVOKABLE void toggleFavorite(const QString &channelID);
    Q_INVOKABLE void rename(const QString &channelID);
    Q_INVOKABLE void moveRows(const QList<int> &sources, int destination);
    Q_INVOKABLE void unhideAll();

Q_SIGNALS:
    void organizationChanged();
    void groupsChanged();
    void sourcesChanged();
    void summaryChanged();

private:
    QList<ChannelGroup> orderedGroups() const;
    QList<Channel> listed() const;
    void refresh();
    void load();
    static QCoro::Task<> loadGroup(QPointer<ChannelEditorModel> model, quint64 generation, ChannelGroup group);
    static QCoro::Task<> unhideChannels(QPointer<OrganizationModel> organization, QList<Channel> channels);

    QPointer<OrganizationModel> m_organization;
    QPointer<RowList> m_groups;
    ConnectionSet m_organizationConnections;
    ConnectionSet m_groupConnections;
    std::optional<ChannelGroup> m_group;
    QList<Channel> m_channels;
    // Rises with every load started; only the latest one writes.
    quint64 m_loadGeneration = 0;
    bool m_failed = false;
    int m_visibleCount = 0;
};
