/*
 * Lists the live groups whose shown name contains the search text, recomputed in full whenever an
 * input changes. Each setter swaps its source, moves the signal connections over and calls
 * update(), which runs the static matches() and fills both the row list and the list of names. The
 * search and live models are required for a result, while a missing organization just means raw
 * names and no hiding.
 */
#include "UI/Search/SearchCategoryMatches.h"

#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/Text.h"

SearchCategoryMatches::SearchCategoryMatches(QObject *parent)
    : QObject(parent)
    , m_groups(new RowList({ QByteArrayLiteral("channelCount") }, this))
{ }

QList<ChannelGroup> SearchCategoryMatches::matches(
    const QList<ChannelGroup> &groups, const OrganizationModel *organization, const QString &query, SearchScope scope)
{
    // Groups belong to live television, so a scope for movies, series or programmes finds none.
    // The query's length is not checked here; update() does that.
    if (scope != SearchScope::all && scope != SearchScope::live)
        return {};
    const QString trimmed = Text::trimmedWhitespaceAndNewlines(query);
    const QList<ChannelGroup> visible = organization ? organization->visibleGroups(groups, GroupArea::live) : groups;
    QList<ChannelGroup> found;
    for (const ChannelGroup &group : visible) {
        // The search runs on the name the user sees: a group "DE News" renamed to "Nachrichten" is
        // found by "nach", not by "news". The group returned still carries its original name.
        const QString shown = organization ? organization->groupName(group.name, GroupArea::live) : group.name;
        if (TextSearch::contains(shown, trimmed))
            found.append(group);
    }
    return found;
}

void SearchCategoryMatches::setSearch(SearchModel *search)
{
    if (search == m_search)
        return;
    // Comes before the assignment, while the member still names the old source; otherwise its
    // signals would keep calling update().
    unfollow(m_search);
    m_search = search;
    if (search) {
        connect(search, &SearchModel::queryChanged, this, &SearchCategoryMatches::update);
        connect(search, &SearchModel::scopeChanged, this, &SearchCategoryMatches::update);
    }
    Q_EMIT inputsChanged();
    update();
}

void SearchCategoryMatches::setLive(LiveTVViewModel *live)
{
    if (live == m_live)
        return;
    unfollow(m_live);
    m_live = live;
    if (live)
        connect(live, &LiveTVViewModel::groupsChanged, this, &SearchCategoryMatches::update);
    Q_EMIT inputsChanged();
    update();
}

void SearchCategoryMatches::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    unfollow(m_organization);
    m_organization = organization;
    if (organization)
        connect(organization, &OrganizationModel::revisionChanged, this, &SearchCategoryMatches::update);
    Q_EMIT inputsChanged();
    update();
}

// Stops listening to a source that is being replaced.
void SearchCategoryMatches::unfollow(QObject *source)
{
    if (source)
        disconnect(source, nullptr, this, nullptr);
}

void SearchCategoryMatches::update()
{
    QList<RowList::Row> rows;
    QStringList names;
    // If a source is missing or the query is too short, both lists stay empty and the code below
    // clears what was shown before.
    if (m_search && m_live && !m_search->isQueryTooShort()) {
        for (const ChannelGroup &group :
            matches(m_live->groups(), m_organization, m_search->query(), m_search->scope())) {
            RowList::Row row;
            // The original name serves as id, so a rename changes the row's title but not its
            // identity.
            row.id = group.name;
            row.title = m_organization ? m_organization->groupName(group.name, GroupArea::live) : group.name;
            row.extra = { group.channelCount };
            rows.append(std::move(row));
            names.append(group.name);
        }
    }
    m_groups->setRows(std::move(rows));
    // The rows are set even when the names are equal, since a title or channel count may have
    // changed alone.
    if (names != m_groupNames) {
        m_groupNames = names;
        Q_EMIT groupNamesChanged();
    }
}
