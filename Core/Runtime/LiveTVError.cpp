#include "Core/Runtime/LiveTVError.h"

#include <QCoreApplication>
#include <QHashFunctions>

// Looked up as translatable texts whose key is the German text itself.
QString LiveTVError::userMessage() const
{
    switch (m_case) {
    case Case::missingCredentials:
        return QCoreApplication::translate(
            "LiveTVError", "Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.");
    case Case::unsupportedSource:
        return QCoreApplication::translate("LiveTVError", "Diese Quelle enthält keine Filme und Serien.");
    }
    return genericMessage();
}

QString LiveTVError::debugDescription() const
{
    switch (m_case) {
    case Case::missingCredentials:
        return QStringLiteral("missingCredentials");
    case Case::unsupportedSource:
        return QStringLiteral("unsupportedSource");
    }
    return QStringLiteral("unknown");
}

size_t qHash(const LiveTVError &error, size_t seed) noexcept
{
    return qHash(int(error.errorCase()), seed);
}
