#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelFolder.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/HomeSection.h"
#include "Core/Records/NowNext.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Instant.h"
#include "UI/Home/HomeFeatured.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

// What the start page ("Jetzt") or the library page ("Mediathek") shows, derived afresh from the
// models whenever one of them changes: hidden channels and the PIN's locks are applied here, at
// render time, so entering the PIN or the end of the unlock window changes the page without a
// reload. Pure: everything it reads comes in through Inputs.
struct HomeViewContent
{
    struct Folder
    {
        ChannelFolder folder;
        // The folder's channels that are shown, in the folder's order; never empty.
        QList<Channel> channels;

        friend bool operator==(const Folder &, const Folder &) = default;
    };

    // Whether the PIN hides an item of the area and group now; a missing group is never locked.
    using LockTest = std::function<bool(GroupArea, const std::optional<QString> &)>;
    using HiddenTest = std::function<bool(const Channel &)>;

    struct Inputs
    {
        QList<WatchProgress> continueWatching;
        std::optional<Channel> lastChannel;
        QList<Channel> favorites;
        QList<ChannelFolder> folders;
        QHash<QUuid, QList<Channel>> folderChannels;
        // The live groups in the user's order without the hidden ones.
        QList<ChannelGroup> visibleGroups;
        QList<VODItem> recentMovies;
        QList<VODItem> recentSeries;
        HiddenTest isHidden;
        LockTest isLocked;
    };

    static constexpr qsizetype featuredLimit = 5;
    static constexpr qsizetype onAirLimit = 5;

    QList<WatchProgress> resumable;
    std::optional<Channel> lastChannel;
    QList<Channel> favorites;
    QList<Folder> folders;
    QList<VODItem> movies;
    QList<VODItem> series;
    QList<HomeFeatured> featured;
    QList<Channel> onAir;
    QList<ChannelGroup> categories;

    static HomeViewContent derive(const Inputs &inputs);

    // The channels whose now and next the page asks the guide for: on air, the favourites, then
    // every shown folder's, each once.
    QList<Channel> guideChannels() const;
    // The library page: nothing remembered. The start page: no hero items and no new titles.
    bool isEmpty(bool isLibrary) const;

    friend bool operator==(const HomeViewContent &, const HomeViewContent &) = default;
};

// One row of the page as laid out: a section with content, a folder row naming its folder.
struct HomePageRow
{
    HomeSection section;
    std::optional<QUuid> folderID;
    // Empty for the hero, which has no title.
    QString title;

    // "hero", "favorites", … or "folder:" and the folder's id: unique on the page.
    QString key() const;

    friend bool operator==(const HomePageRow &, const HomePageRow &) = default;
};

// The frame of the page around the rows: which rows show in which order, the hero rule, the
// header and the empty state.
struct HomePageLayout
{
    QList<HomePageRow> rows;
    bool showsHeader = true;
    bool isEmpty = false;
    // Both empty without an empty state; the title only on the library page.
    QString emptyTitle;
    QString emptyMessage;

    // The library page always lays out its four sections; the start page the user's visible
    // sections, or all nine without settings.
    static HomePageLayout of(const HomeViewContent &content, bool isLibrary,
        const std::optional<QList<HomeSection>> &visibleSections, bool loadFailed);

    static QString pageTitle(bool isLibrary);
    static QString headerTitle(bool isLibrary);
    static QString editTitle(bool isLibrary);
    // The list editor's page the edit button opens.
    static QString editPage(bool isLibrary);

    friend bool operator==(const HomePageLayout &, const HomePageLayout &) = default;
};

// The values of one hero slide, as the page builds it from a featured item.
struct HomeHeroSlide
{
    QString imageURL;
    bool isLogo = false;
    QString eyebrow;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> detail;
    double fraction = 0;
    QString actionTitle;
    QString secondaryIcon;
    QString secondaryLabel;

    struct Context
    {
        // Of a channel item: its now and next, the last played channel, the shown name and
        // whether it is a favourite.
        std::optional<NowNext> nowNext;
        std::optional<Channel> lastChannel;
        QString displayName;
        bool isFavorite = false;
        QTimeZone zone;
        Instant now;
    };

    static HomeHeroSlide of(const HomeFeatured &featured, const Context &context);

    friend bool operator==(const HomeHeroSlide &, const HomeHeroSlide &) = default;
};

// The hero carousel's position: the stored index is never corrected, only its use is clamped.
struct HeroCarouselIndex
{
    // -1 without items.
    static int current(int index, int count);
    // The index after stepping from the current one, wrapping at both ends; unchanged without
    // items.
    static int advanced(int index, int step, int count);
};
