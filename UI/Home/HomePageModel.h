#pragma once

#include "UI/Guide/EPGModel.h"
#include "UI/Home/HomeChannelList.h"
#include "UI/Home/HomeModel.h"
#include "UI/Home/HomeViewContent.h"
#include "UI/Library/PosterList.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"
#include "UI/Shared/ViewClock.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <memory>

// What one home page (the start page, or with isLibrary the library page) lays out, for as long
// as the page is shown: the page declares it with the session's models. It derives the page's
// content again whenever any of them changes (HomeViewContent, HomePageLayout) and hands the
// rows to the view as lists that change in place, so focus and scroll positions survive.
//
// Once complete it keeps the page's data fresh: the home model loads when the page appears and
// after every new watch progress, and the guide loads now and next for the page's channels
// whenever that list of channels changes.
//
// The verbs name channels, titles and slides by the ids of the rows the view shows.
class HomePageModel : public ScreenModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool isLibrary READ isLibrary WRITE setLibrary NOTIFY isLibraryChanged)
    Q_PROPERTY(HomeModel *home READ home WRITE setHome NOTIFY inputsChanged)
    Q_PROPERTY(LiveTVViewModel *live READ live WRITE setLive NOTIFY inputsChanged)
    Q_PROPERTY(OrganizationModel *organization READ organization WRITE setOrganization NOTIFY inputsChanged)
    Q_PROPERTY(ParentalControl *parental READ parental WRITE setParental NOTIFY inputsChanged)
    Q_PROPERTY(VODPlayerModel *vodPlayer READ vodPlayer WRITE setVodPlayer NOTIFY inputsChanged)
    // Optional: without settings the start page shows all nine sections.
    Q_PROPERTY(SettingsModel *settings READ settings WRITE setSettings NOTIFY inputsChanged)
    Q_PROPERTY(ViewClock *clock READ clock WRITE setClock NOTIFY inputsChanged)

    // The channel tiles' look from the settings: a TileSize value and whether names show.
    Q_PROPERTY(int tileSize READ tileSize NOTIFY tileStyleChanged)
    Q_PROPERTY(bool showsChannelNames READ showsChannelNames NOTIFY tileStyleChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY isLibraryChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY isLibraryChanged)
    Q_PROPERTY(QString editTitle READ editTitle NOTIFY isLibraryChanged)
    Q_PROPERTY(QString editPage READ editPage NOTIFY isLibraryChanged)
    Q_PROPERTY(bool showsHeader READ showsHeader NOTIFY layoutChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY layoutChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY layoutChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY layoutChanged)
    // The rows in order: rowID HomePageRow::key, title, section (raw value), folderID.
    Q_PROPERTY(RowList *rows READ rows CONSTANT)
    // The hero slides: title, subtitle, image, fraction, then the roles of heroSlideRoles().
    Q_PROPERTY(RowList *heroSlides READ heroSlides CONSTANT)
    Q_PROPERTY(PosterList *resumable READ resumable CONSTANT)
    Q_PROPERTY(HomeChannelList *onAir READ onAir CONSTANT)
    Q_PROPERTY(HomeChannelList *lastChannel READ lastChannel CONSTANT)
    Q_PROPERTY(HomeChannelList *favorites READ favorites CONSTANT)
    // rowID the provider's group name, title the shown name, then channelCount and isLocked.
    Q_PROPERTY(RowList *categories READ categories CONSTANT)
    // The provider's names of the categories row, in its order, for the group menu's moves.
    Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY categoryNamesChanged)
    Q_PROPERTY(PosterList *movies READ movies CONSTANT)
    Q_PROPERTY(PosterList *series READ series CONSTANT)
    Q_PROPERTY(QStringList guideChannelIDs READ guideChannelIDs NOTIFY guideChannelIDsChanged)
    // The hero item on screen as stored; only its use is clamped (currentFeaturedIndex).
    Q_PROPERTY(int featuredIndex READ featuredIndex WRITE setFeaturedIndex NOTIFY featuredIndexChanged)
    Q_PROPERTY(int currentFeaturedIndex READ currentFeaturedIndex NOTIFY featuredIndexChanged)

public:
    explicit HomePageModel(QObject *parent = nullptr);
    ~HomePageModel() override;

    static QList<QByteArray> heroSlideRoles();

    bool isLibrary() const { return m_isLibrary; }
    void setLibrary(bool isLibrary);
    HomeModel *home() const { return m_home; }
    void setHome(HomeModel *home);
    LiveTVViewModel *live() const { return m_live; }
    void setLive(LiveTVViewModel *live);
    OrganizationModel *organization() const { return m_organization; }
    void setOrganization(OrganizationModel *organization);
    ParentalControl *parental() const { return m_parental; }
    void setParental(ParentalControl *parental);
    VODPlayerModel *vodPlayer() const { return m_vodPlayer; }
    void setVodPlayer(VODPlayerModel *vodPlayer);
    SettingsModel *settings() const { return m_settings; }
    void setSettings(SettingsModel *settings);
    ViewClock *clock() const { return m_clock; }
    void setClock(ViewClock *clock);

    int tileSize() const;
    bool showsChannelNames() const;
    QString pageTitle() const { return HomePageLayout::pageTitle(m_isLibrary); }
    QString headerTitle() const { return HomePageLayout::headerTitle(m_isLibrary); }
    QString editTitle() const { return HomePageLayout::editTitle(m_isLibrary); }
    QString editPage() const { return HomePageLayout::editPage(m_isLibrary); }
    bool showsHeader() const { return m_layout.showsHeader; }
    bool isEmpty() const { return m_layout.isEmpty; }
    const QString &emptyTitle() const { return m_layout.emptyTitle; }
    const QString &emptyMessage() const { return m_layout.emptyMessage; }
    const HomeViewContent &content() const { return m_content; }
    const HomePageLayout &layout() const { return m_layout; }
    RowList *rows() const { return m_rows; }
    RowList *heroSlides() const { return m_heroSlides; }
    PosterList *resumable() const { return m_resumable; }
    HomeChannelList *onAir() const { return m_onAir; }
    HomeChannelList *lastChannel() const { return m_lastChannel; }
    HomeChannelList *favorites() const { return m_favorites; }
    RowList *categories() const { return m_categories; }
    PosterList *movies() const { return m_movies; }
    PosterList *series() const { return m_series; }
    const QStringList &guideChannelIDs() const { return m_guideChannelIDs; }
    const QStringList &categoryNames() const { return m_categoryNames; }
    int featuredIndex() const { return m_featuredIndex; }
    void setFeaturedIndex(int index);
    int currentFeaturedIndex() const;

    // The channels of a folder row (by the folder id's text); null for a folder not shown.
    Q_INVOKABLE HomeChannelList *folderChannels(const QString &folderID) const;
    // The next hero item; only with two items or more.
    Q_INVOKABLE void advanceFeatured(int step);

    // Plays a channel of a row ("onAir", "favorites", "folder:<id>") with the row's shown
    // channels as the zapping list.
    Q_INVOKABLE void playChannel(const QString &channelID, const QString &rowKey);
    Q_INVOKABLE void resumeLastChannel();
    Q_INVOKABLE void playTitle(const QString &progressKey);
    Q_INVOKABLE void markWatched(const QString &progressKey);
    // The primary and the secondary button of the hero slide with this id.
    Q_INVOKABLE void runHeroAction(const QString &slideID);
    Q_INVOKABLE void runHeroSecondary(const QString &slideID);
    Q_INVOKABLE void dropFavorite(const QString &draggedID, const QString &targetID);
    Q_INVOKABLE void dropFolderChannel(const QString &draggedID, const QString &targetID, const QString &folderID);
    // Whether the PIN keeps this live group closed now.
    Q_INVOKABLE bool isGroupLocked(const QString &groupName) const;
    // The model of the page that a shown newest movie or series opens, over the catalog of its
    // kind, owned by `page`; null when the item is no longer shown.
    Q_INVOKABLE ScreenModel *openItem(
        const QString &itemID, VODCatalogModel *movies, VODCatalogModel *series, QObject *page) const;

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void isLibraryChanged();
    void inputsChanged();
    void layoutChanged();
    void guideChannelIDsChanged();
    void categoryNamesChanged();
    void tileStyleChanged();
    void featuredIndexChanged();

private:
    bool isReady() const;
    void rebuild();
    void load();
    void loadGuide(const QList<Channel> &channels);
    void setLayout(const HomePageLayout &layout);
    void setFolderLists();
    void setHeroSlides();
    QTimeZone zone() const;
    Instant now() const;
    HomeViewContent::Inputs inputs() const;
    std::optional<Channel> channelOfRow(const QString &channelID, const QString &rowKey, QList<Channel> *row) const;
    const WatchProgress *progressWithKey(const QString &key) const;
    const HomeFeatured *slideWithID(const QString &slideID) const;
    template <class Model> void watch(QPointer<Model> &field, Model *model);

    bool m_complete = false;
    bool m_isLibrary = false;
    QPointer<HomeModel> m_home;
    QPointer<LiveTVViewModel> m_live;
    QPointer<OrganizationModel> m_organization;
    QPointer<ParentalControl> m_parental;
    QPointer<VODPlayerModel> m_vodPlayer;
    QPointer<SettingsModel> m_settings;
    QPointer<ViewClock> m_clock;

    HomeViewContent m_content;
    HomePageLayout m_layout;
    QStringList m_guideChannelIDs;
    QStringList m_categoryNames;
    int m_featuredIndex = 0;
    RowList *m_rows;
    RowList *m_heroSlides;
    PosterList *m_resumable;
    HomeChannelList *m_onAir;
    HomeChannelList *m_lastChannel;
    HomeChannelList *m_favorites;
    RowList *m_categories;
    PosterList *m_movies;
    PosterList *m_series;
    QHash<QString, HomeChannelList *> m_folderLists;
};
