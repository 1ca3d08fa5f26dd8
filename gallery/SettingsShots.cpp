/*
 * Every picture comes from two functions: one builds an AppShell over a fixture, the other drives
 * the loaded window to the state to be shown. The shell reaches the scene as the root's "shell"
 * property, and the driving steps read it back from there; the folder for backup files travels on
 * the shell itself as a dynamic property. The steps build on one another: opening a tile first
 * opens the sheet, and the page shots first open a tile. The shot of a running export alone gets a
 * shell whose backup service is held up while it reads the profiles.
 */
#include "Core/Contracts/ProfileRepository.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/App/SettingsFlow.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTabModel.h"
#include "gallery/GalleryShots.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QCoro/QCoroTimer>
#include <QQuickItem>

#include <chrono>
#include <memory>

// The settings sheet in the real window, over two sources "Heim" (active) and "Büro": the hub,
// the backup page before, during and after a run, the confirmations and the about page.

namespace {

// Hands out the profile list only after a long wait, so that an export stays under way while
// the picture is taken.
class WaitingProfiles final : public ProfileRepository
{
public:
    // Wraps another repository; only the reading of the list is delayed, the other calls go
    // straight through.
    explicit WaitingProfiles(std::shared_ptr<ProfileRepository> inner)
        : m_inner(std::move(inner))
    { }

    QCoro::Task<QList<Profile>> profiles() override
    {
        // The wait suspends the coroutine and does not block the thread, so the window goes on
        // painting while the export hangs. Ten minutes has to outlast the taking of the picture.
        co_await QCoro::sleepFor(std::chrono::minutes(10));
        co_return co_await m_inner->profiles();
    }
    QCoro::Task<> addProfile(Profile profile) override { return m_inner->addProfile(std::move(profile)); }
    QCoro::Task<> deleteProfile(QUuid profileID) override { return m_inner->deleteProfile(profileID); }
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override
    {
        return m_inner->liveResumeState(profileID);
    }
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override
    {
        return m_inner->saveLiveResumeState(std::move(state), profileID);
    }

private:
    std::shared_ptr<ProfileRepository> m_inner;
};

// A root object whose backup service waits, over the models of the fixture it holds as its
// child: its members go before the fixture does.
struct WaitingShell : QObject
{
    using QObject::QObject;

    // Declared before the shell because members are destroyed in reverse order: the shell holds a
    // plain pointer to this service and has to go first.
    std::unique_ptr<BackupService> backup;
    std::unique_ptr<AppShell> shell;
};

// The keeper owns the waiting object and that owns the fixture, so both outlive this function.
// Without a waiting backup the waiting object is merely a parent and its two pointers stay null.
QVariantMap settingsShell(GalleryFixtures &fixtures, bool waitingBackup)
{
    auto *waiting = new WaitingShell(&fixtures.keeper);
    auto *fixture = new ShellFixture(
        { ShellFixture::profileNamed(QStringLiteral("Heim")), ShellFixture::profileNamed(QStringLiteral("Büro")) },
        fixtures.clock, waiting);
    AppShell *shell = fixture->shell.get();
    if (waitingBackup) {
        // The second service works on the fixture's own settings and stores; only its way to the
        // profiles differs.
        const SessionDependencies &stores = fixture->factory->dependencies();
        waiting->backup = std::make_unique<BackupService>(fixture->settings.get(),
            std::make_shared<WaitingProfiles>(fixture->profiles), stores.organization, stores.progress, fixtures.clock);
        // The session maker captures the fixture as a plain pointer, which holds because this
        // shell is destroyed before the fixture.
        waiting->shell = std::make_unique<AppShell>(
            fixture->appModel.get(), fixture->settings.get(), fixture->loginModel.get(), waiting->backup.get(),
            [fixture](const Profile &profile) { return fixture->factory->makeSession(profile); }, fixtures.clock,
            fixture->defaults());
        shell = waiting->shell.get();
    }
    // Where the shots write their backup file.
    shell->setProperty("backupFolder", fixture->folder.path());
    // Stored as an AppShell pointer, the type openSettings asks for when it reads the property
    // back.
    return { { QStringLiteral("shell"), QVariant::fromValue(shell) } };
}

QVariantMap settingsWindow(GalleryFixtures &fixtures)
{
    return settingsShell(fixtures, false);
}

QVariantMap settingsWindowExporting(GalleryFixtures &fixtures)
{
    return settingsShell(fixtures, true);
}

AppShell *openSettings(ScreenScene &scene)
{
    auto *shell = scene.root()->property("shell").value<AppShell *>();
    // The tab model may still be null when the scene starts, and the next step dereferences it.
    ScreenScene::waitFor([shell] { return shell->tabs() != nullptr; });
    shell->tabs()->openSettingsSheet();
    // Finding the grid is not enough: callers give it the focus and send keys, so it has to be
    // visible too.
    ScreenScene::waitFor([&scene] {
        const QQuickItem *grid = scene.find(QStringLiteral("settingsHubGrid"));
        return grid && grid->isVisible();
    });
    return shell;
}

// The hub's tile at `index` by keyboard: into the grid, onto the tile, Return.
AppShell *openTile(ScreenScene &scene, int index)
{
    AppShell *shell = openSettings(scene);
    QQuickItem *grid = scene.find(QStringLiteral("settingsHubGrid"));
    grid->forceActiveFocus(Qt::TabFocusReason);
    // The index is set after the focus and before Return, which opens the tile that is current at
    // that moment.
    grid->setProperty("currentIndex", index);
    scene.press(Qt::Key_Return);
    return shell;
}

// Export and restore both take the path from here, so the restore finds the file just written.
QString backupFile(AppShell *shell)
{
    return shell->property("backupFolder").toString() + QStringLiteral("/Ondivo+-Backup.json");
}

void hub(ScreenScene &scene)
{
    openSettings(scene);
    scene.find(QStringLiteral("settingsHubGrid"))->forceActiveFocus(Qt::TabFocusReason);
    // Focus goes to the grid and the pointer to a tile, so one picture shows both states.
    scene.hover(scene.find(QStringLiteral("settingsTile4")));
}

void backupPage(ScreenScene &scene)
{
    openTile(scene, 8);
}

void backupExporting(ScreenScene &scene)
{
    AppShell *shell = openTile(scene, 8);
    // No wait follows: the export is meant to be still running when the picture is taken. This
    // works only over settingsWindowExporting.
    shell->session()->settingsFlow()->exportBackup(shell->backup(), backupFile(shell));
}

void backupRestored(ScreenScene &scene)
{
    AppShell *shell = openTile(scene, 8);
    SettingsFlow *flow = shell->session()->settingsFlow();
    // The restore needs a real file, so an export runs first and has to be over before the restore
    // begins.
    flow->exportBackup(shell->backup(), backupFile(shell));
    ScreenScene::waitFor([shell] { return !shell->backup()->isBusy(); });
    flow->restoreBackup(shell->backup(), backupFile(shell));
    ScreenScene::waitFor([&scene] {
        const QQuickItem *alert = scene.find(QStringLiteral("backupAlert"));
        return alert && alert->isVisible();
    });
}

void removeSource(ScreenScene &scene)
{
    AppShell *shell = openTile(scene, 0);
    QObject *view = scene.findObject(QStringLiteral("settingsView"));
    const QList<Profile> profiles = shell->appModel()->profiles();
    // The view is given the name and ID directly, without a click on a row. The last profile is
    // "Büro", the one that is not active.
    view->setProperty("removalName", profiles.last().name);
    view->setProperty("removalID", profiles.last().id.toString(QUuid::WithoutBraces).toUpper());
}

void aboutPage(ScreenScene &scene)
{
    openTile(scene, 9);
}

void clearConfirmation(ScreenScene &scene)
{
    openTile(scene, 6);
    // Set on the view after its page has opened, in place of pressing the button that asks.
    scene.findObject(QStringLiteral("settingsView"))->setProperty("confirmsClearing", true);
}

} // namespace

QList<GalleryShot> settingsShots()
{
    const QString window = QStringLiteral("ShellShot");
    return {
        { QStringLiteral("settings-hub"), window, settingsWindow, hub, { QSize(1600, 950) } },
        { QStringLiteral("settings-backup"), window, settingsWindow, backupPage, { QSize(1600, 950) } },
        { QStringLiteral("settings-backup-exporting"), window, settingsWindowExporting, backupExporting },
        { QStringLiteral("settings-backup-restored"), window, settingsWindow, backupRestored },
        { QStringLiteral("settings-remove-source"), window, settingsWindow, removeSource },
        { QStringLiteral("settings-about"), window, settingsWindow, aboutPage, { QSize(1600, 950) } },
        { QStringLiteral("settings-clear-confirm"), window, settingsWindow, clearConfirmation },
    };
}
