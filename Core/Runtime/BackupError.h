#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A backup file that cannot be restored. What the reader found wrong stays out of it: the user
// can do nothing with a decoder's path, and the file may hold anything.
class BackupError : public AppError
{
public:
    enum class Case {
        unreadable,
        newerVersion,
    };

    static BackupError unreadable() { return BackupError(Case::unreadable); }
    static BackupError newerVersion() { return BackupError(Case::newerVersion); }

    Case errorCase() const { return m_case; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const BackupError &a, const BackupError &b) { return a.m_case == b.m_case; }

private:
    explicit BackupError(Case errorCase)
        : m_case(errorCase)
    { }

    Case m_case;
};
