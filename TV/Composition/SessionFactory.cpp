/*
 * Turns one set of shared dependencies into independent profile sessions. The constructor fills
 * the empty platform pieces, so the other methods call them unchecked. makeSession() then builds
 * the models in the order they need each other and hands them small functions that make a
 * provider, look something up or read a setting when called. Those functions capture handles and
 * values, not the factory. The factory remembers its sessions through guarded pointers, which let
 * stopImports() reach them without keeping them alive; that list has no lock, so both methods
 * belong on one thread.
 */
#include "TV/Composition/SessionFactory.h"

#include "Core/Runtime/Log.h"
#include "Data/Shelf/TopShelfStore.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/M3U/M3UPlaylistDownloads.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/M3U/M3UVODIndexRegistry.h"
#include "Network/M3U/M3UVODProvider.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamEPGProvider.h"
#include "Player/Controller/PlaybackController.h"
#include "TV/Composition/SessionCredentials.h"
#include "UI/App/ProfileSession.h"
#include "UI/Home/HomeModel.h"
#include "UI/Library/VODLoadErrorMessage.h"
#include "UI/Live/LivePortalLookups.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Search/SearchModel.h"

#include <algorithm>

namespace {

// The settings of a model that is gone: its defaults.
const AppSettings &currentSettings(const QPointer<SettingsModel> &settings)
{
    // Static because a reference is returned: a plain local would be gone before the caller read
    // it.
    static const AppSettings defaults;
    return settings ? settings->settings() : defaults;
}

// The stores are parameters, so that the task holds them itself: the session that started it may
// go while it waits.
QCoro::Task<> clearCaches(std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGRepository> epg,
    std::shared_ptr<VODRepository> vod, QUuid profileID)
{
    // Strictly one after the other. An exception ends the task and reaches whoever awaits it, so a
    // failing guide store leaves the catalog already emptied and the library untouched.
    co_await catalog->deleteAll(profileID);
    co_await epg->deleteAll(profileID);
    co_await vod->deleteAll(profileID);
}

} // namespace

SessionFactory::SessionFactory(SessionDependencies dependencies)
    : m_dependencies(std::move(dependencies))
{
    // Refers to the member, since the parameter has been moved from.
    SessionDependencies &d = m_dependencies;
    if (!d.clock)
        d.clock = Clock::system();
    if (!d.download)
        d.download = FileDownloader::function();
    if (!d.makeHTTPClient)
        d.makeHTTPClient = [] { return std::make_shared<URLSessionHTTPClient>(kPortalTimeout); };
    if (!d.makeEngine)
        d.makeEngine = [] { return std::make_shared<HybridPlaybackEngine>(); };
    // A registry passed in stays the caller's. One made here is held by a shared pointer, so that
    // libraryPlaylistFactory() can keep it alive beyond the factory.
    if (!d.playlistIndexes) {
        m_ownIndexes = std::make_shared<M3UVODIndexRegistry>();
        d.playlistIndexes = m_ownIndexes.get();
    }
    // Must follow the defaults for download and clock, which it is built over; earlier it could
    // receive empty ones.
    if (!d.playlistDownloads)
        d.playlistDownloads = M3UPlaylistDownloads::create(d.download, d.clock);
    if (!d.makeShelf) {
        d.makeShelf = []() -> std::shared_ptr<TopShelfPublishing> {
            // Runs at each call, so every session opens its own shelf store. Null is a regular
            // result and means there is no shelf.
            std::optional<TopShelfStore> store = TopShelfStore::create();
            if (!store)
                return nullptr;
            return std::make_shared<TopShelfStore>(std::move(*store));
        };
    }
}

ReconnectPolicy SessionFactory::reconnectPolicy()
{
    return ReconnectPolicy::standard();
}

SessionFactory::SettingReader SessionFactory::settingReader(bool AppSettings::*setting) const
{
    // The setting is read when the reader is called, not when it is made, so a later change counts
    // at the next call.
    return [settings = m_dependencies.settings, setting] { return currentSettings(settings).*setting; };
}

SessionFactory::OffsetReader SessionFactory::epgOffsetReader() const
{
    // Minutes become seconds: an offset of 90 gives 5400.0.
    return [settings = m_dependencies.settings] { return double(currentSettings(settings).epgOffsetMinutes) * 60; };
}

LiveTVViewModel::ProviderFactory SessionFactory::liveProviderFactory() const
{
    // The client is requested per provider; the default function makes a new one each time, so
    // providers share none.
    return [makeHTTPClient = m_dependencies.makeHTTPClient](const XtreamCredentials &credentials) {
        return std::make_shared<XtreamClient>(credentials, makeHTTPClient());
    };
}

LiveTVViewModel::PlaylistSourceFactory SessionFactory::livePlaylistFactory() const
{
    return [download = m_dependencies.download, playlists = m_dependencies.playlistDownloads](
               const Url &address) { return std::make_shared<M3UPlaylistSource>(address, download, playlists); };
}

EPGModel::ProviderFactory SessionFactory::guideProviderFactory() const
{
    // Guide data goes through download and not through the HTTP client, so the default client's
    // kPortalTimeout plays no part here.
    return [download = m_dependencies.download](const XtreamCredentials &credentials) {
        return std::make_shared<XtreamEPGProvider>(credentials, download);
    };
}

EPGModel::PlaylistProviderFactory SessionFactory::guidePlaylistFactory() const
{
    return [download = m_dependencies.download, playlists = m_dependencies.playlistDownloads](
               const Url &address) { return std::make_shared<M3UPlaylistSource>(address, download, playlists); };
}

VODCatalogModel::ProviderFactory SessionFactory::libraryProviderFactory() const
{
    return [makeHTTPClient = m_dependencies.makeHTTPClient](XtreamCredentials credentials) {
        return std::make_shared<XtreamClient>(std::move(credentials), makeHTTPClient());
    };
}

VODCatalogModel::PlaylistProviderFactory SessionFactory::libraryPlaylistFactory() const
{
    // The downloader comes from playlistDownloads and not from the plain download function, so the
    // library takes part in the shared playlist download. indexOwner is null when the registry was
    // passed in; then only the raw pointer is held and its owner must outlive the providers.
    return [indexes = m_dependencies.playlistIndexes, indexOwner = m_ownIndexes,
               download = m_dependencies.playlistDownloads->function(), clock = m_dependencies.clock](Url address) {
        M3UVODIndexRegistry &registry = indexOwner ? *indexOwner : *indexes;
        return std::make_shared<M3UVODProvider>(std::move(address), registry, download, clock);
    };
}

LiveTVViewModel::TimeZoneLookup SessionFactory::serverTimeZoneQuery() const
{
    return [makeHTTPClient = m_dependencies.makeHTTPClient](XtreamCredentials credentials) {
        return LivePortalLookups::lookUpTimeZone(std::move(credentials), makeHTTPClient());
    };
}

LiveTVViewModel::AccountLookup SessionFactory::accountInfoQuery() const
{
    return [makeHTTPClient = m_dependencies.makeHTTPClient](XtreamCredentials credentials) {
        return LivePortalLookups::readAccount(std::move(credentials), makeHTTPClient());
    };
}

MultiviewModel::MakeEngine SessionFactory::engineFactory() const
{
    // Multiview gets the function itself and makes its own engines, apart from the two that
    // makeSession() creates for live and film playback.
    return m_dependencies.makeEngine;
}

VODPlayerModel::ResolveDirectURL SessionFactory::directURLLookup(std::shared_ptr<VODRepository> vod, QUuid profileID)
{
    // The store is passed by value, so a running lookup holds it even if this function object is
    // destroyed meanwhile.
    return [vod = std::move(vod), profileID](
               PlaybackTarget target) { return resolveDirectURL(vod, profileID, std::move(target)); };
}

QCoro::Task<std::optional<Url>> SessionFactory::resolveDirectURL(
    std::shared_ptr<VODRepository> vod, QUuid profileID, PlaybackTarget target)
{
    // Episodes are stored inside their series, so the series is loaded first and then searched.
    // For episode 17 of series 4 the store is asked for series 4, and the answer is the address of
    // the episode whose id is 17. Without a series id there is nothing to ask for.
    const bool isEpisode = target.kind == PlaybackTargetKind::episode;
    if (isEpisode && !target.seriesID)
        co_return std::nullopt;
    std::optional<VODItem> item;
    try {
        if (isEpisode)
            item = co_await vod->item(profileID, VODKind::series, *target.seriesID);
        else
            item = co_await vod->item(profileID, VODKind::movie, target.streamID);
    } catch (...) {
        // A failed read is logged and then answered like a missing item, so the caller never sees
        // an exception from the store.
        qCCritical(logVod).noquote()
            << QStringLiteral("Playlist-Adresse nicht gefunden: %1").arg(vodErrorDescription(std::current_exception()));
        co_return std::nullopt;
    }
    if (!item)
        co_return std::nullopt;
    if (!isEpisode)
        co_return item->streamURL;
    // A series without seasons is walked as an empty list and ends in the empty answer below. The
    // list is a temporary that the range loop keeps alive until it finishes.
    for (const Season &season : item->seasons.value_or(QList<Season>())) {
        for (const Episode &episode : season.episodes) {
            if (episode.id == target.streamID)
                co_return episode.streamURL;
        }
    }
    co_return std::nullopt;
}

SessionFactory::ClearData SessionFactory::cacheClearing(
    std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod)
{
    return [catalog = std::move(catalog), epg = std::move(epg), vod = std::move(vod)](
               QUuid profileID) { return clearCaches(catalog, epg, vod, profileID); };
}

std::unique_ptr<ProfileSession> SessionFactory::makeSession(const Profile &profile) const
{
    // A copy, so that the credentials replaced next affect this session alone. The shared handle
    // in the member stays as it is, and every session starts with an empty credentials copy.
    SessionDependencies d = m_dependencies;
    d.credentials = std::make_shared<SessionCredentials>(m_dependencies.credentials);
    const std::shared_ptr<Clock> &clock = d.clock;

    // Separate engines for live and film playback. Each goes both to its playback controller and
    // to the model using that controller, and the two must stay paired.
    std::shared_ptr<HybridPlaybackEngine> liveEngine = d.makeEngine();
    std::shared_ptr<HybridPlaybackEngine> movieEngine = d.makeEngine();

    const std::shared_ptr<PINStore> &pinStore = d.pinStore;
    // Made early because the home and search models take a plain pointer to it. Moving the
    // unique_ptr into the session later does not move the object, so those pointers stay valid.
    auto parental = std::make_unique<ParentalControl>(profile.id, d.settings.data(), pinStore, clock);

    auto livePlayback = std::make_shared<PlaybackController>(liveEngine, reconnectPolicy(), clock, kLiveZapDebounce);

    // Owned by the live model below, which keeps only a guarded pointer to it.
    auto *epg = new EPGModel(profile, d.epg, d.catalog, d.credentials, guideProviderFactory(), guidePlaylistFactory(),
        clock, kGuideStaleAfter, epgOffsetReader());

    auto live = std::make_unique<LiveTVViewModel>(profile, d.catalog, d.profiles, d.credentials, liveProviderFactory(),
        livePlayback, liveEngine, epg, settingReader(&AppSettings::resumeLastChannelOnLaunch),
        settingReader(&AppSettings::autoRefresh), clock, livePlaylistFactory(), serverTimeZoneQuery(),
        accountInfoQuery());
    // Possible only now, as the live model takes the guide in its constructor and so had to come
    // second. From here Qt deletes the guide together with it.
    epg->setParent(live.get());

    auto movies = std::make_unique<VODCatalogModel>(VODKind::movie, profile, d.vod, d.credentials,
        libraryProviderFactory(), settingReader(&AppSettings::autoRefresh), clock, libraryPlaylistFactory());
    auto series = std::make_unique<VODCatalogModel>(VODKind::series, profile, d.vod, d.credentials,
        libraryProviderFactory(), settingReader(&AppSettings::autoRefresh), clock, libraryPlaylistFactory());

    auto moviePlayback = std::make_shared<PlaybackController>(movieEngine, reconnectPolicy(), clock, kMovieZapDebounce);

    auto vodPlayer = std::make_unique<VODPlayerModel>(profile, d.credentials, d.progress, moviePlayback, movieEngine,
        settingReader(&AppSettings::autoPlayNextEpisode), kNextEpisodeCountdown, clock,
        directURLLookup(d.vod, profile.id));

    // May be null, and is handed to the home model as it is.
    std::shared_ptr<TopShelfPublishing> shelf = d.makeShelf();
    auto home = std::make_unique<HomeModel>(
        profile, d.progress, std::move(shelf), d.settings.data(), parental.get(), d.vod, clock);

    // Made before the search model, which leaves out what the user has hidden; building either
    // does no input or output.
    auto organization = std::make_unique<OrganizationModel>(profile, d.organization, d.catalog);
    auto search = std::make_unique<SearchModel>(
        profile, d.catalog, d.vod, d.epg, clock, epgOffsetReader(), parental.get(), d.defaults, organization.get());

    auto multiview
        = std::make_unique<MultiviewModel>(profile, d.credentials, d.catalog, engineFactory(), clock, d.defaults);

    ClearData clearData = cacheClearing(d.catalog, d.epg, d.vod);

    auto session = std::make_unique<ProfileSession>(profile, std::move(live), std::move(movies), std::move(series),
        std::move(vodPlayer), std::move(home), std::move(search), std::move(parental), std::move(organization),
        std::move(multiview), d.sync, std::move(clearData));

    // Entries of destroyed sessions have turned null and are dropped here, so the list does not
    // grow with every profile switch. With three entries of which two are gone, one remains and
    // the new session makes two.
    m_sessions.removeIf([](const QPointer<ProfileSession> &known) { return known.isNull(); });
    m_sessions.append(session.get());
    return session;
}

void SessionFactory::stopImports(QUuid profileID) const
{
    // Copied: stopping may end a session, which must not change the list being walked.
    const QList<QPointer<ProfileSession>> sessions = m_sessions;
    for (const QPointer<ProfileSession> &session : sessions) {
        // Checked at each step, since stopping one session may have destroyed a later one in the
        // list. The loop does not end at the first match: a profile can have several sessions, and
        // all of them must stop.
        if (session && session->profile().id == profileID)
            session->stopImports();
    }
}
