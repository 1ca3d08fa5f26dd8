#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/EPGRepository.h"
#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Contracts/ProgressRepository.h"
#include "Core/Contracts/VODRepository.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Url.h"
#include "Data/Maintenance/ProfileMergeResult.h"
#include "Data/UserData/UserDefaults.h"
#include "TV/Composition/SessionDependencies.h"
#include "UI/App/AppModel.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <exception>
#include <functional>
#include <memory>

class BackupService;
class LoginViewModel;
class M3UVODIndexRegistry;
class ProfileSession;
class SessionFactory;
class SettingsModel;
class SyncMonitoring;

// The process-wide objects of the program, built once at start in a fixed order: the four
// stores, the services on them and the models the window shows. The only place that names
// concrete stores and providers; everything after it reaches data through the handles it hands
// out. Lives on the main thread and goes before the application object, taking every store
// thread with it.
class AppEnvironment
{
public:
    using MakeSession = std::function<std::unique_ptr<ProfileSession>(const Profile &)>;

    struct Options
    {
        // Where the stores and the imported playlists live; empty: the program's data folder.
        QString dataFolder;
        // The active profile, the device identity, the content-identity version and what the
        // sessions keep there.
        UserDefaults defaults = UserDefaults::standard();
        QString credentialsService = QStringLiteral("ch.zuvo.ondivo.credentials");
        QString parentalService = QStringLiteral("ch.zuvo.ondivo.parental");
        // The platform pieces of every session (clock, transports, engines, shelf); the stores,
        // the shared objects and the defaults in it are filled in here. Its clock, when set, is
        // also the stores' clock, the settings debounce's and the backup's.
        SessionDependencies platform;
    };

    static QString parentalAccount() { return QStringLiteral("parental-pin"); }
    static QString contentIDVersionKey() { return QStringLiteral("ch.zuvo.ondivo.contentIDVersion"); }
    static constexpr int kContentIDVersion = 2;
    static constexpr double kSettingsDebounce = 0.4;
    static constexpr double kPortalTimeout = 20;

    // Builds everything; throws the StoreError of the first store that cannot be opened, and
    // whatever was built before it is gone again.
    static std::unique_ptr<AppEnvironment> live();
    static std::unique_ptr<AppEnvironment> live(Options options);
    ~AppEnvironment();
    AppEnvironment(const AppEnvironment &) = delete;
    AppEnvironment &operator=(const AppEnvironment &) = delete;

    // What the window shows when live() failed: the fixed lead-in and the failure's message.
    static QString failureText(const std::exception_ptr &failure);
    // What the user can do about it, shown below the failure text.
    static QString failureAdvice(const std::exception_ptr &failure);

    AppModel *appModel() const { return m_appModel.get(); }
    SettingsModel *settings() const { return m_settings.get(); }
    BackupService *backup() const { return m_backup.get(); }
    LoginViewModel *loginModel() const { return m_loginModel.get(); }
    // A new, independent session of the profile at every call.
    const MakeSession &makeSession() const { return m_makeSession; }

    // The folder of imported playlist copies inside a data folder (empty: the program's).
    static QString playlistsFolder(const QString &dataFolder);

    // The six actions that delete a signed-out profile's data, in the order they run: catalog,
    // guide, library, progress, organization, imported playlist. Each passes its failure on.
    static QList<AppModel::Cleanup> cleanups(std::shared_ptr<CatalogRepository> catalog,
        std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod,
        std::shared_ptr<ProgressRepository> progress, std::shared_ptr<OrganizationRepository> organization,
        AppModel::Cleanup removeImportedPlaylist);
    // The three local caches of a profile that a merge removed: catalog, guide, library.
    static QList<AppModel::Cleanup> localCleanups(std::shared_ptr<CatalogRepository> catalog,
        std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod);

    // The launch migration: legacy channel keys at every launch, then, below the current
    // content-identity version, the channel and library caches of every playlist profile, and the
    // version written only after a complete pass. Logs its failures and never fails.
    static QCoro::Task<> prepareData(std::function<QCoro::Task<bool>()> migrateLegacyChannelKeys,
        std::shared_ptr<ProfileRepository> profiles, std::shared_ptr<CatalogRepository> catalog,
        std::shared_ptr<VODRepository> vod, UserDefaults defaults);
    // The stored content-identity version; absent or unreadable: 0.
    static int contentIDVersion(const UserDefaults &defaults);

    // Runs the merge and brings the settings model in step with the moved parental locks before
    // it saves again; the merge's plan.
    static QCoro::Task<QHash<QUuid, QUuid>> mergeProfiles(
        std::function<QCoro::Task<ProfileMergeResult>()> merge, QPointer<SettingsModel> settings);

    // Copies a picked file into the playlists folder under a new name; the copy's address.
    static Url importPlaylistFile(const Url &picked, const QString &dataFolder);
    // Deletes the profile's imported playlist copy. Only a file that, links resolved, lies
    // directly in the playlists folder and carries a name of the import's form is touched; any
    // other address the credentials hold is left alone.
    static QCoro::Task<> removeImportedPlaylist(
        QUuid profileID, std::shared_ptr<CredentialStore> credentials, QString dataFolder);
    // The file removeImportedPlaylist() would delete for this address; empty for none.
    static QString removablePlaylistFile(const Url &address, const QString &dataFolder);

private:
    AppEnvironment() = default;

    // Declared in the order of building, so that each goes before what it was built on.
    std::shared_ptr<SyncMonitoring> m_sync;
    std::unique_ptr<M3UVODIndexRegistry> m_playlistIndexes;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<BackupService> m_backup;
    std::shared_ptr<const SessionFactory> m_factory;
    std::unique_ptr<AppModel> m_appModel;
    std::unique_ptr<LoginViewModel> m_loginModel;
    MakeSession m_makeSession;
};
