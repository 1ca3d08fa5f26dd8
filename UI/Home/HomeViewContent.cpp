#include "UI/Home/HomeViewContent.h"

#include "UI/Home/HomeModel.h"
#include "UI/Shared/TimeFormatting.h"

#include <QSet>

#include <algorithm>

namespace {

GroupArea areaOf(const PlaybackTarget &target)
{
    return target.kind == PlaybackTarget::Kind::episode ? GroupArea::series : GroupArea::movie;
}

GroupArea areaOf(const VODItem &item)
{
    return item.kind == VODKind::series ? GroupArea::series : GroupArea::movie;
}

QList<Channel> shownChannels(const QList<Channel> &channels, const HomeViewContent::Inputs &inputs)
{
    QList<Channel> shown;
    for (const Channel &channel : channels) {
        if (!inputs.isHidden(channel) && !inputs.isLocked(GroupArea::live, channel.groupName))
            shown.append(channel);
    }
    return shown;
}

QList<VODItem> shownItems(const QList<VODItem> &items, const HomeViewContent::Inputs &inputs)
{
    QList<VODItem> shown;
    for (const VODItem &item : items) {
        if (!inputs.isLocked(areaOf(item), item.groupName))
            shown.append(item);
    }
    return shown;
}

// Channels compare as whole records: a later repeat goes, the first stays.
void appendOnce(QList<Channel> &list, const QList<Channel> &more)
{
    for (const Channel &channel : more) {
        if (!list.contains(channel))
            list.append(channel);
    }
}

}

HomeViewContent HomeViewContent::derive(const Inputs &inputs)
{
    HomeViewContent content;
    for (const WatchProgress &entry : inputs.continueWatching) {
        if (!inputs.isLocked(areaOf(entry.target), entry.target.groupName))
            content.resumable.append(entry);
    }
    if (inputs.lastChannel && !inputs.isHidden(*inputs.lastChannel)
        && !inputs.isLocked(GroupArea::live, inputs.lastChannel->groupName))
        content.lastChannel = inputs.lastChannel;
    content.favorites = shownChannels(inputs.favorites, inputs);
    for (const ChannelFolder &folder : inputs.folders) {
        QList<Channel> channels = shownChannels(inputs.folderChannels.value(folder.id), inputs);
        if (!channels.isEmpty())
            content.folders.append(Folder { folder, std::move(channels) });
    }
    content.movies = shownItems(inputs.recentMovies, inputs);
    content.series = shownItems(inputs.recentSeries, inputs);
    content.featured = HomeModel::featured(content.resumable, content.lastChannel, content.favorites, featuredLimit);
    if (content.lastChannel)
        content.onAir.append(*content.lastChannel);
    appendOnce(content.onAir, content.favorites);
    if (content.onAir.size() > onAirLimit)
        content.onAir.resize(onAirLimit);
    content.categories = inputs.visibleGroups;
    return content;
}

QList<Channel> HomeViewContent::guideChannels() const
{
    QList<Channel> channels = onAir;
    appendOnce(channels, favorites);
    for (const Folder &folder : folders)
        appendOnce(channels, folder.channels);
    return channels;
}

bool HomeViewContent::isEmpty(bool isLibrary) const
{
    if (isLibrary)
        return resumable.isEmpty() && !lastChannel && favorites.isEmpty() && folders.isEmpty();
    return featured.isEmpty() && movies.isEmpty() && series.isEmpty();
}

QString HomePageRow::key() const
{
    if (folderID)
        return QStringLiteral("folder:") + folderID->toString(QUuid::WithoutBraces);
    return section.rawValue();
}

HomePageLayout HomePageLayout::of(const HomeViewContent &content, bool isLibrary,
    const std::optional<QList<HomeSection>> &visibleSections, bool loadFailed)
{
    QList<HomeSection> sections;
    if (isLibrary)
        sections
            = { HomeSection::continueWatching, HomeSection::lastChannel, HomeSection::favorites, HomeSection::folders };
    else
        sections = visibleSections.value_or(HomeSection::allCases());

    HomePageLayout layout;
    for (const HomeSection section : sections) {
        HomePageRow row;
        row.section = section;
        row.title = section.title();
        switch (section.value()) {
        case HomeSection::hero:
            if (content.featured.isEmpty())
                continue;
            row.title.clear();
            layout.showsHeader = false;
            break;
        case HomeSection::continueWatching:
            if (content.resumable.isEmpty())
                continue;
            break;
        case HomeSection::onAir:
            if (content.onAir.isEmpty())
                continue;
            break;
        case HomeSection::lastChannel:
            if (!content.lastChannel)
                continue;
            break;
        case HomeSection::favorites:
            if (content.favorites.isEmpty())
                continue;
            break;
        case HomeSection::folders:
            // The folder's own name, verbatim: two folders of one name give two rows of it.
            for (const HomeViewContent::Folder &folder : content.folders) {
                HomePageRow folderRow;
                folderRow.section = section;
                folderRow.folderID = folder.folder.id;
                folderRow.title = folder.folder.name;
                layout.rows.append(folderRow);
            }
            continue;
        case HomeSection::categories:
            if (content.categories.isEmpty())
                continue;
            break;
        case HomeSection::movies:
            if (content.movies.isEmpty())
                continue;
            break;
        case HomeSection::series:
            if (content.series.isEmpty())
                continue;
            break;
        }
        layout.rows.append(row);
    }

    layout.isEmpty = content.isEmpty(isLibrary);
    if (layout.isEmpty) {
        if (isLibrary) {
            layout.emptyTitle = QStringLiteral("Noch nichts gemerkt.");
            layout.emptyMessage
                = QStringLiteral("Markiere einen Sender als Favorit oder starte einen Film. Er erscheint dann hier.");
        } else if (loadFailed) {
            layout.emptyMessage = QStringLiteral("Diese Seite konnte nicht geladen werden.");
        } else {
            layout.emptyMessage
                = QStringLiteral("Hier erscheinen zuletzt gesehene Sender, Favoriten und angefangene Filme.");
        }
    }
    return layout;
}

QString HomePageLayout::pageTitle(bool isLibrary)
{
    return isLibrary ? QStringLiteral("Mediathek") : QStringLiteral("Jetzt");
}

QString HomePageLayout::headerTitle(bool isLibrary)
{
    return isLibrary ? QStringLiteral("Mediathek") : QStringLiteral("Alles an einem Ort");
}

QString HomePageLayout::editTitle(bool isLibrary)
{
    return isLibrary ? QStringLiteral("Listen bearbeiten") : QStringLiteral("«Jetzt» anpassen");
}

QString HomePageLayout::editPage(bool isLibrary)
{
    return isLibrary ? QStringLiteral("channels") : QStringLiteral("home");
}

HomeHeroSlide HomeHeroSlide::of(const HomeFeatured &featured, const Context &context)
{
    HomeHeroSlide slide;
    if (const WatchProgress *progress = featured.progress()) {
        const PlaybackTarget &target = progress->target;
        slide.imageURL = target.posterURL ? target.posterURL->text() : QString();
        slide.eyebrow = QStringLiteral("Weiterschauen");
        slide.title = target.title;
        slide.subtitle = target.subtitle;
        slide.fraction = progress->fraction();
        slide.actionTitle = QStringLiteral("Fortsetzen");
        slide.secondaryIcon = QStringLiteral("checkmark");
        slide.secondaryLabel = QStringLiteral("Als gesehen markieren");
        return slide;
    }

    const Channel &channel = *featured.liveChannel();
    slide.imageURL = channel.logoURL ? channel.logoURL->text() : QString();
    slide.isLogo = true;
    slide.eyebrow = context.lastChannel && *context.lastChannel == channel ? QStringLiteral("Zuletzt gesehen")
                                                                           : QStringLiteral("Favorit");
    slide.title = context.displayName;
    if (context.nowNext && context.nowNext->now) {
        const EPGProgramme &programme = *context.nowNext->now;
        slide.subtitle = programme.title + QStringLiteral(" · ") + formatClockTime(programme.start, context.zone)
            + QStringLiteral(" – ") + formatClockTime(programme.stop, context.zone);
        slide.detail = programme.description;
        slide.fraction = programme.progress(context.now);
    }
    slide.actionTitle = QStringLiteral("Live ansehen");
    if (context.isFavorite) {
        slide.secondaryIcon = QStringLiteral("star.fill");
        slide.secondaryLabel = QStringLiteral("Aus Favoriten entfernen");
    } else {
        slide.secondaryIcon = QStringLiteral("star");
        slide.secondaryLabel = QStringLiteral("Zu Favoriten");
    }
    return slide;
}

int HeroCarouselIndex::current(int index, int count)
{
    return std::min(index, count - 1);
}

int HeroCarouselIndex::advanced(int index, int step, int count)
{
    if (count <= 0)
        return index;
    const int current = std::max(HeroCarouselIndex::current(index, count), 0);
    return ((current + step) % count + count) % count;
}
