#include "gallery/GalleryShots.h"

#include "UI/Theme/SymbolTable.h"
#include "tests/support/screens/ScreenScene.h"

#include <QBuffer>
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
    };
}
