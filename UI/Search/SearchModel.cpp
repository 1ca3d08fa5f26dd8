/*
 * Runs one query against four stores and filters the answers in two stages before filling the row
 * lists. scheduleSearch() waits for typing to rest and then runs search(), which starts four
 * lookups together, waits for them and hands the answers to setFound(). From there refilter()
 * derives m_results by dropping locked groups and m_shown by also dropping hidden entries; lock
 * and organization changes enter at refilter() without a new lookup. m_generation ties this
 * together: a search may write its answers only while its own number is still the current one.
 */
#include "UI/Search/SearchModel.h"

#include "Core/Runtime/SettlingScope.h"
#include "Core/Runtime/Text.h"
#include "UI/Library/VODDetailPages.h"
#include "UI/Library/VODFactLine.h"
#include "UI/Shared/TimeFormatting.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

QString addressText(const std::optional<Url> &url)
{
    return url ? url->text() : QString();
}

SearchResultList::Row channelRow(const Channel &channel)
{
    SearchResultList::Row row;
    row.id = channel.id;
    row.title = channel.name;
    row.image = addressText(channel.logoURL);
    // The order of the extra values is shared by the three row builders: group name, start, stop,
    // channel id. Entries without a time or channel leave empty values so that the positions stay
    // aligned.
    row.extra = { channel.groupName, QVariant(), QVariant(), channel.id };
    return row;
}

SearchResultList::Row itemRow(const VODItem &item)
{
    SearchResultList::Row row;
    row.id = item.id();
    row.title = item.name;
    row.subtitle = vodFactLine(item);
    row.image = addressText(item.posterURL);
    row.extra = { item.groupName, QVariant(), QVariant(), QString() };
    return row;
}

SearchResultList::Row programmeRow(const SearchProgrammeResult &result)
{
    SearchResultList::Row row;
    row.id = result.id();
    row.title = result.programme.title;
    row.subtitle = result.channel.name;
    row.image = addressText(result.channel.logoURL);
    // Start and stop are the times already shifted by the guide offset in findProgrammes().
    row.extra = {
        result.channel.groupName,
        result.programme.start.secondsSince1970,
        result.programme.stop.secondsSince1970,
        result.channel.id,
    };
    return row;
}

template <class T, class Keep> QList<T> kept(const QList<T> &list, Keep keep)
{
    QList<T> result;
    for (const T &entry : list) {
        if (keep(entry))
            result.append(entry);
    }
    return result;
}

template <class T, class Make> QList<SearchResultList::Row> rowsOf(const QList<T> &list, Make make)
{
    QList<SearchResultList::Row> rows;
    rows.reserve(list.size());
    for (const T &entry : list)
        rows.append(make(entry));
    return rows;
}

// Reads the saved queries in whichever form the settings return them; a missing or differently
// typed value gives an empty list, as does having no history at all.
QStringList storedQueries(const std::optional<UserDefaults> &history, const QString &key)
{
    if (!history)
        return {};
    const QVariant value = history->open()->value(key);
    // The native settings file keeps a list of one as plain text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return { value.toString() };
    return {};
}

}

QString SearchModel::partialFailureMessage()
{
    return tr("Einige Ergebnisse konnten nicht geladen werden.");
}

QString SearchModel::programmeLine(const QString &channelName, double start, double stop, const QTimeZone &zone)
{
    // One arg() call with three values replaces all markers in a single pass, so a channel name
    // that itself contains "%2" is left as it is.
    return tr("%1 · %2 – %3")
        .arg(channelName, formatWeekdayClockTime(Instant(start), zone), formatClockTime(Instant(stop), zone));
}

QString SearchModel::recentQueriesKey(const QUuid &profileID)
{
    return QStringLiteral("search.recent.") + Text::uuidString(profileID);
}

void SearchModel::removeRecentQueries(const UserDefaults &history, const QUuid &profileID)
{
    history.remove(recentQueriesKey(profileID));
}

// The recent queries are read from m_history and m_profile, not from the parameters, which have
// been moved from by then. This relies on both members being declared before m_recentQueries.
SearchModel::SearchModel(Profile profile, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<VODRepository> vod, std::shared_ptr<EPGRepository> epg, std::shared_ptr<Clock> clock,
    std::function<double()> epgOffset, LockQuery isLocked, std::optional<UserDefaults> history,
    OrganizationModel *organization, QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_catalog(std::move(catalog))
    , m_vod(std::move(vod))
    , m_epg(std::move(epg))
    , m_clock(std::move(clock))
    , m_epgOffset(std::move(epgOffset))
    , m_isLocked(std::move(isLocked))
    , m_history(std::move(history))
    , m_organization(organization)
    , m_recentQueries(storedQueries(m_history, recentQueriesKey(m_profile.id)))
    , m_channelList(new SearchResultList(this))
    , m_movieList(new SearchResultList(this))
    , m_seriesList(new SearchResultList(this))
    , m_programmeList(new SearchResultList(this))
{
    // Whether nothing was found depends on the failure shown, also when a view clears it.
    connect(this, &ScreenModel::errorMessageChanged, this, &SearchModel::shownChanged);
    // Hiding or showing a group or channel filters the last answers again instead of searching.
    if (organization)
        connect(organization, &OrganizationModel::revisionChanged, this, &SearchModel::refilter);
}

// Delegates to the general constructor with a lock query built on a weak pointer, because the
// stored function may be called after the parental control is destroyed.
SearchModel::SearchModel(Profile profile, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<VODRepository> vod, std::shared_ptr<EPGRepository> epg, std::shared_ptr<Clock> clock,
    std::function<double()> epgOffset, ParentalControl *parental, std::optional<UserDefaults> history,
    OrganizationModel *organization, QObject *parent)
    : SearchModel(
        std::move(profile), std::move(catalog), std::move(vod), std::move(epg), std::move(clock), std::move(epgOffset),
        // Without its parental control a session is going: nothing of a listed group shows.
        [guard = QPointer<ParentalControl>(parental)](
            GroupArea area, const std::optional<QString> &group) { return !guard || guard->isLocked(area, group); },
        std::move(history), organization, parent)
{
    connect(parental, &ParentalControl::revisionChanged, this, &SearchModel::locksChanged);
}

SearchModel::~SearchModel()
{
    SettlingScope settling;
    // Ends a pause still waiting. Its coroutine holds only a weak pointer to the model and checks
    // it before searching.
    m_pauseStop.cancel();
}

void SearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // Setting the text starts no search and leaves the shown results alone; the caller follows up
    // with scheduleSearch() or startSearch().
    m_query = query;
    Q_EMIT queryChanged();
}

void SearchModel::setScope(SearchScope scope)
{
    if (scope == m_scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
    // A search covers every area whatever the scope, so changing the scope needs no new lookup.
    // isNothingFound() does depend on the scope, hence this second signal.
    Q_EMIT shownChanged();
}

int SearchModel::scopeIndex() const
{
    return int(SearchScope::allCases().indexOf(m_scope));
}

void SearchModel::setScopeIndex(int index)
{
    const QList<SearchScope> scopes = SearchScope::allCases();
    // An index outside the list, such as -1 from a chooser with no selection, is ignored and the
    // scope stays.
    if (index >= 0 && index < scopes.size())
        setScope(scopes.at(index));
}

bool SearchModel::showsScope(SearchScope::Value area) const
{
    return m_scope == SearchScope::all || m_scope == area;
}

QString SearchModel::trimmedQuery() const
{
    return Text::trimmedWhitespaceAndNewlines(m_query);
}

bool SearchModel::isQueryTooShort() const
{
    const QString trimmed = trimmedQuery();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    // Each boundary ends one visible character. For "ab" the finder returns 1 and then 2, the
    // count reaches the minimum of 2 and the query is long enough. An "e" followed by a combining
    // accent is two code units but one boundary, so it is still too short. Blanks at the ends do
    // not count, as they were trimmed off.
    while (finder.toNextBoundary() != -1) {
        if (++characters >= minimumQueryLength)
            return false;
    }
    return true;
}

QStringList SearchModel::shownChannelIDs() const
{
    QStringList ids;
    ids.reserve(m_shown.channels.size());
    for (const Channel &channel : m_shown.channels)
        ids.append(channel.id);
    return ids;
}

bool SearchModel::isNothingFound() const
{
    // Before the first search, while one is running or after a failure, empty lists do not prove
    // that nothing exists.
    if (m_state != State::done || hasError())
        return false;
    const SearchScope::Value scope = m_scope.value();
    const bool all = scope == SearchScope::all;
    // Only areas inside the scope count: with the scope on movies, found channels do not prevent
    // the result from being true.
    if ((all || scope == SearchScope::live) && !m_shown.channels.isEmpty())
        return false;
    if ((all || scope == SearchScope::movies) && !m_shown.movies.isEmpty())
        return false;
    if ((all || scope == SearchScope::series) && !m_shown.series.isEmpty())
        return false;
    if ((all || scope == SearchScope::programmes) && !m_shown.programmes.isEmpty())
        return false;
    return true;
}

void SearchModel::cancelSearch()
{
    // A search already past its pause cannot be stopped by the token; the raised number makes it
    // drop its answers instead.
    ++m_generation;
    m_pauseStop.cancel();
}

void SearchModel::scheduleSearch()
{
    cancelSearch();
    // The cancelled source is replaced, since its token would end the new pause at once. The old
    // coroutine keeps its own token.
    m_pauseStop = CancellationSource();
    launch(searchAfterPause(QPointer<SearchModel>(this), m_pauseStop.token()));
}

// Static, with a weak pointer, because the model may be destroyed during the pause. The first line
// may use self unchecked, as the task runs at once up to its first wait.
QCoro::Task<> SearchModel::searchAfterPause(QPointer<SearchModel> self, CancellationToken token)
{
    const std::shared_ptr<Clock> clock = self->m_clock;
    const bool slept = co_await clock->sleepsThrough(searchPause, token);
    // A pause cut short returns false, and a full pause may still outlive the model; both must be
    // checked.
    if (slept && self)
        co_await self->search();
}

ScreenModel *SearchModel::openItem(
    const QString &itemID, VODCatalogModel *movies, VODCatalogModel *series, VODPlayerModel *player, QObject *page)
{
    // Looks in the filtered lists, so an item locked or hidden since the search no longer opens.
    // Movies are compared first, and the first matching id wins.
    for (const VODItem &item : m_shown.movies + m_shown.series) {
        if (item.id() == itemID)
            return openVODDetail(item, item.kind == VODKind::series ? series : movies, player, page);
    }
    return nullptr;
}

QCoro::Task<> SearchModel::search()
{
    // The number is raised before the length check, so that clearing a short query also stops an
    // older search from filling the lists again later.
    const quint64 generation = ++m_generation;
    if (isQueryTooShort()) {
        setFound({});
        setPartialFailure(false);
        setState(State::idle);
        co_return;
    }
    setState(State::searching);

    // Everything the lookups need is copied out before the first wait. After it the query may have
    // changed or the model may be gone.
    const QString text = trimmedQuery();
    const QUuid profileID = m_profile.id;
    const Instant now = m_clock->now();
    const double offset = m_epgOffset();
    QPointer<SearchModel> self(this);

    // Tasks start at once; awaiting them one after the other lets all four run together.
    QCoro::Task<Outcome<QList<Channel>>> channels = findChannels(m_catalog, profileID, text);
    QCoro::Task<Outcome<QList<VODItem>>> movies = findItems(m_vod, profileID, VODKind::movie, text);
    QCoro::Task<Outcome<QList<VODItem>>> series = findItems(m_vod, profileID, VODKind::series, text);
    QCoro::Task<Outcome<QList<SearchProgrammeResult>>> programmes
        = findProgrammes(m_epg, m_catalog, profileID, text, now, offset);
    // The order of waiting does not matter for the result; the whole search takes about as long as
    // its slowest lookup.
    const Outcome<QList<Channel>> foundChannels = co_await std::move(channels);
    const Outcome<QList<VODItem>> foundMovies = co_await std::move(movies);
    const Outcome<QList<VODItem>> foundSeries = co_await std::move(series);
    const Outcome<QList<SearchProgrammeResult>> foundProgrammes = co_await std::move(programmes);

    // self must be tested first, since reading m_generation of a destroyed model is invalid. A
    // superseded search leaves even the state alone, as that now belongs to whoever raised the
    // number.
    if (!self || generation != m_generation)
        co_return;
    // A missing value means that the lookup failed, while an empty list is a valid answer. If only
    // the series store fails, the other three areas still fill and the message appears.
    const bool partial = !foundChannels.value || !foundMovies.value || !foundSeries.value || !foundProgrammes.value;
    SearchResults found;
    found.channels = foundChannels.value.value_or(QList<Channel>());
    found.movies = foundMovies.value.value_or(QList<VODItem>());
    found.series = foundSeries.value.value_or(QList<VODItem>());
    found.programmes = foundProgrammes.value.value_or(QList<SearchProgrammeResult>());
    setFound(found);
    setPartialFailure(partial);
    // Done comes last: isNothingFound() can turn true only in this state, and by then the lists
    // and the failure message are in place.
    setState(State::done);
}

void SearchModel::startSearch()
{
    launch(search());
}

// The lookups are static and take their arguments by value, so the coroutine owns them and does
// not depend on the model staying alive. An exception is swallowed here and leaves the outcome
// without a value, which search() reads as a failure of this area alone.
QCoro::Task<SearchModel::Outcome<QList<Channel>>> SearchModel::findChannels(
    std::shared_ptr<CatalogRepository> catalog, QUuid profileID, QString text)
{
    Outcome<QList<Channel>> outcome;
    try {
        outcome.value = co_await catalog->searchChannels(profileID, text, channelLimit);
    } catch (...) { }
    co_return outcome;
}

QCoro::Task<SearchModel::Outcome<QList<VODItem>>> SearchModel::findItems(
    std::shared_ptr<VODRepository> vod, QUuid profileID, VODKind kind, QString text)
{
    Outcome<QList<VODItem>> outcome;
    try {
        outcome.value = co_await vod->searchItems(profileID, kind, text, itemLimit);
    } catch (...) { }
    co_return outcome;
}

QCoro::Task<SearchModel::Outcome<QList<SearchProgrammeResult>>> SearchModel::findProgrammes(
    std::shared_ptr<EPGRepository> epg, std::shared_ptr<CatalogRepository> catalog, QUuid profileID, QString text,
    Instant now, double offset)
{
    Outcome<QList<SearchProgrammeResult>> outcome;
    try {
        // The window is in guide time: the screen's now, moved back by the offset.
        const Instant from = now.addingSeconds(-offset);
        // With an offset of 3600 and a screen time of 12:00, the window starts at 11:00 guide time
        // and ends 172800 - 3600 = 169200 seconds after now. It stays two days long for any
        // offset.
        const Instant to = now.addingSeconds(programmeWindow - offset);
        const QList<EPGProgramme> programmes
            = co_await epg->searchProgrammes(profileID, text, from, to, programmeLimit);
        // Several hits often share a channel; the set asks the catalog for each channel once.
        QSet<QString> ids;
        for (const EPGProgramme &programme : programmes)
            ids.insert(programme.channelID);
        const QHash<QString, Channel> channels = co_await catalog->channelsWithIDs(ids.values(), profileID);
        QList<SearchProgrammeResult> results;
        for (const EPGProgramme &programme : programmes) {
            // A programme whose channel is not in the catalog is dropped, so fewer hits than the
            // limit can remain. The order of the guide's answer is kept.
            const auto channel = channels.constFind(programme.channelID);
            if (channel == channels.cend())
                continue;
            // Shifts the times back to screen time: with the offset of 3600, a start of 11:00 in
            // the guide becomes 12:00 here, so rows and sorting by time see what the user sees.
            results.append({ offset != 0 ? programme.shifted(offset) : programme, *channel });
        }
        outcome.value = std::move(results);
    } catch (...) { }
    co_return outcome;
}

void SearchModel::rememberQuery()
{
    if (isQueryTooShort())
        return;
    const QString text = trimmedQuery();
    QStringList queries = m_recentQueries;
    // An earlier entry that differs only in case is removed, so repeating a query moves it to the
    // front in its newest spelling: "news, Sport" and then "SPORT" gives "SPORT, news".
    queries.removeIf([&](const QString &entry) { return entry.compare(text, Qt::CaseInsensitive) == 0; });
    queries.prepend(text);
    // Eight stored queries and a new one make nine; cutting to eight drops the last, which is the
    // oldest.
    if (queries.size() > recentQueryLimit)
        queries.resize(recentQueryLimit);
    setRecentQueries(queries);
    if (m_history)
        m_history->open()->setValue(recentQueriesKey(m_profile.id), m_recentQueries);
}

void SearchModel::clearRecentQueries()
{
    setRecentQueries({});
    // The key itself is removed, so the next start finds no value and begins with an empty list.
    if (m_history)
        removeRecentQueries(*m_history, m_profile.id);
}

void SearchModel::locksChanged()
{
    refilter();
}

void SearchModel::setFound(const SearchResults &found)
{
    // The unfiltered answers are kept because a group that is locked now may be unlocked later,
    // and its entries must be able to return.
    m_found = found;
    refilter();
}

void SearchModel::refilter()
{
    // Channels and programmes are both checked against the live area, a programme through the
    // group of its channel; movies and series each use their own area.
    const auto locked = [&](GroupArea area, const QString &group) { return m_isLocked(area, group); };
    SearchResults results;
    results.channels
        = kept(m_found.channels, [&](const Channel &channel) { return !locked(GroupArea::live, channel.groupName); });
    results.movies
        = kept(m_found.movies, [&](const VODItem &item) { return !locked(GroupArea::movie, item.groupName); });
    results.series
        = kept(m_found.series, [&](const VODItem &item) { return !locked(GroupArea::series, item.groupName); });
    results.programmes = kept(m_found.programmes,
        [&](const SearchProgrammeResult &result) { return !locked(GroupArea::live, result.channel.groupName); });

    // Starts from the unlocked entries, so hiding can only remove more. Without an organization
    // the two sets are equal.
    SearchResults shown = results;
    if (OrganizationModel *organization = m_organization.data()) {
        // Channels and programmes are tested by channel, which covers more than a group test;
        // movies and series can be hidden only by group.
        shown.channels
            = kept(results.channels, [&](const Channel &channel) { return !organization->isHidden(channel); });
        shown.movies = kept(results.movies,
            [&](const VODItem &item) { return !organization->isGroupHidden(item.groupName, GroupArea::movie); });
        shown.series = kept(results.series,
            [&](const VODItem &item) { return !organization->isGroupHidden(item.groupName, GroupArea::series); });
        shown.programmes = kept(results.programmes,
            [&](const SearchProgrammeResult &result) { return !organization->isHidden(result.channel); });
    }

    // The two sets are compared separately, because hiding a group changes what is shown but not
    // the results.
    if (results != m_results) {
        m_results = std::move(results);
        Q_EMIT resultsChanged();
    }
    if (shown != m_shown) {
        m_shown = std::move(shown);
        // The row lists are filled before the signal goes out, so a receiver finds them in step
        // with m_shown. When nothing changed they are not touched.
        m_channelList->setRows(rowsOf(m_shown.channels, channelRow));
        m_movieList->setRows(rowsOf(m_shown.movies, itemRow));
        m_seriesList->setRows(rowsOf(m_shown.series, itemRow));
        m_programmeList->setRows(rowsOf(m_shown.programmes, programmeRow));
        Q_EMIT shownChanged();
    }
}

void SearchModel::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
    // isNothingFound() reads the state but is announced through shownChanged(), so a search that
    // ends with the same empty lists as before still updates it.
    Q_EMIT shownChanged();
}

void SearchModel::setPartialFailure(bool partial)
{
    // An empty text clears the message of an earlier search.
    setErrorMessage(partial ? partialFailureMessage() : QString());
}

void SearchModel::setRecentQueries(const QStringList &queries)
{
    if (queries == m_recentQueries)
        return;
    m_recentQueries = queries;
    Q_EMIT recentQueriesChanged();
}
