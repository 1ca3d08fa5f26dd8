/*
 * Builds the two keychain errors and words them twice: in German for the user, in English for
 * logs.
 */
#include "Data/Keychain/KeychainError.h"

KeychainError KeychainError::unexpectedStatus(qint32 status)
{
    return KeychainError(Case::unexpectedStatus, status);
}

KeychainError KeychainError::corruptData()
{
    // The fixed 0 makes any two corruptData errors compare equal.
    return KeychainError(Case::corruptData, 0);
}

QString KeychainError::userMessage() const
{
    switch (m_case) {
    case Case::unexpectedStatus:
        return QStringLiteral("Der Schlüsselbund ist nicht erreichbar oder hat den Zugriff verweigert (Status %1).")
            .arg(m_status);
    case Case::corruptData:
        return QStringLiteral("Die Daten im Schlüsselbund sind beschädigt.");
    }
    // Reached only by a value outside the enum; without a default label, compilers can warn about
    // an unhandled new case.
    return genericMessage();
}

QString KeychainError::debugDescription() const
{
    switch (m_case) {
    case Case::unexpectedStatus:
        return QStringLiteral("keychain: unexpected status %1").arg(m_status);
    case Case::corruptData:
        return QStringLiteral("keychain: corrupt item data");
    }
    return QStringLiteral("keychain");
}
