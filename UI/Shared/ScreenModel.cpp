/*
 * Keeps the message of the latest failure and signals only when its text differs, so a repeated
 * identical failure sends nothing.
 */
#include "UI/Shared/ScreenModel.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/CancelledError.h"

ScreenModel::ScreenModel(QObject *parent)
    : QObject(parent)
{ }

void ScreenModel::clearError()
{
    setErrorMessage(QString());
}

void ScreenModel::setErrorMessage(const QString &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void ScreenModel::showFailure(const std::exception_ptr &failure)
{
    try {
        // Throwing it again reveals the stored exception's type; failure must not be null.
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
        return;
    } catch (...) { }
    setErrorMessage(AppError::localizedDescription(failure));
}
