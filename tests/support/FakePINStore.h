#pragma once

#include "Core/Contracts/PINStore.h"

#include <QByteArray>

#include <exception>
#include <optional>

// The parental PIN in memory, kept as a salted digest like the real store, never as the PIN.
class FakePINStore : public PINStore
{
public:
    // When set, every operation fails with it, as a locked or missing keychain would.
    std::exception_ptr failure;

    bool hasPIN() const override;
    void setPIN(QString pin) override;
    bool verifyPIN(QString pin) override;
    void removePIN() override;
    PINAttempts attempts() const override;
    void setAttempts(PINAttempts attempts) override;

    // What is stored: salt and digest, or nothing.
    const std::optional<QByteArray> &storedItem() const { return m_item; }

    // Writes of the attempt record, failed ones included.
    int attemptWrites = 0;

private:
    static QByteArray digest(const QByteArray &salt, const QString &pin);

    std::optional<QByteArray> m_item;
    PINAttempts m_attempts;
};
