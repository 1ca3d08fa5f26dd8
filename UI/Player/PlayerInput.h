#pragma once

#include "UI/Player/LiveKeys.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QKeyEvent;

// The key and hover map both players share. Attached to a player's root item, it makes the item
// take the keyboard focus as soon as it shows, so keys reach the player without a click, and turns
// keys and pointer movement into the player's actions.
//
// The live player hands it its LiveKeys; the movie player hands it none, which turns the Left and
// Right arrows into 10-second jumps and every other key but Up and Down off. A handled key runs its
// action and then reveal, and goes no further; an ignored key runs nothing and goes on to the
// enclosing items (for Escape in the movie player: the cover's exit). Modifier keys play no part.
//
// A screen written in QML sets `live` and listens to the signals; C++ hands the actions to bind().
// Main thread only.
class PlayerInput : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool live READ isLive WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(bool isFocused READ isFocused NOTIFY isFocusedChanged)

public:
    // The jump of the Left and Right arrows in the movie player, seconds.
    static constexpr int kSeekStep = 10;

    explicit PlayerInput(QObject *parent = nullptr);
    ~PlayerInput() override;

    // live absent: the movie player's map. seek gets the jump in whole seconds; reveal shows the
    // control bar.
    void bind(std::optional<LiveKeys> live, std::function<void(int)> seek, std::function<void()> reveal);

    QQuickItem *target() const { return m_target; }
    // The player's root item: made focusable, given the focus when shown, its keys and hover read.
    void setTarget(QQuickItem *target);
    bool isLive() const { return m_isLive; }
    void setLive(bool live);
    bool isFocused() const { return m_isFocused; }

    // True when the key is handled (its action and reveal have run), false when it goes on.
    bool handleKey(const QKeyEvent &event);
    // Every pointer movement over the player, and its leaving it.
    void handleHover();

Q_SIGNALS:
    void targetChanged();
    void liveChanged();
    void isFocusedChanged();

    void changeChannel(int step);
    void changeGroup(int step);
    void digit(int value);
    void commit();
    void escape();
    void recall();
    void showList();
    void showInfo();
    void seek(int seconds);
    void reveal();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleLiveKey(const QKeyEvent &event);
    bool handleMovieKey(const QKeyEvent &event);
    void step(const LiveKeys::Step LiveKeys::*action, void (PlayerInput::*signal)(int), int value);
    void act(const LiveKeys::Action LiveKeys::*action, void (PlayerInput::*signal)());
    void revealBar();
    void focusTarget();
    void setFocused(bool focused);

    QPointer<QQuickItem> m_target;
    bool m_isLive = false;
    bool m_isFocused = false;
    std::optional<LiveKeys> m_live;
    std::function<void(int)> m_seek;
    std::function<void()> m_reveal;
    QMetaObject::Connection m_visibleConnection;
    QMetaObject::Connection m_focusConnection;
};
