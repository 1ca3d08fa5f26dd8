/*
 * Gives each error case a German text for the user and a "CatchupError." name for diagnosis.
 */
#include "Network/Addresses/CatchupError.h"

#include <QHashFunctions>

QString CatchupError::userMessage() const
{
    switch (m_case) {
    case Case::notSupported:
        return QStringLiteral("Dieser Sender bietet keine Aufnahmen zum Zurückspulen an.");
    case Case::invalidAddress:
        return QStringLiteral("Die Adresse der Aufnahme konnte nicht gebildet werden.");
    }
    // Reached only when m_case holds a value outside the enumerators, as both cases return above.
    return AppError::userMessage();
}

QString CatchupError::debugDescription() const
{
    return QStringLiteral("CatchupError.") + caseName(m_case);
}

QString CatchupError::caseName(Case errorCase)
{
    switch (errorCase) {
    case Case::notSupported:
        return QStringLiteral("notSupported");
    case Case::invalidAddress:
        return QStringLiteral("invalidAddress");
    }
    return QString();
}

size_t qHash(const CatchupError &error, size_t seed) noexcept
{
    // Hashes just what operator== compares, so equal errors hash alike.
    return qHash(static_cast<int>(error.errorCase()), seed);
}
