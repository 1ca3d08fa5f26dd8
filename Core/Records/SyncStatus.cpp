#include "Core/Records/SyncStatus.h"

SyncStatus SyncStatus::upToDate(std::optional<Instant> lastSync)
{
    SyncStatus status(Case::upToDate);
    status.m_lastSync = lastSync;
    return status;
}

SyncStatus SyncStatus::failed(SyncProblem problem)
{
    SyncStatus status(Case::failed);
    status.m_problem = std::move(problem);
    return status;
}

QString SyncStatus::title() const
{
    switch (m_case) {
    case Case::upToDate:
        return QStringLiteral("Aktuell");
    case Case::failed:
        return m_problem->title();
    case Case::unavailable:
        return QStringLiteral("In dieser Version nicht verfügbar");
    case Case::disabled:
        return QStringLiteral("Ausgeschaltet");
    case Case::checking:
        return QStringLiteral("Wird geprüft …");
    case Case::noAccount:
        return QStringLiteral("Nicht bei iCloud angemeldet");
    case Case::restricted:
        return QStringLiteral("Durch Einschränkungen gesperrt");
    case Case::temporarilyUnavailable:
        return QStringLiteral("iCloud vorübergehend nicht verfügbar");
    case Case::syncing:
        return QStringLiteral("Wird abgeglichen …");
    }
    Q_UNREACHABLE();
}

bool SyncStatus::hasDetailLine() const
{
    return m_case != Case::upToDate && m_case != Case::checking && m_case != Case::syncing;
}
