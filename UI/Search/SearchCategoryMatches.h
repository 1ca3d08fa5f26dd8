#pragma once

#include "Core/Records/ChannelGroup.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Search/SearchModel.h"
#include "UI/Shared/RowList.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The live groups whose name holds the search query, for the search screen's "Kategorien": the
// visible groups in the user's order, each under the user's own name when there is one, compared
// without regard to case and diacritics ("zurich" finds "Zürich"). Only while the scope shows
// live results and the query is long enough to search; locked groups stay (their link asks for
// the PIN). It follows the query, the scope, the live groups and the organization as they change.
class SearchCategoryMatches : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SearchModel *search READ search WRITE setSearch NOTIFY inputsChanged)
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY inputsChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY inputsChanged)
    // Row id the provider's name of the group, title the name shown, channelCount its channels.
    Q_PROPERTY(RowList *groups READ groups CONSTANT)
    // The provider's names of the groups found, in their order: the list that a group's menu
    // moves a group within.
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY groupNamesChanged)

public:
    explicit SearchCategoryMatches(QObject *parent = nullptr);

    // The groups of `groups` (the live model's, in its order) that match `query` under `scope`.
    static QList<ChannelGroup> matches(const QList<ChannelGroup> &groups, const OrganizationModel *organization,
        const QString &query, SearchScope scope);

    SearchModel *search() const { return m_search; }
    void setSearch(SearchModel *search);
    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *live);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    RowList *groups() const { return m_groups; }
    const QStringList &groupNames() const { return m_groupNames; }

Q_SIGNALS:
    void inputsChanged();
    void groupNamesChanged();

private:
    void unfollow(QObject *source);
    void update();

    QPointer<SearchModel> m_search;
    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    RowList *m_groups;
    QStringList m_groupNames;
};
