#include "UI/Home/HomePageModel.h"
#include "UI/Parental/ParentalControl.h"
#include "gallery/GalleryShots.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/HomeSessionFixture.h"

#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QQuickItem>

namespace {

// Keeps a profile's fixture until the gallery ends.
class FixtureKeeper : public QObject
{
public:
    FixtureKeeper(std::unique_ptr<HomeSessionFixture> fixture, QObject *parent)
        : QObject(parent)
        , fixture(std::move(fixture))
    { }

    std::unique_ptr<HomeSessionFixture> fixture;
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A poster: a diagonal wash in the name's own colour with a pale sun, as artwork tends to look.
QImage poster(const QString &name, QSize size)
{
    const int hue = int(qHash(name) % 360);
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wash(0, 0, size.width(), size.height());
    wash.setColorAt(0, QColor::fromHsv(hue, 120, 200));
    wash.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 60));
    painter.fillRect(image.rect(), wash);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 220, 90));
    painter.drawEllipse(QPointF(size.width() * 0.7, size.height() * 0.3), size.width() * 0.22, size.width() * 0.22);
    painter.setBrush(QColor(0, 0, 0, 70));
    painter.drawRect(QRectF(0, size.height() * 0.62, size.width(), size.height() * 0.38));
    return image;
}

// A logo: the channel's initials in white on a badge of its own colour, on transparency.
QImage logo(const QString &name)
{
    const int hue = int(qHash(name) % 360);
    QImage image(240, 120, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(hue, 190, 200));
    painter.drawRoundedRect(QRectF(8, 14, 224, 92), 22, 22);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(54);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRectF(8, 14, 224, 92), Qt::AlignCenter, name.left(4).toUpper());
    return image;
}

QVariantMap homePage(GalleryFixtures &fixtures, bool filled, bool isLibrary)
{
    LoopbackHttpServer &server = fixtures.server;
    auto artwork = [&server](const QString &name) -> std::optional<Url> {
        const QString path = QLatin1Char('/') + name + QStringLiteral(".png");
        const QString key = name.section(QLatin1Char('/'), 1);
        server.route(
            path, { .body = png(name.startsWith(QStringLiteral("logo/")) ? logo(key) : poster(key, QSize(400, 600))) });
        return Url::parse(server.url(path).toString());
    };
    auto fixture = std::make_unique<HomeSessionFixture>(filled, fixtures.clock, artwork);
    QVariantMap properties = fixture->pageProperties(isLibrary);
    new FixtureKeeper(std::move(fixture), &fixtures.keeper);
    return properties;
}

HomePageModel *contentOf(ScreenScene &scene)
{
    HomePageModel *content = scene.root()->property("content").value<HomePageModel *>();
    ScreenScene::waitFor([content] { return content->rows()->count() > 0 || content->isEmpty(); });
    return content;
}

// Time for the pictures and the guide's now and next to arrive.
void settle(ScreenScene &)
{
    ScreenScene::waitFor([] { return false; }, 400);
}

void heroSlide(ScreenScene &scene, int index)
{
    contentOf(scene)->setFeaturedIndex(index);
    settle(scene);
    if (QQuickItem *action = scene.find(QStringLiteral("heroSlide%1").arg(index)))
        action->forceActiveFocus(Qt::TabFocusReason);
}

// Locks the titles to continue and every live group but the last channel's: one slide is left.
void oneSlide(ScreenScene &scene)
{
    ParentalControl *parental = scene.root()->property("parental").value<ParentalControl *>();
    parental->setPIN(QStringLiteral("2468"));
    for (const auto &[area, group] : { std::pair { GroupArea::movie, "Drama" }, { GroupArea::series, "Drama" },
             { GroupArea::live, "Sport" }, { GroupArea::live, "Kinder" }, { GroupArea::live, "Filme" } })
        parental->setLocked(true, area, QString::fromLatin1(group));
    settle(scene);
}

// The first shown item whose objectName starts with the prefix, below the item.
QQuickItem *firstNamed(QQuickItem *under, const QString &prefix)
{
    if (!under || !under->isVisible())
        return nullptr;
    if (under->objectName().startsWith(prefix))
        return under;
    for (QQuickItem *child : under->childItems()) {
        if (QQuickItem *found = firstNamed(child, prefix))
            return found;
    }
    return nullptr;
}

// Clicks what the start page shows under that name, as the user would, and lets the page that
// opens slide in and load.
std::function<void(ScreenScene &)> opened(const QString &prefix)
{
    return [prefix](ScreenScene &scene) {
        contentOf(scene);
        QQuickItem *target = nullptr;
        ScreenScene::waitFor([&] { return (target = firstNamed(scene.root(), prefix)) != nullptr; });
        if (!target)
            return;
        // Focus scrolls the page to it; a row far down is opened with Return.
        target->forceActiveFocus(Qt::TabFocusReason);
        ScreenScene::waitFor([] { return false; }, 600);
        const QPointF middle = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        if (QRectF(QPointF(), scene.window()->size()).contains(middle))
            scene.click(target);
        else
            scene.press(Qt::Key_Return);
        ScreenScene::waitFor([] { return false; }, 1200);
    };
}

}

QList<GalleryShot> homeShots()
{
    return {
        { QStringLiteral("home"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, false); }, settle },
        { QStringLiteral("home-new-profile"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, false, false); }, settle },
        { QStringLiteral("library"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, true); }, settle },
        { QStringLiteral("library-new-profile"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, false, true); }, settle },
        { QStringLiteral("home-hero-one"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, false); }, oneSlide },
        { QStringLiteral("home-category-page"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, false); },
            opened(QStringLiteral("category:Nachrichten")) },
        { QStringLiteral("home-movie-page"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, false); },
            opened(QStringLiteral("poster:")) },
        { QStringLiteral("home-hero-five"), QStringLiteral("HomeShot"),
            [](GalleryFixtures &fixtures) { return homePage(fixtures, true, false); },
            [](ScreenScene &scene) { heroSlide(scene, 3); } },
    };
}
