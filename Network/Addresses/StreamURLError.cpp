/*
 * Derives the user's text, a diagnostic name and a hash from the one stored case.
 */
#include "Network/Addresses/StreamURLError.h"

#include <QHashFunctions>

QString StreamURLError::userMessage() const
{
    switch (m_case) {
    case Case::credentialsDoNotMatchChannel:
        break;
    case Case::unplayableAddress:
        return QStringLiteral("Diese Adresse kann nicht abgespielt werden.");
    }
    // Reached by credentialsDoNotMatchChannel through its break, so the base class supplies the
    // text.
    return AppError::userMessage();
}

QString StreamURLError::debugDescription() const
{
    return QStringLiteral("StreamURLError.") + caseName(m_case);
}

QString StreamURLError::caseName(Case errorCase)
{
    switch (errorCase) {
    case Case::credentialsDoNotMatchChannel:
        return QStringLiteral("credentialsDoNotMatchChannel");
    case Case::unplayableAddress:
        return QStringLiteral("unplayableAddress");
    }
    // Only a value outside the enumerators gets here.
    return QString();
}

size_t qHash(const StreamURLError &error, size_t seed) noexcept
{
    // Hashes just what operator== compares, so equal errors hash alike.
    return qHash(static_cast<int>(error.errorCase()), seed);
}
