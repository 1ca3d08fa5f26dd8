/*
 * Builds guide failures through one factory per case, each filling only the fields that
 * debugDescription prints for it.
 */
#include "Network/Guide/XMLTVError.h"

XMLTVError::XMLTVError(Case errorCase, QString path, qint64 line, QString reason)
    : m_case(errorCase)
    , m_path(std::move(path))
    , m_line(line)
    , m_reason(std::move(reason))
{ }

XMLTVError XMLTVError::unreadableFile(QString path)
{
    return XMLTVError(Case::unreadableFile, std::move(path), 0, QString());
}

XMLTVError XMLTVError::malformed(qint64 line, QString reason)
{
    return XMLTVError(Case::malformed, QString(), line, std::move(reason));
}

QString XMLTVError::debugDescription() const
{
    if (m_case == Case::unreadableFile)
        return QStringLiteral("XMLTVError.unreadableFile(%1)").arg(m_path);
    // The reason goes in last, so a "%1" inside it stays as written instead of being replaced.
    return QStringLiteral("XMLTVError.malformed(line %1: %2)").arg(m_line).arg(m_reason);
}
