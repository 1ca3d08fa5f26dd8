#include "gallery/GalleryShots.h"

#include "UI/Theme/SymbolTable.h"
#include "tests/support/screens/ScreenScene.h"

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
    };
}
