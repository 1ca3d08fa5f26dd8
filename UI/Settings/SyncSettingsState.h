#pragma once

#include "Core/Contracts/SyncMonitoring.h"
#include "Core/Records/SyncStatus.h"
#include "UI/Shared/ScreenModel.h"

#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

// What the iCloud section shows of a sync monitor and of the cloud-sync switch. The status rows
// and the footer follow the monitor; the switch is read from and written to the user defaults
// at once, while mirroring itself follows it only from the next launch on, which the restart
// note says for as long as the two differ.
class SyncSettingsState : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SyncMonitoring *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY statusChanged)
    // Empty when the status has no explanation.
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY statusChanged)
    // Empty unless the last sync finished at a known time.
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY statusChanged)
    Q_PROPERTY(bool showsSwitch READ showsSwitch NOTIFY statusChanged)
    // Where the mirrored data live; left out while nothing is mirrored.
    Q_PROPERTY(bool showsPrivacyNote READ showsPrivacyNote NOTIFY statusChanged)
    Q_PROPERTY(bool syncEnabled READ syncEnabled WRITE setSyncEnabled NOTIFY syncEnabledChanged)
    Q_PROPERTY(bool showsRestartNote READ showsRestartNote NOTIFY syncEnabledChanged)

public:
    static QString privacyNote();
    static QString restartNote();

    explicit SyncSettingsState(QObject *parent = nullptr);

    SyncMonitoring *monitor() const { return m_monitor; }
    void setMonitor(SyncMonitoring *monitor);

    // As the monitor reports it; unavailable without a monitor.
    SyncStatus status() const;
    QString statusTitle() const { return status().title(); }
    QString statusDetail() const { return status().detail().value_or(QString()); }
    QString lastSyncText() const;
    bool showsSwitch() const { return status().kind() != SyncStatus::Case::unavailable; }
    bool showsPrivacyNote() const;
    bool syncEnabled() const;
    void setSyncEnabled(bool enabled);
    bool showsRestartNote() const;

    // The zone of the last-sync time; the device's unless a test says otherwise.
    void setZone(const QTimeZone &zone) { m_zone = zone; }

    // Asks the monitor to check again; the rows follow when its status changes.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void monitorChanged();
    void statusChanged();
    void syncEnabledChanged();

private:
    QPointer<SyncMonitoring> m_monitor;
    QMetaObject::Connection m_following;
    QTimeZone m_zone;
};
