#include "gallery/GalleryShots.h"

#include "Data/Store/StoreError.h"
#include "TV/Composition/AppEnvironment.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Shell/TabCustomization.h"
#include "UI/Theme/SymbolTable.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

namespace {

QVariantMap none(GalleryFixtures &)
{
    return {};
}

// Keyboard focus on the item named "focused", the pointer over the one named "hovered".
void focusAndHover(ScreenScene &scene)
{
    if (auto *focused = scene.find(QStringLiteral("focused")))
        focused->forceActiveFocus(Qt::TabFocusReason);
    if (auto *hovered = scene.find(QStringLiteral("hovered")))
        scene.hover(hovered);
}

void nothing(ScreenScene &) { }

QVariantMap symbols(GalleryFixtures &)
{
    QStringList names = SymbolTable::shared().symbols();
    names.sort();
    return { { QStringLiteral("symbols"), names } };
}

QVariantMap storeFailure(GalleryFixtures &)
{
    const StoreError error(StoreError::Case::openFailed, QStringLiteral("UserData"), QStringLiteral("open"));
    return { { QStringLiteral("failureText"), AppEnvironment::failureText(std::make_exception_ptr(error)) } };
}

// A live portal profile over fake stores, in the window's root view.
QVariantMap liveShell(GalleryFixtures &fixtures)
{
    auto *fixture
        = new ShellFixture({ ShellFixture::profileNamed(QStringLiteral("Zuhause")) }, fixtures.clock, &fixtures.keeper);
    return { { QStringLiteral("shell"), QVariant::fromValue(fixture->shell.get()) } };
}

AppShell *shellOf(ScreenScene &scene)
{
    AppShell *shell = scene.root()->property("shell").value<AppShell *>();
    ScreenScene::waitFor([shell] { return shell->tabs() != nullptr; });
    return shell;
}

void sidebarForm(ScreenScene &scene)
{
    shellOf(scene)->customization()->setUsesSidebar(true);
}

void tabBarForm(ScreenScene &scene)
{
    shellOf(scene)->customization()->setUsesSidebar(false);
}

void settingsOverATab(ScreenScene &scene)
{
    AppShell *shell = shellOf(scene);
    shell->tabs()->setSelection(QStringLiteral("live"));
    shell->tabs()->openSettingsSheet();
}

} // namespace

QList<GalleryShot> galleryShots()
{
    return {
        { QStringLiteral("colours"), QStringLiteral("ColoursShot"), none, nothing },
        { QStringLiteral("text-styles"), QStringLiteral("TextStylesShot"), none, nothing },
        { QStringLiteral("primary-buttons"), QStringLiteral("PrimaryButtonsShot"), none, focusAndHover },
        { QStringLiteral("pill-buttons"), QStringLiteral("PillButtonsShot"), none, focusAndHover },
        { QStringLiteral("text-field"), QStringLiteral("TextFieldShot"), none, focusAndHover },
        { QStringLiteral("focus-ring"), QStringLiteral("FocusRingShot"), none, nothing },
        { QStringLiteral("icons"), QStringLiteral("IconsShot"), symbols, nothing },
        { QStringLiteral("sheet"), QStringLiteral("SheetShot"), none, nothing },
        { QStringLiteral("alert"), QStringLiteral("AlertShot"), none, nothing },
        { QStringLiteral("form"), QStringLiteral("FormShot"), none, focusAndHover },
        { QStringLiteral("splash"), QStringLiteral("SplashShot"), none, nothing },
        { QStringLiteral("store-failure"), QStringLiteral("StoreFailureShot"), storeFailure, nothing },
        { QStringLiteral("shell-sidebar"), QStringLiteral("ShellShot"), liveShell, sidebarForm },
        { QStringLiteral("shell-tab-bar"), QStringLiteral("ShellShot"), liveShell, tabBarForm },
        { QStringLiteral("shell-settings"), QStringLiteral("ShellShot"), liveShell, settingsOverATab },
    };
}
