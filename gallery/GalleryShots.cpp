#include "gallery/GalleryShots.h"

#include "UI/Organization/OrganizationModel.h"
#include "UI/Theme/SymbolTable.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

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

// A channel logo served by the loopback server: white lettering on transparency, as logos come.
QVariantMap channelTiles(GalleryFixtures &fixtures)
{
    QImage logo(240, 96, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xFC, 0x5F, 0x39));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(4, 8, 80, 80));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(100, 28, 136, 40), 8, 8);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    fixtures.server.route(QStringLiteral("/logo/kanal-eins.png"), { .body = png });
    return { { QStringLiteral("logoURL"), fixtures.server.url(QStringLiteral("/logo/kanal-eins.png")).toString() },
        { QStringLiteral("now"), QVariant::fromValue<QObject *>(&fixtures.now) } };
}

// One profile's organization over fakes: a channel with its provider's name and three folders.
// The model stays until the gallery ends; each picture gets its own.
QVariantMap organization(GalleryFixtures &)
{
    Profile profile;
    profile.id = QUuid(QStringLiteral("{6f1c2a4e-0b7d-4c59-9a51-2d8e3f4b6a10}"));
    profile.name = QStringLiteral("Zuhause");
    Channel channel = RecordBuilders::channel(QStringLiteral("srf1"), QStringLiteral("Sport"));
    channel.name = QStringLiteral("Das Erste");
    auto catalog = std::make_shared<FakeCatalogRepository>();
    awaitTask(catalog->importChannels(profile.id, FakeStreams::of(QList<Channel> { channel })));
    auto store = std::make_shared<FakeOrganizationRepository>();
    for (const QString &name :
        { QStringLiteral("Kinder"), QStringLiteral("Sport & Spiel"), QStringLiteral("Abends") }) {
        ChannelFolder folder;
        folder.id = QUuid::createUuid();
        folder.name = name;
        awaitTask(store->saveFolder(folder, profile.id));
    }
    auto *model = new OrganizationModel(profile, store, catalog);
    model->setParent(QCoreApplication::instance());
    awaitTask(model->reload());
    return { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(model) } };
}

QQuickItem *menuItemAt(QObject *menu, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// The Menu key on the focused item opens its menu named "menu".
void openMenu(ScreenScene &scene)
{
    focusAndHover(scene);
    scene.press(Qt::Key_Menu);
    QObject *menu = scene.findObject(QStringLiteral("menu"));
    ScreenScene::waitFor([&] { return menu && menu->property("opened").toBool(); });
}

// The menu as above, then down to its submenu and right into it, as the keyboard reaches it.
void openSubmenu(ScreenScene &scene)
{
    openMenu(scene);
    QObject *menu = scene.findObject(QStringLiteral("menu"));
    if (!menu)
        return;
    for (int step = 0; step < 8; ++step) {
        scene.press(Qt::Key_Down);
        QQuickItem *current = menuItemAt(menu, menu->property("currentIndex").toInt());
        if (auto *submenu = current ? current->property("subMenu").value<QObject *>() : nullptr) {
            scene.press(Qt::Key_Right);
            ScreenScene::waitFor([&] { return submenu->property("opened").toBool(); });
            return;
        }
    }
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
        { QStringLiteral("channel-tiles"), QStringLiteral("ChannelTilesShot"), channelTiles, focusAndHover },
        { QStringLiteral("channel-menu"), QStringLiteral("ChannelMenuShot"), organization, openSubmenu },
        { QStringLiteral("group-menu"), QStringLiteral("GroupMenuShot"), organization, openMenu },
        { QStringLiteral("name-sheet"), QStringLiteral("NameSheetShot"), organization, nothing },
    };
}
