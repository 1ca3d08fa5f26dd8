#pragma once

#include "Core/Records/SyncStatus.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The observable state of cloud mirroring of the user data. Lives on the main thread; screens
// that show the status follow statusChanged().
class SyncMonitoring : public QObject
{
    Q_OBJECT

public:
    // Remote data was imported; it carries nothing else.
    struct Change
    {
    };

    using QObject::QObject;
    ~SyncMonitoring() override = default;

    // The current state. Never fails.
    virtual SyncStatus status() const = 0;

    // A new stream per call that yields once whenever remote data was imported; events the
    // consumer has not yet taken collapse, so a slow consumer reloads once rather than once per
    // event. A monitor that never imports ends the stream at once. Never fails.
    virtual Stream<Change> changes() = 0;

    // Checks the cloud account again and updates status(). Never fails.
    virtual QCoro::Task<> refresh() = 0;

Q_SIGNALS:
    // Emitted only when status() became different from what it was.
    void statusChanged();
};
