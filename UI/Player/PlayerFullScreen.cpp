/*
 * Switches a window's full-screen state for the player cover and remembers in one process-wide
 * flag whether the cover did it. Entering sets the flag only if the window was not yet full
 * screen; leaving consumes the flag.
 */
#include "UI/Player/PlayerFullScreen.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

// Process-wide on purpose: one window, one cover.
bool enteredForCover = false;

} // namespace

PlayerFullScreen::PlayerFullScreen(QObject *parent)
    : QObject(parent)
{ }

bool PlayerFullScreen::hasEntered()
{
    return enteredForCover;
}

void PlayerFullScreen::setFullScreen(bool on)
{
    QWindow *target = window();
    if (!target)
        return;
    const bool isFullScreen = target->windowStates().testFlag(Qt::WindowFullScreen);
    if (on) {
        if (isFullScreen)
            return;
        enteredForCover = true;
        toggle(target);
        return;
    }
    // Cleared even if the window has left full screen meanwhile, so a later off call cannot undo a
    // full screen the user chose.
    const bool entered = enteredForCover;
    enteredForCover = false;
    if (entered && isFullScreen)
        toggle(target);
}

QWindow *PlayerFullScreen::window()
{
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return windows.isEmpty() ? nullptr : windows.first();
}

void PlayerFullScreen::toggle(QWindow *window)
{
    // Flips the one bit, so a maximized window keeps that state.
    window->setWindowStates(window->windowStates() ^ Qt::WindowFullScreen);
}
