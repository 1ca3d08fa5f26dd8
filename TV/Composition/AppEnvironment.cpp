#include "TV/Composition/AppEnvironment.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Text.h"
#include "Data/Catalog/CatalogSchema.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Keychain/KeychainPINStore.h"
#include "Data/Library/PersistedVODRepository.h"
#include "Data/Library/VODSchema.h"
#include "Data/Maintenance/UserDataMaintenance.h"
#include "Data/Store/StoreConfiguration.h"
#include "Data/Store/StoreContainer.h"
#include "Data/Store/StoreError.h"
#include "Data/Sync/StaticSyncMonitor.h"
#include "Data/UserData/DeviceIdentity.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "Data/UserData/UserDataSchema.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/M3U/M3UPlaylistDownloads.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/M3U/M3UVODIndexRegistry.h"
#include "Network/Xtream/XtreamClient.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/SignIn/LoginViewModel.h"
#include "UI/SignIn/PlaylistFileImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <limits>

namespace {

StoreConfiguration storeConfiguration(const QString &name, const QString &folder)
{
    StoreConfiguration configuration;
    configuration.name = name;
    configuration.folder = folder;
    return configuration;
}

void logMigrationFailure()
{
    qCCritical(logMigration).noquote() << QStringLiteral("Migration der Kennungen fehlgeschlagen: %1")
                                              .arg(AppError::describe(std::current_exception()));
}

// Out of range counts as the nearest version; a negative one as none.
int versionNumber(qint64 stored)
{
    return int(std::clamp<qint64>(stored, 0, std::numeric_limits<int>::max()));
}

// The header is read only to show that the address leads to a playlist; the body stays with the
// shared downloads for the profile's first load.
QCoro::Task<> readPlaylistHeader(Url address, std::shared_ptr<M3UPlaylistDownloads> playlists)
{
    co_await M3UPlaylistSource::readHeader(std::move(address), std::move(playlists));
}

// The duplicate's locks go to the survivor as the store's merge moved them, on a copy that the
// user changed after it was read.
void moveLocks(AppSettings &settings, const QHash<QUuid, QUuid> &plan)
{
    for (auto pair = plan.cbegin(); pair != plan.cend(); ++pair) {
        const QString from = Text::uuidString(pair.key());
        if (!settings.lockedGroups.contains(from))
            continue;
        const QString to = Text::uuidString(pair.value());
        QStringList groups = settings.lockedGroups.take(from) + settings.lockedGroups.value(to);
        groups.sort();
        groups.removeDuplicates();
        settings.lockedGroups.insert(to, groups);
    }
}

}

AppEnvironment::~AppEnvironment() = default;

std::unique_ptr<AppEnvironment> AppEnvironment::live()
{
    return live(Options());
}

std::unique_ptr<AppEnvironment> AppEnvironment::live(Options options)
{
    // Built in place: when a store cannot be opened, everything made before it goes with the
    // half-built environment, its store threads included.
    std::unique_ptr<AppEnvironment> environment(new AppEnvironment);
    const QString folder = options.dataFolder;
    const std::shared_ptr<Clock> clock = options.platform.clock ? options.platform.clock : Clock::system();

    // This platform has no cloud to mirror the user data to: the store is local and the monitor
    // says so, whatever a switch stored by another build says. The backup file is what carries
    // the data to another computer.
    const auto profiles = std::make_shared<PersistedProfileRepository>(
        PersistedProfileRepository::open(storeConfiguration(UserDataSchema::storeName(), folder), clock));
    environment->m_sync = std::make_shared<StaticSyncMonitor>(SyncStatus::unavailable());

    UserDataMaintenance maintenance(*profiles, clock);
    const auto progress
        = std::make_shared<PersistedProgressRepository>(*profiles, DeviceIdentity::current(options.defaults), clock);

    const auto catalog = std::make_shared<PersistedCatalogRepository>(
        PersistedCatalogRepository::open(storeConfiguration(CatalogSchema::storeName(), folder), clock));
    const auto epg = std::make_shared<PersistedEPGRepository>(
        PersistedEPGRepository::open(storeConfiguration(EPGSchema::storeName(), folder), clock));
    const auto vod = std::make_shared<PersistedVODRepository>(
        PersistedVODRepository::open(storeConfiguration(VODSchema::storeName(), folder), clock));

    const auto settingsStore = std::make_shared<PersistedSettingsRepository>(*profiles, clock);
    environment->m_settings = std::make_unique<SettingsModel>(settingsStore, clock, kSettingsDebounce);
    const QPointer<SettingsModel> settings(environment->m_settings.get());

    const auto organization = std::make_shared<PersistedOrganizationRepository>(*profiles, clock);
    environment->m_backup = std::make_unique<BackupService>(settings, profiles, organization, progress, clock);

    const auto activeProfile = std::make_shared<UserDefaultsActiveProfileStore>(
        options.defaults, UserDefaultsActiveProfileStore::defaultKey());
    const auto credentials = std::make_shared<KeychainCredentialStore>(options.credentialsService);

    QList<AppModel::Cleanup> profileCleanups = cleanups(catalog, epg, vod, progress, organization,
        [credentials, folder](QUuid profileID) { return removeImportedPlaylist(profileID, credentials, folder); });
    QList<AppModel::Cleanup> cachesOfMerged = localCleanups(catalog, epg, vod);

    // Sign-out stops the profile's imports before its data goes; the factory that runs them
    // is made below, so the model reaches it through this slot.
    const auto factorySlot = std::make_shared<std::shared_ptr<const SessionFactory>>();
    const UserDefaults defaults = options.defaults;
    ProfileMerging merging;
    // Each function keeps its copy of the maintenance object while the task it started waits.
    merging.planned = [maintenance]() mutable { return maintenance.plannedProfileMerges(); };
    merging.merge = [maintenance, settings] {
        return mergeProfiles([maintenance]() mutable { return maintenance.mergeDuplicateProfiles(); }, settings);
    };
    environment->m_appModel = std::make_unique<AppModel>(
        profiles, activeProfile, credentials, std::move(profileCleanups), std::move(cachesOfMerged),
        [maintenance, profiles, catalog, vod, defaults] {
            return prepareData([maintenance]() mutable { return maintenance.migrateLegacyChannelKeys(); }, profiles,
                catalog, vod, defaults);
        },
        std::move(merging),
        [factorySlot](QUuid profileID) {
            if (*factorySlot)
                (*factorySlot)->stopImports(profileID);
        });

    const std::function<std::shared_ptr<HTTPClient>()> makeHTTPClient = options.platform.makeHTTPClient;
    // The sign-in check and the sessions share it: the playlist checked at sign-in is the one the
    // profile's first load reads.
    if (!options.platform.playlistDownloads)
        options.platform.playlistDownloads = M3UPlaylistDownloads::create(options.platform.download, clock);
    const std::shared_ptr<M3UPlaylistDownloads> playlists = options.platform.playlistDownloads;
    const QPointer<AppModel> appModel(environment->m_appModel.get());
    environment->m_loginModel = std::make_unique<LoginViewModel>(
        [makeHTTPClient](XtreamCredentials entered) -> std::shared_ptr<XtreamAuthenticating> {
            std::shared_ptr<HTTPClient> http
                = makeHTTPClient ? makeHTTPClient() : std::make_shared<URLSessionHTTPClient>(kPortalTimeout);
            return std::make_shared<XtreamClient>(std::move(entered), std::move(http));
        },
        credentials, profiles, [playlists](Url address) { return readPlaylistHeader(std::move(address), playlists); },
        [folder](Url picked) { return importPlaylistFile(picked, folder); },
        [appModel](Profile profile) {
            if (appModel)
                appModel->activate(profile);
        });

    SessionDependencies dependencies = std::move(options.platform);
    if (!dependencies.playlistIndexes) {
        environment->m_playlistIndexes = std::make_unique<M3UVODIndexRegistry>();
        dependencies.playlistIndexes = environment->m_playlistIndexes.get();
    }
    dependencies.vod = vod;
    dependencies.credentials = credentials;
    dependencies.settings = settings;
    dependencies.pinStore = std::make_shared<KeychainPINStore>(options.parentalService, parentalAccount());
    dependencies.catalog = catalog;
    dependencies.profiles = profiles;
    dependencies.epg = epg;
    dependencies.progress = progress;
    dependencies.organization = organization;
    dependencies.sync = environment->m_sync;
    dependencies.defaults = options.defaults;
    environment->m_factory = std::make_shared<const SessionFactory>(std::move(dependencies));
    *factorySlot = environment->m_factory;

    const std::shared_ptr<const SessionFactory> factory = environment->m_factory;
    environment->m_makeSession = [factory](const Profile &profile) { return factory->makeSession(profile); };
    return environment;
}

QString AppEnvironment::failureText(const std::exception_ptr &failure)
{
    QString message = AppError::genericMessage();
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppError &error) {
        message = error.userMessage();
    } catch (...) { }
    return QCoreApplication::translate("AppEnvironment", "Der Speicher konnte nicht geöffnet werden: ") + message;
}

QString AppEnvironment::failureAdvice(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const StoreError &error) {
        if (error.errorCase() == StoreError::Case::newerSchema)
            return QCoreApplication::translate("AppEnvironment",
                "Installiere die neueste Version von Ondivo+ und starte es damit. Eine ältere Version "
                "verändert diese Daten nicht.");
    } catch (...) { }
    return QCoreApplication::translate("AppEnvironment",
        "Beende Ondivo+ und starte es erneut. Hilft das nicht, gib auf dem Datenträger Platz frei und "
        "prüfe, ob dein Benutzerkonto in den Datenordner von Ondivo+ schreiben darf.");
}

QString AppEnvironment::playlistsFolder(const QString &dataFolder)
{
    const QString base = dataFolder.isEmpty() ? StoreContainer::defaultFolder() : dataFolder;
    return QDir(base).filePath(PlaylistFileImport::folderName());
}

QList<AppModel::Cleanup> AppEnvironment::cleanups(std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod,
    std::shared_ptr<ProgressRepository> progress, std::shared_ptr<OrganizationRepository> organization,
    AppModel::Cleanup removeImportedPlaylist)
{
    QList<AppModel::Cleanup> actions = localCleanups(std::move(catalog), std::move(epg), std::move(vod));
    actions.append([progress](QUuid profileID) { return progress->clearProgress(profileID); });
    actions.append([organization](QUuid profileID) { return organization->deleteAll(profileID); });
    actions.append(std::move(removeImportedPlaylist));
    return actions;
}

QList<AppModel::Cleanup> AppEnvironment::localCleanups(
    std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGRepository> epg, std::shared_ptr<VODRepository> vod)
{
    return {
        [catalog](QUuid profileID) { return catalog->deleteAll(profileID); },
        [epg](QUuid profileID) { return epg->deleteAll(profileID); },
        [vod](QUuid profileID) { return vod->deleteAll(profileID); },
    };
}

QCoro::Task<> AppEnvironment::prepareData(std::function<QCoro::Task<bool>()> migrateLegacyChannelKeys,
    std::shared_ptr<ProfileRepository> profiles, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<VODRepository> vod, UserDefaults defaults)
{
    try {
        co_await migrateLegacyChannelKeys();
    } catch (...) {
        logMigrationFailure();
        co_return;
    }
    if (contentIDVersion(defaults) > 1)
        co_return;

    QList<Profile> stored;
    try {
        stored = co_await profiles->profiles();
    } catch (...) {
        logMigrationFailure();
        co_return;
    }
    // The caches of playlist profiles were keyed by the old content identity. The version is
    // written only after every one of them is cleared, so an interrupted pass runs again in full.
    for (const Profile &profile : std::as_const(stored)) {
        if (profile.kind != ProfileKind::m3u)
            continue;
        try {
            co_await catalog->deleteAll(profile.id);
            co_await vod->deleteAll(profile.id);
        } catch (...) {
            logMigrationFailure();
            co_return;
        }
    }
    const std::unique_ptr<QSettings> stores = defaults.open();
    stores->setValue(contentIDVersionKey(), kContentIDVersion);
    stores->sync();
}

int AppEnvironment::contentIDVersion(const UserDefaults &defaults)
{
    const QVariant stored = defaults.open()->value(contentIDVersionKey());
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return versionNumber(stored.toLongLong());
    case QMetaType::QString:
        // A defaults file gives a written integer back as its text.
        if (const std::optional<qint64> number = Text::strictInteger(stored.toString()))
            return versionNumber(*number);
        return 0;
    default:
        return 0;
    }
}

QCoro::Task<QHash<QUuid, QUuid>> AppEnvironment::mergeProfiles(
    std::function<QCoro::Task<ProfileMergeResult>()> merge, QPointer<SettingsModel> settings)
{
    const ProfileMergeResult result = co_await merge();
    if (!result.changedLockedGroups() || !settings)
        co_return result.plan;
    // The model's copy still holds the locks under the removed profiles; saved as it is, it
    // would undo the move. A copy that waits to be saved carries the user's newer changes and
    // takes the move itself; otherwise the stored document is read again.
    if (settings->hasPendingSave()) {
        const QHash<QUuid, QUuid> plan = result.plan;
        settings->update([&plan](AppSettings &changed) { moveLocks(changed, plan); });
    } else {
        co_await settings->load();
    }
    co_return result.plan;
}

Url AppEnvironment::importPlaylistFile(const Url &picked, const QString &dataFolder)
{
    return PlaylistFileImport::copy(picked, playlistsFolder(dataFolder));
}

QCoro::Task<> AppEnvironment::removeImportedPlaylist(
    QUuid profileID, std::shared_ptr<CredentialStore> credentials, QString dataFolder)
{
    const std::optional<SourceCredentials> stored = credentials->loadCredentials(profileID);
    if (!stored)
        co_return;
    const std::optional<Url> address = stored->playlistURL();
    if (!address)
        co_return;
    const QString file = removablePlaylistFile(*address, dataFolder);
    if (file.isEmpty())
        co_return;
    QFile copy(file);
    if (!copy.remove())
        throw FileError(FileError::Operation::write, file, copy.error(), copy.errorString());
}

QString AppEnvironment::removablePlaylistFile(const Url &address, const QString &dataFolder)
{
    if (!address.isLocalFile())
        return QString();
    // The address comes from the keychain, which other programs of the user can write: only a
    // copy the import made, in the program's own folder, may go.
    const QString file = QFileInfo(address.toLocalFile()).canonicalFilePath();
    const QString folder = QFileInfo(playlistsFolder(dataFolder)).canonicalFilePath();
    if (file.isEmpty() || folder.isEmpty())
        return QString();
    const QFileInfo resolved(file);
    if (resolved.absolutePath() != folder || !resolved.isFile())
        return QString();
    static const QRegularExpression importedName(
        QStringLiteral("\\A[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.m3u\\z"));
    if (!importedName.match(resolved.fileName()).hasMatch())
        return QString();
    return file;
}
