#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/AppSettings.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Url.h"
#include "Player/Controller/ReconnectPolicy.h"
#include "TV/Composition/SessionDependencies.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Player/VODPlayerModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class ProfileSession;

// Turns one profile into the object graph its session uses: two engines, two playback
// controllers and every model of the profile, on top of the stores and process-wide objects of
// the dependencies. Every call builds a new graph; two sessions share only what the dependencies
// hold. Main thread only.
class SessionFactory
{
public:
    // Seconds a channel switch of the live controller waits before it plays.
    static constexpr double kLiveZapDebounce = 0.4;
    // The movie controller starts every play at once.
    static constexpr double kMovieZapDebounce = 0;
    // A guide this old (seconds) is imported again.
    static constexpr double kGuideStaleAfter = 21600;
    // Seconds the up-next card counts down before the next episode starts.
    static constexpr double kNextEpisodeCountdown = 8;
    // Request time-out of the portal client's transport, seconds.
    static constexpr double kPortalTimeout = 20;

    using ClearData = std::function<QCoro::Task<>(QUuid)>;
    using SettingReader = std::function<bool()>;
    using OffsetReader = std::function<double()>;

    explicit SessionFactory(SessionDependencies dependencies);

    // The dependencies with every empty platform piece replaced by the real one.
    const SessionDependencies &dependencies() const { return m_dependencies; }

    // Never fails. Each model gets its own copy of the profile.
    std::unique_ptr<ProfileSession> makeSession(const Profile &profile) const;

    // Tells every session of the profile that is still alive to stop its imports and playback:
    // sign-out and profile switches call it before the profile's caches are emptied, so that no
    // import still on its way writes rows afterwards.
    void stopImports(QUuid profileID) const;

    // What both controllers of a session use.
    static ReconnectPolicy reconnectPolicy();

    // A settings value as the models ask for it: read from the settings model at every call, so
    // that a change reaches a running session. A missing model reads the defaults.
    SettingReader settingReader(bool AppSettings::*setting) const;
    // The guide offset in seconds: the setting's minutes times 60.
    OffsetReader epgOffsetReader() const;

    // Provider factories of the models. Each builds a provider and does no input or output.
    LiveTVViewModel::ProviderFactory liveProviderFactory() const;
    LiveTVViewModel::PlaylistSourceFactory livePlaylistFactory() const;
    EPGModel::ProviderFactory guideProviderFactory() const;
    EPGModel::PlaylistProviderFactory guidePlaylistFactory() const;
    VODCatalogModel::ProviderFactory libraryProviderFactory() const;
    VODCatalogModel::PlaylistProviderFactory libraryPlaylistFactory() const;

    // The portal questions of the live model, each with a new portal client.
    LiveTVViewModel::TimeZoneLookup serverTimeZoneQuery() const;
    LiveTVViewModel::AccountLookup accountInfoQuery() const;

    // A new engine on every call, for multiview; never one of a session's own two.
    MultiviewModel::MakeEngine engineFactory() const;

    // The stream address of a playlist target without one, from the profile's library cache.
    static VODPlayerModel::ResolveDirectURL directURLLookup(std::shared_ptr<VODRepository> vod, QUuid profileID);
    static QCoro::Task<std::optional<Url>> resolveDirectURL(
        std::shared_ptr<VODRepository> vod, QUuid profileID, PlaybackTarget target);

    // Empties the profile's channel, guide and library caches in that order; the first failure
    // ends it and reaches the caller. User data is not touched.
    static ClearData cacheClearing(std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGRepository> epg,
        std::shared_ptr<VODRepository> vod);

private:
    SessionDependencies m_dependencies;
    // The playlist indexes when the dependencies bring none.
    std::shared_ptr<M3UVODIndexRegistry> m_ownIndexes;
    // Weak: the root view owns the sessions. Pruned of gone ones at every new session.
    mutable QList<QPointer<ProfileSession>> m_sessions;
};
