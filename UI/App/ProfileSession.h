#pragma once

#include "Core/Contracts/SyncMonitoring.h"
#include "Core/Records/AppSettings.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Url.h"
#include "UI/App/SettingsFlow.h"
#include "UI/Guide/GuideViewModel.h"
#include "UI/Home/HomeModel.h"
#include "UI/Library/JoinedRun.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Search/SearchModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// Everything one active profile uses while it is the active one: its nine screen models, the
// sync monitor and the deletion of its local caches. Made by the session factory each time a
// profile becomes active and dropped when another profile takes over or the profile signs out,
// which releases every model, controller and engine of the profile.
//
// The session wires the models to one another at construction through actions that capture
// models, never the session, and offers the operations that touch several models at once. It
// lives on the main thread; nothing observes its fields, which are set once.
class ProfileSession : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The session factory makes profile sessions.")
    Q_PROPERTY(QString profileID READ profileID CONSTANT)
    Q_PROPERTY(QString profileName READ profileName CONSTANT)
    Q_PROPERTY(LiveTVViewModel *live READ live CONSTANT)
    // The programme guide grid's state, kept while the session lives.
    Q_PROPERTY(GuideViewModel *guide READ guide CONSTANT)
    Q_PROPERTY(VODCatalogModel *movies READ movies CONSTANT)
    Q_PROPERTY(VODCatalogModel *series READ series CONSTANT)
    Q_PROPERTY(VODPlayerModel *vodPlayer READ vodPlayer CONSTANT)
    Q_PROPERTY(HomeModel *home READ home CONSTANT)
    Q_PROPERTY(SearchModel *search READ search CONSTANT)
    Q_PROPERTY(ParentalControl *parental READ parental CONSTANT)
    Q_PROPERTY(OrganizationModel *organization READ organization CONSTANT)
    Q_PROPERTY(MultiviewModel *multiview READ multiview CONSTANT)
    Q_PROPERTY(SyncMonitoring *syncMonitor READ syncMonitor CONSTANT)
    // A player fills the window: the multiview, the live player or the movie player.
    Q_PROPERTY(bool isPlayerCoverPresented READ isPlayerCoverPresented NOTIFY playerCoverChanged)
    // True while the local data are being deleted and reloaded.
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY isClearingChanged)
    // The settings screen's runs and messages, which outlive its sheet.
    Q_PROPERTY(SettingsFlow *settingsFlow READ settingsFlow CONSTANT)

public:
    // Deletes the profile's rows in the channel, guide and library stores; may fail.
    using ClearData = std::function<QCoro::Task<>(QUuid)>;

    // Takes every model; the live model owns its guide model, engine and controller, the movie
    // player its own engine and controller.
    ProfileSession(Profile profile, std::unique_ptr<LiveTVViewModel> live, std::unique_ptr<VODCatalogModel> movies,
        std::unique_ptr<VODCatalogModel> series, std::unique_ptr<VODPlayerModel> vodPlayer,
        std::unique_ptr<HomeModel> home, std::unique_ptr<SearchModel> search, std::unique_ptr<ParentalControl> parental,
        std::unique_ptr<OrganizationModel> organization, std::unique_ptr<MultiviewModel> multiview,
        std::shared_ptr<SyncMonitoring> sync, ClearData clearData, QObject *parent = nullptr);
    ~ProfileSession() override;

    static QString clearFailedMessage();

    const Profile &profile() const { return m_profile; }
    QString profileID() const;
    const QString &profileName() const { return m_profile.name; }
    LiveTVViewModel *live() const { return m_live.get(); }
    GuideViewModel *guide() const { return m_guide.get(); }
    VODCatalogModel *movies() const { return m_movies.get(); }
    VODCatalogModel *series() const { return m_series.get(); }
    VODPlayerModel *vodPlayer() const { return m_vodPlayer.get(); }
    HomeModel *home() const { return m_home.get(); }
    SearchModel *search() const { return m_search.get(); }
    ParentalControl *parental() const { return m_parental.get(); }
    OrganizationModel *organization() const { return m_organization.get(); }
    MultiviewModel *multiview() const { return m_multiview.get(); }
    const std::shared_ptr<SyncMonitoring> &sync() const { return m_sync; }
    SettingsFlow *settingsFlow() const { return m_settingsFlow; }
    SyncMonitoring *syncMonitor() const { return m_sync.get(); }
    // The guide offset (seconds) last applied; none before the first applySettings().
    const std::optional<double> &lastEPGOffset() const { return m_lastEPGOffset; }
    bool isPlayerCoverPresented() const;
    bool isClearing() const { return m_clearing > 0; }

    // Buffer and aspect to both engines (live first); a changed guide offset throws away the
    // now/next data computed with the old one. The first call only records the offset.
    void applySettings(const AppSettings &settings);
    // The settings as the model holds them now.
    Q_INVOKABLE void applySettingsOf(SettingsModel *settings);
    // The first work of a session: the organization, then the live model.
    QCoro::Task<> start();
    Q_INVOKABLE void startSession();
    // Plays the continue-watching entry the link names, or asks for the PIN when its group is
    // locked; anything else is ignored.
    QCoro::Task<> openDeepLink(Url url);
    // Text that is no address is ignored.
    Q_INVOKABLE void openDeepLink(const QString &link);
    // A request that arrives while one runs joins it.
    QCoro::Task<> clearHistory();
    // clearHistory(); watchHistoryCleared() tells when it has ended, however it ended.
    Q_INVOKABLE void clearWatchHistory();
    // Re-reads what a sync may have changed; never restarts what plays.
    QCoro::Task<> reloadAfterSync();
    Q_INVOKABLE void reloadSynced();
    // Pending movie progress to the store, then the live time-shift position.
    Q_INVOKABLE void persistPlaybackState();
    // Closes every player that fills the window: the multiview, then the live player, then the
    // movie player.
    Q_INVOKABLE void dismissPlayerCover();
    // Deletes the local caches, empties the image caches, then reloads every catalog and the
    // guide. Throws what the cache deletion threw; nothing after it runs then. A request that
    // arrives while one runs joins it and shares its outcome.
    QCoro::Task<> clearCache();
    // clearCache(), whose failure shows as clearFailedMessage() without its cause.
    Q_INVOKABLE void clearLocalData();

    // The profile is being signed out or left: the live, guide and library models start no
    // further import and drop what a running one fetches, and every playback of the session
    // stops. Called before the profile's caches are emptied, so that no late import brings rows
    // back.
    void stopImports();

    // The live groups that group zapping and the start channel may use: the visible groups in
    // the user's order without those the PIN locks now.
    static QList<ChannelGroup> eligibleLiveGroups(
        const QList<ChannelGroup> &groups, const OrganizationModel &organization, const ParentalControl &parental);

Q_SIGNALS:
    void playerCoverChanged();
    void isClearingChanged();
    void watchHistoryCleared();

private:
    // One player giving way to another, or several closing together, is told as one change once
    // done: the cover passes through no player, and no lack of one, in between.
    static void changePlayersAtOnce(const QPointer<ProfileSession> &session, const std::function<void()> &change);
    void tellPlayerCoverChange();
    QCoro::Task<> clearReporting();
    void setClearing(int clearing);
    static QCoro::Task<> runClearCache(QPointer<ProfileSession> self);
    static QCoro::Task<> runClearHistory(QPointer<ProfileSession> self);
    QCoro::Task<> clearHistoryAnnouncing();

    const Profile m_profile;
    std::unique_ptr<LiveTVViewModel> m_live;
    std::unique_ptr<VODCatalogModel> m_movies;
    std::unique_ptr<VODCatalogModel> m_series;
    std::unique_ptr<VODPlayerModel> m_vodPlayer;
    std::unique_ptr<HomeModel> m_home;
    std::unique_ptr<SearchModel> m_search;
    std::unique_ptr<ParentalControl> m_parental;
    std::unique_ptr<OrganizationModel> m_organization;
    std::unique_ptr<MultiviewModel> m_multiview;
    std::unique_ptr<GuideViewModel> m_guide;
    const std::shared_ptr<SyncMonitoring> m_sync;
    const ClearData m_clearData;
    int m_playerChangeDepth = 0;
    bool m_playerCoverChangePending = false;
    std::optional<double> m_lastEPGOffset;
    JoinedRun m_clearCacheRun;
    JoinedRun m_clearHistoryRun;
    int m_clearing = 0;
    SettingsFlow *const m_settingsFlow = new SettingsFlow(this);
};
