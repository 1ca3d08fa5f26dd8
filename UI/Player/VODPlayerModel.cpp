/*
 * Runs one item from choice to stored progress. play() settles the item before it, looks up
 * address and stored position, shows the new item, then gives the controller a resolver and three
 * callbacks. Those callbacks lead to record() or handleEnd(), which both feed the save queue that
 * drain() writes out. After an episode, handleEnd() can start runUpNext(), which returns to play()
 * through playUpNext(). Since the model may be destroyed during an await, the coroutines check a
 * weak pointer before touching it again.
 */
#include "UI/Player/VODPlayerModel.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/LiveTVError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/SettlingScope.h"
#include "Network/Addresses/StreamURLResolver.h"

#include <QQueue>

#include <cmath>
#include <limits>

namespace {

// The message is a key marked with QT_TR_NOOP at the call and translated only here; it needs a %1
// for the failure's description.
void logFailure(const char *message, const std::exception_ptr &failure)
{
    qCCritical(logVod).noquote() << VODPlayerModel::tr(message).arg(AppError::localizedDescription(failure));
}

// What is stored of a target: a direct stream address can carry the user's credentials and is
// looked up again at every play. A copy returned by name: GCC 12 at -O3 takes the move out of a
// by-value parameter whose address was reset for a read of uninitialised memory.
PlaybackTarget withoutAddress(const PlaybackTarget &target)
{
    PlaybackTarget stored = target;
    stored.directURL = std::nullopt;
    return stored;
}

} // namespace

// Shared by the model and the running drain(), so it outlives either. The flag keeps a second
// consumer from starting, which could write entries out of order.
struct VODPlayerModel::SaveQueue
{
    QQueue<WatchProgress> entries;
    bool draining = false;
};

QString VODPlayerModel::giveUpMessage(const QString &containerExtension)
{
    return tr("Die Wiedergabe ist fehlgeschlagen. Das Format (%1) wird möglicherweise noch nicht unterstützt.")
        .arg(containerExtension);
}

std::optional<double> VODPlayerModel::resumePosition(const std::optional<WatchProgress> &stored)
{
    // Written as a negated "greater than" so that NaN is refused too. Exactly 10 s starts at the
    // beginning, 10.5 s resumes.
    if (!stored || stored->watched || !(stored->position > kResumeMinimum))
        return std::nullopt;
    // A duration of 0 skips the share test: 600 s of 0 resumes at 600. With a duration of 1000,
    // 949 resumes and 950 does not.
    if (stored->duration != 0 && !(stored->position / stored->duration < kWatchedFraction))
        return std::nullopt;
    return stored->position;
}

WatchProgress VODPlayerModel::progressEntry(const PlaybackTarget &target, double position, double duration, Instant now)
{
    // The positive duration is tested first, so nothing is divided by zero. 1900 s of 2000 gives
    // 0.95 and is stored as watched at position 0; 1800 s gives 0.9 and keeps its position.
    const bool watched = duration > 0 && position / duration >= kWatchedFraction;
    return WatchProgress(withoutAddress(target), watched ? 0 : position, duration, watched, now);
}

// Starting m_lastSave at minus infinity makes the elapsed time infinite, so the first valid report
// is queued at once instead of after 30 s.
VODPlayerModel::VODPlayerModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore,
    std::shared_ptr<ProgressRepository> progress, std::shared_ptr<PlaybackController> playback,
    std::shared_ptr<HybridPlaybackEngine> engine, AutoPlay autoPlayNextEpisode, double countdown,
    std::shared_ptr<Clock> clock, ResolveDirectURL resolveDirectURL, QObject *parent)
    : ScreenModel(parent)
    , m_playback(std::move(playback))
    , m_engine(std::move(engine))
    , m_profile(std::move(profile))
    , m_credentialStore(std::move(credentialStore))
    , m_progress(std::move(progress))
    , m_saveQueue(std::make_shared<SaveQueue>())
    , m_autoPlayNextEpisode(std::move(autoPlayNextEpisode))
    , m_countdown(countdown)
    , m_clock(std::move(clock))
    , m_resolveDirectURL(std::move(resolveDirectURL))
    , m_lastSave(-std::numeric_limits<double>::infinity())
{ }

VODPlayerModel::~VODPlayerModel()
{
    SettlingScope settling;
    if (m_upNextTask)
        m_upNextTask->cancel();
    // The callbacks hold the model weakly; the controller may outlive it.
    detachCallbacks();
}

void VODPlayerModel::setPresented(bool presented)
{
    if (presented == m_isPresented)
        return;
    m_isPresented = presented;
    Q_EMIT isPresentedChanged();
}

QCoro::Task<QHash<QString, WatchProgress>> VODPlayerModel::fetchProgress(QList<PlaybackTarget> targets)
{
    QStringList keys;
    keys.reserve(targets.size());
    for (const PlaybackTarget &target : targets)
        keys.append(target.key());
    co_return co_await readProgress(m_progress, m_profile.id, keys);
}

// Static, with its arguments held by value, so the read can finish after the model has gone. A
// failed read looks like no stored progress, and play() then starts at the beginning.
QCoro::Task<QHash<QString, WatchProgress>> VODPlayerModel::readProgress(
    std::shared_ptr<ProgressRepository> store, QUuid profileID, QStringList keys)
{
    try {
        co_return co_await store->progress(profileID, keys);
    } catch (...) {
        logFailure(QT_TR_NOOP("Wiedergabestand nicht gelesen: %1"), std::current_exception());
    }
    co_return QHash<QString, WatchProgress> {};
}

QCoro::Task<> VODPlayerModel::play(PlaybackTarget target)
{
    // Taken before the first await and compared after each: if item A takes 1 and item B then
    // takes 2, A finds 2 when its lookup returns and drops out.
    const quint64 generation = ++m_playGeneration;
    // The previous item keeps playing while this one is looked up; its reports must not replace
    // its last position, which is queued here, by one the new item's first report overwrites.
    recordCurrentPosition();
    detachCallbacks();
    flushProgress();
    QPointer<VODPlayerModel> self(this);
    if (!target.directURL && m_profile.kind == ProfileKind::m3u && m_resolveDirectURL) {
        // The copy lives in this coroutine's frame, so the function and what it captured survive
        // the await even if the model is destroyed meanwhile.
        const ResolveDirectURL resolve = m_resolveDirectURL;
        target.directURL = co_await resolve(target);
        // The pointer is tested first because the generation is itself read from the model.
        if (!self || generation != m_playGeneration)
            co_return;
    }
    QStringList keys;
    keys.append(target.key());
    const QHash<QString, WatchProgress> stored = co_await readProgress(m_progress, m_profile.id, keys);
    if (!self || generation != m_playGeneration)
        co_return;

    // Reached only by a play that was not overtaken, so one that drops out leaves the offered
    // episode alone. Nothing below awaits.
    cancelUpNext();
    const std::optional<double> start
        = resumePosition(stored.contains(target.key()) ? std::optional(stored.value(target.key())) : std::nullopt);
    // Refers to this coroutine's own target, so a hand-over must call it before returning and must
    // not keep it for later.
    const auto show = [this, &target] {
        setNowPlaying(target);
        setPresented(true);
    };
    if (m_handOver)
        m_handOver(show);
    else
        show();
    // Reset for each play; otherwise an item following a watched one would not have its own change
    // to watched queued at once.
    m_reportedWatched = false;
    // Attached before the start, so that even the first report is recorded under the new target.
    attachCallbacks(target);
    m_playback->play(giveUpMessage(target.containerExtension), resolver(target, start));
}

// The returned function owns copies of what it needs and does not refer to the model. Credentials
// are loaded on each call, so a change applies to the next request.
PlaybackController::Resolver VODPlayerModel::resolver(
    const PlaybackTarget &target, std::optional<double> startPosition) const
{
    return
        [store = m_credentialStore, profileID = m_profile.id, target, startPosition](std::optional<double> position) {
            const std::optional<SourceCredentials> credentials = store->loadCredentials(profileID);
            if (!credentials)
                throw LiveTVError::missingCredentials();
            PlaybackRequest request;
            request.url = StreamURLResolver::vodURL(target, *credentials);
            // A position passed by the controller wins over the stored start: with 1200 passed and
            // 300 stored, the request starts at 1200.
            request.startPosition = position ? position : startPosition;
            return request;
        };
}

// Each callback carries its own copy of the target, so a report is filed under the item it was
// attached for, whatever m_nowPlaying holds by then.
void VODPlayerModel::attachCallbacks(const PlaybackTarget &target)
{
    QPointer<VODPlayerModel> self(this);
    m_playback->setOnProgress([self, target](double position, double duration) {
        if (self)
            self->recordProgress(target, position, duration);
    });
    m_playback->setOnCheckpoint([self, target](double position, double duration) {
        if (self)
            self->recordFinalProgress(target, position, duration);
    });
    m_playback->setOnFinished([self, target] {
        if (self)
            self->handleEnd(target);
    });
}

void VODPlayerModel::detachCallbacks()
{
    m_playback->setOnProgress(nullptr);
    m_playback->setOnCheckpoint(nullptr);
    m_playback->setOnFinished(nullptr);
}

// Goes through the whole of play(), so the start position is read from the store again. An address
// already found stays in m_nowPlaying and is reused.
QCoro::Task<> VODPlayerModel::retry()
{
    if (!m_nowPlaying)
        co_return;
    co_await play(*m_nowPlaying);
}

QCoro::Task<> VODPlayerModel::setWatched(bool watched, PlaybackTarget target)
{
    QPointer<VODPlayerModel> self(this);
    const std::shared_ptr<ProgressRepository> store = m_progress;
    try {
        co_await store->setWatched(watched, withoutAddress(target), m_profile.id);
    } catch (...) {
        logFailure(QT_TR_NOOP("Gesehen-Status nicht gespeichert: %1"), std::current_exception());
        co_return;
    }
    // Raised only after the write succeeded, so screens that re-read find the new state.
    if (self)
        raiseRevision();
}

QCoro::Task<> VODPlayerModel::clearHistory()
{
    // Dropped before the store is cleared, or the next flush would bring back a report from before
    // the clearing.
    m_pendingEntry = std::nullopt;
    QPointer<VODPlayerModel> self(this);
    const std::shared_ptr<ProgressRepository> store = m_progress;
    try {
        co_await store->clearProgress(m_profile.id);
    } catch (...) {
        logFailure(QT_TR_NOOP("Wiedergabeverlauf nicht gelöscht: %1"), std::current_exception());
    }
    if (self)
        raiseRevision();
}

void VODPlayerModel::flushProgress()
{
    if (!m_pendingEntry)
        return;
    WatchProgress entry = std::move(*m_pendingEntry);
    // Moving out of an optional leaves it engaged, so without this reset the next flush would
    // queue a moved-from entry.
    m_pendingEntry = std::nullopt;
    // Every flush restarts the interval, whatever caused it: after one at second 100, ordinary
    // reports only replace the pending entry until second 130.
    m_lastSave = m_clock->now().secondsSince1970;
    enqueue(std::move(entry));
}

void VODPlayerModel::enqueue(WatchProgress entry)
{
    m_saveQueue->entries.enqueue(std::move(entry));
    // A QCoro task runs at once up to its first suspension, so the flag is set before control
    // returns here and later calls only append.
    if (!m_saveQueue->draining)
        drain(m_saveQueue, m_progress, m_profile.id);
}

QCoro::Task<> VODPlayerModel::drain(
    std::shared_ptr<SaveQueue> queue, std::shared_ptr<ProgressRepository> store, QUuid profileID)
{
    queue->draining = true;
    while (!queue->entries.isEmpty()) {
        // Taken out before the write, so an entry that fails is logged and not tried again; the
        // loop goes on with the next.
        const WatchProgress entry = queue->entries.dequeue();
        try {
            co_await store->saveProgress(entry, profileID);
        } catch (...) {
            logFailure(QT_TR_NOOP("Wiedergabestand nicht gespeichert: %1"), std::current_exception());
        }
    }
    // No await lies between finding the queue empty and this line, so no entry can be added in
    // between and left without a consumer.
    queue->draining = false;
}

void VODPlayerModel::recordProgress(const PlaybackTarget &target, double position, double duration)
{
    record(target, position, duration, false);
}

void VODPlayerModel::recordFinalProgress(const PlaybackTarget &target, double position, double duration)
{
    record(target, position, duration, true);
}

void VODPlayerModel::record(const PlaybackTarget &target, double position, double duration, bool checkpoint)
{
    // NaN or infinite values are ignored and leave the earlier pending entry in place.
    if (!std::isfinite(position) || !std::isfinite(duration))
        return;
    m_pendingEntry = progressEntry(target, position, duration, m_clock->now());
    const bool watched = m_pendingEntry->watched;
    // Going from 94 % to 96 % queues at once, 97 % after it does not. Seeking back to 50 % clears
    // the flag, so a second crossing queues again.
    const bool becameWatched = watched && !m_reportedWatched;
    m_reportedWatched = watched;
    if (checkpoint || becameWatched || m_clock->now().secondsSince1970 - m_lastSave >= kSaveInterval)
        flushProgress();
}

void VODPlayerModel::recordCurrentPosition()
{
    // Only while the controller passes on the item's reports: an ended item has stored its end,
    // and a stopped or failed one has no position of its own.
    using Case = PlaybackControllerStatus::Case;
    const Case status = m_playback->status().kind();
    if (!m_nowPlaying || (status != Case::buffering && status != Case::playing && status != Case::reconnecting))
        return;
    // Recorded as an ordinary report, which may stay pending; play() and closePlayer() both flush
    // right after.
    if (const std::optional<PlaybackPosition> now = m_engine->currentPosition())
        record(*m_nowPlaying, now->position, now->duration, false);
}

void VODPlayerModel::handleEnd(const PlaybackTarget &target)
{
    // Dropped so that a later flush cannot write an older, unfinished position over the watched
    // entry queued below.
    m_pendingEntry = std::nullopt;
    m_lastSave = m_clock->now().secondsSince1970;
    enqueue(WatchProgress(withoutAddress(target), 0, 0, true, m_clock->now()));
    raiseRevision();
    // Asked anew at each end, so a changed setting applies to the episode now ending.
    const bool autoPlay = m_autoPlayNextEpisode && m_autoPlayNextEpisode();
    if (target.kind == PlaybackTargetKind::episode && autoPlay && m_nextEpisodeProvider) {
        cancelUpNext();
        m_upNextTask.emplace();
        runUpNext(
            QPointer<VODPlayerModel>(this), m_nextEpisodeProvider, target, m_countdown, m_clock, m_upNextTask->token());
        return;
    }
    closePlayer();
}

// Holds the model weakly and the provider, clock and token by value, so neither the lookup nor the
// countdown keeps the model alive.
QCoro::Task<> VODPlayerModel::runUpNext(QPointer<VODPlayerModel> self, NextEpisodeProvider provider,
    PlaybackTarget ended, double countdown, std::shared_ptr<Clock> clock, CancellationToken token)
{
    std::optional<PlaybackTarget> next;
    try {
        next = co_await provider(ended);
    } catch (...) {
        // A lookup that fails finds no next episode.
        next = std::nullopt;
    }
    // The provider gets no token, so a cancelled lookup still runs to its end and its result is
    // discarded here.
    if (token.isCancelled() || !self)
        co_return;
    if (!next) {
        self->closePlayer();
        co_return;
    }
    self->setUpNext(next);
    const bool slept = co_await clock->sleepsThrough(countdown, token);
    if (!slept || !self)
        co_return;
    co_await self->playUpNext();
}

QCoro::Task<> VODPlayerModel::playUpNext()
{
    if (!m_upNext)
        co_return;
    // Copied first, because cancelUpNext() clears m_upNext. It also ends the countdown, so when
    // the user starts the episode early the timer does not start it a second time.
    const PlaybackTarget next = *m_upNext;
    cancelUpNext();
    co_await play(next);
}

void VODPlayerModel::startUpNext()
{
    launch(playUpNext());
}

void VODPlayerModel::retryItem()
{
    launch(retry());
}

void VODPlayerModel::clearWatchHistory()
{
    launch(clearHistory());
}

void VODPlayerModel::closePlayer()
{
    // A play still waiting for its lookups must not bring the closed player back.
    ++m_playGeneration;
    cancelUpNext();
    // Must come before the stop, after which the status no longer allows a position to be read,
    // and before m_nowPlaying is cleared, since the entry needs its target.
    recordCurrentPosition();
    flushProgress();
    m_playback->stop();
    // Detached only after the stop, so a checkpoint raised while stopping would still be recorded.
    detachCallbacks();
    setPresented(false);
    setNowPlaying(std::nullopt);
    raiseRevision();
}

void VODPlayerModel::cancelUpNext()
{
    if (m_upNextTask) {
        // runUpNext() holds its own token, so it must be told to stop before the source is let go.
        m_upNextTask->cancel();
        m_upNextTask = std::nullopt;
    }
    setUpNext(std::nullopt);
}

// The number has no meaning of its own; screens only need to see that it changed.
void VODPlayerModel::raiseRevision()
{
    ++m_progressRevision;
    Q_EMIT progressRevisionChanged();
}

void VODPlayerModel::setNowPlaying(const std::optional<PlaybackTarget> &target)
{
    // Retrying the same item leaves the target equal, so no signal is sent.
    if (target == m_nowPlaying)
        return;
    m_nowPlaying = target;
    Q_EMIT nowPlayingChanged();
}

void VODPlayerModel::setUpNext(const std::optional<PlaybackTarget> &target)
{
    // cancelUpNext() passes none even when nothing is offered; the comparison keeps those calls
    // silent.
    if (target == m_upNext)
        return;
    m_upNext = target;
    Q_EMIT upNextChanged();
}
