/*
 * Loads the home page's rows from the progress and VOD stores, fills the lists the page binds to
 * and writes the shelf. load() runs in a fixed order: continue watching, then the shelf built from
 * it, then the recent rows, whose failure is logged and leaves loadFailed alone. The shelf is
 * derived anew from m_continueWatching at each use, and m_publishedItems remembers the last result
 * so that a rule change can be compared with it. The carousel is separate: featured() picks slides
 * and setFeatured() shows them.
 */
#include "UI/Home/HomeModel.h"

#include "Core/Records/DeepLink.h"
#include "Core/Records/TopShelfSnapshot.h"
#include "Core/Runtime/Log.h"
#include "UI/Library/VODLoadErrorMessage.h"

#include <QPointer>

HomeModel::HomeModel(Profile profile, std::shared_ptr<ProgressRepository> progress,
    std::shared_ptr<TopShelfPublishing> topShelf, std::function<bool()> isEnabled, Publishable isPublishable,
    std::shared_ptr<VODRepository> vod, std::shared_ptr<Clock> clock, QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_progress(std::move(progress))
    , m_topShelf(std::move(topShelf))
    , m_isEnabled(std::move(isEnabled))
    , m_isPublishable(std::move(isPublishable))
    , m_vod(std::move(vod))
    , m_clock(std::move(clock))
    , m_continueWatchingList(new PosterList(this))
    , m_recentMovieList(new PosterList(this))
    , m_recentSeriesList(new PosterList(this))
    , m_featuredList(new RowList({ "featuredCase" }, this))
{ }

// The setting is read through the guard on each call, so a change takes effect without rebuilding
// the model. Once the settings object is gone the shelf counts as switched off.
HomeModel::HomeModel(Profile profile, std::shared_ptr<ProgressRepository> progress,
    std::shared_ptr<TopShelfPublishing> topShelf, SettingsModel *settings, ParentalControl *parental,
    std::shared_ptr<VODRepository> vod, std::shared_ptr<Clock> clock, QObject *parent)
    : HomeModel(
        std::move(profile), std::move(progress), std::move(topShelf),
        [guard = QPointer<SettingsModel>(settings)] { return guard && guard->settings().topShelfEnabled; },
        lockListFilter(parental), std::move(vod), std::move(clock), parent)
{
    connect(settings, &SettingsModel::settingsChanged, this, &HomeModel::shelfRulesChanged);
    connect(parental, &ParentalControl::revisionChanged, this, &HomeModel::shelfRulesChanged);
}

HomeModel::~HomeModel() = default;

HomeModel::Publishable HomeModel::lockListFilter(ParentalControl *parental)
{
    return [guard = QPointer<ParentalControl>(parental)](const WatchProgress &progress) {
        // Without a parental control the locks are unknown, so nothing is publishable.
        if (!guard)
            return false;
        const GroupArea area
            = progress.target.kind == PlaybackTarget::Kind::episode ? GroupArea::series : GroupArea::movie;
        // A target without a group name is looked up under the empty name.
        return !guard->isGroupInLockList(area, progress.target.groupName.value_or(QString()));
    };
}

QCoro::Task<> HomeModel::load()
{
    // The model may be destroyed while a read is suspended, so self is checked before members are
    // touched again. The local copy of the repository pointer keeps the store alive for the call.
    QPointer<HomeModel> self(this);
    const std::shared_ptr<ProgressRepository> progress = m_progress;
    QList<WatchProgress> entries;
    bool failed = false;
    try {
        entries = co_await progress->continueWatching(m_profile.id, continueWatchingLimit);
    } catch (...) {
        // Only noted here, so that success and failure both pass the self check before the model
        // is changed.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        // The page shows its failure state; the rows keep what they showed.
        setLoadFailed(true);
        co_return;
    }
    // Must come before publishTopShelf, which builds its items from m_continueWatching.
    setContinueWatching(entries);
    setLoadFailed(false);
    publishTopShelf();
    co_await loadRecent();
}

void HomeModel::startLoad()
{
    launch(load());
}

void HomeModel::publishTopShelf()
{
    if (!m_topShelf)
        return;
    TopShelfSnapshot snapshot;
    snapshot.items = shelfItems();
    snapshot.updatedAt = m_clock->now();
    // Remembered even when the list is empty: a shelf published while switched off still has a
    // value here, so switching it on later is seen as a change.
    m_publishedItems = snapshot.items;
    m_topShelf->publish(std::move(snapshot));
}

void HomeModel::shelfRulesChanged()
{
    // Compares the items alone; updatedAt plays no part, so a rule change that leaves the items
    // equal writes nothing.
    if (!m_topShelf || !m_publishedItems || shelfItems() == *m_publishedItems)
        return;
    publishTopShelf();
}

QList<TopShelfItem> HomeModel::shelfItems() const
{
    QList<TopShelfItem> items;
    if (!m_isEnabled())
        return items;
    // The limit counts accepted entries, not those looked at. With 15 entries of which the first 3
    // are locked, the shelf gets entries 4 to 13.
    for (const WatchProgress &progress : m_continueWatching) {
        if (items.size() >= shelfLimit)
            break;
        if (m_isPublishable(progress))
            items.append(shelfItem(progress));
    }
    return items;
}

TopShelfItem HomeModel::shelfItem(const WatchProgress &progress)
{
    TopShelfItem item;
    item.id = progress.target.key();
    item.title = progress.target.title;
    item.subtitle = progress.target.subtitle;
    item.imageURL = progress.target.posterURL;
    item.progress = progress.fraction();
    item.deepLink = DeepLink::url(item.id);
    return item;
}

QCoro::Task<> HomeModel::loadRecent()
{
    if (!m_vod)
        co_return;
    QPointer<HomeModel> self(this);
    const std::shared_ptr<VODRepository> vod = m_vod;
    const QUuid profileID = m_profile.id;
    try {
        const QList<VODItem> movies = co_await vod->recentlyAdded(profileID, VODKind::movie, recentLimit);
        if (!self)
            co_return;
        // Set before the series are read, so if that second read fails the new movies stay and the
        // series row keeps its old content.
        setRecentMovies(movies);
        const QList<VODItem> series = co_await vod->recentlyAdded(profileID, VODKind::series, recentLimit);
        if (!self)
            co_return;
        setRecentSeries(series);
    } catch (...) {
        qCCritical(logHome).noquote()
            << QStringLiteral("Neuheiten nicht gelesen: %1").arg(vodErrorDescription(std::current_exception()));
    }
}

QList<HomeFeatured> HomeModel::featured(const QList<WatchProgress> &progress, const std::optional<Channel> &lastChannel,
    const QList<Channel> &favorites, qsizetype limit)
{
    QList<HomeFeatured> slides;
    // first() must not be asked for more than the list holds, hence the minimum.
    for (const WatchProgress &entry : progress.first(std::min(progress.size(), featuredResumeLimit)))
        slides.append(HomeFeatured::resume(entry));
    if (lastChannel)
        slides.append(HomeFeatured::channel(*lastChannel));
    for (const Channel &favorite : favorites) {
        // The last channel already has its slide. With 5 progress entries, a last channel and 4
        // favourites including it, 3 + 1 + 3 = 7 slides result; a limit of 5 keeps the three
        // resumes, the last channel and one favourite.
        if (lastChannel && favorite == *lastChannel)
            continue;
        slides.append(HomeFeatured::channel(favorite));
    }
    if (limit < slides.size())
        slides = slides.first(std::max<qsizetype>(limit, 0));
    return slides;
}

void HomeModel::setFeatured(const QList<Featured> &slides)
{
    if (slides == m_featured)
        return;
    m_featured = slides;
    QList<RowList::Row> rows;
    rows.reserve(slides.size());
    for (const Featured &slide : slides) {
        RowList::Row row;
        if (const WatchProgress *progress = slide.progress()) {
            row = PosterList::progressRow(*progress);
        } else {
            const Channel &channel = *slide.liveChannel();
            row.title = channel.name;
            row.image = channel.logoURL ? channel.logoURL->text() : QString();
        }
        // Set after the branches, replacing what progressRow put there, so that both kinds of
        // slide share one id scheme and fit the list's single extra role.
        row.id = slide.identity();
        row.extra = { int(slide.featuredCase()) };
        rows.append(std::move(row));
    }
    m_featuredList->setRows(std::move(rows));
}

void HomeModel::setContinueWatching(const QList<WatchProgress> &progress)
{
    // An unchanged result leaves the list untouched and emits nothing, so a reload does not
    // disturb the page.
    if (progress == m_continueWatching)
        return;
    m_continueWatching = progress;
    // Filled before the signal, so listeners find the list and m_continueWatching in agreement.
    m_continueWatchingList->setProgress(progress);
    Q_EMIT continueWatchingChanged();
}

void HomeModel::setRecentMovies(const QList<VODItem> &items)
{
    if (items == m_recentMovies)
        return;
    m_recentMovies = items;
    m_recentMovieList->setItems(items);
    Q_EMIT recentMoviesChanged();
}

void HomeModel::setRecentSeries(const QList<VODItem> &items)
{
    if (items == m_recentSeries)
        return;
    m_recentSeries = items;
    m_recentSeriesList->setItems(items);
    Q_EMIT recentSeriesChanged();
}

void HomeModel::setLoadFailed(bool failed)
{
    if (failed == m_loadFailed)
        return;
    m_loadFailed = failed;
    Q_EMIT loadFailedChanged();
}
