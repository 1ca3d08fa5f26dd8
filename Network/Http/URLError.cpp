/*
 * Builds transport errors and their log text.
 */
#include "Network/Http/URLError.h"

URLError::URLError(int code, QString detail)
    : m_code(code)
    , m_detail(std::move(detail))
{ }

QString URLError::debugDescription() const
{
    if (m_detail.isEmpty())
        return QStringLiteral("URLError(%1)").arg(m_code);
    // Both go in one pass, so "%1" inside the detail stays literal.
    return QStringLiteral("URLError(%1): %2").arg(QString::number(m_code), m_detail);
}
