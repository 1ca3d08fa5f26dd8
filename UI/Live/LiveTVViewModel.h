#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/LiveCatalogStreaming.h"
#include "Core/Contracts/LiveChannelProviding.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/EPGProgramme.h"
#include "Core/Records/LiveResumeState.h"
#include "Core/Records/Profile.h"
#include "Core/Records/XtreamAccountInfo.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Rules/ChannelNavigator.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Url.h"
#include "Player/Contract/PlaybackEngine.h"
#include "Player/Controller/PlaybackController.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Live/LiveTaskHandle.h"
#include "UI/Shared/LoadPhase.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Live TV of one profile: its catalog with load, refresh and the account health, the channel in
// the live player with its zap queue, catch-up programmes, group switching, typed channel
// numbers, and the last channel with its time-shift resume point.
//
// Lives on the main thread. Store, keychain and portal work suspends the operation that asked
// for it, so other operations may run in between; every continuation after a wait checks that
// the model still exists and that no newer request has taken over. Timers are sleeps on the
// injected clock. No operation throws except search(), whose failure the caller shows; a failed
// refresh and the verbs that views start end in errorMessage.
class LiveTVViewModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own live model.")
    Q_PROPERTY(LoadPhase::Case phase READ phaseCase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(HealthCase health READ healthCase NOTIFY healthChanged)
    Q_PROPERTY(QString healthMessage READ healthMessage NOTIFY healthChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(double accountExpirySeconds READ accountExpirySeconds NOTIFY accountExpiryChanged)
    Q_PROPERTY(quint64 catalogRevision READ catalogRevision NOTIFY catalogRevisionChanged)
    Q_PROPERTY(bool isPlayerPresented READ isPlayerPresented NOTIFY isPlayerPresentedChanged)
    Q_PROPERTY(bool isCatchup READ isCatchup NOTIFY catchupProgrammeChanged)
    Q_PROPERTY(int bannerToken READ bannerToken NOTIFY bannerTokenChanged)
    Q_PROPERTY(QString numberEntry READ numberEntry NOTIFY numberEntryChanged)
    Q_PROPERTY(QString numberMessage READ numberMessageText NOTIFY numberMessageChanged)
    Q_PROPERTY(QString groupBannerName READ groupBannerName NOTIFY groupBannerChanged)
    Q_PROPERTY(int groupBannerPosition READ groupBannerPosition NOTIFY groupBannerChanged)
    Q_PROPERTY(int groupBannerCount READ groupBannerCount NOTIFY groupBannerChanged)
    // Rows keyed by the group's name, with its channelCount.
    Q_PROPERTY(RowList *groups READ groupRows CONSTANT)
    // Rows keyed by channel id, with the channel's number (0 without one) and groupName.
    Q_PROPERTY(RowList *lastChannel READ lastChannelRows CONSTANT)
    Q_PROPERTY(RowList *searchResults READ searchResultRows CONSTANT)
    Q_PROPERTY(QString nowPlayingID READ nowPlayingID NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString nowPlayingName READ nowPlayingName NOTIFY nowPlayingChanged)
    // 0 without a number; numbers end at 9999, so an int holds every one.
    Q_PROPERTY(int nowPlayingNumber READ nowPlayingNumber NOTIFY nowPlayingChanged)
    // Empty without a logo.
    Q_PROPERTY(QString nowPlayingLogo READ nowPlayingLogo NOTIFY nowPlayingChanged)
    Q_PROPERTY(QString catchupTitle READ catchupTitle NOTIFY catchupProgrammeChanged)
    // The zapping queue, rows as in lastChannel.
    Q_PROPERTY(RowList *queue READ queueRows CONSTANT)
    Q_PROPERTY(PlaybackController *playback READ playback CONSTANT)
    Q_PROPERTY(PlaybackEngine *engine READ engine CONSTANT)
    Q_PROPERTY(EPGModel *epg READ epg CONSTANT)

public:
    using PhaseCase = LoadPhase::Case;
    enum class HealthCase { unknown, ok, problem };
    Q_ENUM(HealthCase)

    // A case with the message that goes with failed and problem.
    template <class Case> class Stage
    {
    public:
        explicit Stage(Case stageCase, QString message = QString())
            : m_case(stageCase)
            , m_message(std::move(message))
        { }
        Case stageCase() const { return m_case; }
        const QString &message() const { return m_message; }
        friend bool operator==(const Stage &, const Stage &) = default;

    private:
        Case m_case;
        QString m_message;
    };
    using Phase = Stage<PhaseCase>;
    using Health = Stage<HealthCase>;

    using ProviderFactory = std::function<std::shared_ptr<LiveChannelProviding>(const XtreamCredentials &)>;
    // Empty: playlist profiles cannot be synchronised.
    using PlaylistSourceFactory = std::function<std::shared_ptr<LiveCatalogStreaming>(const Url &)>;
    using Setting = std::function<bool()>;
    // None when the portal names no time zone; throws when it cannot be asked.
    using TimeZoneLookup = std::function<QCoro::Task<std::optional<QTimeZone>>(XtreamCredentials)>;
    // None when the portal does not answer.
    using AccountLookup = std::function<QCoro::Task<std::optional<XtreamAccountInfo>>(XtreamCredentials)>;
    using GroupFilter = std::function<QList<ChannelGroup>(const QList<ChannelGroup> &)>;

    // The most channels of one group that the queue and a group switch read.
    static constexpr qint64 kGroupLimit = 300;
    // The most channels that the channel-number search shows.
    static constexpr qint64 kSearchLimit = 40;
    // A catalog this old (seconds) is refreshed on start when the setting asks for it.
    static constexpr double kStaleAfter = 86400;
    static constexpr double kGroupBannerSeconds = 2;
    static constexpr double kGroupStartDelay = 0.25;
    static constexpr double kDigitCommitSeconds = 2;
    static constexpr double kNumberMessageSeconds = 2;
    // Progress reports store the reached instant at most this often; checkpoints at once.
    static constexpr double kTimeshiftSaveInterval = 30;
    // A stored instant resumes time-shifted only this far inside the archive and this far behind.
    static constexpr double kResumeArchiveMargin = 300;
    static constexpr double kResumeMinimumDelay = 60;

    static QString loadFailedMessage();
    static QString unreachableMessage();
    static QString expiredMessage();
    static QString inactiveMessage();
    // "Kanal <number> nicht vorhanden".
    static QString missingChannelMessage(qint64 number);
    static QString timeshiftTitle();
    // The user text of any failure: an error's own message, else loadFailedMessage().
    static QString errorText(const std::exception_ptr &error);

    LiveTVViewModel(Profile profile, std::shared_ptr<CatalogRepository> catalog,
        std::shared_ptr<ProfileRepository> profiles, std::shared_ptr<CredentialStore> credentialStore,
        ProviderFactory makeProvider, std::shared_ptr<PlaybackController> playback,
        std::shared_ptr<PlaybackEngine> engine, EPGModel *epg, Setting resumesOnLaunch, Setting refreshesAutomatically,
        std::shared_ptr<Clock> clock, PlaylistSourceFactory makePlaylistSource, TimeZoneLookup serverTimeZone,
        AccountLookup accountInfo, QObject *parent = nullptr);
    ~LiveTVViewModel() override;

    const Profile &profile() const { return m_profile; }
    PlaybackController *playback() const { return m_playback.get(); }
    PlaybackEngine *engine() const { return m_engine.get(); }
    EPGModel *epg() const { return m_epg; }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }
    const std::shared_ptr<CatalogRepository> &catalog() const { return m_catalog; }

    const Phase &phase() const { return m_phase; }
    PhaseCase phaseCase() const { return m_phase.stageCase(); }
    QString phaseMessage() const { return m_phase.message(); }
    const QList<ChannelGroup> &groups() const { return m_groups; }
    const std::optional<Channel> &lastChannel() const { return m_lastChannel; }
    const std::optional<LiveResumeState> &resumeState() const { return m_resumeState; }
    bool isRefreshing() const { return m_refreshTask != nullptr; }
    const Health &health() const { return m_health; }
    HealthCase healthCase() const { return m_health.stageCase(); }
    QString healthMessage() const { return m_health.message(); }
    const std::optional<Instant> &accountExpiry() const { return m_accountExpiry; }
    // NaN without a date.
    double accountExpirySeconds() const;
    // Rises after every completed synchronisation: loads keyed by a group include it, so that no
    // row keeps the channels of an earlier import.
    quint64 catalogRevision() const { return m_catalogRevision; }
    const std::optional<Channel> &nowPlaying() const { return m_nowPlaying; }
    const QList<Channel> &queue() const { return m_queue; }
    const std::optional<EPGProgramme> &catchupProgramme() const { return m_catchupProgramme; }
    bool isCatchup() const { return m_catchupProgramme.has_value(); }
    bool isPlayerPresented() const { return m_isPlayerPresented; }
    const GroupFilter &eligibleGroups() const { return m_eligibleGroups; }
    // The session installs the visible, unlocked live groups in the user's order.
    void setEligibleGroups(GroupFilter filter);
    const std::optional<ChannelNavigator::GroupPosition> &groupBanner() const { return m_groupBanner; }
    QString groupBannerName() const { return m_groupBanner ? m_groupBanner->name : QString(); }
    int groupBannerPosition() const { return m_groupBanner ? int(m_groupBanner->position) : 0; }
    int groupBannerCount() const { return m_groupBanner ? int(m_groupBanner->count) : 0; }
    int bannerToken() const { return m_bannerToken; }
    const QString &numberEntry() const { return m_numberEntry; }
    const std::optional<QString> &numberMessage() const { return m_numberMessage; }
    QString numberMessageText() const { return m_numberMessage.value_or(QString()); }
    const std::optional<Channel> &previousChannel() const { return m_previousChannel; }
    const ChannelNavigator &navigator() const { return m_navigator; }
    const std::optional<ChannelNavigator::GroupPosition> &pendingGroup() const { return m_pendingGroup; }
    const std::optional<Instant> &timeshiftOrigin() const { return m_timeshiftOrigin; }
    const std::optional<Instant> &timeshiftInstant() const { return m_timeshiftInstant; }
    Instant lastTimeshiftSave() const { return m_lastTimeshiftSave; }
    bool didAutoResume() const { return m_didAutoResume; }
    RowList *groupRows() const { return m_groupRows; }
    RowList *lastChannelRows() const { return m_lastChannelRows; }
    RowList *searchResultRows() const { return m_searchResultRows; }
    RowList *queueRows() const { return m_queueRows; }
    QString nowPlayingID() const { return m_nowPlaying ? m_nowPlaying->id : QString(); }
    QString nowPlayingName() const { return m_nowPlaying ? m_nowPlaying->name : QString(); }
    int nowPlayingNumber() const { return m_nowPlaying ? int(m_nowPlaying->number.value_or(0)) : 0; }
    QString nowPlayingLogo() const
    {
        return m_nowPlaying && m_nowPlaying->logoURL ? m_nowPlaying->logoURL->text() : QString();
    }
    QString catchupTitle() const { return m_catchupProgramme ? m_catchupProgramme->title : QString(); }
    static RowList::Row channelRow(const Channel &channel);

    // What the screens start. Each returns at once; a failure ends in errorMessage.
    Q_INVOKABLE void loadCatalog();
    // The catalog first, then the guide, whatever the catalog's outcome.
    Q_INVOKABLE void refreshCatalogAndGuide();
    // The queue is the row the channel was started from, in its order.
    Q_INVOKABLE void playChannel(const QString &channelID, const QStringList &queueIDs, bool presentPlayer);
    Q_INVOKABLE void resumeLast();
    // A channel of the queue, from the player's channel list; the queue stays.
    Q_INVOKABLE void playFromQueue(const QString &channelID);
    Q_INVOKABLE void commitNumberEntry();
    // Fills searchResults; the answer to an older query never replaces a newer one.
    Q_INVOKABLE void searchChannels(const QString &query);
    // Numbers below 1 save nothing. The search results follow the new numbers.
    Q_INVOKABLE void setChannelNumber(qint64 number, const QString &channelID);
    Q_INVOKABLE void renumberGroups(const QStringList &groupNames);

    // Loading and refresh.
    QCoro::Task<> load();
    QCoro::Task<> start();
    QCoro::Task<std::optional<Channel>> startChannel();
    QCoro::Task<> refreshIfStale();
    QCoro::Task<> refresh();
    QCoro::Task<> checkAccountHealth();
    // Fails with the first failure it meets; changes nothing but the store and groups. Fails
    // with CancelledError once imports are stopped.
    QCoro::Task<> syncCatalog();
    // For a profile that is being signed out or left: no further load, refresh or import starts,
    // and an import still fetching writes nothing. What stopped counts as no failure: no refresh
    // error, no account problem, no failed phase. Final for the model's life.
    void stopImports();
    bool importsStopped() const { return m_importStop.isCancelled(); }
    QCoro::Task<> restoreLastChannel();
    QCoro::Task<std::optional<QTimeZone>> lookUpServerTimeZone();

    // Playing, catch-up and channel numbers.
    void play(const Channel &channel, const QList<Channel> &list, bool presentPlayer);
    QCoro::Task<QList<Channel>> search(QString query, qint64 limit);
    QCoro::Task<std::optional<Channel>> setNumber(qint64 number, Channel channel);
    // True when the store renumbered; a failure is logged, never thrown.
    QCoro::Task<bool> renumberAll(QStringList groupNames);
    bool canCatchUp(const Channel &channel, const EPGProgramme &programme) const;
    // True when the programme passed the archive test and started.
    QCoro::Task<bool> playCatchup(EPGProgramme programme, Channel channel);
    QCoro::Task<> resumeLastChannel();
    PlaybackController::UrlSource liveResolver(const Channel &channel, bool preferTS) const;
    PlaybackController::UrlSource catchupResolver(
        const Channel &channel, Instant start, Instant stop, std::optional<QTimeZone> zone) const;

    // Zapping, group switching and number entry.
    Q_INVOKABLE void changeChannel(int step);
    Q_INVOKABLE void changeGroup(int direction);
    Q_INVOKABLE void enterDigit(int digit);
    QCoro::Task<> commitNumber();
    Q_INVOKABLE void cancelNumberEntry();
    Q_INVOKABLE void recallPreviousChannel();
    Q_INVOKABLE void retryPlayback();
    Q_INVOKABLE void closePlayer();

    // Time-shift bookkeeping and the resume point.
    void beginTimeshift(Instant start, const Channel &channel);
    void clearTimeshift();
    void timeshiftProgress(const Channel &channel, bool checkpoint, double position, double duration);
    void saveResumeState(const Channel &channel, std::optional<Instant> instant);
    Q_INVOKABLE void saveTimeshiftPosition();
    bool canResumeTimeshift(Instant instant, const Channel &channel) const;
    // True when the catch-up from the instant started.
    QCoro::Task<bool> resumeTimeshift(Instant instant, Channel channel);
    QCoro::Task<> forgetLastChannel();
    QCoro::Task<> reloadLastChannel();
    // Ends once every resume-point write asked for so far has reached the store.
    QCoro::Task<> flushResumeState();

Q_SIGNALS:
    void phaseChanged();
    void groupsChanged();
    void lastChannelChanged();
    void resumeStateChanged();
    void isRefreshingChanged();
    void healthChanged();
    void accountExpiryChanged();
    void catalogRevisionChanged();
    void nowPlayingChanged();
    void queueChanged();
    void catchupProgrammeChanged();
    void isPlayerPresentedChanged();
    void eligibleGroupsChanged();
    void groupBannerChanged();
    void bannerTokenChanged();
    void numberEntryChanged();
    void numberMessageChanged();
    void previousChannelChanged();
    void pendingGroupChanged();

private:
    enum class Timer { groupBanner, group, digit, message };

    static QCoro::Task<> runTimer(QPointer<LiveTVViewModel> self, std::shared_ptr<Clock> clock, double seconds,
        CancellationToken token, Timer timer);
    static QCoro::Task<> runLoad(QPointer<LiveTVViewModel> self, std::shared_ptr<LiveTaskHandle> done);
    static QCoro::Task<> runRefresh(QPointer<LiveTVViewModel> self, std::shared_ptr<LiveTaskHandle> done);
    static QCoro::Task<> runStateSave(std::shared_ptr<ProfileRepository> profiles, QUuid profileID,
        std::optional<LiveResumeState> state, std::shared_ptr<LiveTaskHandle> previous,
        std::shared_ptr<LiveTaskHandle> done);
    static QCoro::Task<> widenQueue(QPointer<LiveTVViewModel> self, Channel channel);
    static QCoro::Task<> loadNowNext(QPointer<LiveTVViewModel> self, Channel channel);
    static QCoro::Task<> refreshGuide(QPointer<LiveTVViewModel> self);
    static QCoro::Task<> refreshBoth(QPointer<LiveTVViewModel> self);
    static QCoro::Task<> playByID(
        QPointer<LiveTVViewModel> self, QString channelID, QStringList queueIDs, bool presentPlayer);
    static QCoro::Task<> runSearch(QPointer<LiveTVViewModel> self, QString query);
    static QCoro::Task<> renumberThenSearch(QPointer<LiveTVViewModel> self, QStringList groupNames);
    static QCoro::Task<> numberByID(QPointer<LiveTVViewModel> self, qint64 number, QString channelID);
    static QCoro::Task<> runCatchupAgain(QPointer<LiveTVViewModel> self, EPGProgramme programme, Channel channel);

    QCoro::Task<> loadBody();
    QCoro::Task<> playGroup(QString name, CancellationToken token);
    QCoro::Task<> showNumber(qint64 number, quint64 closeCount);
    void showNumberMessage(const QString &text);
    void timerFired(Timer timer);
    void startTimer(Timer timer, double seconds);
    void cancelTimer(Timer timer);
    std::optional<CancellationSource> &timerSlot(Timer timer);
    // The names of the groups that group switching and number entry may reach.
    QStringList eligibleGroupNames() const;
    bool prefersTransportStream() const;
    double guideOffset() const;
    std::optional<SourceCredentials> credentialsOrNone() const;
    void chainStateSave(std::optional<LiveResumeState> state);

    void setPhase(const Phase &phase);
    void setGroups(const QList<ChannelGroup> &groups);
    void setLastChannel(const std::optional<Channel> &channel);
    void setResumeState(const std::optional<LiveResumeState> &state);
    void setHealth(const Health &health);
    void setAccountExpiry(const std::optional<Instant> &expiry);
    void setNowPlaying(const std::optional<Channel> &channel);
    void setQueue(const QList<Channel> &queue);
    void setCatchupProgramme(const std::optional<EPGProgramme> &programme);
    void setPlayerPresented(bool presented);
    void setGroupBanner(const std::optional<ChannelNavigator::GroupPosition> &banner);
    void setPendingGroup(const std::optional<ChannelNavigator::GroupPosition> &group);
    void setNumberEntry(const QString &entry);
    void setNumberMessage(const std::optional<QString> &message);
    void setPreviousChannel(const std::optional<Channel> &channel);
    void raiseBannerToken();

    const Profile m_profile;
    const std::shared_ptr<CatalogRepository> m_catalog;
    const std::shared_ptr<ProfileRepository> m_profiles;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const ProviderFactory m_makeProvider;
    const std::shared_ptr<PlaybackController> m_playback;
    const std::shared_ptr<PlaybackEngine> m_engine;
    const QPointer<EPGModel> m_epg;
    const Setting m_resumesOnLaunch;
    const Setting m_refreshesAutomatically;
    const std::shared_ptr<Clock> m_clock;
    const PlaylistSourceFactory m_makePlaylistSource;
    const TimeZoneLookup m_serverTimeZone;
    const AccountLookup m_accountInfo;

    Phase m_phase { PhaseCase::loading };
    QList<ChannelGroup> m_groups;
    std::optional<Channel> m_lastChannel;
    std::optional<LiveResumeState> m_resumeState;
    Health m_health { HealthCase::unknown };
    std::optional<Instant> m_accountExpiry;
    quint64 m_catalogRevision = 0;
    std::optional<Channel> m_nowPlaying;
    QList<Channel> m_queue;
    std::optional<EPGProgramme> m_catchupProgramme;
    bool m_isPlayerPresented = false;
    GroupFilter m_eligibleGroups;
    std::optional<ChannelNavigator::GroupPosition> m_groupBanner;
    int m_bannerToken = 0;
    QString m_numberEntry;
    std::optional<QString> m_numberMessage;
    std::optional<Channel> m_previousChannel;
    ChannelNavigator m_navigator;
    std::optional<ChannelNavigator::GroupPosition> m_pendingGroup;
    std::optional<CancellationSource> m_groupTask;
    std::optional<CancellationSource> m_groupBannerTask;
    std::optional<CancellationSource> m_digitTask;
    std::optional<CancellationSource> m_messageTask;
    bool m_didAutoResume = false;
    std::shared_ptr<LiveTaskHandle> m_loadTask;
    std::shared_ptr<LiveTaskHandle> m_refreshTask;
    std::shared_ptr<LiveTaskHandle> m_lastStateSave;
    std::optional<Instant> m_timeshiftOrigin;
    std::optional<Instant> m_timeshiftInstant;
    Instant m_lastTimeshiftSave { -std::numeric_limits<double>::infinity() };
    // Absent until a lookup got an answer; then the zone, or none for a portal that names none.
    std::optional<std::optional<QTimeZone>> m_cachedServerTimeZone;
    // Raised by every play, catch-up start and close: a catch-up still waiting for the time zone
    // gives way when it has changed.
    quint64 m_playGeneration = 0;
    // Raised by every close: a number lookup still running then plays nothing.
    quint64 m_closeCount = 0;
    // Cancelled by stopImports() and by the destructor: a fetch that ends afterwards is dropped.
    CancellationSource m_importStop;
    RowList *const m_groupRows;
    RowList *const m_lastChannelRows;
    RowList *const m_searchResultRows;
    RowList *const m_queueRows;
    // Raised by every search: an answer to an older query is dropped.
    quint64 m_searchGeneration = 0;
    QString m_searchQuery;
};
