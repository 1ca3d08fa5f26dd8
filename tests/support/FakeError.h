#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

#include <exception>

// The failure a test makes a fake report: a provider that cannot be reached, a store whose
// storage fails. Its message is the one a model would show.
class FakeError : public AppError
{
public:
    explicit FakeError(QString message = QStringLiteral("Fake failure"))
        : m_message(std::move(message))
    { }

    QString userMessage() const override { return m_message; }

    static std::exception_ptr make(QString message = QStringLiteral("Fake failure"))
    {
        return std::make_exception_ptr(FakeError(std::move(message)));
    }

private:
    QString m_message;
};
