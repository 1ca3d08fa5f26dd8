/*
 * Gives each error case a translated sentence for the user and a fixed, untranslated identifier
 * for diagnostics, and hashes errors by their case.
 */
#include "Core/Runtime/LiveTVError.h"

#include <QCoreApplication>
#include <QHashFunctions>

// Looked up as translatable texts whose key is the German text itself.
QString LiveTVError::userMessage() const
{
    switch (m_case) {
    case Case::missingCredentials:
        // Without a matching translation, translate() returns the German source text, so editing
        // that text also detaches its existing translations.
        return QCoreApplication::translate(
            "LiveTVError", "Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.");
    case Case::unsupportedSource:
        return QCoreApplication::translate("LiveTVError", "Diese Quelle enthält keine Filme und Serien.");
    case Case::liveUnsupported:
        return QCoreApplication::translate("LiveTVError", "Die Senderliste dieser Quelle kann nicht gelesen werden.");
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
    case Case::liveUnsupported:
        return QStringLiteral("liveUnsupported");
    }
    return QStringLiteral("unknown");
}

size_t qHash(const LiveTVError &error, size_t seed) noexcept
{
    // Equality compares only the case, so hashing the case alone gives equal errors equal hashes
    // under the same seed.
    return qHash(int(error.errorCase()), seed);
}
