#pragma once

#include "Core/Contracts/PINStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The parental PIN as one keychain item holding a salted, deliberately slow digest of it. Items
// of the older form (one SHA-256 over salt and PIN) are still verified and are replaced by the
// current form at the next setPIN.
class KeychainPINStore : public PINStore
{
public:
    explicit KeychainPINStore(QString service = QStringLiteral("ch.zuvo.ondivo.parental"),
        QString account = QStringLiteral("parental-pin"),
        QString attemptsAccount = QStringLiteral("parental-attempts"));

    static constexpr qsizetype saltLength = 16;
    static constexpr qsizetype hashLength = 32;
    // Enough to make guessing a short numeric PIN from a stolen item take real time, while a
    // single check stays well below what a user notices.
    static constexpr int iterations = 210000;

    const QString &service() const { return m_service; }
    const QString &account() const { return m_account; }
    const QString &attemptsAccount() const { return m_attemptsAccount; }

    bool hasPIN() const override;
    void setPIN(QString pin) override;
    bool verifyPIN(QString pin) override;
    void removePIN() override;
    // A second item of the same service: JSON with "failedAttempts" (a whole number) and, once a
    // lock-out has begun, "lockoutUntil" (seconds since 1970).
    PINAttempts attempts() const override;
    void setAttempts(PINAttempts attempts) override;

    // The current digest: PBKDF2-HMAC-SHA256 of the PIN's UTF-8 bytes.
    static QByteArray hashPIN(const QString &pin, const QByteArray &salt, int iterations);
    // The older digest: SHA-256 over the salt bytes followed by the PIN's UTF-8 bytes.
    static QByteArray legacyHashPIN(const QString &pin, const QByteArray &salt);

private:
    struct Stored
    {
        QByteArray salt;
        QByteArray hash;
        // Absent for the older SHA-256 form.
        std::optional<int> iterations;
    };

    std::optional<Stored> loadStored() const;

    QString m_service;
    QString m_account;
    QString m_attemptsAccount;
};
