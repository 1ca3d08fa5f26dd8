#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"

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

    // Shows the bar now and hides it once `delay` seconds pass without a newer reveal.
    Q_INVOKABLE void reveal(double delay = kDelay);

Q_SIGNALS:
    void isVisibleChanged();
    void isHeldChanged();

private:
    // Holds the model weakly: a closed player's model goes even while a delay runs.
    static QCoro::Task<> hideLater(
        QPointer<BarVisibility> self, std::shared_ptr<Clock> clock, double delay, CancellationToken token);
    void setVisible(bool visible);

    const std::shared_ptr<Clock> m_clock;
    bool m_isVisible = true;
    std::optional<CancellationSource> m_task;
    bool m_isHeld = false;
};
