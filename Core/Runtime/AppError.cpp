/*
 * Turns failures into text by fallback: what() takes the debug description, which defaults to the
 * user message, which defaults to one generic sentence.
 */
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
        // A literal needs no allocation, so nothing can escape the noexcept function.
        return "AppError";
    }
    // The pointer lasts until the next what() call or the object's end.
    return m_what.constData();
}

QString AppError::genericMessage()
{
    return QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.");
}

QString AppError::describe(const std::exception_ptr &failure)
{
    // A null pointer skips the rethrow and gets the generic message.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return Redaction::redact(error.debugDescription());
    } catch (...) { }
    return genericMessage();
}

QString AppError::localizedDescription(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return Redaction::redact(error.userMessage());
    } catch (...) { }
    return genericMessage();
}
