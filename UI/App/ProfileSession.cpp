/*
 * Ties the models of one profile together. The constructor connects them through callbacks that
 * hold them weakly, and the methods run the operations that span several of them: starting,
 * opening a link, clearing, and reloading after a sync. Plain entry points launch coroutines,
 * which check a QPointer after a co_await before they use members again. Player changes made in
 * one step are bracketed by a depth count and announced as one playerCoverChanged. Clearing the
 * cache and clearing the history are each a joined run: a request that comes during one waits for
 * it instead of starting another.
 */
#include "UI/App/ProfileSession.h"

#include "Core/Records/DeepLink.h"
#include "Core/Records/GroupArea.h"
#include "Core/Runtime/Text.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Live/LiveTVGuideSource.h"
#include "UI/Settings/DisplayTimeZone.h"
#include "UI/Shared/ImageLoader.h"

#include <utility>

// The multiview, the movie player and the live model are used unchecked in the body, so none of
// them may be null.
ProfileSession::ProfileSession(Profile profile, std::unique_ptr<LiveTVViewModel> live,
    std::unique_ptr<VODCatalogModel> movies, std::unique_ptr<VODCatalogModel> series,
    std::unique_ptr<VODPlayerModel> vodPlayer, std::unique_ptr<HomeModel> home, std::unique_ptr<SearchModel> search,
    std::unique_ptr<ParentalControl> parental, std::unique_ptr<OrganizationModel> organization,
    std::unique_ptr<MultiviewModel> multiview, std::shared_ptr<SyncMonitoring> sync, ClearData clearData,
    QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_live(std::move(live))
    , m_movies(std::move(movies))
    , m_series(std::move(series))
    , m_vodPlayer(std::move(vodPlayer))
    , m_home(std::move(home))
    , m_search(std::move(search))
    , m_parental(std::move(parental))
    , m_organization(std::move(organization))
    , m_multiview(std::move(multiview))
    , m_sync(std::move(sync))
    , m_clearData(std::move(clearData))
{
    // The actions capture models and hold the session weakly: dropping the session releases them
    // all.
    const QPointer<ProfileSession> self = this;
    const QPointer<LiveTVViewModel> liveModel = m_live.get();
    const QPointer<MultiviewModel> multiviewModel = m_multiview.get();
    // Closing the live player and showing the multiview can each report a cover change. Inside the
    // bracket these become one signal, sent after the new picture is up.
    m_multiview->setHandOver([self, liveModel](const std::function<void()> &show) {
        changePlayersAtOnce(self, [&] {
            if (liveModel)
                liveModel->closePlayer();
            show();
        });
    });
    // Two pictures with two sounds are never what the user wants: a movie takes the screen from
    // the live player and the multiview.
    m_vodPlayer->setHandOver([self, liveModel, multiviewModel](const std::function<void()> &show) {
        changePlayersAtOnce(self, [&] {
            if (liveModel)
                liveModel->closePlayer();
            if (multiviewModel && multiviewModel->isPresented())
                multiviewModel->dismiss();
            show();
        });
    });

    const QPointer<OrganizationModel> organizationModel = m_organization.get();
    const QPointer<ParentalControl> parentalModel = m_parental.get();
    m_live->setEligibleGroups([organizationModel, parentalModel](const QList<ChannelGroup> &groups) {
        // Without both models it cannot be told which groups are hidden or locked, so none is
        // offered.
        if (!organizationModel || !parentalModel)
            return QList<ChannelGroup>();
        return eligibleLiveGroups(groups, *organizationModel, *parentalModel);
    });

    // The guide shows no locked group while no unlock runs, and never a hidden group or channel.
    m_guide = std::make_unique<GuideViewModel>(
        std::make_shared<LiveTVGuideSource>(m_live.get()), m_live->clock(),
        [organizationModel, parentalModel](const ChannelGroup &group) {
            // Both models are asked at each call, so a group locked or hidden later is left out
            // from the next call on. If either is gone, the group is excluded.
            return organizationModel && parentalModel && !parentalModel->isLocked(GroupArea::live, group.name)
                && !organizationModel->isGroupHidden(group.name, GroupArea::live);
        },
        [organizationModel](
            const Channel &channel) { return organizationModel && !organizationModel->isHidden(channel); });
    // Holds until applySettings() sets the zone the user's settings ask for.
    m_guide->setTimeZone(DisplayTimeZone::deviceDefault());
    m_guide->setChannelNamer([organizationModel](const Channel &channel) {
        return organizationModel ? organizationModel->displayName(channel) : channel.name;
    });

    // All three players report to one slot, which can hold the signal back while a bracketed
    // change runs.
    connect(m_multiview.get(), &MultiviewModel::isPresentedChanged, this, &ProfileSession::tellPlayerCoverChange);
    connect(m_live.get(), &LiveTVViewModel::isPlayerPresentedChanged, this, &ProfileSession::tellPlayerCoverChange);
    connect(m_vodPlayer.get(), &VODPlayerModel::isPresentedChanged, this, &ProfileSession::tellPlayerCoverChange);

    const QPointer<VODCatalogModel> seriesModel = m_series.get();
    m_vodPlayer->setNextEpisodeProvider(
        [seriesModel](PlaybackTarget ended) -> QCoro::Task<std::optional<PlaybackTarget>> {
            // Without the series catalogue the player is told that there is no next episode.
            if (!seriesModel)
                co_return std::nullopt;
            co_return co_await seriesModel->nextEpisode(std::move(ended));
        });
}

ProfileSession::~ProfileSession()
{
    // QPointers to this session are cleared only in ~QObject, after this body. The runs are
    // therefore closed before any model they use is gone.
    m_clearCacheRun.close();
    m_clearHistoryRun.close();
    // Players first, so that no engine reports into a model that is half gone; the models that
    // others were handed (organization, parental) last.
    m_multiview.reset();
    m_vodPlayer.reset();
    // The guide's source was built from the live model's pointer, so the guide goes first.
    m_guide.reset();
    m_live.reset();
    m_home.reset();
    m_search.reset();
    m_movies.reset();
    m_series.reset();
    m_organization.reset();
    m_parental.reset();
}

QList<ChannelGroup> ProfileSession::eligibleLiveGroups(
    const QList<ChannelGroup> &groups, const OrganizationModel &organization, const ParentalControl &parental)
{
    QList<ChannelGroup> eligible;
    // A group has to pass both models: of News (hidden), Sport (locked) and Kids, only Kids
    // remains. The order is the one visibleGroups returns.
    for (const ChannelGroup &group : organization.visibleGroups(groups, GroupArea::live)) {
        if (!parental.isLocked(GroupArea::live, group.name))
            eligible.append(group);
    }
    return eligible;
}

// Looked up as translatable texts whose key is the German text itself.
QString ProfileSession::clearFailedMessage()
{
    return tr("Die lokalen Daten konnten nicht gelöscht werden.");
}

QString ProfileSession::profileID() const
{
    return Text::uuidString(m_profile.id);
}

bool ProfileSession::isPlayerCoverPresented() const
{
    return m_multiview->isPresented() || m_live->isPlayerPresented() || m_vodPlayer->isPresented();
}

void ProfileSession::dismissPlayerCover()
{
    // One bracket around all three, so closing several players gives at most one signal.
    changePlayersAtOnce(this, [this] {
        if (m_multiview->isPresented())
            m_multiview->dismiss();
        if (m_live->isPlayerPresented())
            m_live->closePlayer();
        if (m_vodPlayer->isPresented())
            m_vodPlayer->closePlayer();
    });
}

// Runs the change while cover changes are only noted, then tells them once. A nested call raises
// the depth to 2; its end brings it back to 1 and returns, and the outer end reaches 0 and sends
// the signal if one is pending. Without a session the change still runs, but nothing is counted or
// told.
void ProfileSession::changePlayersAtOnce(const QPointer<ProfileSession> &session, const std::function<void()> &change)
{
    if (session)
        ++session->m_playerChangeDepth;
    change();
    // The change may have destroyed the session, so the pointer is checked again before the depth
    // is lowered.
    if (!session || --session->m_playerChangeDepth > 0)
        return;
    // The flag is reset before the signal, so a receiver that changes players again does not find
    // the old mark.
    if (std::exchange(session->m_playerCoverChangePending, false))
        Q_EMIT session->playerCoverChanged();
}

void ProfileSession::tellPlayerCoverChange()
{
    // At depth 0 no bracket is open that could tell the change later, so it is told at once.
    if (m_playerChangeDepth > 0)
        m_playerCoverChangePending = true;
    else
        Q_EMIT playerCoverChanged();
}

void ProfileSession::applySettingsOf(SettingsModel *settings)
{
    if (settings)
        applySettings(settings->settings());
}

void ProfileSession::startSession()
{
    launch(start());
}

void ProfileSession::openDeepLink(const QString &link)
{
    // Text that does not parse as an address is dropped without a message.
    if (const std::optional<Url> address = Url::parse(link))
        launch(openDeepLink(*address));
}

void ProfileSession::clearWatchHistory()
{
    launch(clearHistoryAnnouncing());
}

QCoro::Task<> ProfileSession::clearHistoryAnnouncing()
{
    const QPointer<ProfileSession> self = this;
    std::exception_ptr failure;
    // The exception is held back so that the signal goes out after a failure too; then it
    // continues to the caller.
    try {
        co_await clearHistory();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        Q_EMIT self->watchHistoryCleared();
    if (failure)
        std::rethrow_exception(failure);
}

void ProfileSession::reloadSynced()
{
    launch(reloadAfterSync());
}

void ProfileSession::clearLocalData()
{
    launch(clearReporting());
}

// The value counts overlapping requests: two of them take it from 0 to 2 and back. The signal
// follows only when isClearing() itself flips.
void ProfileSession::setClearing(int clearing)
{
    const bool wasClearing = isClearing();
    m_clearing = clearing;
    if (isClearing() != wasClearing)
        Q_EMIT isClearingChanged();
}

QCoro::Task<> ProfileSession::clearReporting()
{
    const QPointer<ProfileSession> self = this;
    setClearing(m_clearing + 1);
    bool failed = false;
    try {
        co_await clearCache();
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // The error is set before the count falls, so a view that reacts to the end of clearing
    // already finds the message.
    if (failed)
        setErrorMessage(clearFailedMessage());
    setClearing(m_clearing - 1);
}

void ProfileSession::applySettings(const AppSettings &settings)
{
    const PlayerAspect aspect = settings.aspect == AspectMode::fill ? PlayerAspect::fill : PlayerAspect::fit;
    // Either engine may be missing and is then skipped. The buffer applies to both, the aspect
    // only to a hybrid engine.
    for (PlaybackEngine *engine : { m_live->engine(), static_cast<PlaybackEngine *>(m_vodPlayer->engineObject()) }) {
        if (!engine)
            continue;
        engine->setBufferDuration(settings.bufferSeconds);
        if (auto *hybrid = qobject_cast<HybridPlaybackEngine *>(engine))
            hybrid->setAspect(aspect);
    }

    // Minutes become seconds: 90 gives 5400. Widening to 64 bits before multiplying keeps a large
    // value from overflowing an int.
    const double offset = double(qint64(settings.epgOffsetMinutes) * 60);
    // The first call only records the offset, as there is no earlier one to differ from. A later
    // change from 30 to 60 minutes compares 1800 with 3600 and discards the entries.
    if (m_lastEPGOffset && *m_lastEPGOffset != offset) {
        if (EPGModel *epg = m_live->epg()) {
            // Now/next computed with the old offset is wrong; screens keyed on the revision reload.
            epg->setNowNext({});
            // Raised after the entries are emptied, so a screen that reloads because of it does
            // not find the old ones.
            epg->setRevision(epg->revision() + 1);
        }
    }
    m_lastEPGOffset = offset;
    m_guide->setTimeZone(DisplayTimeZone::forSettings(settings));
}

QCoro::Task<> ProfileSession::start()
{
    const QPointer<ProfileSession> self = this;
    // Loaded before the live model starts, because the filter for eligible groups asks the
    // organization which groups are hidden.
    co_await m_organization->reload();
    if (!self)
        co_return;
    co_await m_live->start();
}

QCoro::Task<> ProfileSession::openDeepLink(Url url)
{
    const std::optional<QString> itemID = DeepLink::itemID(url);
    if (!itemID)
        co_return;
    const QPointer<ProfileSession> self = this;
    // The item is looked up only in the continue-watching list, which has to be loaded first. An
    // item that is not in it is ignored.
    co_await m_home->load();
    if (!self)
        co_return;

    std::optional<PlaybackTarget> target;
    for (const WatchProgress &entry : m_home->continueWatching()) {
        if (entry.target.key() == *itemID) {
            target = entry.target;
            break;
        }
    }
    if (!target)
        co_return;

    // Locks are asked per area, so the target's kind decides which one counts; whatever is no
    // episode is treated as a movie.
    const GroupArea area = target->kind == PlaybackTargetKind::episode ? GroupArea::series : GroupArea::movie;
    if (m_parental->isLocked(area, target->groupName)) {
        // Only the prompt: the item does not play afterwards, not even after a correct PIN.
        m_parental->setPromptingPIN(true);
        co_return;
    }
    co_await m_vodPlayer->play(*target);
}

QCoro::Task<> ProfileSession::clearHistory()
{
    // A request during a run waits for its end and clears nothing itself. begin() comes before the
    // first co_await, so a later request already sees the run.
    if (m_clearHistoryRun.isRunning()) {
        co_await m_clearHistoryRun.join();
        co_return;
    }
    m_clearHistoryRun.begin();
    const QPointer<ProfileSession> self = this;
    co_await runClearHistory(self);
    if (self)
        self->m_clearHistoryRun.end(nullptr);
}

QCoro::Task<> ProfileSession::runClearHistory(QPointer<ProfileSession> self)
{
    // The pointer is used unchecked here, so the caller must pass a session that exists.
    co_await self->m_vodPlayer->clearHistory();
    if (!self)
        co_return;
    co_await self->m_live->forgetLastChannel();
    if (!self)
        co_return;
    // Home loads last, so it reads the history after it has been cleared.
    co_await self->m_home->load();
}

QCoro::Task<> ProfileSession::reloadAfterSync()
{
    const QPointer<ProfileSession> self = this;
    co_await m_organization->reload();
    if (!self)
        co_return;
    co_await m_home->load();
    if (!self)
        co_return;
    co_await m_live->reloadLastChannel();
    if (!self)
        co_return;
    // Raised last, once organization, home and last channel have been reloaded.
    m_vodPlayer->raiseProgressRevision();
}

void ProfileSession::persistPlaybackState()
{
    m_vodPlayer->flushProgress();
    m_live->saveTimeshiftPosition();
}

void ProfileSession::stopImports()
{
    m_live->stopImports();
    if (EPGModel *guide = m_live->epg())
        guide->stopImports();
    m_movies->stopImports();
    m_series->stopImports();
    // No bracket here, unlike in dismissPlayerCover(): each cover change is told on its own.
    m_live->closePlayer();
    m_vodPlayer->closePlayer();
    m_multiview->dismiss();
}

QCoro::Task<> ProfileSession::clearCache()
{
    if (m_clearCacheRun.isRunning()) {
        const JoinedRun::Outcome outcome = co_await m_clearCacheRun.join();
        // A request that joined fails with the same exception as the run it waited for.
        if (outcome.failure)
            std::rethrow_exception(outcome.failure);
        co_return;
    }
    m_clearCacheRun.begin();
    const QPointer<ProfileSession> self = this;
    // The failure is kept until end() has handed it to those who joined, then thrown to this run's
    // own caller.
    std::exception_ptr failure;
    try {
        co_await runClearCache(self);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->m_clearCacheRun.end(failure);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> ProfileSession::runClearCache(QPointer<ProfileSession> self)
{
    // The stored data goes first, so the refreshes below fill an emptied store. If this throws,
    // neither the images nor the models are touched.
    co_await self->m_clearData(self->m_profile.id);
    if (!self)
        co_return;
    // The program keeps no address cache apart from the image loader's stored answers.
    co_await ImageLoader::shared().clear();
    if (!self)
        co_return;
    // None of these throws: each model shows its own failure and the next one still runs.
    co_await self->m_live->refresh();
    if (!self)
        co_return;
    co_await self->m_movies->refresh();
    if (!self)
        co_return;
    co_await self->m_series->refresh();
    if (!self)
        co_return;
    // The guide data comes last and is skipped when the live model has none.
    if (EPGModel *epg = self->m_live->epg())
        co_await epg->refresh();
}
