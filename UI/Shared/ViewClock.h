#pragma once

#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The one "now" that views read, from the injected clock: it moves at every whole minute, for
// clock texts and progress bars, and at every whole second while at least one view shows a
// countdown (between holdSeconds and releaseSeconds). No view reads the system's clock.
class ViewClock : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program hands its views one clock.")
    // Seconds since 1970.
    Q_PROPERTY(double now READ now NOTIFY nowChanged)
    Q_PROPERTY(QDateTime dateTime READ dateTime NOTIFY nowChanged)
    Q_PROPERTY(bool ticksSeconds READ ticksSeconds NOTIFY ticksSecondsChanged)

public:
    explicit ViewClock(std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~ViewClock() override;

    double now() const { return m_now; }
    QDateTime dateTime() const;
    bool ticksSeconds() const { return m_secondHolders > 0; }

    // A countdown starts and ends; calls are counted, so several countdowns may overlap.
    Q_INVOKABLE void holdSeconds();
    Q_INVOKABLE void releaseSeconds();

Q_SIGNALS:
    void nowChanged();
    void ticksSecondsChanged();

private:
    static QCoro::Task<> tick(
        QPointer<ViewClock> self, std::shared_ptr<Clock> clock, double seconds, CancellationToken token);
    void refresh();
    void schedule();

    const std::shared_ptr<Clock> m_clock;
    double m_now = 0;
    int m_secondHolders = 0;
    std::optional<CancellationSource> m_next;
};
