/*
 * Builds the one problem that carries a text and maps each case to a fixed German title. The
 * message never enters the title, so `other` shows the same title whatever its detail says.
 */
#include "Core/Records/SyncProblem.h"

SyncProblem SyncProblem::other(QString message)
{
    return SyncProblem(Case::other, std::move(message));
}

QString SyncProblem::title() const
{
    // There is no default branch, so a compiler can warn when a new case has no title.
    switch (m_case) {
    case Case::other:
        return QStringLiteral("Abgleich fehlgeschlagen");
    case Case::network:
        return QStringLiteral("Keine Verbindung zu iCloud");
    case Case::quotaExceeded:
        return QStringLiteral("iCloud-Speicher ist voll");
    case Case::rateLimited:
        return QStringLiteral("iCloud ist ausgelastet");
    case Case::accountChanged:
        return QStringLiteral("iCloud-Konto prüfen");
    }
    Q_UNREACHABLE();
}
