#pragma once

#include "Core/Runtime/AppError.h"

#include <QtGlobal>

// A failure of the keychain stores. It carries only the keychain's status, never an item's
// data, so neither a password nor a PIN record can reach a log or a message through it.
class KeychainError : public AppError
{
public:
    enum class Case {
        // The Secret Service refused the call or could not be reached; status is its error code.
        unexpectedStatus,
        // A found item does not hold the record the store expects.
        corruptData,
    };

    static KeychainError unexpectedStatus(qint32 status);
    static KeychainError corruptData();

    Case errorCase() const { return m_case; }
    // The status of unexpectedStatus; 0 for corruptData.
    qint32 status() const { return m_status; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const KeychainError &a, const KeychainError &b)
    {
        return a.m_case == b.m_case && a.m_status == b.m_status;
    }

private:
    KeychainError(Case errorCase, qint32 status)
        : m_case(errorCase)
        , m_status(status)
    { }

    Case m_case;
    qint32 m_status;
};
