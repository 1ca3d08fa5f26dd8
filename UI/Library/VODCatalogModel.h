#pragma once

#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/VODProviding.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/Profile.h"
#include "Core/Records/SeriesDetail.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Url.h"
#include "UI/Library/JoinedRun.h"
#include "UI/Library/PosterList.h"
#include "UI/Library/VODGroupList.h"
#include "UI/Shared/LoadPhase.h"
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

// One library of the profile, its movies or its series: the groups the library screens list,
// when the local cache is imported again from the source, which provider serves the profile, and
// which episode follows one that ended.
//
// The first load shows the cache as soon as it has groups and imports only an empty one; after
// that, and whenever a screen asks, the library is imported again when automatic refresh is on
// and the cache is a day old. A load or refresh that arrives while one runs joins it instead of
// fetching the whole library a second time; isRefreshing stays true until the last refresh ends.
// A failed refresh shows in errorMessage until the screen clears it; a later refresh that works
// leaves it alone.
//
// Lives on the main thread; load(), refresh() and nextEpisode() never throw.
class VODCatalogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its two library models.")
    Q_PROPERTY(VODKind::Value kind READ kindValue CONSTANT)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(LoadPhase::Case phase READ phaseCase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY isRefreshingChanged)
    Q_PROPERTY(VODGroupList *groupList READ groupList CONSTANT)
    // The posters of the group that the screen shows (loadItems).
    Q_PROPERTY(PosterList *itemList READ itemList CONSTANT)
    // The last load of a group's items failed; the posters shown before stay.
    Q_PROPERTY(bool itemsFailed READ itemsFailed NOTIFY itemsFailedChanged)

public:
    using Phase = LoadPhase;
    using ProviderFactory = std::function<std::shared_ptr<VODProviding>(XtreamCredentials)>;
    using PlaylistProviderFactory = std::function<std::shared_ptr<VODProviding>(Url)>;

    // The most items of one group that a screen gets.
    static constexpr qint64 groupItemLimit = 300;
    // A day: a cache at least this old is imported again.
    static constexpr double staleAfter = 86400;

    // makePlaylistProvider may be empty: playlist sources then offer no library.
    VODCatalogModel(VODKind kind, Profile profile, std::shared_ptr<VODRepository> repository,
        std::shared_ptr<CredentialStore> credentialStore, ProviderFactory makeProvider,
        std::function<bool()> refreshesAutomatically, std::shared_ptr<Clock> clock,
        PlaylistProviderFactory makePlaylistProvider, QObject *parent = nullptr);
    ~VODCatalogModel() override;

    VODKind kind() const { return m_kind; }
    VODKind::Value kindValue() const { return m_kind.value(); }
    bool isSeries() const { return m_kind == VODKind::series; }
    const Profile &profile() const { return m_profile; }
    // The session's clock, for the pauses of the library screens.
    const std::shared_ptr<Clock> &clock() const { return m_clock; }
    const LoadPhase &phase() const { return m_phase; }
    LoadPhase::Case phaseCase() const { return m_phase.phaseCase(); }
    QString phaseMessage() const { return m_phase.message(); }
    // In stored order, channelCount holding the number of items.
    const QList<ChannelGroup> &groups() const { return m_groups; }
    VODGroupList *groupList() const { return m_groupList; }
    bool isRefreshing() const { return m_refreshing > 0; }
    PosterList *itemList() const { return m_itemList; }
    bool itemsFailed() const { return m_itemsFailed; }
    // The item behind a row of itemList, for the page that it opens.
    std::optional<VODItem> shownItem(const QString &id) const;
    // Series details fetched for next-episode lookups, by the series' source id.
    const QHash<qint64, SeriesDetail> &seriesCache() const { return m_seriesCache; }

    // The first load of the screen; does nothing once ready.
    QCoro::Task<> load();
    Q_INVOKABLE void startLoad();
    // Imports the library again; a failure shows in errorMessage only.
    QCoro::Task<> refresh();
    Q_INVOKABLE void startRefresh();
    // Fills itemList with the items of one group. A load asked for later, or clearItems(),
    // supersedes one still running, so a slow answer for a group the user has left never
    // replaces the posters of the group now shown. A failure sets itemsFailed only.
    Q_INVOKABLE void loadItems(const QString &groupName);
    // No group to show (none chosen, or a locked one): no posters; itemsFailed stays.
    Q_INVOKABLE void clearItems();
    // Refreshes when automatic refresh is on and the cache is a day old or was never imported.
    QCoro::Task<> refreshIfStale();
    // Fetches the whole library from the source, imports it and reads the groups again. Throws;
    // CancelledError once imports are stopped.
    QCoro::Task<> syncCatalog();
    // For a profile that is being signed out or left: no further import starts, and one still
    // fetching writes nothing. Loads and refreshes asked for later do nothing, and what stopped
    // counts as no failure. Final for the model's life.
    void stopImports();
    bool importsStopped() const { return m_importStop.isCancelled(); }

    // A new provider for the profile's stored source. Throws LiveTVError when no credentials are
    // stored or the playlist source has no library, and the keychain's error unchanged.
    std::shared_ptr<VODProviding> resolveProvider() const;

    QCoro::Task<QList<VODItem>> items(QString groupName) const;
    QCoro::Task<MovieDetail> movieDetail(VODItem item) const;
    QCoro::Task<SeriesDetail> seriesDetail(VODItem item) const;

    // The episode after the ended one, in season order, possibly of the next season; none for a
    // movie, the last episode, or any failure (logged).
    QCoro::Task<std::optional<PlaybackTarget>> nextEpisode(PlaybackTarget ended);

Q_SIGNALS:
    void phaseChanged();
    void groupsChanged();
    void isRefreshingChanged();
    void itemsFailedChanged();
    void seriesCacheChanged();

private:
    // Ends a joined run when the coroutine that began it leaves, unless the model is going (its
    // destructor resumes the waiting callers itself).
    class RunEnd
    {
    public:
        RunEnd(QPointer<VODCatalogModel> owner, JoinedRun &run);
        ~RunEnd();
        void fail(std::exception_ptr failure) { m_failure = std::move(failure); }

    private:
        QPointer<VODCatalogModel> m_owner;
        JoinedRun &m_run;
        std::exception_ptr m_failure;
    };

    // Gone, or going: a waiting caller that the destructor resumes must not touch the model.
    static bool isGone(const QPointer<VODCatalogModel> &self);

    QCoro::Task<> runLoad();
    QCoro::Task<> fillItemList(quint64 generation, QString groupName);
    QCoro::Task<> importFromSource();
    void setPhase(const LoadPhase &phase);
    void setGroups(const QList<ChannelGroup> &groups);
    void setRefreshing(int refreshing);
    void setSeriesCache(const QHash<qint64, SeriesDetail> &cache);
    void setShownItems(const QList<VODItem> &items);
    void setItemsFailed(bool failed);

    const VODKind m_kind;
    const Profile m_profile;
    const std::shared_ptr<VODRepository> m_repository;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const ProviderFactory m_makeProvider;
    const std::function<bool()> m_refreshesAutomatically;
    const std::shared_ptr<Clock> m_clock;
    const PlaylistProviderFactory m_makePlaylistProvider;

    LoadPhase m_phase;
    QList<ChannelGroup> m_groups;
    VODGroupList *m_groupList;
    // Refreshes running, joined ones included.
    int m_refreshing = 0;
    PosterList *m_itemList;
    QList<VODItem> m_shownItems;
    bool m_itemsFailed = false;
    // Raised by every loadItems() and clearItems(); an items load that is no longer current
    // writes nothing.
    quint64 m_itemsGeneration = 0;
    QHash<qint64, SeriesDetail> m_seriesCache;

    bool m_closing = false;
    // Cancelled by stopImports() and by the destructor: a fetch that ends afterwards is dropped.
    CancellationSource m_importStop;
    JoinedRun m_loadRun;
    JoinedRun m_syncRun;
};
