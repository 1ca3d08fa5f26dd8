#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QWindow;

// Full screen for the player cover. The process remembers whether the cover put the window into
// full screen, so closing the cover leaves full screen only then: a window the user had made full
// screen before stays so, and one the user has already left full screen by hand is not put back.
// Main thread only.
class PlayerFullScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PlayerFullScreen(QObject *parent = nullptr);

    // True enters full screen for the cover, false leaves it again if the cover entered it. Acts on
    // the focused window, else the first window; without a window nothing happens.
    Q_INVOKABLE static void setFullScreen(bool on);

    // Whether the cover entered full screen and has not left it since.
    static bool hasEntered();

private:
    static QWindow *window();
    static void toggle(QWindow *window);
};
