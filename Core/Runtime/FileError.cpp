#include "Core/Runtime/FileError.h"

FileError::FileError(Operation operation, QString path, QFileDevice::FileError code, QString reason)
    : m_operation(operation)
    , m_path(std::move(path))
    , m_code(code)
    , m_reason(std::move(reason))
{ }

QString FileError::debugDescription() const
{
    const char *verb = m_operation == Operation::open ? "open" : m_operation == Operation::read ? "read" : "write";
    return QStringLiteral("FileError: cannot %1 %2: %3").arg(QLatin1String(verb), m_path, m_reason);
}
