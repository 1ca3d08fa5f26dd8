/*
 * Turns a sync state into the texts of the sync settings: a title for each state and, for some, a
 * longer explanation. The factories here attach the value that belongs to their case, a time or a
 * problem. title() and detail() then choose by case, and for a failure they go on to the stored
 * problem. hasDetailLine() and detail() each keep their own list of the cases without an
 * explanation, so a change to one has to be made in the other.
 */
#include "Core/Records/SyncStatus.h"

SyncStatus SyncStatus::upToDate(std::optional<Instant> lastSync)
{
    SyncStatus status(Case::upToDate);
    // A missing time stays missing: the state is still upToDate, only without a known date.
    status.m_lastSync = lastSync;
    return status;
}

SyncStatus SyncStatus::failed(SyncProblem problem)
{
    SyncStatus status(Case::failed);
    // title() and detail() dereference m_problem without a check when the case is failed, so that
    // case must not be made without setting it.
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
    // These are the cases for which detail() returns nothing. A failure of kind `other` with an
    // empty message still counts as having a line; detail() then returns an empty text, not an
    // absent one.
    return m_case != Case::upToDate && m_case != Case::checking && m_case != Case::syncing;
}

std::optional<QString> SyncStatus::detail() const
{
    switch (m_case) {
    case Case::upToDate:
    case Case::checking:
    case Case::syncing:
        return std::nullopt;
    case Case::failed:
        // Each inner case returns, so control cannot run on into the text for unavailable and
        // disabled below.
        switch (m_problem->kind()) {
        case SyncProblem::Case::network:
            return QStringLiteral(
                "Änderungen werden gespeichert und abgeglichen, sobald wieder eine Verbindung besteht.");
        case SyncProblem::Case::quotaExceeded:
            return QStringLiteral("Gib iCloud-Speicher frei, damit neue Änderungen abgeglichen werden. Auf diesem "
                                  "Gerät bleibt alles gespeichert.");
        case SyncProblem::Case::rateLimited:
            return QStringLiteral("Der Abgleich wird später automatisch wiederholt.");
        case SyncProblem::Case::accountChanged:
            return QStringLiteral("Das iCloud-Konto wurde geändert oder ist abgemeldet. Daten verschiedener Konten "
                                  "werden nicht vermischt.");
        case SyncProblem::Case::other:
            return m_problem->message();
        }
        Q_UNREACHABLE();
    case Case::unavailable:
    case Case::disabled:
        return QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät.");
    case Case::noAccount:
        return QStringLiteral("Melde dich in den Systemeinstellungen bei iCloud an, um auf deinen Geräten "
                              "weiterzuschauen. Bis dahin bleibt alles auf diesem Gerät.");
    // Two states with different titles share this text, because the effect on the user's data is
    // the same.
    case Case::restricted:
    case Case::temporarilyUnavailable:
        return QStringLiteral(
            "Bis iCloud wieder verfügbar ist, wird alles auf diesem Gerät gespeichert und danach abgeglichen.");
    }
    Q_UNREACHABLE();
}
