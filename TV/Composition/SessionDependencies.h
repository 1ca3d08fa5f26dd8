#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Contracts/PINStore.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Contracts/ProgressRepository.h"
#include "Core/Contracts/SyncMonitoring.h"
#include "Core/Contracts/TopShelfPublishing.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/UserDefaults.h"
#include "Network/Http/FileDownloader.h"
#include "Network/Http/HTTPClient.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Settings/SettingsModel.h"

#include <QPointer>

#include <functional>
#include <memory>

class M3UPlaylistDownloads;
class M3UVODIndexRegistry;

// What every profile session of the process shares. The composition root fills the stores and
// process-wide objects once; the platform pieces below stay empty in the program, which means
// the real one, and tests put loopback transports, a manual clock or engines of their own there.
struct SessionDependencies
{
    std::shared_ptr<VODRepository> vod;
    std::shared_ptr<CredentialStore> credentials;
    QPointer<SettingsModel> settings;
    std::shared_ptr<PINStore> pinStore;
    std::shared_ptr<CatalogRepository> catalog;
    std::shared_ptr<ProfileRepository> profiles;
    std::shared_ptr<EPGRepository> epg;
    std::shared_ptr<ProgressRepository> progress;
    std::shared_ptr<OrganizationRepository> organization;
    std::shared_ptr<SyncMonitoring> sync;
    // Owned by whoever owns the dependencies' user (the program's main(), a test fixture), and
    // outlives every session.
    M3UVODIndexRegistry *playlistIndexes = nullptr;
    // One download of a playlist for the sign-in check and every reader after it; empty: the
    // factory makes its own over download.
    std::shared_ptr<M3UPlaylistDownloads> playlistDownloads;

    // Empty: the system clock (wall time, uptime and sleep).
    std::shared_ptr<Clock> clock;
    // Empty: FileDownloader::function().
    FileDownloader::Function download;
    // Empty: a URLSessionHTTPClient with the portal's request timeout.
    std::function<std::shared_ptr<HTTPClient>()> makeHTTPClient;
    // Empty: a HybridPlaybackEngine over the platform player and libvlc.
    std::function<std::shared_ptr<HybridPlaybackEngine>()> makeEngine;
    // Empty: the shelf snapshot of the program's default app group, absent without its folder.
    std::function<std::shared_ptr<TopShelfPublishing>()> makeShelf;
    // Where recent searches and multiview's last layout live.
    UserDefaults defaults = UserDefaults::standard();
};
