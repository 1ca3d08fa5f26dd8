#pragma once

#include <QString>

#include <exception>

// Base of every error the program throws. Each error enumeration of the program is one
// subclass: a Case enum plus the payload of the failure, and one German message per case.
class AppError : public std::exception
{
public:
    AppError() = default;
    ~AppError() override = default;

    // The text shown to the user; errors without a message of their own show the generic one.
    virtual QString userMessage() const;
    // A short developer description for logs; never contains secrets.
    virtual QString debugDescription() const;

    const char *what() const noexcept override;

    static QString genericMessage();
    // A caught failure as a log line's argument: an AppError's debug description with every
    // secret removed, the generic message for anything else (a library's own text may quote
    // an address with its credentials).
    static QString describe(const std::exception_ptr &failure);
    // A caught failure as the user reads it: an AppError's own message with every secret
    // removed, the generic message for anything else.
    static QString localizedDescription(const std::exception_ptr &failure);

private:
    mutable QByteArray m_what;
};
