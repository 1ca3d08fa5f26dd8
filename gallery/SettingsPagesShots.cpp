#include "Data/Sync/StaticSyncMonitor.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/ProfileSession.h"
#include "gallery/GalleryShots.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QQuickItem>

// The settings pages, each alone in a frame of the settings sheet's size, over a session of the
// program's root object on fakes: two sources, the settings as a new installation has them.

namespace {

// The application model with its profiles and a session of the first one, with the sync monitor
// a shot asks for; kept until the gallery ends.
class PagesFixture : public QObject
{
public:
    PagesFixture(GalleryFixtures &fixtures, std::shared_ptr<SyncMonitoring> sync)
        : QObject(&fixtures.keeper)
    {
        const QList<Profile> profiles { ShellFixture::profileNamed(QStringLiteral("Zuhause")),
            ShellFixture::profileNamed(QStringLiteral("Ferienwohnung")) };
        shell = std::make_unique<ShellFixture>(profiles, fixtures.clock);
        shell->appModel->setProfiles(profiles);
        SessionDependencies dependencies = shell->factory->dependencies();
        dependencies.sync = std::move(sync);
        factory = std::make_unique<SessionFactory>(std::move(dependencies));
        session = factory->makeSession(profiles.constFirst());
    }

    QVariantMap properties(const QString &page) const
    {
        return { { QStringLiteral("settings"), QVariant::fromValue<QObject *>(shell->settings.get()) },
            { QStringLiteral("session"), QVariant::fromValue<QObject *>(session.get()) },
            { QStringLiteral("appModel"), QVariant::fromValue<QObject *>(shell->appModel.get()) },
            { QStringLiteral("page"), page } };
    }

    std::unique_ptr<ShellFixture> shell;
    std::unique_ptr<SessionFactory> factory;
    std::unique_ptr<ProfileSession> session;
};

QVariantMap page(GalleryFixtures &fixtures, const QString &name, std::shared_ptr<SyncMonitoring> sync = nullptr)
{
    auto *fixture = new PagesFixture(fixtures, sync ? std::move(sync) : std::make_shared<FakeSyncMonitor>());
    return fixture->properties(name);
}

// The guide page over an offset between the steps, as another device may have stored it.
QVariantMap guidePage(GalleryFixtures &fixtures)
{
    QVariantMap properties = page(fixtures, QStringLiteral("GuidePage"));
    properties.value(QStringLiteral("settings")).value<SettingsModel *>()->setEpgOffsetMinutes(90);
    return properties;
}

void waitForFocus(ScreenScene &scene)
{
    ScreenScene::waitFor([&] { return !scene.focusName().isEmpty(); }, 2000);
}

// Return on the named picker row opens its list on the checked row.
std::function<void(ScreenScene &)> openPicker(const QString &row)
{
    return [row](ScreenScene &scene) {
        if (QQuickItem *item = scene.find(row)) {
            item->forceActiveFocus(Qt::TabFocusReason);
            scene.press(Qt::Key_Return);
            ScreenScene::waitFor([&] { return scene.focusName().startsWith(QStringLiteral("choice")); }, 2000);
        }
    };
}

GalleryShot pageShot(
    const QString &name, const QString &page, std::function<void(ScreenScene &)> prepare = waitForFocus)
{
    return { name, QStringLiteral("SettingsPageShot"),
        [page](GalleryFixtures &fixtures) { return ::page(fixtures, page); }, std::move(prepare) };
}

}

QList<GalleryShot> settingsPagesShots()
{
    QList<GalleryShot> shots {
        pageShot(QStringLiteral("settings-sources"), QStringLiteral("SourcesPage")),
        pageShot(QStringLiteral("settings-lists"), QStringLiteral("ListsPage")),
        // "Favoriten & Ordner" pushed: one title, the bar's.
        pageShot(QStringLiteral("settings-lists-organization"), QStringLiteral("ListsPage"),
            [](ScreenScene &scene) {
                if (QQuickItem *link = scene.find(QStringLiteral("organizationLink"))) {
                    link->forceActiveFocus(Qt::TabFocusReason);
                    scene.press(Qt::Key_Return);
                    ScreenScene::waitFor([&] { return scene.find(QStringLiteral("organizationSettings")); }, 2000);
                }
            }),
        pageShot(QStringLiteral("settings-parental"), QStringLiteral("ParentalPage")),
        pageShot(QStringLiteral("settings-appearance"), QStringLiteral("AppearancePage")),
        pageShot(QStringLiteral("settings-playback"), QStringLiteral("PlaybackPage")),
        pageShot(QStringLiteral("settings-playback-buffer"), QStringLiteral("PlaybackPage"),
            openPicker(QStringLiteral("bufferRow"))),
        { QStringLiteral("settings-guide"), QStringLiteral("SettingsPageShot"), guidePage, waitForFocus },
        { QStringLiteral("settings-guide-offset"), QStringLiteral("SettingsPageShot"), guidePage,
            openPicker(QStringLiteral("offsetRow")) },
        { QStringLiteral("settings-data"), QStringLiteral("SettingsPageShot"),
            [](GalleryFixtures &fixtures) {
                QVariantMap properties = page(fixtures, QStringLiteral("DataPage"));
                properties.insert(QStringLiteral("isClearing"), true);
                return properties;
            },
            waitForFocus },
        // What this platform's monitor reports: nothing is mirrored, so no switch.
        { QStringLiteral("settings-sync"), QStringLiteral("SettingsPageShot"),
            [](GalleryFixtures &fixtures) {
                return page(fixtures, QStringLiteral("SyncPage"),
                    std::make_shared<StaticSyncMonitor>(SyncStatus::unavailable()));
            },
            waitForFocus },
        { QStringLiteral("settings-sync-failed"), QStringLiteral("SettingsPageShot"),
            [](GalleryFixtures &fixtures) {
                return page(fixtures, QStringLiteral("SyncPage"),
                    std::make_shared<FakeSyncMonitor>(SyncStatus::failed(
                        SyncProblem::other(QStringLiteral("Der Abgleich wurde vom Server abgelehnt (Fehler 503).")))));
            },
            waitForFocus },
    };
    // The size of a common laptop's window as well, where the sheet is neither small nor whole.
    for (GalleryShot &shot : shots)
        shot.extraSizes = { QSize(1600, 950) };
    return shots;
}
