/*
 * Runs live TV for one profile: it loads the stored groups, imports channels when none are stored
 * or the list is old, plays them live or from the archive and saves the resume point. Coroutines
 * may outlive the model, so they keep a weak self and test it after a wait before they touch
 * members. Counters for plays, closes and searches let a newer action overrule an answer that
 * comes late. Channel switches go through play() or playCatchup(), and state changes through
 * setters that compare before they emit.
 */
#include "UI/Live/LiveTVViewModel.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/EmptyAnswerError.h"
#include "Core/Runtime/LiveTVError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/SettlingScope.h"
#include "Core/Runtime/Stream.h"
#include "Network/Addresses/CatchupURLBuilder.h"
#include "Network/Addresses/StreamURLResolver.h"

#include <cmath>
#include <limits>

namespace {

// A braced list inside a coroutine does not build with GCC 12.
QList<Channel> single(const Channel &channel)
{
    QList<Channel> list;
    list.append(channel);
    return list;
}

// The message needs a %1 for the error text. That text comes from errorText(), which replaces
// foreign exceptions by a general sentence, and is redacted before it is written.
void logFailure(const QLoggingCategory &(*category)(), const QString &message, const std::exception_ptr &failure)
{
    qCCritical(category).noquote() << message.arg(Redaction::redact(LiveTVViewModel::errorText(failure)));
}

QList<QByteArray> channelRoleNames()
{
    // The order must match the extra values that channelRow() fills in.
    return { QByteArrayLiteral("number"), QByteArrayLiteral("groupName") };
}

QList<RowList::Row> channelRows(const QList<Channel> &channels)
{
    QList<RowList::Row> rows;
    for (const Channel &channel : channels)
        rows.append(LiveTVViewModel::channelRow(channel));
    return rows;
}

} // namespace

QString LiveTVViewModel::loadFailedMessage()
{
    return tr("Die Senderliste konnte nicht geladen werden.");
}

QString LiveTVViewModel::unreachableMessage()
{
    return tr("Der Anbieter ist nicht erreichbar.");
}

QString LiveTVViewModel::expiredMessage()
{
    return tr("Das Abo ist abgelaufen.");
}

QString LiveTVViewModel::inactiveMessage()
{
    return tr("Das Konto ist nicht aktiv.");
}

QString LiveTVViewModel::missingChannelMessage(qint64 number)
{
    return tr("Kanal %1 nicht vorhanden").arg(number);
}

QString LiveTVViewModel::timeshiftTitle()
{
    return tr("Zeitversetzt");
}

// Rethrows the stored exception to tell its type, so error must not be null. A cancellation, a
// foreign exception and an AppError with an empty or generic message all end in the load-failed
// sentence.
QString LiveTVViewModel::errorText(const std::exception_ptr &error)
{
    // Only the program's own errors carry messages; a library's text never reaches the screen.
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
    } catch (const AppError &appError) {
        const QString message = appError.userMessage();
        if (!message.isEmpty() && message != AppError::genericMessage())
            return message;
    } catch (...) { }
    return loadFailedMessage();
}

// Loads nothing yet; load() or start() does that. Until setEligibleGroups() is called the filter
// passes all groups through, which startChannel() recognises by the unchanged number of groups.
LiveTVViewModel::LiveTVViewModel(Profile profile, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<ProfileRepository> profiles, std::shared_ptr<CredentialStore> credentialStore,
    ProviderFactory makeProvider, std::shared_ptr<PlaybackController> playback, std::shared_ptr<PlaybackEngine> engine,
    EPGModel *epg, Setting resumesOnLaunch, Setting refreshesAutomatically, std::shared_ptr<Clock> clock,
    PlaylistSourceFactory makePlaylistSource, TimeZoneLookup serverTimeZone, AccountLookup accountInfo, QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_catalog(std::move(catalog))
    , m_profiles(std::move(profiles))
    , m_credentialStore(std::move(credentialStore))
    , m_makeProvider(std::move(makeProvider))
    , m_playback(std::move(playback))
    , m_engine(std::move(engine))
    , m_epg(epg)
    , m_resumesOnLaunch(std::move(resumesOnLaunch))
    , m_refreshesAutomatically(std::move(refreshesAutomatically))
    , m_clock(std::move(clock))
    , m_makePlaylistSource(std::move(makePlaylistSource))
    , m_serverTimeZone(std::move(serverTimeZone))
    , m_accountInfo(std::move(accountInfo))
    , m_eligibleGroups([](const QList<ChannelGroup> &groups) { return groups; })
    , m_navigator(QStringList())
    , m_groupRows(new RowList({ QByteArrayLiteral("channelCount") }, this))
    , m_lastChannelRows(new RowList(channelRoleNames(), this))
    , m_searchResultRows(new RowList(channelRoleNames(), this))
    , m_queueRows(new RowList(channelRoleNames(), this))
{ }

LiveTVViewModel::~LiveTVViewModel()
{
    // An import still under way keeps a token of this source and gives up at its next check.
    m_importStop.cancel();
    {
        // The timers' sleeps end here rather than on a later turn of the event loop.
        SettlingScope settling;
        for (Timer timer : { Timer::groupBanner, Timer::group, Timer::digit, Timer::message })
            cancelTimer(timer);
    }
    // The callbacks hold the model weakly; the controller outlives it in the session.
    if (m_timeshiftOrigin) {
        // beginTimeshift() sets the origin together with these callbacks and clearTimeshift()
        // resets both, so the origin tells whether there is something to remove.
        m_playback->setOnProgress(nullptr);
        m_playback->setOnCheckpoint(nullptr);
    }
}

double LiveTVViewModel::accountExpirySeconds() const
{
    // NaN stands for an unknown expiry, since a plain double has no empty state. It equals no
    // number, not even itself, so test it with isNaN.
    return m_accountExpiry ? m_accountExpiry->secondsSince1970 : std::numeric_limits<double>::quiet_NaN();
}

void LiveTVViewModel::setEligibleGroups(GroupFilter filter)
{
    m_eligibleGroups = std::move(filter);
    // A function cannot be compared: every write is a change.
    Q_EMIT eligibleGroupsChanged();
}

// MARK: Loading and refresh

void LiveTVViewModel::stopImports()
{
    // The source is not renewed afterwards, so this is final for the model: a later syncCatalog()
    // throws at its first check, and a running one throws before it writes to the catalog.
    m_importStop.cancel();
}

// Does nothing once the phase is ready. After a failure it can be called again. Overlapping calls
// wait for the first one's handle rather than reading the catalog twice.
QCoro::Task<> LiveTVViewModel::load()
{
    if (m_phase.stageCase() == PhaseCase::ready || importsStopped())
        co_return;
    if (m_loadTask) {
        auto joined = LiveTaskHandle::waitFor(m_loadTask);
        co_await joined;
        co_return;
    }
    QPointer<LiveTVViewModel> self(this);
    auto done = std::make_shared<LiveTaskHandle>();
    // Stored before runLoad() starts, because a QCoro task runs at once up to its first real wait,
    // and a call made from there must find the handle to join.
    m_loadTask = done;
    runLoad(self, done);
    auto finished = LiveTaskHandle::waitFor(done);
    co_await finished;
    // Compared with the own handle, so that a newer load's handle is not cleared by mistake.
    if (self && m_loadTask == done)
        m_loadTask = nullptr;
}

QCoro::Task<> LiveTVViewModel::runLoad(QPointer<LiveTVViewModel> self, std::shared_ptr<LiveTaskHandle> done)
{
    if (self)
        co_await self->loadBody();
    // Reached even when the model is gone, so that callers who joined the load do not wait
    // forever.
    done->finish();
}

QCoro::Task<> LiveTVViewModel::loadBody()
{
    QPointer<LiveTVViewModel> self(this);
    setPhase(Phase(PhaseCase::loading));
    // A local owner keeps the repository alive while the coroutine waits, even if the model is
    // destroyed meanwhile. The other coroutines do the same.
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    QList<ChannelGroup> read;
    std::exception_ptr failure;
    try {
        read = co_await catalog->groups(m_profile.id);
    } catch (...) {
        // Kept for later instead of being handled here, so that self is tested before the phase
        // and health setters touch the model.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setPhase(Phase(PhaseCase::failed, errorText(failure)));
        setHealth(Health(HealthCase::problem, errorText(failure)));
        co_return;
    }
    setGroups(read);
    // With nothing stored the source is asked right away. m_groups is empty at this point, so
    // syncCatalog() accepts an answer without channels and the phase can still become ready. A
    // stored list is shown as it is; its age is the concern of refreshIfStale().
    if (read.isEmpty()) {
        try {
            co_await syncCatalog();
        } catch (...) {
            failure = std::current_exception();
        }
        // A failure after stopImports() is the cancellation that was asked for, so neither phase
        // nor health reports it.
        if (!self || (failure && importsStopped()))
            co_return;
        if (failure) {
            setPhase(Phase(PhaseCase::failed, errorText(failure)));
            setHealth(Health(HealthCase::problem, errorText(failure)));
            co_return;
        }
    }
    // Done before the phase becomes ready, because start() looks at m_lastChannel as soon as it
    // sees that phase.
    co_await restoreLastChannel();
    if (!self)
        co_return;
    setPhase(Phase(PhaseCase::ready));
    // Not awaited: the channel list is usable without waiting for the guide.
    refreshGuide(self);
}

QCoro::Task<> LiveTVViewModel::refreshGuide(QPointer<LiveTVViewModel> self)
{
    if (!self || !self->m_epg)
        co_return;
    const QPointer<EPGModel> epg = self->m_epg;
    co_await epg->refreshIfNeeded();
}

// Loads, then starts a channel once in the model's life: the last one if the setting allows it,
// otherwise the one startChannel() picks. Only after that does it look at the list's age and the
// account, so that playback does not wait for an import of an old list.
QCoro::Task<> LiveTVViewModel::start()
{
    QPointer<LiveTVViewModel> self(this);
    co_await load();
    if (!self)
        co_return;
    if (!m_didAutoResume && m_phase.stageCase() == PhaseCase::ready) {
        // Set before the waits below, so that a second start() arriving meanwhile does not start
        // another channel.
        m_didAutoResume = true;
        if (m_resumesOnLaunch() && m_lastChannel) {
            co_await resumeLastChannel();
        } else {
            const std::optional<Channel> first = co_await startChannel();
            if (!self)
                co_return;
            if (first)
                play(*first, single(*first), true);
        }
        if (!self)
            co_return;
    }
    co_await refreshIfStale();
    if (!self)
        co_return;
    // A refresh that ran has already set the health; the account is asked here only while no
    // verdict exists.
    if (m_health.stageCase() == HealthCase::unknown)
        co_await checkAccountHealth();
}

// Picks the channel to begin with, or none if no group is eligible or no channel can be read.
// Errors are not passed on: a failed direct query leads to the search by group, and a group that
// cannot be read is skipped.
QCoro::Task<std::optional<Channel>> LiveTVViewModel::startChannel()
{
    QPointer<LiveTVViewModel> self(this);
    const QList<ChannelGroup> eligible = m_eligibleGroups(m_groups);
    if (eligible.isEmpty())
        co_return std::nullopt;
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    // Equal sizes are taken to mean that the filter removed nothing, so the catalog can answer for
    // the whole list in one query. A filtered list must go group by group, or a hidden or locked
    // channel could be chosen.
    if (eligible.size() == m_groups.size()) {
        try {
            std::optional<Channel> first = co_await catalog->firstNumberedChannel(profileID);
            if (first)
                co_return first;
        } catch (...) { }
    }
    std::optional<Channel> best;
    for (const ChannelGroup &group : eligible) {
        QList<Channel> channels;
        try {
            channels = co_await catalog->channelsInGroup(profileID, group.name, kGroupLimit);
        } catch (...) {
            continue;
        }
        if (channels.isEmpty())
            continue;
        const Channel &first = channels.first();
        // Compares the first channel of each group. With first numbers 12, none and 5, the 12 is
        // taken as the first candidate, the unnumbered one does not replace it, and 5 does because
        // it is lower. If none has a number, the first group's channel stays.
        if (!best || (first.number && (!best->number || *first.number < *best->number)))
            best = first;
    }
    co_return best;
}

QCoro::Task<> LiveTVViewModel::refreshIfStale()
{
    if (m_phase.stageCase() != PhaseCase::ready || importsStopped() || !m_refreshesAutomatically())
        co_return;
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    std::optional<Instant> updated;
    try {
        updated = co_await catalog->lastUpdated(m_profile.id);
    } catch (...) {
        logFailure(logLive, QStringLiteral("Alter der Senderliste unbekannt: %1"), std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // A list without a date counts as old. After the clock was set back the age is negative, which
    // counts as fresh.
    if (updated && m_clock->now().secondsSince(*updated) < kStaleAfter)
        co_return;
    co_await refresh();
}

// Import errors do not reach the caller; runRefresh() puts them into the error message and the
// health.
QCoro::Task<> LiveTVViewModel::refresh()
{
    if (importsStopped())
        co_return;
    // Overlapping refreshes join the running one, so isRefreshing stays true until it ends.
    if (m_refreshTask) {
        auto joined = LiveTaskHandle::waitFor(m_refreshTask);
        co_await joined;
        co_return;
    }
    auto done = std::make_shared<LiveTaskHandle>();
    m_refreshTask = done;
    Q_EMIT isRefreshingChanged();
    runRefresh(QPointer<LiveTVViewModel>(this), done);
    auto finished = LiveTaskHandle::waitFor(done);
    co_await finished;
}

QCoro::Task<> LiveTVViewModel::runRefresh(QPointer<LiveTVViewModel> self, std::shared_ptr<LiveTaskHandle> done)
{
    std::exception_ptr failure;
    if (self) {
        try {
            co_await self->syncCatalog();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // A failure caused by stopImports() stays silent. After a good import the account is asked as
    // well, so the health replaces an earlier problem.
    if (self && !(failure && self->importsStopped())) {
        if (failure) {
            const QString text = errorText(failure);
            self->setErrorMessage(text);
            self->setHealth(Health(HealthCase::problem, text));
        } else {
            co_await self->checkAccountHealth();
        }
    }
    // Cleared and signalled before finish(), so that a caller who resumes there can start a new
    // refresh instead of joining this ended one.
    if (self && self->m_refreshTask == done) {
        self->m_refreshTask = nullptr;
        Q_EMIT self->isRefreshingChanged();
    }
    done->finish();
}

// For callers that can go on without credentials, an unreadable store counts like an empty one.
// syncCatalog() and the resolvers read the store directly, because they have to report the error.
std::optional<SourceCredentials> LiveTVViewModel::credentialsOrNone() const
{
    try {
        return m_credentialStore->loadCredentials(m_profile.id);
    } catch (...) {
        return std::nullopt;
    }
}

// Sets the health from the first test that applies: missing credentials, no portal account, no
// answer, expiry, status. A playlist profile has no account to ask about and counts as fine
// without a request.
QCoro::Task<> LiveTVViewModel::checkAccountHealth()
{
    QPointer<LiveTVViewModel> self(this);
    const std::optional<SourceCredentials> credentials = credentialsOrNone();
    if (!credentials) {
        setHealth(Health(HealthCase::problem, LiveTVError::missingCredentials().userMessage()));
        co_return;
    }
    const std::optional<XtreamCredentials> portal = credentials->xtreamCredentials();
    if (!portal || !m_accountInfo) {
        setHealth(Health(HealthCase::ok));
        co_return;
    }
    const AccountLookup lookup = m_accountInfo;
    std::optional<XtreamAccountInfo> info;
    try {
        info = co_await lookup(*portal);
    } catch (...) {
        info.reset();
    }
    if (!self)
        co_return;
    if (!info) {
        setHealth(Health(HealthCase::problem, unreachableMessage()));
        co_return;
    }
    setAccountExpiry(info->expirationDate);
    // Tested before the status, so that an expired account is named as such whatever status the
    // portal reports. An expiry equal to the current time counts as expired, and an account
    // without a date goes on to the status.
    if (info->expirationDate && *info->expirationDate <= m_clock->now()) {
        setHealth(Health(HealthCase::problem, expiredMessage()));
        co_return;
    }
    // Upper and lower case do not matter: "Active" passes like "active", and another word or an
    // empty status does not.
    if (info->status.toLower() != QStringLiteral("active")) {
        setHealth(Health(HealthCase::problem, inactiveMessage()));
        co_return;
    }
    setHealth(Health(HealthCase::ok));
}

// Fetches the channels, writes them to the catalog and reads the groups back. Errors are thrown
// for loadBody() and runRefresh() to present. Once the import call has begun, it goes on even if
// the model is destroyed, and just the update of the members is skipped.
QCoro::Task<> LiveTVViewModel::syncCatalog()
{
    QPointer<LiveTVViewModel> self(this);
    const CancellationToken stop = m_importStop.token();
    // Throws before credentials are read or the network is used if imports were stopped earlier.
    stop.throwIfCancelled();
    const std::optional<SourceCredentials> credentials = m_credentialStore->loadCredentials(m_profile.id);
    if (!credentials)
        throw LiveTVError::missingCredentials();
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    // An answer without a single live channel, where channels are stored, is a source's bad
    // moment far more often than the truth: the import fails and the stored list stays. A source
    // that never had a channel (a playlist of movies only) still loads as an empty list.
    const bool keepsStoredList = !m_groups.isEmpty();
    std::optional<Stream<Channel>> channels;
    if (const std::optional<XtreamCredentials> portal = credentials->xtreamCredentials()) {
        const std::shared_ptr<LiveChannelProviding> provider = m_makeProvider(*portal);
        QList<Channel> listed = co_await provider->fetchLiveChannels();
        // The portal's answer is a complete list, so its emptiness shows before anything is
        // stored.
        if (listed.isEmpty() && keepsStoredList)
            throw EmptyAnswerError(EmptyAnswerError::Case::noChannels);
        channels.emplace(makeThrowingStream(std::move(listed)));
    } else {
        if (!m_makePlaylistSource)
            throw LiveTVError::liveUnsupported();
        const std::shared_ptr<LiveCatalogStreaming> source = m_makePlaylistSource(*credentials->playlistURL());
        channels.emplace(co_await source->streamChannels());
        // A playlist arrives piece by piece, so its emptiness is known only at the end. The
        // wrapper makes the stream fail then, which lets the import fail instead of ending with no
        // channels.
        if (keepsStoredList) {
            channels.emplace(Stream<Channel>::failingWhenEmpty(
                std::move(*channels), std::make_exception_ptr(EmptyAnswerError(EmptyAnswerError::Case::noChannels))));
        }
    }
    // The profile may be on its way out, its rows being deleted: a late list must not return.
    stop.throwIfCancelled();
    co_await catalog->importChannels(profileID, std::move(*channels));
    QList<ChannelGroup> read = co_await catalog->groups(profileID);
    if (!self)
        co_return;
    setGroups(read);
    // Raised even when the groups came back equal, since channels within them can have changed
    // while setGroups() saw nothing new and emitted nothing.
    ++m_catalogRevision;
    Q_EMIT catalogRevisionChanged();
}

// Sets the resume state and last channel together, and only if the state was read and its channel
// is still in the catalog. In the other cases both keep their values. Nothing is written back to
// the store.
QCoro::Task<> LiveTVViewModel::restoreLastChannel()
{
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<ProfileRepository> profiles = m_profiles;
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    const QString message = QStringLiteral("Letzter Sender konnte nicht geladen werden: %1");
    std::optional<LiveResumeState> state;
    try {
        state = co_await profiles->liveResumeState(profileID);
    } catch (...) {
        logFailure(logLive, message, std::current_exception());
        co_return;
    }
    if (!state)
        co_return;
    std::optional<Channel> channel;
    try {
        channel = co_await catalog->channel(state->channelID, profileID);
    } catch (...) {
        logFailure(logLive, message, std::current_exception());
        co_return;
    }
    if (!self || !channel)
        co_return;
    setResumeState(state);
    setLastChannel(channel);
    // Its row shows the programme on air, and no group row fills the guide's pairs for it.
    loadNowNext(self, *channel);
}

// A zone found once answers later calls without a request. A profile without portal credentials,
// or a model without a lookup, gets none at once, and the catch-up address is then built without a
// zone.
QCoro::Task<std::optional<QTimeZone>> LiveTVViewModel::lookUpServerTimeZone()
{
    if (m_cachedServerTimeZone)
        co_return *m_cachedServerTimeZone;
    if (!m_serverTimeZone)
        co_return std::nullopt;
    const std::optional<SourceCredentials> credentials = credentialsOrNone();
    if (!credentials || !credentials->xtreamCredentials())
        co_return std::nullopt;
    QPointer<LiveTVViewModel> self(this);
    const TimeZoneLookup lookup = m_serverTimeZone;
    std::optional<QTimeZone> zone;
    try {
        zone = co_await lookup(*credentials->xtreamCredentials());
    } catch (...) {
        // Not remembered: the next catch-up asks again.
        logFailure(logCatchup, QStringLiteral("Server-Zeitzone unbekannt: %1"), std::current_exception());
        co_return std::nullopt;
    }
    if (self)
        m_cachedServerTimeZone = zone;
    co_return zone;
}

// MARK: Playing, catch-up and channel numbers

bool LiveTVViewModel::prefersTransportStream() const
{
    // Only the hybrid engine has a fallback; it says so through its property.
    return m_engine->property("hasFallback").toBool();
}

double LiveTVViewModel::guideOffset() const
{
    return m_epg ? m_epg->epgOffset() : 0;
}

// Returns a function that reads the credentials when it is called, not now, so changed credentials
// count the next time an address is needed. It captures copies and not the model, so it may
// outlive it. A missing credential is thrown to whoever calls it.
PlaybackController::UrlSource LiveTVViewModel::liveResolver(const Channel &channel, bool preferTS) const
{
    return [credentialStore = m_credentialStore, profileID = m_profile.id, channel, preferTS]() {
        const std::optional<SourceCredentials> credentials = credentialStore->loadCredentials(profileID);
        if (!credentials)
            throw LiveTVError::missingCredentials();
        return StreamURLResolver::liveURL(channel, *credentials, preferTS);
    };
}

// Works like liveResolver(). start and stop are in the source's time, with the guide offset
// already taken out. The clock is captured rather than a time, so that now is the moment the
// address is built.
PlaybackController::UrlSource LiveTVViewModel::catchupResolver(
    const Channel &channel, Instant start, Instant stop, std::optional<QTimeZone> zone) const
{
    return
        [credentialStore = m_credentialStore, profileID = m_profile.id, channel, start, stop, clock = m_clock, zone]() {
            const std::optional<SourceCredentials> credentials = credentialStore->loadCredentials(profileID);
            if (!credentials)
                throw LiveTVError::missingCredentials();
            return CatchupURLBuilder::catchupURL(channel, *credentials, start, stop, clock->now(), zone);
        };
}

// Switches to a live channel. Both arguments are references while the setters below replace
// m_queue, m_nowPlaying and m_lastChannel, so a caller that takes them from there has to pass
// copies.
void LiveTVViewModel::play(const Channel &channel, const QList<Channel> &list, bool presentPlayer)
{
    // Makes a playCatchup() that still waits for the portal's time zone give up when it resumes.
    ++m_playGeneration;
    // Must run before setNowPlaying() overwrites the old channel. Playing the same channel again
    // leaves the previous one alone, so a recall still leads somewhere else.
    if (m_nowPlaying && m_nowPlaying->id != channel.id)
        setPreviousChannel(m_nowPlaying);
    raiseBannerToken();
    setCatchupProgramme(std::nullopt);
    // Has to come before the new stream starts: the old callbacks are bound to the catch-up
    // channel and would save it as the resume point with positions of the new stream.
    clearTimeshift();
    // The queue must contain the playing channel, because changeChannel() steps from its place in
    // it. A list without it is replaced by a queue of one.
    setQueue(list.contains(channel) ? list : single(channel));
    setNowPlaying(channel);
    setLastChannel(channel);
    setPlayerPresented(presentPlayer);
    m_playback->playURL(liveResolver(channel, prefersTransportStream()));
    saveResumeState(channel, std::nullopt);
    QPointer<LiveTVViewModel> self(this);
    loadNowNext(self, channel);
    // A queue of one leaves nothing to zap to, so the channel's group is fetched in the background
    // and playback does not wait for it.
    if (m_queue.size() < 2)
        widenQueue(self, channel);
}

QCoro::Task<> LiveTVViewModel::loadNowNext(QPointer<LiveTVViewModel> self, Channel channel)
{
    if (!self || !self->m_epg)
        co_return;
    const QPointer<EPGModel> epg = self->m_epg;
    co_await epg->loadNowNext(single(channel));
}

// Expects a live self at the call. The group becomes the queue only if the same channel still
// plays, its queue is still too short and the group really contains it; a failed read leaves the
// queue as it is.
QCoro::Task<> LiveTVViewModel::widenQueue(QPointer<LiveTVViewModel> self, Channel channel)
{
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    QList<Channel> group;
    try {
        group = co_await catalog->channelsInGroup(self->m_profile.id, channel.groupName, kGroupLimit);
    } catch (...) {
        co_return;
    }
    // A newer play has its own queue.
    if (!self || self->m_nowPlaying != channel || self->m_queue.size() > 1 || !group.contains(channel))
        co_return;
    self->setQueue(group);
}

// A blank query gives an empty list without asking the catalog. Errors are passed on; runSearch()
// turns them into an empty result.
QCoro::Task<QList<Channel>> LiveTVViewModel::search(QString query, qint64 limit)
{
    const QString trimmed = query.trimmed();
    if (trimmed.isEmpty())
        co_return QList<Channel>();
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    co_return co_await catalog->searchChannels(m_profile.id, trimmed, limit);
}

// Returns the edited channel as the catalog holds it afterwards, or none if a step failed, which
// is logged.
QCoro::Task<std::optional<Channel>> LiveTVViewModel::setNumber(qint64 number, Channel channel)
{
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    try {
        co_await catalog->setChannelNumber(number, channel.id, profileID);
        // The swap may have taken the number of the playing channel too, so it is read again
        // whichever channel was edited.
        if (self && self->m_nowPlaying) {
            const QString playingID = self->m_nowPlaying->id;
            const std::optional<Channel> playing = co_await catalog->channel(playingID, profileID);
            // The id is compared again after the wait, because another channel may have started
            // meanwhile and must not be replaced by the old one's record.
            if (self && playing && self->m_nowPlaying && self->m_nowPlaying->id == playingID)
                self->setNowPlaying(playing);
        }
        co_return co_await catalog->channel(channel.id, profileID);
    } catch (...) {
        logFailure(logLive, QStringLiteral("Kanalnummer nicht geändert: %1"), std::current_exception());
    }
    co_return std::nullopt;
}

// The playing channel is read again as in setNumber(), since its number may have changed with the
// rest.
QCoro::Task<bool> LiveTVViewModel::renumberAll(QStringList groupNames)
{
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    try {
        co_await catalog->renumberByGroups(groupNames, profileID);
        if (self && self->m_nowPlaying) {
            const QString playingID = self->m_nowPlaying->id;
            const std::optional<Channel> playing = co_await catalog->channel(playingID, profileID);
            if (self && self->m_nowPlaying && self->m_nowPlaying->id == playingID)
                self->setNowPlaying(playing);
        }
    } catch (...) {
        logFailure(logLive, QStringLiteral("Neu nummerieren fehlgeschlagen: %1"), std::current_exception());
        co_return false;
    }
    co_return true;
}

// True if the programme has begun and its end still lies inside the archive, so one that is still
// running passes. With 7 archive days and an offset of 3600 seconds, a programme listed from 20:00
// to 21:00 is tested as 19:00 to 20:00: 19:00 must not be in the future, and 20:00 must be later
// than now minus 604800 seconds.
bool LiveTVViewModel::canCatchUp(const Channel &channel, const EPGProgramme &programme) const
{
    // Also guards the use of archiveDays below, which is read without a further check.
    if (!channel.hasArchive())
        return false;
    // The archive is the source's: the programme is tested in its time, without the guide offset.
    const double offset = guideOffset();
    const Instant start = programme.start.addingSeconds(-offset);
    const Instant stop = programme.stop.addingSeconds(-offset);
    const Instant now = m_clock->now();
    if (start > now)
        return false;
    return stop > now.addingSeconds(-double(*channel.archiveDays) * 86400);
}

// Returns false if the archive does not cover the programme or another play or close came first.
// resumeLastChannel() tells the two apart by the play generation, which is raised here only after
// the archive test.
QCoro::Task<bool> LiveTVViewModel::playCatchup(EPGProgramme programme, Channel channel)
{
    if (!canCatchUp(channel, programme))
        co_return false;
    QPointer<LiveTVViewModel> self(this);
    const quint64 generation = ++m_playGeneration;
    const std::optional<QTimeZone> zone = co_await lookUpServerTimeZone();
    // A play or close while the portal was asked stays in force.
    if (!self || generation != m_playGeneration)
        co_return false;
    const double offset = guideOffset();
    const Instant archiveStart = programme.start.addingSeconds(-offset);
    const Instant archiveStop = programme.stop.addingSeconds(-offset);
    // A queue that already holds the channel is kept, so zapping goes on in the same list.
    if (!m_queue.contains(channel))
        setQueue(single(channel));
    setNowPlaying(channel);
    setLastChannel(channel);
    setCatchupProgramme(programme);
    setPlayerPresented(true);
    // Comes before the address is handed to the player, so that the first position report already
    // finds the origin and the callbacks.
    beginTimeshift(archiveStart, channel);
    m_playback->playURL(catchupResolver(channel, archiveStart, archiveStop, zone));
    co_return true;
}

// Continues with the last channel, at the saved archive position if that can still be played and
// otherwise live. Without a last channel it does nothing.
QCoro::Task<> LiveTVViewModel::resumeLastChannel()
{
    if (!m_lastChannel)
        co_return;
    QPointer<LiveTVViewModel> self(this);
    // A copy, because play() and the waits below can replace m_lastChannel.
    const Channel last = *m_lastChannel;
    // Every way in checks the lock and the hidden groups: a channel no group switch could reach
    // is not resumed, the start channel plays instead.
    if (!eligibleGroupNames().contains(last.groupName)) {
        const std::optional<Channel> first = co_await startChannel();
        if (self && first)
            play(*first, single(*first), true);
        co_return;
    }
    // The saved position counts only if it belongs to this channel; a state without an instant
    // means that the channel was last watched live.
    if (m_resumeState && m_resumeState->channelID == last.id && m_resumeState->timeshiftInstant
        && canResumeTimeshift(*m_resumeState->timeshiftInstant, last)) {
        // playCatchup() raises the generation once its archive test has passed. After a false
        // result, an unchanged value therefore means the archive refused, and a changed one that
        // something newer took over.
        const quint64 generation = m_playGeneration;
        const bool resumed = co_await resumeTimeshift(*m_resumeState->timeshiftInstant, last);
        // A resume the archive refused plays the channel live, unless another play came first.
        if (self && !resumed && m_playGeneration == generation)
            play(last, single(last), true);
        co_return;
    }
    play(last, single(last), true);
}

RowList::Row LiveTVViewModel::channelRow(const Channel &channel)
{
    RowList::Row row;
    row.id = channel.id;
    row.title = channel.name;
    row.image = channel.logoURL ? channel.logoURL->text() : QString();
    // A channel without a number shows 0. The order matches channelRoleNames().
    row.extra = { channel.number.value_or(0), channel.groupName };
    return row;
}

void LiveTVViewModel::loadCatalog()
{
    launch(load());
}

void LiveTVViewModel::refreshCatalogAndGuide()
{
    launch(refreshBoth(QPointer<LiveTVViewModel>(this)));
}

// The guide is refreshed after the channel list and not alongside it. refresh() reports its own
// errors, so the guide is asked even after a failed import.
QCoro::Task<> LiveTVViewModel::refreshBoth(QPointer<LiveTVViewModel> self)
{
    co_await self->refresh();
    if (self && self->m_epg) {
        const QPointer<EPGModel> epg = self->m_epg;
        co_await epg->refresh();
    }
}

void LiveTVViewModel::playChannel(const QString &channelID, const QStringList &queueIDs, bool presentPlayer)
{
    launch(playByID(QPointer<LiveTVViewModel>(this), channelID, queueIDs, presentPlayer));
}

QCoro::Task<> LiveTVViewModel::playByID(
    QPointer<LiveTVViewModel> self, QString channelID, QStringList queueIDs, bool presentPlayer)
{
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    // One query fetches the queue and the channel together. The hash has no order, so the queue is
    // rebuilt from queueIDs below, and ids that are gone are left out.
    const QHash<QString, Channel> found
        = co_await catalog->channels(queueIDs + QStringList(channelID), self->m_profile.id);
    // A channel that a refresh removed since the row was shown plays nothing.
    if (!self || !found.contains(channelID))
        co_return;
    QList<Channel> queue;
    for (const QString &id : queueIDs) {
        if (found.contains(id))
            queue.append(found.value(id));
    }
    self->play(found.value(channelID), queue, presentPlayer);
}

void LiveTVViewModel::resumeLast()
{
    launch(resumeLastChannel());
}

void LiveTVViewModel::playFromQueue(const QString &channelID)
{
    // Copies: play() replaces the queue that they come from.
    const QList<Channel> queue = m_queue;
    for (const Channel &channel : queue) {
        if (channel.id == channelID) {
            play(channel, queue, true);
            return;
        }
    }
}

void LiveTVViewModel::commitNumberEntry()
{
    launch(commitNumber());
}

void LiveTVViewModel::searchChannels(const QString &query)
{
    launch(runSearch(QPointer<LiveTVViewModel>(this), query));
}

// Each call takes a new generation, and an answer is shown only if no later search has begun. If
// "ne" is followed by "news" and the answer to "ne" comes last, it is dropped. The query is kept
// so that a number change can run the same search again.
QCoro::Task<> LiveTVViewModel::runSearch(QPointer<LiveTVViewModel> self, QString query)
{
    const quint64 generation = ++self->m_searchGeneration;
    self->m_searchQuery = query;
    QList<Channel> found;
    // A failed search shows no channels and no message.
    try {
        found = co_await self->search(query, kSearchLimit);
    } catch (...) {
        found.clear();
    }
    if (self && generation == self->m_searchGeneration)
        self->m_searchResultRows->setRows(channelRows(found));
}

void LiveTVViewModel::setChannelNumber(qint64 number, const QString &channelID)
{
    // Zero is what channelRow() shows for a missing number, so numbers start at 1.
    if (number < 1)
        return;
    launch(numberByID(QPointer<LiveTVViewModel>(this), number, channelID));
}

QCoro::Task<> LiveTVViewModel::numberByID(QPointer<LiveTVViewModel> self, qint64 number, QString channelID)
{
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    const std::optional<Channel> channel = co_await catalog->channel(channelID, self->m_profile.id);
    if (!self || !channel)
        co_return;
    co_await self->setNumber(number, *channel);
    // The rows show the new numbers, and the channel that gave its number away.
    if (self)
        co_await runSearch(self, self->m_searchQuery);
}

void LiveTVViewModel::renumberGroups(const QStringList &groupNames)
{
    launch(renumberThenSearch(QPointer<LiveTVViewModel>(this), groupNames));
}

QCoro::Task<> LiveTVViewModel::renumberThenSearch(QPointer<LiveTVViewModel> self, QStringList groupNames)
{
    co_await self->renumberAll(groupNames);
    if (self)
        co_await runSearch(self, self->m_searchQuery);
}

// MARK: Zapping, group switching and number entry

QStringList LiveTVViewModel::eligibleGroupNames() const
{
    QStringList names;
    for (const ChannelGroup &group : m_eligibleGroups(m_groups))
        names.append(group.name);
    return names;
}

void LiveTVViewModel::changeChannel(int step)
{
    if (!m_nowPlaying)
        return;
    // By id: a number edit re-reads the playing channel, whose record then differs from the
    // queue's.
    const QString playingID = m_nowPlaying->id;
    const auto found = std::find_if(
        m_queue.cbegin(), m_queue.cend(), [&](const Channel &channel) { return channel.id == playingID; });
    // Does nothing if the playing channel is not in the queue or there is no other channel to go
    // to.
    if (found == m_queue.cend() || m_queue.size() < 2)
        return;
    const qsizetype n = m_queue.size();
    const qsizetype i = found - m_queue.cbegin();
    // Wraps around at both ends. In C++ the remainder of a negative number is negative, hence the
    // added n: with 5 channels, one step back from index 0 gives (-1 + 5) % 5 = 4, and one step on
    // from index 4 gives 0.
    const qsizetype target = ((i + step) % n + n) % n;
    // A copy, since play() replaces m_queue while it still reads its arguments.
    const QList<Channel> queue = m_queue;
    play(queue[target], queue, true);
}

// Moves the banner at once but starts the group only after a delay, so that several quick presses
// lead to one channel start.
void LiveTVViewModel::changeGroup(int direction)
{
    const QStringList names = eligibleGroupNames();
    if (names.isEmpty())
        return;
    m_navigator.groups = names;
    // A press counts from the group still waiting to start, not from the playing one. Otherwise
    // quick presses would all land on the same neighbour.
    if (m_pendingGroup)
        m_navigator.currentGroup = m_pendingGroup->name;
    else if (m_nowPlaying)
        m_navigator.currentGroup = m_nowPlaying->groupName;
    else
        m_navigator.currentGroup = std::nullopt;
    const std::optional<ChannelNavigator::GroupPosition> target = m_navigator.groupPosition(direction);
    if (!target)
        return;
    setPendingGroup(target);
    setGroupBanner(target);
    startTimer(Timer::groupBanner, kGroupBannerSeconds);
    // Starting the timer cancels the token of the press before, which also stops a playGroup()
    // still reading that group's channels.
    startTimer(Timer::group, kGroupStartDelay);
}

// Plays the group's first channel with the group as queue. If the group is empty or cannot be
// read, the current channel goes on and just the pending mark is removed. The token is tested
// after the read, when a newer press or a close may have overtaken this switch.
QCoro::Task<> LiveTVViewModel::playGroup(QString name, CancellationToken token)
{
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    QList<Channel> channels;
    try {
        channels = co_await catalog->channelsInGroup(m_profile.id, name, kGroupLimit);
    } catch (...) {
        channels.clear();
    }
    if (!self)
        co_return;
    if (!token.isCancelled() && !channels.isEmpty())
        play(channels.first(), channels, true);
    // A switch overtaken by a newer press leaves that press's pending group alone; a close has
    // cleared it already.
    if (!token.isCancelled())
        setPendingGroup(std::nullopt);
}

void LiveTVViewModel::enterDigit(int digit)
{
    const Instant now = m_clock->now();
    m_navigator.appendDigit(digit, now);
    setNumberEntry(m_navigator.digits);
    setNumberMessage(std::nullopt);
    // Each digit restarts the countdown, so the number is committed only after a pause in typing.
    // If the navigator holds no digits afterwards, no countdown runs.
    cancelTimer(Timer::digit);
    if (!m_navigator.digits.isEmpty())
        startTimer(Timer::digit, kDigitCommitSeconds);
}

// Runs when the digit timer ends or when the user confirms. The first step stops a running
// countdown, so that one entry is not committed twice; after the timer's own end it just empties
// the slot.
QCoro::Task<> LiveTVViewModel::commitNumber()
{
    cancelTimer(Timer::digit);
    const std::optional<qint64> number = m_navigator.commitDigits();
    setNumberEntry(QString());
    if (!number)
        co_return;
    // The close count is taken before the lookup starts, so showNumber() can notice a close that
    // happens while it waits.
    co_await showNumber(*number, m_closeCount);
}

// Looks up the number and then takes the first case that fits: an unknown channel shows a message,
// the playing one raises its banner again, one in the queue plays within that queue, and another
// one plays with its own group as queue.
QCoro::Task<> LiveTVViewModel::showNumber(qint64 number, quint64 closeCount)
{
    QPointer<LiveTVViewModel> self(this);
    const std::shared_ptr<CatalogRepository> catalog = m_catalog;
    const QUuid profileID = m_profile.id;
    std::optional<Channel> channel;
    try {
        channel = co_await catalog->channelWithNumber(number, profileID);
    } catch (...) {
        channel.reset();
    }
    // A close while the number was looked up: nothing opens the player again.
    if (!self || closeCount != m_closeCount)
        co_return;
    // A channel in a locked or hidden group gets the same message as a missing number, so the text
    // does not reveal that it exists.
    if (!channel || !eligibleGroupNames().contains(channel->groupName)) {
        showNumberMessage(missingChannelMessage(number));
        co_return;
    }
    if (m_nowPlaying && m_nowPlaying->id == channel->id) {
        raiseBannerToken();
        co_return;
    }
    if (m_queue.contains(*channel)) {
        const QList<Channel> queue = m_queue;
        play(*channel, queue, true);
        co_return;
    }
    QList<Channel> list;
    try {
        list = co_await catalog->channelsInGroup(profileID, channel->groupName, kGroupLimit);
    } catch (...) {
        list.clear();
    }
    if (!self || closeCount != m_closeCount)
        co_return;
    // If the group could not be read or lacks the channel, it still plays, with a queue of one.
    play(*channel, list.contains(*channel) ? list : single(*channel), true);
}

void LiveTVViewModel::showNumberMessage(const QString &text)
{
    setNumberMessage(text);
    // Restarts a running message timer, so a second message gets its full time instead of the rest
    // of the first one's.
    startTimer(Timer::message, kNumberMessageSeconds);
}

void LiveTVViewModel::cancelNumberEntry()
{
    cancelTimer(Timer::digit);
    m_navigator.clearDigits();
    setNumberEntry(QString());
}

// play() makes the channel that was on the new previous one, so repeated calls swap between two:
// with A playing and B before it, the first call plays B and the next one A.
void LiveTVViewModel::recallPreviousChannel()
{
    if (!m_previousChannel)
        return;
    const Channel previous = *m_previousChannel;
    const QList<Channel> queue = m_queue;
    play(previous, queue.contains(previous) ? queue : single(previous), true);
}

// Live playback gets a new resolver for the same channel, so queue and resume point stay
// untouched. A catch-up goes through playCatchup() again, with its archive test, and begins at the
// programme's start.
void LiveTVViewModel::retryPlayback()
{
    if (!m_nowPlaying)
        return;
    if (!m_catchupProgramme) {
        m_playback->playURL(liveResolver(*m_nowPlaying, prefersTransportStream()));
        return;
    }
    runCatchupAgain(QPointer<LiveTVViewModel>(this), *m_catchupProgramme, *m_nowPlaying);
}

// Takes programme and channel by value, because playCatchup() writes to the members they were read
// from.
QCoro::Task<> LiveTVViewModel::runCatchupAgain(QPointer<LiveTVViewModel> self, EPGProgramme programme, Channel channel)
{
    if (self)
        co_await self->playCatchup(std::move(programme), std::move(channel));
}

void LiveTVViewModel::closePlayer()
{
    // The two counters stop work that still waits: a number lookup compares the close count, and a
    // catch-up start compares the play generation. Without them a late answer would open the
    // player again.
    ++m_closeCount;
    ++m_playGeneration;
    cancelNumberEntry();
    // Also cancels the token of a playGroup() that is still reading channels.
    cancelTimer(Timer::group);
    setPendingGroup(std::nullopt);
    setGroupBanner(std::nullopt);
    // Has to happen before clearTimeshift(), which empties the instant that is saved here.
    if (m_timeshiftOrigin && m_nowPlaying) {
        m_lastTimeshiftSave = m_clock->now();
        saveResumeState(*m_nowPlaying, m_timeshiftInstant);
    }
    clearTimeshift();
    m_playback->stop();
    setPlayerPresented(false);
    setNowPlaying(std::nullopt);
    setCatchupProgramme(std::nullopt);
}

// MARK: Timers

QCoro::Task<> LiveTVViewModel::runTimer(
    QPointer<LiveTVViewModel> self, std::shared_ptr<Clock> clock, double seconds, CancellationToken token, Timer timer)
{
    // A sleep that ended just as its timer was cancelled must not act either.
    const bool slept = co_await clock->sleepsThrough(seconds, token);
    if (!slept || !self)
        co_return;
    self->timerFired(timer);
}

// Each timer has one slot. A filled slot means that its sleep, or the work that followed it, may
// still be running and can be cancelled.
std::optional<CancellationSource> &LiveTVViewModel::timerSlot(Timer timer)
{
    switch (timer) {
    case Timer::groupBanner:
        return m_groupBannerTask;
    case Timer::group:
        return m_groupTask;
    case Timer::digit:
        return m_digitTask;
    case Timer::message:
        break;
    }
    return m_messageTask;
}

void LiveTVViewModel::startTimer(Timer timer, double seconds)
{
    // One timer of a kind runs at a time: the old token is cancelled before the slot gets a new
    // source, so the older sleep cannot act on the newer timer's behalf.
    cancelTimer(timer);
    std::optional<CancellationSource> &slot = timerSlot(timer);
    slot.emplace();
    runTimer(QPointer<LiveTVViewModel>(this), m_clock, seconds, slot->token(), timer);
}

void LiveTVViewModel::cancelTimer(Timer timer)
{
    std::optional<CancellationSource> &slot = timerSlot(timer);
    if (slot) {
        slot->cancel();
        slot.reset();
    }
}

void LiveTVViewModel::timerFired(Timer timer)
{
    switch (timer) {
    case Timer::groupBanner:
        m_groupBannerTask.reset();
        setGroupBanner(std::nullopt);
        return;
    case Timer::group:
        // The slot stays filled while playGroup() runs, so that a newer press or a close can still
        // cancel the token it was given.
        if (m_pendingGroup && m_groupTask)
            playGroup(m_pendingGroup->name, m_groupTask->token());
        return;
    case Timer::digit:
        // The slot is not reset here because commitNumber() does it first.
        commitNumber();
        return;
    case Timer::message:
        m_messageTask.reset();
        setNumberMessage(std::nullopt);
        return;
    }
}

// MARK: Time-shift and the resume point

void LiveTVViewModel::beginTimeshift(Instant start, const Channel &channel)
{
    // The origin is the archive time at stream position 0; timeshiftProgress() adds the position
    // to it. Saving at once gives a resume point even if no position is ever reported.
    m_timeshiftOrigin = start;
    m_timeshiftInstant = start;
    m_lastTimeshiftSave = m_clock->now();
    saveResumeState(channel, m_timeshiftInstant);
    QPointer<LiveTVViewModel> self(this);
    // The callback keeps the channel it was made for and holds the model weakly, so a report that
    // comes after the model is gone does nothing.
    m_playback->setOnProgress([self, channel](double position, double duration) {
        if (self)
            self->timeshiftProgress(channel, false, position, duration);
    });
    m_playback->setOnCheckpoint([self, channel](double position, double duration) {
        if (self)
            self->timeshiftProgress(channel, true, position, duration);
    });
}

void LiveTVViewModel::clearTimeshift()
{
    m_timeshiftOrigin.reset();
    m_timeshiftInstant.reset();
    m_playback->setOnProgress(nullptr);
    m_playback->setOnCheckpoint(nullptr);
}

void LiveTVViewModel::timeshiftProgress(const Channel &channel, bool checkpoint, double position, double)
{
    if (!m_timeshiftOrigin)
        return;
    // A position that is negative or not finite gives no usable archive time, so the last good
    // instant stays.
    if (!std::isfinite(position) || position < 0)
        return;
    m_timeshiftInstant = m_timeshiftOrigin->addingSeconds(position);
    if (!checkpoint) {
        const double since = m_clock->now().secondsSince(m_lastTimeshiftSave);
        // NaN compares false: a time that cannot be compared saves nothing.
        if (!(since >= kTimeshiftSaveInterval))
            return;
    }
    m_lastTimeshiftSave = m_clock->now();
    saveResumeState(channel, m_timeshiftInstant);
}

// Memory changes at once and the store later, in call order. An empty instant marks live viewing,
// so the next start resumes live.
void LiveTVViewModel::saveResumeState(const Channel &channel, std::optional<Instant> instant)
{
    LiveResumeState state;
    state.channelID = channel.id;
    state.timeshiftInstant = instant;
    state.updatedAt = m_clock->now();
    setResumeState(state);
    chainStateSave(state);
}

// Each save gets its own handle and waits for the handle before it, which makes a queue without a
// list. The new handle is stored before the write starts, so that a further save lines up behind
// it.
void LiveTVViewModel::chainStateSave(std::optional<LiveResumeState> state)
{
    const std::shared_ptr<LiveTaskHandle> previous = m_lastStateSave;
    auto done = std::make_shared<LiveTaskHandle>();
    m_lastStateSave = done;
    runStateSave(m_profiles, m_profile.id, std::move(state), previous, done);
}

// Works from copies and not from the model, so a save that has begun can finish after the model is
// gone.
QCoro::Task<> LiveTVViewModel::runStateSave(std::shared_ptr<ProfileRepository> profiles, QUuid profileID,
    std::optional<LiveResumeState> state, std::shared_ptr<LiveTaskHandle> previous,
    std::shared_ptr<LiveTaskHandle> done)
{
    // Each write waits for the one before, so the store ends with the last call's state.
    if (previous) {
        auto before = LiveTaskHandle::waitFor(previous);
        co_await before;
    }
    try {
        co_await profiles->saveLiveResumeState(state, profileID);
    } catch (...) {
        logFailure(logLive,
            state ? QStringLiteral("Letzter Sender konnte nicht gespeichert werden: %1")
                  : QStringLiteral("Letzter Sender nicht gelöscht: %1"),
            std::current_exception());
    }
    // Set after a failed write too, since the next save and flushResumeState() wait for it.
    done->finish();
}

// Saves the last known position without waiting for the interval; it does nothing during live
// playback.
void LiveTVViewModel::saveTimeshiftPosition()
{
    if (!m_timeshiftOrigin || !m_nowPlaying)
        return;
    m_lastTimeshiftSave = m_clock->now();
    saveResumeState(*m_nowPlaying, m_timeshiftInstant);
}

// The instant is compared without the guide offset because it was saved in archive time. With 2
// archive days it must be at least now minus 172800 seconds plus the margin, which keeps it off
// the edge where the archive is about to drop it, and at least the minimum delay behind now.
bool LiveTVViewModel::canResumeTimeshift(Instant instant, const Channel &channel) const
{
    if (!channel.hasArchive())
        return false;
    const Instant now = m_clock->now();
    const Instant earliest = now.addingSeconds(double(*channel.archiveDays) * -86400 + kResumeArchiveMargin);
    const Instant latest = now.addingSeconds(-kResumeMinimumDelay);
    return earliest <= instant && instant <= latest;
}

// Builds a stand-alone programme from the saved instant until now and plays it as a catch-up. The
// offset is added because playCatchup() takes it away again: with 3600 seconds, 18:00 becomes
// 19:00 in guide time and 18:00 once more for the archive.
QCoro::Task<bool> LiveTVViewModel::resumeTimeshift(Instant instant, Channel channel)
{
    const double offset = guideOffset();
    EPGProgramme programme;
    programme.channelID = channel.epgChannelID.value_or(channel.id);
    programme.start = instant.addingSeconds(offset);
    programme.stop = m_clock->now().addingSeconds(offset);
    programme.title = timeshiftTitle();
    co_return co_await playCatchup(std::move(programme), std::move(channel));
}

QCoro::Task<> LiveTVViewModel::forgetLastChannel()
{
    setLastChannel(std::nullopt);
    setResumeState(std::nullopt);
    // The deletion goes through the same chain as the saves, so an earlier save that is still
    // waiting cannot bring the channel back afterwards.
    chainStateSave(std::nullopt);
    auto cleared = LiveTaskHandle::waitFor(m_lastStateSave);
    co_await cleared;
}

QCoro::Task<> LiveTVViewModel::reloadLastChannel()
{
    // During playback the last channel is the one playing, which is newer than a stored state
    // whose write may still be pending.
    if (m_phase.stageCase() != PhaseCase::ready || m_nowPlaying)
        co_return;
    co_await restoreLastChannel();
}

// Waits for the newest save known at the call and, through the chain, for those before it. Saves
// made later are not waited for.
QCoro::Task<> LiveTVViewModel::flushResumeState()
{
    if (!m_lastStateSave)
        co_return;
    auto written = LiveTaskHandle::waitFor(m_lastStateSave);
    co_await written;
}

// MARK: Observed state

void LiveTVViewModel::setPhase(const Phase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void LiveTVViewModel::setGroups(const QList<ChannelGroup> &groups)
{
    if (groups == m_groups)
        return;
    m_groups = groups;
    QList<RowList::Row> rows;
    for (const ChannelGroup &group : groups) {
        RowList::Row row;
        row.id = group.name;
        row.title = group.name;
        row.extra = { group.channelCount };
        rows.append(row);
    }
    // The rows are replaced before the signal, so that a handler of groupsChanged finds both in
    // step. setLastChannel() and setQueue() keep the same order.
    m_groupRows->setRows(rows);
    Q_EMIT groupsChanged();
}

void LiveTVViewModel::setLastChannel(const std::optional<Channel> &channel)
{
    if (channel == m_lastChannel)
        return;
    m_lastChannel = channel;
    m_lastChannelRows->setRows(channel ? channelRows(single(*channel)) : QList<RowList::Row>());
    Q_EMIT lastChannelChanged();
}

void LiveTVViewModel::setResumeState(const std::optional<LiveResumeState> &state)
{
    if (state == m_resumeState)
        return;
    m_resumeState = state;
    Q_EMIT resumeStateChanged();
}

void LiveTVViewModel::setHealth(const Health &health)
{
    if (health == m_health)
        return;
    m_health = health;
    Q_EMIT healthChanged();
}

void LiveTVViewModel::setAccountExpiry(const std::optional<Instant> &expiry)
{
    if (expiry == m_accountExpiry)
        return;
    m_accountExpiry = expiry;
    Q_EMIT accountExpiryChanged();
}

void LiveTVViewModel::setNowPlaying(const std::optional<Channel> &channel)
{
    if (channel == m_nowPlaying)
        return;
    m_nowPlaying = channel;
    Q_EMIT nowPlayingChanged();
}

void LiveTVViewModel::setQueue(const QList<Channel> &queue)
{
    if (queue == m_queue)
        return;
    m_queue = queue;
    m_queueRows->setRows(channelRows(queue));
    Q_EMIT queueChanged();
}

void LiveTVViewModel::setCatchupProgramme(const std::optional<EPGProgramme> &programme)
{
    if (programme == m_catchupProgramme)
        return;
    m_catchupProgramme = programme;
    Q_EMIT catchupProgrammeChanged();
}

void LiveTVViewModel::setPlayerPresented(bool presented)
{
    if (presented == m_isPlayerPresented)
        return;
    m_isPlayerPresented = presented;
    Q_EMIT isPlayerPresentedChanged();
}

void LiveTVViewModel::setGroupBanner(const std::optional<ChannelNavigator::GroupPosition> &banner)
{
    if (banner == m_groupBanner)
        return;
    m_groupBanner = banner;
    Q_EMIT groupBannerChanged();
}

void LiveTVViewModel::setPendingGroup(const std::optional<ChannelNavigator::GroupPosition> &group)
{
    if (group == m_pendingGroup)
        return;
    m_pendingGroup = group;
    Q_EMIT pendingGroupChanged();
}

void LiveTVViewModel::setNumberEntry(const QString &entry)
{
    if (entry == m_numberEntry)
        return;
    m_numberEntry = entry;
    Q_EMIT numberEntryChanged();
}

void LiveTVViewModel::setNumberMessage(const std::optional<QString> &message)
{
    if (message == m_numberMessage)
        return;
    m_numberMessage = message;
    Q_EMIT numberMessageChanged();
}

void LiveTVViewModel::setPreviousChannel(const std::optional<Channel> &channel)
{
    if (channel == m_previousChannel)
        return;
    m_previousChannel = channel;
    Q_EMIT previousChannelChanged();
}

// A counter rather than a flag: each raise is a change, so the banner can be asked for again while
// the same channel plays.
void LiveTVViewModel::raiseBannerToken()
{
    ++m_bannerToken;
    Q_EMIT bannerTokenChanged();
}
