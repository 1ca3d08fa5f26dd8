#include "UI/Home/HomePageModel.h"

#include "UI/Library/VODDetailPages.h"
#include "UI/Settings/DisplayTimeZone.h"

namespace {

QList<HomeChannelList::Entry> entriesOf(
    const QList<Channel> &channels, const OrganizationModel *organization, const EPGModel *epg)
{
    QList<HomeChannelList::Entry> entries;
    for (const Channel &channel : channels) {
        HomeChannelList::Entry entry;
        entry.channel = channel;
        entry.displayName = organization ? organization->displayName(channel) : channel.name;
        if (epg)
            entry.nowNext = epg->nowNext(channel);
        entries.append(std::move(entry));
    }
    return entries;
}

QStringList idsOf(const QList<Channel> &channels)
{
    QStringList ids;
    for (const Channel &channel : channels)
        ids.append(channel.id);
    return ids;
}

QList<RowList::Row> itemRows(const QList<VODItem> &items)
{
    QList<RowList::Row> rows;
    for (const VODItem &item : items)
        rows.append(PosterList::itemRow(item));
    return rows;
}

}

HomePageModel::HomePageModel(QObject *parent)
    : ScreenModel(parent)
    , m_rows(new RowList({ "section", "folderID" }, this))
    , m_heroSlides(new RowList(heroSlideRoles(), this))
    , m_resumable(new PosterList(this))
    , m_onAir(new HomeChannelList(this))
    , m_lastChannel(new HomeChannelList(this))
    , m_favorites(new HomeChannelList(this))
    , m_categories(new RowList({ "channelCount", "isLocked" }, this))
    , m_movies(new PosterList(this))
    , m_series(new PosterList(this))
{ }

HomePageModel::~HomePageModel() = default;

QList<QByteArray> HomePageModel::heroSlideRoles()
{
    return { "featuredCase", "isLogo", "eyebrow", "hasSubtitle", "detail", "actionTitle", "secondaryIcon",
        "secondaryLabel" };
}

void HomePageModel::setLibrary(bool isLibrary)
{
    if (isLibrary == m_isLibrary)
        return;
    m_isLibrary = isLibrary;
    Q_EMIT isLibraryChanged();
    rebuild();
}

void HomePageModel::setHome(HomeModel *home)
{
    if (home == m_home)
        return;
    if (m_home)
        disconnect(m_home, nullptr, this, nullptr);
    m_home = home;
    if (home) {
        connect(home, &HomeModel::continueWatchingChanged, this, &HomePageModel::rebuild);
        connect(home, &HomeModel::recentMoviesChanged, this, &HomePageModel::rebuild);
        connect(home, &HomeModel::recentSeriesChanged, this, &HomePageModel::rebuild);
        connect(home, &HomeModel::loadFailedChanged, this, &HomePageModel::rebuild);
    }
    Q_EMIT inputsChanged();
    rebuild();
}

void HomePageModel::setLive(LiveTVViewModel *live)
{
    if (live == m_live)
        return;
    if (m_live) {
        disconnect(m_live, nullptr, this, nullptr);
        if (m_live->epg())
            disconnect(m_live->epg(), nullptr, this, nullptr);
    }
    m_live = live;
    if (live) {
        connect(live, &LiveTVViewModel::lastChannelChanged, this, &HomePageModel::rebuild);
        connect(live, &LiveTVViewModel::groupsChanged, this, &HomePageModel::rebuild);
        if (EPGModel *epg = live->epg())
            connect(epg, &EPGModel::nowNextChanged, this, &HomePageModel::rebuild);
    }
    Q_EMIT inputsChanged();
    rebuild();
}

void HomePageModel::setOrganization(OrganizationModel *organization)
{
    if (organization == m_organization)
        return;
    if (m_organization)
        disconnect(m_organization, nullptr, this, nullptr);
    m_organization = organization;
    if (organization) {
        connect(organization, &OrganizationModel::preferencesChanged, this, &HomePageModel::rebuild);
        connect(organization, &OrganizationModel::foldersChanged, this, &HomePageModel::rebuild);
        connect(organization, &OrganizationModel::favoritesChanged, this, &HomePageModel::rebuild);
        connect(organization, &OrganizationModel::folderChannelsChanged, this, &HomePageModel::rebuild);
        connect(organization, &OrganizationModel::revisionChanged, this, &HomePageModel::rebuild);
    }
    Q_EMIT inputsChanged();
    rebuild();
}

void HomePageModel::setParental(ParentalControl *parental)
{
    if (parental == m_parental)
        return;
    if (m_parental)
        disconnect(m_parental, nullptr, this, nullptr);
    m_parental = parental;
    if (parental) {
        connect(parental, &ParentalControl::hasPINChanged, this, &HomePageModel::rebuild);
        connect(parental, &ParentalControl::unlockedUntilChanged, this, &HomePageModel::rebuild);
        connect(parental, &ParentalControl::revisionChanged, this, &HomePageModel::rebuild);
    }
    Q_EMIT inputsChanged();
    rebuild();
}

void HomePageModel::setVodPlayer(VODPlayerModel *vodPlayer)
{
    if (vodPlayer == m_vodPlayer)
        return;
    if (m_vodPlayer)
        disconnect(m_vodPlayer, nullptr, this, nullptr);
    m_vodPlayer = vodPlayer;
    if (vodPlayer)
        connect(vodPlayer, &VODPlayerModel::progressRevisionChanged, this, &HomePageModel::load);
    Q_EMIT inputsChanged();
}

void HomePageModel::setSettings(SettingsModel *settings)
{
    if (settings == m_settings)
        return;
    if (m_settings)
        disconnect(m_settings, nullptr, this, nullptr);
    m_settings = settings;
    if (settings) {
        connect(settings, &SettingsModel::settingsChanged, this, &HomePageModel::rebuild);
        connect(settings, &SettingsModel::settingsChanged, this, &HomePageModel::tileStyleChanged);
        connect(settings, &SettingsModel::displayTimeZoneChanged, this, &HomePageModel::rebuild);
    }
    Q_EMIT inputsChanged();
    Q_EMIT tileStyleChanged();
    rebuild();
}

int HomePageModel::tileSize() const
{
    return int(m_settings ? m_settings->tileSize() : TileSize::regular);
}

bool HomePageModel::showsChannelNames() const
{
    return m_settings ? m_settings->showsChannelNames() : true;
}

void HomePageModel::setClock(ViewClock *clock)
{
    if (clock == m_clock)
        return;
    if (m_clock)
        disconnect(m_clock, nullptr, this, nullptr);
    m_clock = clock;
    if (clock)
        connect(clock, &ViewClock::nowChanged, this, &HomePageModel::rebuild);
    Q_EMIT inputsChanged();
    rebuild();
}

void HomePageModel::componentComplete()
{
    m_complete = true;
    rebuild();
    load();
}

bool HomePageModel::isReady() const
{
    return m_complete && m_home && m_live && m_organization && m_parental;
}

void HomePageModel::load()
{
    if (isReady())
        m_home->startLoad();
}

QTimeZone HomePageModel::zone() const
{
    return m_settings ? m_settings->displayTimeZone() : DisplayTimeZone::deviceDefault();
}

Instant HomePageModel::now() const
{
    return Instant(m_clock ? m_clock->now() : 0);
}

HomeViewContent::Inputs HomePageModel::inputs() const
{
    HomeViewContent::Inputs inputs;
    inputs.continueWatching = m_home->continueWatching();
    inputs.recentMovies = m_home->recentMovies();
    inputs.recentSeries = m_home->recentSeries();
    inputs.lastChannel = m_live->lastChannel();
    inputs.visibleGroups = m_organization->visibleGroups(m_live->groups(), GroupArea::live);
    inputs.favorites = m_organization->favorites();
    inputs.folders = m_organization->folders();
    inputs.folderChannels = m_organization->folderChannels();
    const OrganizationModel *organization = m_organization;
    inputs.isHidden = [organization](const Channel &channel) { return organization->isHidden(channel); };
    const ParentalControl *parental = m_parental;
    inputs.isLocked
        = [parental](GroupArea area, const std::optional<QString> &group) { return parental->isLocked(area, group); };
    return inputs;
}

void HomePageModel::rebuild()
{
    if (!isReady())
        return;
    m_content = HomeViewContent::derive(inputs());
    std::optional<QList<HomeSection>> sections;
    if (m_settings)
        sections = m_settings->settings().visibleHomeSections();
    const HomePageLayout layout = HomePageLayout::of(m_content, m_isLibrary, sections, m_home->loadFailed());

    // The lists first, so that a row that appears finds its items there.
    const QTimeZone timeZone = zone();
    const EPGModel *epg = m_live->epg();
    m_resumable->setProgress(m_content.resumable);
    m_onAir->setEntries(entriesOf(m_content.onAir, m_organization, epg), timeZone);
    m_lastChannel->setEntries(
        entriesOf(
            m_content.lastChannel ? QList<Channel> { *m_content.lastChannel } : QList<Channel> {}, m_organization, epg),
        timeZone);
    m_favorites->setEntries(entriesOf(m_content.favorites, m_organization, epg), timeZone);
    setFolderLists();
    QList<RowList::Row> categoryRows;
    QStringList categoryNames;
    for (const ChannelGroup &group : m_content.categories) {
        categoryNames.append(group.name);
        RowList::Row row;
        row.id = group.name;
        row.title = m_organization->groupName(group.name, GroupArea::live);
        row.extra = { group.channelCount, isGroupLocked(group.name) };
        categoryRows.append(std::move(row));
    }
    m_categories->setRows(std::move(categoryRows));
    if (categoryNames != m_categoryNames) {
        m_categoryNames = categoryNames;
        Q_EMIT categoryNamesChanged();
    }
    m_movies->setRows(itemRows(m_content.movies));
    m_series->setRows(itemRows(m_content.series));
    setHeroSlides();
    setLayout(layout);
    Q_EMIT featuredIndexChanged();

    const QList<Channel> guideChannels = m_content.guideChannels();
    const QStringList ids = idsOf(guideChannels);
    if (ids != m_guideChannelIDs) {
        m_guideChannelIDs = ids;
        Q_EMIT guideChannelIDsChanged();
        loadGuide(guideChannels);
    }
}

void HomePageModel::loadGuide(const QList<Channel> &channels)
{
    if (EPGModel *epg = m_live->epg(); epg && !channels.isEmpty())
        launch(epg->loadNowNext(channels));
}

void HomePageModel::setFolderLists()
{
    QHash<QString, HomeChannelList *> kept;
    for (const HomeViewContent::Folder &folder : m_content.folders) {
        const QString id = folder.folder.id.toString(QUuid::WithoutBraces);
        HomeChannelList *list = m_folderLists.take(id);
        if (!list)
            list = new HomeChannelList(this);
        list->setEntries(entriesOf(folder.channels, m_organization, m_live->epg()), zone());
        kept.insert(id, list);
    }
    // A folder row that goes takes its list along once the view has let go of it.
    for (HomeChannelList *gone : std::as_const(m_folderLists))
        gone->deleteLater();
    m_folderLists = kept;
}

void HomePageModel::setHeroSlides()
{
    QList<RowList::Row> rows;
    for (const HomeFeatured &featured : m_content.featured) {
        HomeHeroSlide::Context context;
        if (const Channel *channel = featured.liveChannel()) {
            context.nowNext = m_live->epg() ? m_live->epg()->nowNext(*channel) : std::nullopt;
            context.displayName = m_organization->displayName(*channel);
            context.isFavorite = m_organization->isFavorite(*channel);
        }
        context.lastChannel = m_live->lastChannel();
        context.zone = zone();
        context.now = now();
        const HomeHeroSlide slide = HomeHeroSlide::of(featured, context);
        RowList::Row row;
        row.id = featured.identity();
        row.title = slide.title;
        row.subtitle = slide.subtitle.value_or(QString());
        row.image = slide.imageURL;
        row.fraction = slide.fraction;
        row.extra = { int(featured.featuredCase()), slide.isLogo, slide.eyebrow, slide.subtitle.has_value(),
            slide.detail.value_or(QString()), slide.actionTitle, slide.secondaryIcon, slide.secondaryLabel };
        rows.append(std::move(row));
    }
    m_heroSlides->setRows(std::move(rows));
    if (m_home)
        m_home->setFeatured(m_content.featured);
}

void HomePageModel::setLayout(const HomePageLayout &layout)
{
    QList<RowList::Row> rows;
    for (const HomePageRow &pageRow : layout.rows) {
        RowList::Row row;
        row.id = pageRow.key();
        row.title = pageRow.title;
        row.extra = { pageRow.section.rawValue(),
            pageRow.folderID ? pageRow.folderID->toString(QUuid::WithoutBraces) : QString() };
        rows.append(std::move(row));
    }
    m_rows->setRows(std::move(rows));
    if (layout == m_layout)
        return;
    m_layout = layout;
    Q_EMIT layoutChanged();
}

HomeChannelList *HomePageModel::folderChannels(const QString &folderID) const
{
    return m_folderLists.value(folderID);
}

void HomePageModel::setFeaturedIndex(int index)
{
    if (index == m_featuredIndex)
        return;
    m_featuredIndex = index;
    Q_EMIT featuredIndexChanged();
}

int HomePageModel::currentFeaturedIndex() const
{
    return HeroCarouselIndex::current(m_featuredIndex, int(m_content.featured.size()));
}

void HomePageModel::advanceFeatured(int step)
{
    setFeaturedIndex(HeroCarouselIndex::advanced(m_featuredIndex, step, int(m_content.featured.size())));
}

std::optional<Channel> HomePageModel::channelOfRow(
    const QString &channelID, const QString &rowKey, QList<Channel> *row) const
{
    if (rowKey == HomeSection(HomeSection::onAir).rawValue()) {
        *row = m_content.onAir;
    } else if (rowKey == HomeSection(HomeSection::favorites).rawValue()) {
        *row = m_content.favorites;
    } else if (rowKey.startsWith(QStringLiteral("folder:"))) {
        if (const HomeChannelList *list = folderChannels(rowKey.mid(7)))
            *row = list->channels();
    }
    for (const Channel &channel : std::as_const(*row)) {
        if (channel.id == channelID)
            return channel;
    }
    return std::nullopt;
}

void HomePageModel::playChannel(const QString &channelID, const QString &rowKey)
{
    if (!isReady())
        return;
    QList<Channel> row;
    if (const std::optional<Channel> channel = channelOfRow(channelID, rowKey, &row))
        m_live->play(*channel, row, true);
}

void HomePageModel::resumeLastChannel()
{
    if (isReady())
        m_live->resumeLast();
}

const WatchProgress *HomePageModel::progressWithKey(const QString &key) const
{
    for (const WatchProgress &entry : m_content.resumable) {
        if (entry.target.key() == key)
            return &entry;
    }
    return nullptr;
}

void HomePageModel::playTitle(const QString &progressKey)
{
    if (const WatchProgress *entry = progressWithKey(progressKey); entry && m_vodPlayer)
        launch(m_vodPlayer->play(entry->target));
}

void HomePageModel::markWatched(const QString &progressKey)
{
    if (const WatchProgress *entry = progressWithKey(progressKey); entry && m_vodPlayer)
        launch(m_vodPlayer->setWatched(true, entry->target));
}

const HomeFeatured *HomePageModel::slideWithID(const QString &slideID) const
{
    for (const HomeFeatured &featured : m_content.featured) {
        if (featured.identity() == slideID)
            return &featured;
    }
    return nullptr;
}

void HomePageModel::runHeroAction(const QString &slideID)
{
    const HomeFeatured *featured = slideWithID(slideID);
    if (!featured || !isReady())
        return;
    if (const Channel *channel = featured->liveChannel())
        m_live->play(*channel, { *channel }, true);
    else
        playTitle(slideID);
}

void HomePageModel::runHeroSecondary(const QString &slideID)
{
    const HomeFeatured *featured = slideWithID(slideID);
    if (!featured || !isReady())
        return;
    if (const Channel *channel = featured->liveChannel())
        m_organization->toggleFavorite(channel->id);
    else
        markWatched(slideID);
}

void HomePageModel::dropFavorite(const QString &draggedID, const QString &targetID)
{
    if (m_organization)
        m_organization->dropFavoriteOnto(draggedID, targetID);
}

void HomePageModel::dropFolderChannel(const QString &draggedID, const QString &targetID, const QString &folderID)
{
    if (m_organization)
        m_organization->dropFolderChannelOnto(draggedID, targetID, folderID);
}

bool HomePageModel::isGroupLocked(const QString &groupName) const
{
    return m_parental && m_parental->isLocked(GroupArea::live, std::optional<QString>(groupName));
}

ScreenModel *HomePageModel::openItem(
    const QString &itemID, VODCatalogModel *movies, VODCatalogModel *series, QObject *page) const
{
    for (const VODItem &item : m_content.movies + m_content.series) {
        if (item.id() != itemID)
            continue;
        VODCatalogModel *catalog = item.kind == VODKind::series ? series : movies;
        if (!catalog || !m_vodPlayer)
            return nullptr;
        return openVODDetail(item, catalog, m_vodPlayer, page);
    }
    return nullptr;
}
