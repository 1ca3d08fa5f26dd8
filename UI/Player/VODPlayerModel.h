#pragma once

#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/ProgressRepository.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/Profile.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The state behind the movie and episode player: where an item starts, the address the controller
// plays, how far the user got, watched at 95 %, and after an episode the next one with a countdown.
//
// Progress goes to the store through one ordered queue: recording a report only replaces the
// pending entry, and an entry is queued at most every 30 s while playing, at once on a checkpoint,
// when the item first counts as watched, at the end, and on every flush; closing the player or
// going on to another item first takes the position from the engine itself, which may have played
// on for seconds since its last report. One consumer writes the queue in order, awaiting each
// write; it holds the store, not the model, and drains what is queued after the model has gone.
// A stored entry never carries a direct stream address.
//
// Every play carries a generation: a play whose awaits a newer play (or a close) has overtaken
// drops out, so the player always ends on the latest choice. Main thread only; store failures are
// logged and swallowed, and a failed start shows in the controller's status, so errorMessage
// stays empty unless something unforeseen fails.
class VODPlayerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The profile session makes the movie player.")
    Q_PROPERTY(bool isPresented READ isPresented WRITE setPresented NOTIFY isPresentedChanged)
    Q_PROPERTY(qint64 progressRevision READ progressRevision NOTIFY progressRevisionChanged)
    Q_PROPERTY(QString nowPlayingTitle READ nowPlayingTitle NOTIFY nowPlayingChanged)
    Q_PROPERTY(bool hasUpNext READ hasUpNext NOTIFY upNextChanged)
    Q_PROPERTY(QString upNextTitle READ upNextTitle NOTIFY upNextChanged)
    // Empty when the offered episode has no subtitle.
    Q_PROPERTY(QString upNextSubtitle READ upNextSubtitle NOTIFY upNextChanged)
    Q_PROPERTY(PlaybackController *playback READ playbackController CONSTANT)
    Q_PROPERTY(HybridPlaybackEngine *engine READ engineObject CONSTANT)

public:
    using ResolveDirectURL = std::function<QCoro::Task<std::optional<Url>>(PlaybackTarget)>;
    using NextEpisodeProvider = std::function<QCoro::Task<std::optional<PlaybackTarget>>(PlaybackTarget)>;
    using AutoPlay = std::function<bool()>;

    // Share of the duration from which an item counts as watched.
    static constexpr double kWatchedFraction = 0.95;
    // A stored position must lie beyond this many seconds to be resumed.
    static constexpr double kResumeMinimum = 10;
    // Seconds between two queued entries while playing.
    static constexpr double kSaveInterval = 30;
    // What the profile session passes: seconds the up-next card waits.
    static constexpr double kCountdown = 8;

    static QString giveUpMessage(const QString &containerExtension);
    // Where an item with this stored progress starts; none is its beginning.
    static std::optional<double> resumePosition(const std::optional<WatchProgress> &stored);
    // The entry a report becomes: watched from 95 % of a positive duration on (then at position 0),
    // never with a direct address.
    static WatchProgress progressEntry(const PlaybackTarget &target, double position, double duration, Instant now);

    VODPlayerModel(Profile profile, std::shared_ptr<CredentialStore> credentialStore,
        std::shared_ptr<ProgressRepository> progress, std::shared_ptr<PlaybackController> playback,
        std::shared_ptr<HybridPlaybackEngine> engine, AutoPlay autoPlayNextEpisode, double countdown,
        std::shared_ptr<Clock> clock, ResolveDirectURL resolveDirectURL, QObject *parent = nullptr);
    ~VODPlayerModel() override;

    PlaybackController *playbackController() const { return m_playback.get(); }
    HybridPlaybackEngine *engineObject() const { return m_engine.get(); }
    const std::shared_ptr<HybridPlaybackEngine> &engine() const { return m_engine; }

    bool isPresented() const { return m_isPresented; }
    void setPresented(bool presented);
    const std::optional<PlaybackTarget> &nowPlaying() const { return m_nowPlaying; }
    QString nowPlayingTitle() const { return m_nowPlaying ? m_nowPlaying->title : QString(); }
    const std::optional<PlaybackTarget> &upNext() const { return m_upNext; }
    bool hasUpNext() const { return m_upNext.has_value(); }
    QString upNextTitle() const { return m_upNext ? m_upNext->title : QString(); }
    QString upNextSubtitle() const { return m_upNext ? m_upNext->subtitle.value_or(QString()) : QString(); }
    qint64 progressRevision() const { return m_progressRevision; }
    // True while the next episode is looked up or offered.
    bool isWaitingForUpNext() const { return m_upNextTask.has_value(); }

    // Screens re-read their progress on a change: a sync may have brought entries from elsewhere.
    void raiseProgressRevision() { raiseRevision(); }
    void setNextEpisodeProvider(NextEpisodeProvider provider) { m_nextEpisodeProvider = std::move(provider); }
    // Runs each time the player shows an item, around the step that shows it, which it must
    // call: the profile session closes the live player and the multiview in it and tells of the
    // change of player once.
    using HandOver = std::function<void(const std::function<void()> &show)>;
    void setHandOver(HandOver handOver) { m_handOver = std::move(handOver); }

    // The stored progress of the targets by PlaybackTarget::key; empty when the store fails.
    QCoro::Task<QHash<QString, WatchProgress>> fetchProgress(QList<PlaybackTarget> targets);
    QCoro::Task<> play(PlaybackTarget target);
    // The current item once more; nothing without one.
    QCoro::Task<> retry();
    QCoro::Task<> setWatched(bool watched, PlaybackTarget target);
    // The profile's whole watch progress goes; entries already queued may still be written.
    QCoro::Task<> clearHistory();
    // Queues the pending entry at once; never waits.
    Q_INVOKABLE void flushProgress();
    Q_INVOKABLE void closePlayer();
    QCoro::Task<> playUpNext();

    // What the player screen starts; each returns at once.
    Q_INVOKABLE void startUpNext();
    Q_INVOKABLE void retryItem();
    Q_INVOKABLE void clearWatchHistory();

    // What the controller reports for the item that play() started.
    void recordProgress(const PlaybackTarget &target, double position, double duration);
    void recordFinalProgress(const PlaybackTarget &target, double position, double duration);
    void handleEnd(const PlaybackTarget &target);

Q_SIGNALS:
    void isPresentedChanged();
    void nowPlayingChanged();
    void upNextChanged();
    void progressRevisionChanged();

private:
    struct SaveQueue;

    static QCoro::Task<QHash<QString, WatchProgress>> readProgress(
        std::shared_ptr<ProgressRepository> store, QUuid profileID, QStringList keys);
    static QCoro::Task<> drain(
        std::shared_ptr<SaveQueue> queue, std::shared_ptr<ProgressRepository> store, QUuid profileID);
    static QCoro::Task<> runUpNext(QPointer<VODPlayerModel> self, NextEpisodeProvider provider, PlaybackTarget ended,
        double countdown, std::shared_ptr<Clock> clock, CancellationToken token);

    PlaybackController::Resolver resolver(const PlaybackTarget &target, std::optional<double> startPosition) const;
    void attachCallbacks(const PlaybackTarget &target);
    void detachCallbacks();
    void enqueue(WatchProgress entry);
    void record(const PlaybackTarget &target, double position, double duration, bool checkpoint);
    // The engine reports every few seconds; what was watched since its last report is taken from
    // the engine itself when the item is left.
    void recordCurrentPosition();
    void cancelUpNext();
    void raiseRevision();
    void setNowPlaying(const std::optional<PlaybackTarget> &target);
    void setUpNext(const std::optional<PlaybackTarget> &target);

    const std::shared_ptr<PlaybackController> m_playback;
    const std::shared_ptr<HybridPlaybackEngine> m_engine;
    bool m_isPresented = false;
    std::optional<PlaybackTarget> m_nowPlaying;
    qint64 m_progressRevision = 0;
    std::optional<PlaybackTarget> m_upNext;
    NextEpisodeProvider m_nextEpisodeProvider;
    HandOver m_handOver;
    const Profile m_profile;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const std::shared_ptr<ProgressRepository> m_progress;
    const std::shared_ptr<SaveQueue> m_saveQueue;
    const AutoPlay m_autoPlayNextEpisode;
    const double m_countdown;
    const std::shared_ptr<Clock> m_clock;
    const ResolveDirectURL m_resolveDirectURL;
    std::optional<CancellationSource> m_upNextTask;
    std::optional<WatchProgress> m_pendingEntry;
    // Seconds since 1970 of the last queued entry; the distant past before the first.
    double m_lastSave;
    // Whether the latest report of the current item counted as watched: only the change to
    // watched is queued at once.
    bool m_reportedWatched = false;
    quint64 m_playGeneration = 0;
};
