#include "tests/support/screens/ScreenScene.h"

#include "UI/Theme/BrandFonts.h"
#include "UI/Theme/QtTranslations.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlComponent>
#include <QSet>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The program's faces, and Qt's own texts in the program's language, as the program sets them up.
void registerFontsOnce()
{
    static const bool registered = [] {
        QtTranslations::install(QLocale(QLocale::German, QLocale::Switzerland));
        BrandFonts::registerFonts(QStringLiteral(ONDIVO_FONT_DIR));
        QGuiApplication::setFont(QFont(QStringLiteral("Geist")));
        return true;
    }();
    Q_UNUSED(registered);
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace

ScreenScene::ScreenScene(QSize size)
    : m_engine(std::make_unique<QQmlEngine>())
    , m_window(std::make_unique<QQuickWindow>())
{
    registerFontsOnce();
    // The modules' qmldir files sit at the root of the resources, where the engine does not
    // look by itself; without them their QML files are no types.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_window->resize(size);
    m_window->setColor(Qt::black);
}

ScreenScene::~ScreenScene()
{
    delete m_root.data();
    m_window.reset();
}

QQuickItem *ScreenScene::load(const QString &uri, const QString &type, const QVariantMap &properties)
{
    return loadQml(QStringLiteral("import %1\n%2 {}\n").arg(uri, type).toUtf8(), properties);
}

QQuickItem *ScreenScene::loadQml(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/screen-scene.qml")));
    // Qt 6.4 crashes when a component with errors is asked for its required properties.
    if (!component.isReady()) {
        m_errors = component.errorString();
        return nullptr;
    }
    // In the window before it completes, so that a sheet may open from Component.onCompleted.
    QObject *created = component.beginCreate(m_engine->rootContext());
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        m_errors = component.errorString();
        delete created;
        return nullptr;
    }
    component.setInitialProperties(item, properties);
    delete m_root.data();
    m_root = item;
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParentItem(m_window->contentItem());
    item->setSize(m_window->size());
    component.completeCreate();
    if (component.isError()) {
        m_errors = component.errorString();
        return nullptr;
    }
    return show();
}

QQuickItem *ScreenScene::show()
{
    m_window->show();
    m_window->requestActivate();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        m_errors = QStringLiteral("the window was not shown");
    return m_root;
}

void ScreenScene::setAppearance(AppearanceMode mode)
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQml\nimport Ondivo.Theme\n"
                      "QtObject { required property int mode; Component.onCompleted: Theme.appearance = mode }\n",
        QUrl());
    std::unique_ptr<QObject> setter(
        component.createWithInitialProperties({ { QStringLiteral("mode"), int(mode.value()) } }));
    if (!setter)
        m_errors = component.errorString();
}

QObject *ScreenScene::findObject(const QString &objectName) const
{
    // Items made by a Repeater or a view have no QObject parent, so both trees are walked;
    // popups put their items into the window's overlay, outside the root's tree.
    QList<QObject *> pending { m_window->contentItem() };
    if (m_root)
        pending.append(m_root);
    QSet<QObject *> seen;
    while (!pending.isEmpty()) {
        QObject *next = pending.takeFirst();
        if (!next || seen.contains(next))
            continue;
        seen.insert(next);
        if (next->objectName() == objectName)
            return next;
        pending.append(next->children());
        if (auto *item = qobject_cast<QQuickItem *>(next)) {
            for (QQuickItem *child : item->childItems())
                pending.append(child);
        }
    }
    return nullptr;
}

QString ScreenScene::focusName() const
{
    const QQuickItem *focused = m_window->activeFocusItem();
    return focused ? focused->objectName() : QString();
}

bool ScreenScene::dropText(QQuickItem *item, const QString &text)
{
    QMimeData data;
    data.setText(text);
    const QPoint point = item->mapToScene(QPointF(item->width() / 2, item->height() / 4)).toPoint();
    QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &enter);
    QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &move);
    QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window.get(), &drop);
    return drop.isAccepted();
}

void ScreenScene::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
}

void ScreenScene::type(const QString &text)
{
    // Qt Test types strings only into widgets; a window gets one key event per character.
    for (const QChar character : text) {
        if (character == u'\b')
            QTest::keyClick(m_window.get(), Qt::Key_Backspace);
        else
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

void ScreenScene::click(QQuickItem *item, Qt::MouseButton button)
{
    // Laid out as the next frame draws it: a list or menu that has just changed moves its
    // items only when the window is polished, and a click at the old place misses.
    grab();
    QTest::mouseClick(m_window.get(), button, Qt::NoModifier, centreOf(item));
}

void ScreenScene::hover(QQuickItem *item)
{
    // From outside, so that the item sees the pointer enter.
    QTest::mouseMove(m_window.get(), QPoint(m_window->width() - 1, m_window->height() - 1));
    QTest::mouseMove(m_window.get(), centreOf(item));
}

bool ScreenScene::waitFor(const std::function<bool()> &condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents leaves deleteLater() to the loop that posted it; the program's own loop
        // runs those deletions too, and views going away (a Loader's old item) rely on them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qSleep(5);
    }
    return true;
}

QImage ScreenScene::grab()
{
    QCoreApplication::processEvents();
    return m_window->grabWindow();
}

int ScreenScene::middleSpread(const QImage &window)
{
    const QRect middle(window.width() / 4, window.height() / 3, window.width() / 2, window.height() / 3);
    const QColor first = window.pixelColor(middle.topLeft());
    int spread = 0;
    for (int y = middle.top(); y < middle.bottom(); y += 7) {
        for (int x = middle.left(); x < middle.right(); x += 7) {
            const QColor colour = window.pixelColor(x, y);
            spread = std::max(spread,
                std::abs(colour.red() - first.red()) + std::abs(colour.green() - first.green())
                    + std::abs(colour.blue() - first.blue()));
        }
    }
    return spread;
}

double ScreenScene::contrast(const QColor &one, const QColor &other)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double lighter = std::max(luminance(one), luminance(other));
    const double darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

QColor ScreenScene::capsuleFill(const QImage &window, const QQuickItem *button)
{
    const QRectF rect = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    return window.pixelColor(QPointF(rect.left() + rect.height() / 2, rect.top() + 4).toPoint());
}
