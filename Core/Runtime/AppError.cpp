#include "Core/Runtime/AppError.h"

#include "Core/Runtime/Redaction.h"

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

QString AppError::logText(const std::exception_ptr &failure)
{
    if (!failure)
        return genericMessage();
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return Redaction::redact(error.userMessage());
    } catch (...) { }
    return genericMessage();
}
