/*
 * Wires an AppShell with its models to in-memory fakes, with one clock for all that tell time. The
 * constructor builds from the bottom up: stored profiles, settings and app model, then the session
 * factory with its stores, then login, backup and the shell, which hold raw pointers to the
 * earlier objects. Sessions come from the factory, either through the shell or by a direct call.
 */
#include "tests/support/shell/ShellFixture.h"

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/App/ProfileSession.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/TaskWaiting.h"

ShellFixture::ShellFixture(QList<Profile> stored, std::shared_ptr<ManualClock> manualClock, QObject *parent)
    : QObject(parent)
    , clock(manualClock ? std::move(manualClock) : std::make_shared<ManualClock>())
{
    // Added before the AppModel is made, so it finds them from the start.
    for (const Profile &profile : stored)
        awaitTask(profiles->addProfile(profile));
    settings = std::make_unique<SettingsModel>(settingsStore, clock, 0.4);
    appModel = std::make_unique<AppModel>(
        profiles, activeProfile, credentials, QList<AppModel::Cleanup> {}, QList<AppModel::Cleanup> {},
        []() -> QCoro::Task<> { co_return; }, std::nullopt);

    SessionDependencies dependencies;
    dependencies.vod = std::make_shared<FakeVODRepository>(clock);
    dependencies.credentials = credentials;
    dependencies.settings = settings.get();
    dependencies.pinStore = std::make_shared<FakePINStore>();
    dependencies.catalog = std::make_shared<FakeCatalogRepository>(clock);
    dependencies.profiles = profiles;
    dependencies.epg = std::make_shared<FakeEPGRepository>(clock);
    dependencies.progress = std::make_shared<FakeProgressRepository>(clock);
    dependencies.organization = std::make_shared<FakeOrganizationRepository>();
    dependencies.sync = std::make_shared<FakeSyncMonitor>();
    dependencies.clock = clock;
    // Each call gives a new engine over two new fakes. The lambda holds its own share of the
    // clock, so it does not depend on this fixture.
    dependencies.makeEngine = [engineClock = clock] {
        return std::make_shared<HybridPlaybackEngine>(std::make_unique<FakePlaybackEngine>(engineClock),
            std::make_unique<FakePlaybackEngine>(engineClock), nullptr);
    };
    dependencies.makeShelf = []() -> std::shared_ptr<TopShelfPublishing> { return nullptr; };
    dependencies.defaults = defaults();
    // The local struct is moved from here; later code reads the stores through
    // factory->dependencies(), which gives the backup the same ones as the sessions.
    factory = std::make_unique<SessionFactory>(std::move(dependencies));

    // portal is read when the callback runs, so a test may set it after construction. The last
    // callback keeps a raw pointer to appModel.
    loginModel = std::make_unique<LoginViewModel>([this](XtreamCredentials) { return portal; }, credentials, profiles,
        [](Url) -> QCoro::Task<> { co_return; }, std::nullopt,
        [model = appModel.get()](Profile profile) { model->activate(profile); });
    backup = std::make_unique<BackupService>(
        settings.get(), profiles, factory->dependencies().organization, factory->dependencies().progress, clock);
    shell = std::make_unique<AppShell>(
        appModel.get(), settings.get(), loginModel.get(), backup.get(),
        [this](const Profile &profile) {
            ++sessionsMade;
            return factory->makeSession(profile);
        },
        clock, defaults());
}

ShellFixture::~ShellFixture()
{
    // The shell goes first, since its callback uses this object and its pointers lead to members
    // that must outlive it.
    shell.reset();
}

Profile ShellFixture::profileNamed(const QString &name)
{
    // A new random id each time: two calls with the same name give two different profiles.
    return Profile { QUuid::createUuid(), name, ProfileKind::xtream, std::nullopt };
}

UserDefaults ShellFixture::defaults() const
{
    // The same file on each call, so the sessions and the shell share their stored defaults.
    return UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
}
