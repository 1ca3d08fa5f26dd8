/*
 * Names a GzipError and hashes it from its case alone, so errors that compare equal hash equal.
 */
#include "Network/Http/GzipError.h"

#include <QHashFunctions>

QString GzipError::debugDescription() const
{
    switch (m_case) {
    case Case::invalidHeader:
        return QStringLiteral("GzipError.invalidHeader");
    case Case::decompressionFailed:
        return QStringLiteral("GzipError.decompressionFailed");
    case Case::truncated:
        return QStringLiteral("GzipError.truncated");
    }
    // Reached only if m_case holds a value outside the enumerators.
    return QStringLiteral("GzipError");
}

size_t qHash(const GzipError &error, size_t seed) noexcept
{
    return ::qHash(int(error.errorCase()), seed);
}
