#pragma once

#include "Core/Contracts/ProgressRepository.h"
#include "Core/Contracts/TopShelfPublishing.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/Channel.h"
#include "Core/Records/Profile.h"
#include "Core/Records/TopShelfItem.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Clock.h"
#include "UI/Home/HomeFeatured.h"
#include "UI/Library/PosterList.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The rows of the start and library pages that come from the stores (continue watching, the
// newest movies and series) and the continue-watching shelf that an outside extension reads.
//
// Every successful load publishes the shelf afresh. The shelf also follows the rules it is made
// by: when the shelf setting or the locked categories change, shelfRulesChanged() publishes it
// again, so that a category locked now takes its titles off the shelf at once.
//
// A failed read of continue watching is the page's failure state (loadFailed), no alert: the
// page shows it only while it has nothing else to show.
//
// Lives on the main thread; nothing here throws.
class HomeModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own home model.")
    Q_PROPERTY(bool loadFailed READ loadFailed NOTIFY loadFailedChanged)
    Q_PROPERTY(PosterList *continueWatchingList READ continueWatchingList CONSTANT)
    Q_PROPERTY(PosterList *recentMovieList READ recentMovieList CONSTANT)
    Q_PROPERTY(PosterList *recentSeriesList READ recentSeriesList CONSTANT)
    // The hero carousel's slides as the page last set them (setFeatured).
    Q_PROPERTY(RowList *featuredList READ featuredList CONSTANT)

public:
    using Featured = HomeFeatured;
    using Publishable = std::function<bool(const WatchProgress &)>;

    static constexpr qint64 continueWatchingLimit = 20;
    static constexpr qint64 recentLimit = 20;
    static constexpr qsizetype shelfLimit = 10;
    static constexpr qsizetype featuredResumeLimit = 3;

    // topShelf and vod may be null: then no shelf is written and there are no recent rows.
    HomeModel(Profile profile, std::shared_ptr<ProgressRepository> progress,
        std::shared_ptr<TopShelfPublishing> topShelf, std::function<bool()> isEnabled, Publishable isPublishable,
        std::shared_ptr<VODRepository> vod, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    // The session's form: the shelf setting from the settings and the lock list of the parental
    // control (whatever the PIN and the unlock window say), published again when either changes.
    HomeModel(Profile profile, std::shared_ptr<ProgressRepository> progress,
        std::shared_ptr<TopShelfPublishing> topShelf, SettingsModel *settings, ParentalControl *parental,
        std::shared_ptr<VODRepository> vod, std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~HomeModel() override;

    // Unfinished movies and episodes, newest first.
    const QList<WatchProgress> &continueWatching() const { return m_continueWatching; }
    const QList<VODItem> &recentMovies() const { return m_recentMovies; }
    const QList<VODItem> &recentSeries() const { return m_recentSeries; }
    // The last read of continue watching failed.
    bool loadFailed() const { return m_loadFailed; }
    PosterList *continueWatchingList() const { return m_continueWatchingList; }
    PosterList *recentMovieList() const { return m_recentMovieList; }
    PosterList *recentSeriesList() const { return m_recentSeriesList; }
    // Rows by HomeFeatured::identity: the progress target's title, subtitle, poster, fraction and
    // watched mark, or the channel's name and logo; the role featuredCase holds the
    // HomeFeatured::Case.
    RowList *featuredList() const { return m_featuredList; }
    const QList<Featured> &featuredSlides() const { return m_featured; }
    // The page decides the slides from its filtered rows (featured()); the model shows them.
    void setFeatured(const QList<Featured> &slides);

    // Reads continue watching, publishes the shelf, then reads the recent rows.
    QCoro::Task<> load();
    Q_INVOKABLE void startLoad();
    // Writes the shelf from continueWatching (no items while the shelf is switched off).
    void publishTopShelf();
    QCoro::Task<> loadRecent();

    // Whether an entry may go on the shelf: not when its group is in the lock list (the series
    // area for an episode, the movie area for a movie).
    static Publishable lockListFilter(ParentalControl *parental);
    // The shelf entry of one progress.
    static TopShelfItem shelfItem(const WatchProgress &progress);
    // The carousel: up to three titles to resume, the last channel, then the favourites other
    // than the last channel; the first `limit` of these.
    static QList<Featured> featured(const QList<WatchProgress> &progress, const std::optional<Channel> &lastChannel,
        const QList<Channel> &favorites, qsizetype limit);

public Q_SLOTS:
    // The shelf setting or the list of locked categories changed: publishes the shelf again when
    // what it shows differs from the last published one. Nothing before the first publication.
    void shelfRulesChanged();

Q_SIGNALS:
    void continueWatchingChanged();
    void recentMoviesChanged();
    void recentSeriesChanged();
    void loadFailedChanged();

private:
    QList<TopShelfItem> shelfItems() const;
    void setContinueWatching(const QList<WatchProgress> &progress);
    void setRecentMovies(const QList<VODItem> &items);
    void setRecentSeries(const QList<VODItem> &items);
    void setLoadFailed(bool failed);

    const Profile m_profile;
    const std::shared_ptr<ProgressRepository> m_progress;
    const std::shared_ptr<TopShelfPublishing> m_topShelf;
    const std::function<bool()> m_isEnabled;
    const Publishable m_isPublishable;
    const std::shared_ptr<VODRepository> m_vod;
    const std::shared_ptr<Clock> m_clock;

    QList<WatchProgress> m_continueWatching;
    QList<VODItem> m_recentMovies;
    QList<VODItem> m_recentSeries;
    bool m_loadFailed = false;
    PosterList *m_continueWatchingList;
    PosterList *m_recentMovieList;
    PosterList *m_recentSeriesList;
    QList<Featured> m_featured;
    RowList *m_featuredList;
    // What the shelf shows since the last publication; none before the first.
    std::optional<QList<TopShelfItem>> m_publishedItems;
};
