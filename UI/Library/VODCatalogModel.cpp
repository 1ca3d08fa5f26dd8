/*
 * Offers the stored catalog of one kind and fills it from the source when it is empty or old.
 * load() reads the stored groups, imports if there are none, reports ready and then refreshes a
 * stale list; refresh() imports on demand. Both go through syncCatalog(), which lets one import
 * run at a time and has later callers wait for its outcome. The items of a group come from the
 * repository, while details and uncached next-episode lookups ask the source. Coroutines check
 * isGone() after a wait before they touch the model again.
 */
#include "UI/Library/VODCatalogModel.h"

#include "Core/Records/Channel.h"
#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/EmptyAnswerError.h"
#include "Core/Runtime/LiveTVError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Stream.h"
#include "UI/Library/VODLoadErrorMessage.h"

#include <algorithm>

VODCatalogModel::VODCatalogModel(VODKind kind, Profile profile, std::shared_ptr<VODRepository> repository,
    std::shared_ptr<CredentialStore> credentialStore, ProviderFactory makeProvider,
    std::function<bool()> refreshesAutomatically, std::shared_ptr<Clock> clock,
    PlaylistProviderFactory makePlaylistProvider, QObject *parent)
    : ScreenModel(parent)
    , m_kind(kind)
    , m_profile(std::move(profile))
    , m_repository(std::move(repository))
    , m_credentialStore(std::move(credentialStore))
    , m_makeProvider(std::move(makeProvider))
    , m_refreshesAutomatically(std::move(refreshesAutomatically))
    , m_clock(std::move(clock))
    , m_makePlaylistProvider(std::move(makePlaylistProvider))
    , m_phase(LoadPhase::loadingPhase())
    , m_groupList(new VODGroupList(this))
    , m_itemList(new PosterList(this))
{ }

// Marks the run as begun now and as ended when this object leaves scope, so that an early return
// or an exception in the coroutine still ends it.
VODCatalogModel::RunEnd::RunEnd(QPointer<VODCatalogModel> owner, JoinedRun &run)
    : m_owner(std::move(owner))
    , m_run(run)
{
    m_run.begin();
}

// The run is a member of the model, so the reference may be used only while the model lives.
VODCatalogModel::RunEnd::~RunEnd()
{
    if (!isGone(m_owner))
        m_run.end(m_failure);
}

// Qt clears a QPointer in the QObject destructor, which runs after this class's own. m_closing
// covers the time between, when the object is being torn down but the pointer still looks valid.
bool VODCatalogModel::isGone(const QPointer<VODCatalogModel> &self)
{
    return !self || self->m_closing;
}

VODCatalogModel::~VODCatalogModel()
{
    // Set before anything else, in case cancelling or closing resumes a waiting coroutine, which
    // then has to find the model gone.
    m_closing = true;
    m_importStop.cancel();
    m_loadRun.close();
    m_syncRun.close();
}

void VODCatalogModel::stopImports()
{
    m_importStop.cancel();
}

// A ready catalog is not read again; refresh() is the way to renew it. After a failure the phase
// is not ready, so another call tries again.
QCoro::Task<> VODCatalogModel::load()
{
    if (m_phase.phaseCase() == LoadPhase::ready || importsStopped())
        co_return;
    if (m_loadRun.isRunning()) {
        JoinedRun::Join join = m_loadRun.join();
        co_await join;
        co_return;
    }
    co_await runLoad();
}

QCoro::Task<> VODCatalogModel::runLoad()
{
    QPointer<VODCatalogModel> self(this);
    RunEnd end(self, m_loadRun);
    setPhase(LoadPhase::loadingPhase());
    const std::shared_ptr<VODRepository> repository = m_repository;
    QList<ChannelGroup> groups;
    std::exception_ptr failure;
    try {
        groups = co_await repository->groups(m_profile.id, m_kind);
    } catch (...) {
        failure = std::current_exception();
    }
    if (isGone(self))
        co_return;
    if (failure) {
        setPhase(LoadPhase::failure(vodLoadErrorMessage(failure)));
        co_return;
    }
    setGroups(groups);
    if (groups.isEmpty()) {
        try {
            co_await syncCatalog();
        } catch (...) {
            failure = std::current_exception();
        }
        // Once imports are stopped, a failure is the expected end of the wait and puts up no
        // message.
        if (isGone(self) || (failure && importsStopped()))
            co_return;
        if (failure) {
            setPhase(LoadPhase::failure(vodLoadErrorMessage(failure)));
            co_return;
        }
    }
    // A source that delivered nothing is ready too: the screen shows its empty state.
    setPhase(LoadPhase::readyPhase());
    // Ready is already reported, so a stale list stays usable while the source is asked. A failure
    // in there sets the error message and leaves the phase ready.
    co_await refreshIfStale();
}

QCoro::Task<> VODCatalogModel::refresh()
{
    if (importsStopped())
        co_return;
    QPointer<VODCatalogModel> self(this);
    // A counter, since refreshes can overlap: two of them take it through 0, 1, 2, 1, 0.
    // setRefreshing() signals only when isRefreshing() changes its answer.
    setRefreshing(m_refreshing + 1);
    std::exception_ptr failure;
    try {
        co_await syncCatalog();
    } catch (...) {
        failure = std::current_exception();
    }
    if (isGone(self))
        co_return;
    if (failure && !importsStopped())
        setErrorMessage(vodLoadErrorMessage(failure));
    setRefreshing(m_refreshing - 1);
}

void VODCatalogModel::startLoad()
{
    launch(load());
}

void VODCatalogModel::startRefresh()
{
    launch(refresh());
}

// Each call takes a new number. If a second group is asked for as 2 while answer 1 is still
// pending, the late answer finds 1 != 2 and is dropped.
void VODCatalogModel::loadItems(const QString &groupName)
{
    launch(fillItemList(++m_itemsGeneration, groupName));
}

void VODCatalogModel::clearItems()
{
    // Moves the number on so that a pending answer cannot refill the emptied list.
    ++m_itemsGeneration;
    setShownItems({});
}

QCoro::Task<> VODCatalogModel::fillItemList(quint64 generation, QString groupName)
{
    QPointer<VODCatalogModel> self(this);
    QList<VODItem> found;
    bool failed = false;
    try {
        found = co_await items(std::move(groupName));
    } catch (...) {
        failed = true;
    }
    if (isGone(self) || generation != m_itemsGeneration)
        co_return;
    if (!failed)
        setShownItems(found);
    setItemsFailed(failed);
}

std::optional<VODItem> VODCatalogModel::shownItem(const QString &id) const
{
    for (const VODItem &item : m_shownItems) {
        if (item.id() == id)
            return item;
    }
    return std::nullopt;
}

QCoro::Task<> VODCatalogModel::refreshIfStale()
{
    if (importsStopped() || !m_refreshesAutomatically())
        co_return;
    QPointer<VODCatalogModel> self(this);
    const std::shared_ptr<VODRepository> repository = m_repository;
    std::optional<Instant> updated;
    try {
        updated = co_await repository->lastUpdated(m_profile.id, m_kind);
    } catch (...) {
        qCCritical(logVod).noquote()
            << QStringLiteral("Alter der Liste unbekannt: %1").arg(vodErrorDescription(std::current_exception()));
        co_return;
    }
    if (isGone(self))
        co_return;
    // A date in the future gives a negative age: no refresh.
    if (updated && m_clock->now().secondsSince1970 - updated->secondsSince1970 < staleAfter)
        co_return;
    co_await refresh();
}

QCoro::Task<> VODCatalogModel::syncCatalog()
{
    m_importStop.token().throwIfCancelled();
    // Joining instead of starting again keeps two imports of this model from writing side by side.
    // A joined caller gets the same exception as the one who started the import, or CancelledError
    // if the model went away.
    if (m_syncRun.isRunning()) {
        JoinedRun::Join join = m_syncRun.join();
        const JoinedRun::Outcome outcome = co_await join;
        if (!outcome.ownerAlive)
            throw CancelledError();
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return;
    }
    QPointer<VODCatalogModel> self(this);
    RunEnd end(self, m_syncRun);
    try {
        co_await importFromSource();
    } catch (...) {
        // Recorded before the rethrow, so that RunEnd passes the failure on to the run as it
        // leaves scope.
        end.fail(std::current_exception());
        throw;
    }
}

QCoro::Task<> VODCatalogModel::importFromSource()
{
    QPointer<VODCatalogModel> self(this);
    const std::shared_ptr<VODProviding> provider = resolveProvider();
    // What the later steps need is copied before the first wait, so an import that has begun to
    // write can finish without the model.
    const std::shared_ptr<VODRepository> repository = m_repository;
    const QUuid profileID = m_profile.id;
    const VODKind kind = m_kind;
    const CancellationToken stop = m_importStop.token();
    // An answer without a single item, where items are stored, is a source's bad moment far more
    // often than the truth: the stored list stays and the refresh fails.
    const bool keepsStoredList = !m_groups.isEmpty();
    QList<VODItem> items = co_await provider->fetchItems(kind);
    // The profile may be on its way out, its rows being deleted: a late list must not return.
    stop.throwIfCancelled();
    if (items.isEmpty() && keepsStoredList)
        throw EmptyAnswerError(EmptyAnswerError::Case::noItems);
    co_await repository->importItems(profileID, kind, makeThrowingStream(std::move(items)));
    const QList<ChannelGroup> groups = co_await repository->groups(profileID, kind);
    if (isGone(self))
        co_return;
    setGroups(groups);
    // The new import may list other episodes: next-episode lookups fetch afresh.
    setSeriesCache({});
}

// Credentials are read at each call, so a change takes effect at the next fetch. Portal
// credentials come first; a playlist source works only if a factory for it was given. Throws when
// no provider can be made.
std::shared_ptr<VODProviding> VODCatalogModel::resolveProvider() const
{
    const std::optional<SourceCredentials> credentials = m_credentialStore->loadCredentials(m_profile.id);
    if (!credentials)
        throw LiveTVError::missingCredentials();
    if (const std::optional<XtreamCredentials> portal = credentials->xtreamCredentials())
        return m_makeProvider(*portal);
    if (!m_makePlaylistProvider)
        throw LiveTVError::unsupportedSource();
    return m_makePlaylistProvider(credentials->playlistURL().value_or(Url()));
}

QCoro::Task<QList<VODItem>> VODCatalogModel::items(QString groupName) const
{
    const std::shared_ptr<VODRepository> repository = m_repository;
    co_return co_await repository->itemsInGroup(m_profile.id, m_kind, std::move(groupName), groupItemLimit);
}

QCoro::Task<MovieDetail> VODCatalogModel::movieDetail(VODItem item) const
{
    const std::shared_ptr<VODProviding> provider = resolveProvider();
    co_return co_await provider->fetchMovieDetail(std::move(item));
}

QCoro::Task<SeriesDetail> VODCatalogModel::seriesDetail(VODItem item) const
{
    const std::shared_ptr<VODProviding> provider = resolveProvider();
    co_return co_await provider->fetchSeriesDetail(std::move(item));
}

// Gives the episode after the ended one. The answer is empty for a target that is no episode or
// has no series id, an unreadable store, a failed fetch, an unknown episode and the last one; read
// and fetch failures are logged, not thrown.
QCoro::Task<std::optional<PlaybackTarget>> VODCatalogModel::nextEpisode(PlaybackTarget ended)
{
    if (ended.kind != PlaybackTarget::Kind::episode || !ended.seriesID)
        co_return std::nullopt;
    const qint64 seriesID = *ended.seriesID;
    QPointer<VODCatalogModel> self(this);
    const std::shared_ptr<VODRepository> repository = m_repository;

    std::optional<VODItem> series;
    try {
        series = co_await repository->item(m_profile.id, VODKind::series, seriesID);
    } catch (...) {
        qCCritical(logVod).noquote()
            << QStringLiteral("Serie nicht gelesen: %1").arg(vodErrorDescription(std::current_exception()));
        co_return std::nullopt;
    }
    if (isGone(self))
        co_return std::nullopt;
    // A series that is not stored can still be asked for by its id; the ended target supplies the
    // names.
    if (!series) {
        VODItem standIn;
        standIn.kind = VODKind::series;
        standIn.sourceID = seriesID;
        standIn.name = ended.seriesName.value_or(QString());
        standIn.groupName = ended.groupName.value_or(Channel::defaultGroupName());
        series = standIn;
    }

    std::optional<SeriesDetail> detail;
    const auto cached = m_seriesCache.constFind(seriesID);
    if (cached != m_seriesCache.cend()) {
        detail = *cached;
    } else {
        try {
            detail = co_await seriesDetail(*series);
        } catch (...) {
            qCCritical(logVod).noquote()
                << QStringLiteral("Episodenliste nicht geladen: %1").arg(vodErrorDescription(std::current_exception()));
            co_return std::nullopt;
        }
        if (isGone(self))
            co_return std::nullopt;
        // Read again after the wait, so entries that other lookups added meanwhile are kept.
        QHash<qint64, SeriesDetail> cache = m_seriesCache;
        cache.insert(seriesID, *detail);
        setSeriesCache(cache);
    }

    QList<Season> seasons = detail->seasons;
    // One flat list lets the successor cross seasons. With season 2 listing episode 21 and season
    // 1 listing 11 and 12, sorting gives 11, 12, 21: after 12 comes 21, after 21 nothing. The
    // stable sort keeps the source's order for seasons with equal numbers.
    std::stable_sort(
        seasons.begin(), seasons.end(), [](const Season &a, const Season &b) { return a.number < b.number; });
    QList<Episode> episodes;
    for (const Season &season : seasons)
        episodes.append(season.episodes);
    const auto found = std::find_if(
        episodes.cbegin(), episodes.cend(), [&](const Episode &episode) { return episode.id == ended.streamID; });
    if (found == episodes.cend() || std::next(found) == episodes.cend())
        co_return std::nullopt;
    co_return PlaybackTarget::forEpisode(*std::next(found), *series);
}

void VODCatalogModel::setPhase(const LoadPhase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void VODCatalogModel::setGroups(const QList<ChannelGroup> &groups)
{
    if (groups == m_groups)
        return;
    m_groups = groups;
    m_groupList->setGroups(groups);
    Q_EMIT groupsChanged();
}

void VODCatalogModel::setRefreshing(int refreshing)
{
    const bool was = isRefreshing();
    m_refreshing = refreshing;
    if (isRefreshing() != was)
        Q_EMIT isRefreshingChanged();
}

void VODCatalogModel::setSeriesCache(const QHash<qint64, SeriesDetail> &cache)
{
    if (cache == m_seriesCache)
        return;
    m_seriesCache = cache;
    Q_EMIT seriesCacheChanged();
}

void VODCatalogModel::setShownItems(const QList<VODItem> &items)
{
    // Kept beside the rows because shownItem() needs the full items to answer a row id.
    m_shownItems = items;
    m_itemList->setItems(items);
}

void VODCatalogModel::setItemsFailed(bool failed)
{
    if (failed == m_itemsFailed)
        return;
    m_itemsFailed = failed;
    Q_EMIT itemsFailedChanged();
}
