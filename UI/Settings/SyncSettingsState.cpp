/*
 * Turns the status of a sync monitor into texts and visibility flags, asking the monitor at each
 * read and passing its statusChanged on so that bindings read again. The switch does not go
 * through the monitor: it is kept in QSettings under the key of SyncPreference.
 */
#include "UI/Settings/SyncSettingsState.h"

#include "Data/Sync/SyncPreference.h"
#include "UI/Settings/DisplayTimeZone.h"
#include "UI/Shared/TimeFormatting.h"

#include <QSettings>

QString SyncSettingsState::privacyNote()
{
    return QStringLiteral("Wiedergabestand, «Weiterschauen», zuletzt gesehener Sender, Favoriten, Ordner und "
                          "Einstellungen liegen in deiner privaten iCloud. Zugangsdaten und PIN werden darüber nicht "
                          "übertragen.");
}

QString SyncSettingsState::restartNote()
{
    return QStringLiteral("Die Änderung wirkt nach dem nächsten Start der App.");
}

SyncSettingsState::SyncSettingsState(QObject *parent)
    : ScreenModel(parent)
    , m_zone(DisplayTimeZone::deviceDefault())
{ }

void SyncSettingsState::setMonitor(SyncMonitoring *monitor)
{
    if (m_monitor == monitor)
        return;
    disconnect(m_following);
    m_monitor = monitor;
    if (monitor)
        m_following = connect(monitor, &SyncMonitoring::statusChanged, this, &SyncSettingsState::statusChanged);
    Q_EMIT monitorChanged();
    // The status now comes from another monitor, or is unavailable without one, so the rows are
    // read again at once.
    Q_EMIT statusChanged();
}

SyncStatus SyncSettingsState::status() const
{
    return m_monitor ? m_monitor->status() : SyncStatus::unavailable();
}

QString SyncSettingsState::lastSyncText() const
{
    const SyncStatus current = status();
    // The time is optional even when up to date, so it is checked before it is dereferenced below.
    if (current.kind() != SyncStatus::Case::upToDate || !current.lastSync())
        return QString();
    return formatDayMonthClockTime(*current.lastSync(), m_zone);
}

bool SyncSettingsState::showsPrivacyNote() const
{
    const SyncStatus::Case kind = status().kind();
    return kind != SyncStatus::Case::unavailable && kind != SyncStatus::Case::disabled;
}

bool SyncSettingsState::syncEnabled() const
{
    return SyncPreference::isEnabled(SyncPreference::storedValue());
}

void SyncSettingsState::setSyncEnabled(bool enabled)
{
    if (enabled == syncEnabled())
        return;
    QSettings().setValue(SyncPreference::key(), enabled);
    Q_EMIT syncEnabledChanged();
}

bool SyncSettingsState::showsRestartNote() const
{
    // Launched with sync on, switching it off makes the two differ and shows the note; switching
    // it on again hides it.
    return syncEnabled() != SyncPreference::isEnabled();
}

void SyncSettingsState::refresh()
{
    if (m_monitor)
        launch(m_monitor->refresh());
}
