#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>

// The base of every screen model that views call into. Verbs that a view calls return at once;
// the work they start runs as a task whose failure lands in errorMessage, the one place where a
// view shows what went wrong, until clearError (an alert's button) or the next failure.
class ScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screen models are made by their owners.")
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)

public:
    explicit ScreenModel(QObject *parent = nullptr);

    // Empty while nothing failed.
    const QString &errorMessage() const { return m_errorMessage; }
    bool hasError() const { return !m_errorMessage.isEmpty(); }
    Q_INVOKABLE void clearError();

Q_SIGNALS:
    void errorMessageChanged();

protected:
    void setErrorMessage(const QString &message);
    // Shows a caught failure as the user reads it; a cancellation is no failure and shows nothing.
    void showFailure(const std::exception_ptr &failure);

    // Starts work that a verb asked for and returns at once. Its failure, unless it was
    // cancelled, becomes errorMessage, provided the model still exists when it ends.
    template <typename T> void launch(QCoro::Task<T> work)
    {
        QCoro::Task<> running = guard(QPointer<ScreenModel>(this), std::move(work));
    }

private:
    template <typename T> static QCoro::Task<> guard(QPointer<ScreenModel> self, QCoro::Task<T> work)
    {
        std::exception_ptr failure;
        try {
            co_await std::move(work);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && self)
            self->showFailure(failure);
    }

    QString m_errorMessage;
};
