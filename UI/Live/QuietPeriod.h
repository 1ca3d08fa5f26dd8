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

// A wait for a quiet moment on the views' clock: elapsed() comes once `seconds` have passed
// since the last restart(), so that a view can hold back work until the reads it watches have
// stopped coming. Without a clock nothing runs. Main thread only.
class QuietPeriod : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewClock *clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    explicit QuietPeriod(QObject *parent = nullptr);
    ~QuietPeriod() override;

    ViewClock *clock() const { return m_clock; }
    void setClock(ViewClock *clock);
    double seconds() const { return m_seconds; }
    // Taken by the next restart.
    void setSeconds(double seconds);
    bool isRunning() const { return m_wait.has_value(); }

    // Starts the period again from now, dropping a wait under way.
    Q_INVOKABLE void restart();
    Q_INVOKABLE void stop();

Q_SIGNALS:
    void clockChanged();
    void secondsChanged();
    void isRunningChanged();
    void elapsed();

private:
    // Holds the object weakly: a view that goes while the wait runs takes it along.
    static QCoro::Task<> wait(
        QPointer<QuietPeriod> self, std::shared_ptr<Clock> clock, double seconds, CancellationToken token);
    void finish();

    QPointer<ViewClock> m_clock;
    double m_seconds = 0;
    std::optional<CancellationSource> m_wait;
};
