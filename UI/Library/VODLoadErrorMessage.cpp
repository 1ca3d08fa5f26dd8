/*
 * Rethrows a stored failure to sort it by type: an AppError supplies its own text, a null pointer
 * or another exception ends at the fallback.
 */
#include "UI/Library/VODLoadErrorMessage.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Redaction.h"

#include <QCoreApplication>

QString vodLoadErrorMessage(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppError &error) {
        const QString message = error.userMessage();
        // An AppError that has only the generic text also falls through, so the user reads that
        // loading the contents failed.
        if (!message.isEmpty() && message != AppError::genericMessage())
            return message;
    } catch (...) { }
    return QCoreApplication::translate("VODCatalogModel", "Die Inhalte konnten nicht geladen werden.");
}

QString vodErrorDescription(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return Redaction::redact(error.userMessage());
    } catch (...) { }
    return AppError::genericMessage();
}
