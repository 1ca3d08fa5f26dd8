#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "UI/Shared/ViewClock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// Whether a player's control bar shows: every reveal shows it and restarts the wait after which it
// hides, so the bar goes one delay after the last activity. Each player screen owns one and makes
// it anew each time it opens, so a freshly opened player shows its bar. Main thread only.
class BarVisibility : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isVisible READ isVisible NOTIFY isVisibleChanged)
    Q_PROPERTY(bool isHeld READ isHeld WRITE setHeld NOTIFY isHeldChanged)
    // A screen made in QML runs its delays on the clock its root hands down; without one, on the
    // program's clock.
    Q_PROPERTY(ViewClock *clock READ viewClock WRITE setViewClock NOTIFY clockChanged)

public:
    // Seconds both players wait after the last activity.
    static constexpr double kDelay = 4;

    // On the program's clock: what a screen made in QML gets.
    explicit BarVisibility(QObject *parent = nullptr);
    explicit BarVisibility(std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~BarVisibility() override;

    bool isVisible() const { return m_isVisible; }
    bool isHeld() const { return m_isHeld; }
    // While held an elapsed delay leaves the bar shown.
    void setHeld(bool held);

    ViewClock *viewClock() const { return m_viewClock; }
    void setViewClock(ViewClock *clock);

    // Shows the bar now and hides it once `delay` seconds pass without a newer reveal.
    Q_INVOKABLE void reveal(double delay = kDelay);
    // Hides the bar now; a pending delay is dropped.
    Q_INVOKABLE void hide();

Q_SIGNALS:
    void isVisibleChanged();
    void isHeldChanged();
    void clockChanged();

private:
    // Holds the model weakly: a closed player's model goes even while a delay runs.
    static QCoro::Task<> hideLater(
        QPointer<BarVisibility> self, std::shared_ptr<Clock> clock, double delay, CancellationToken token);
    void setVisible(bool visible);

    std::shared_ptr<Clock> m_clock;
    QPointer<ViewClock> m_viewClock;
    bool m_isVisible = true;
    std::optional<CancellationSource> m_task;
    bool m_isHeld = false;
};
