#pragma once

#include "Core/Records/AppearanceMode.h"

#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QVariantMap>

#include <functional>
#include <memory>

// One screen in a window of its own: a component of a QML module (a style piece or a whole page)
// created with the properties a test or a gallery shot gives it (its models), shown at a chosen
// size, then driven with keys and the mouse and searched by objectName. The window is real: on
// the offscreen platform in tests, on a virtual X server for the gallery. The program's fonts
// are registered on first use.
class ScreenScene
{
public:
    explicit ScreenScene(QSize size = QSize(1280, 720));
    ~ScreenScene();
    ScreenScene(const ScreenScene &) = delete;
    ScreenScene &operator=(const ScreenScene &) = delete;

    // Creates `type` of module `uri` ("Ondivo.Shared", "Sheet") filling the window; null on a
    // failure, whose text errors() holds.
    QQuickItem *load(const QString &uri, const QString &type, const QVariantMap &properties = {});
    // Creates the root item of a QML text; for a test's own arrangement of components.
    QQuickItem *loadQml(const QByteArray &qml, const QVariantMap &properties = {});
    QString errors() const { return m_errors; }

    // Light, dark or the desktop's, for every view of the engine.
    void setAppearance(AppearanceMode mode);

    QQmlEngine &engine() { return *m_engine; }
    QQuickWindow *window() const { return m_window.get(); }
    QQuickItem *root() const { return m_root; }

    // The object of that name below the root or in the window's overlay (sheets, dialogs).
    template <class T = QQuickItem> T *find(const QString &objectName) const
    {
        return qobject_cast<T *>(findObject(objectName));
    }
    QObject *findObject(const QString &objectName) const;
    // The objectName of the item holding keyboard focus, empty when none.
    QString focusName() const;

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types the text into the item with keyboard focus, a key event per character; "\b" erases.
    void type(const QString &text);
    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton);
    void hover(QQuickItem *item);
    // A drag of plain text enters the item near its top, moves there and drops; whether the drop
    // was taken.
    bool dropText(QQuickItem *item, const QString &text);

    // Spins the event loop until `condition` holds; false when `milliseconds` pass first.
    static bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000);
    // The window as drawn, once a frame with everything loaded so far has been rendered.
    QImage grab();
    // How far the pixels of the middle of a grabbed window differ from its first one: 0 where a
    // picture area shows no video, well above for a test pattern.
    static int middleSpread(const QImage &window);
    // The contrast ratio of two colours by their relative luminance in sRGB, 1 to 21.
    static double contrast(const QColor &one, const QColor &other);
    // The fill of a capsule button as drawn in a grabbed window, read inside its left cap, away
    // from its label.
    static QColor capsuleFill(const QImage &window, const QQuickItem *button);

private:
    QQuickItem *show();

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_root;
    QString m_errors;
};
