/*
 * Checks how CachedImage changes between placeholder and picture, by loading from a loopback HTTP
 * server into a real window and reading pixels back. The server and the QML engine are set up once
 * and shared by the tests, while show() builds a new window and view at each call. The shared
 * ImageLoader is emptied before each test and each data row, so a picture loaded earlier cannot
 * answer for a later one.
 */
#include "UI/Shared/CachedImage.h"

#include "UI/Shared/ImageLoader.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/TaskWaiting.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Encodes a one-coloured picture in memory. PNG is lossless, so the tests can compare colours
// exactly.
QByteArray png(const QSize &size, const QColor &color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace

// The view in a real Qt Quick scene, drawn by the software renderer without a screen.
class CachedImageTest : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer m_server;
    QQmlEngine *m_engine = nullptr;

    // Members are destroyed in reverse order, so the root item goes before the window that shows
    // it. The picture belongs to the root and is only pointed at here.
    struct Scene
    {
        std::unique_ptr<QQuickWindow> window;
        std::unique_ptr<QObject> root;
        CachedImage *picture = nullptr;

        // Searched anew at each call, because the placeholder item comes and goes with the state
        // of the view; null means that none exists at the moment. The picture must not be null.
        QQuickItem *placeholder() const { return picture->findChild<QQuickItem *>(QStringLiteral("placeholder")); }
    };

    // Puts the view, 100 by 50, into a window of the same size, so window pixels are view pixels.
    // If the QML does not compile or create, the errors are printed and the picture stays null.
    Scene show(const QString &address)
    {
        QQmlComponent component(m_engine);
        component.setData(QStringLiteral(R"(
            import QtQuick
            import Ondivo.Shared
            Item {
                width: 100; height: 50
                CachedImage {
                    objectName: "picture"
                    anchors.fill: parent
                    maxPixel: 64
                    url: "%1"
                    placeholder: Component { Rectangle { objectName: "placeholder"; color: "blue" } }
                }
            })")
                              .arg(address)
                              .toUtf8(),
            QUrl());
        Scene scene;
        scene.root.reset(component.create());
        if (!scene.root) {
            qWarning() << component.errors();
            return scene;
        }
        scene.window = std::make_unique<QQuickWindow>();
        scene.window->resize(100, 50);
        // An item is drawn only below a window's content item. This sets the visual parent alone;
        // the scene still owns the root.
        qobject_cast<QQuickItem *>(scene.root.get())->setParentItem(scene.window->contentItem());
        scene.window->show();
        scene.picture = scene.root->findChild<CachedImage *>(QStringLiteral("picture"));
        return scene;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Moves the standard paths to test folders, so the user's own files there are left alone.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_server.listen());
        // At 200 by 100 the picture has the 2:1 shape of the view and fills it, so the middle
        // pixel is red.
        m_server.route(QStringLiteral("/logo/red.png"),
            { .headers = { { "Content-Type", "image/png" } }, .body = png(QSize(200, 100), Qt::red) });
        // Answered with the same default status as the red picture, so it is the decoding that
        // fails.
        m_server.route(QStringLiteral("/logo/broken.png"), { .body = QByteArray("<html>not an image</html>") });
        m_server.route(QStringLiteral("/logo/missing.png"), { .status = 404 });
        m_engine = new QQmlEngine(this);
    }

    void init() { awaitTask(ImageLoader::shared().clear()); }

    void showsThePlaceholderThenThePicture()
    {
        Scene scene = show(m_server.address(QStringLiteral("/logo/red.png")));
        QVERIFY(scene.picture);
        QVERIFY(!scene.picture->hasImage());
        QVERIFY(scene.placeholder());

        QTRY_VERIFY(scene.picture->hasImage());
        // Decoded at the size the caller chose, not the source's.
        QCOMPARE(scene.picture->imageSize(), QSize(64, 32));
        QTRY_VERIFY(!scene.placeholder());
        QTRY_COMPARE(scene.window->grabWindow().pixelColor(50, 25), QColor(Qt::red));
    }

    void aPictureInMemoryShowsAtOnceWithoutALoad()
    {
        const QString address = m_server.address(QStringLiteral("/logo/red.png"));
        {
            // The first view is destroyed at the end of this block, so the second cannot share
            // anything with a living one.
            Scene first = show(address);
            QTRY_VERIFY(first.picture->hasImage());
        }
        const qsizetype requests = m_server.requestCount();
        Scene second = show(address);
        // QVERIFY does not wait as QTRY_VERIFY does: the picture has to be there as soon as show()
        // returns.
        QVERIFY(second.picture->hasImage());
        QVERIFY(!second.placeholder());
        // Leaves a late request time to reach the server before the counts are compared.
        QTest::qWait(50);
        QCOMPARE(m_server.requestCount(), requests);
    }

    void roundedCornersClipThePictureAsShown();

    void failuresAndNoAddressShowThePlaceholder_data()
    {
        QTest::addColumn<QString>("next");
        QTest::newRow("not found") << QStringLiteral("/logo/missing.png");
        QTest::newRow("not an image") << QStringLiteral("/logo/broken.png");
        QTest::newRow("no address") << QString();
        QTest::newRow("a local file") << QStringLiteral("file:///etc/hostname");
    }

    void failuresAndNoAddressShowThePlaceholder()
    {
        QFETCH(QString, next);
        // Starting from a loaded picture makes the change visible: a view that kept the old one
        // would stay red.
        Scene scene = show(m_server.address(QStringLiteral("/logo/red.png")));
        QTRY_VERIFY(scene.picture->hasImage());
        // Paths with a slash belong to the test server; the empty address and the file address go
        // to the view as they are.
        const QString address = next.startsWith(QLatin1Char('/')) ? m_server.address(next) : next;
        scene.picture->setUrl(address);
        // The picture before stays until the new one is settled, then gives way.
        QTRY_VERIFY(!scene.picture->hasImage());
        QTRY_VERIFY(scene.placeholder());
        QTRY_COMPARE(scene.window->grabWindow().pixelColor(50, 25), QColor(Qt::blue));
    }
};

// The corners have to follow the size on screen. With radius 20 the corner circle is centred at
// (20, 20); the middle of pixel (1, 1) lies 18.5 away on both axes, about 26 in all, so the white
// behind shows. Pixel (98, 48) mirrors it, and (50, 1) lies on the straight part of the edge and
// stays red.
void CachedImageTest::roundedCornersClipThePictureAsShown()
{
    QQmlComponent component(m_engine);
    component.setData(QStringLiteral("import QtQuick\nimport Ondivo.Shared\n"
                                     "Rectangle { width: 100; height: 50; color: \"white\"\n"
                                     "    CachedImage { objectName: \"picture\"; anchors.fill: parent; maxPixel: 64;"
                                     " radius: 20; url: \"%1\" }\n}\n")
                          .arg(m_server.address(QStringLiteral("/logo/red.png")))
                          .toUtf8(),
        QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    QQuickWindow window;
    window.resize(100, 50);
    qobject_cast<QQuickItem *>(root.get())->setParentItem(window.contentItem());
    window.show();
    auto *picture = root->findChild<CachedImage *>(QStringLiteral("picture"));
    QTRY_VERIFY(picture->hasImage());
    QTRY_COMPARE(window.grabWindow().pixelColor(50, 25), QColor(Qt::red));
    const QImage shown = window.grabWindow();
    QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(98, 48), QColor(Qt::white));
    QCOMPARE(shown.pixelColor(50, 1), QColor(Qt::red));
}

QTEST_MAIN(CachedImageTest)
#include "CachedImageTest.moc"
