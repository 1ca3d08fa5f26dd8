#pragma once

#include "Core/Contracts/SyncMonitoring.h"

#include <QObject>
#include <QtQml/qqml.h>

// The session's sync monitor as the iCloud page is handed it.
struct SyncMonitoringForeign
{
    Q_GADGET
    QML_FOREIGN(SyncMonitoring)
    QML_NAMED_ELEMENT(SyncMonitoring)
    QML_UNCREATABLE("The program makes the sync monitor.")
};
