#include "Core/Runtime/AppError.h"

QString AppError::userMessage() const
{
    return genericMessage();
}

QString AppError::debugDescription() const
{
    return userMessage();
}

const char *AppError::what() const noexcept
{
    try {
        m_what = debugDescription().toUtf8();
    } catch (...) {
        return "AppError";
    }
    return m_what.constData();
}

QString AppError::genericMessage()
{
    return QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
}
