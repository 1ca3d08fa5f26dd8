#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// Why a past programme cannot be played back from the archive.
class CatchupError : public AppError
{
public:
    enum class Case {
        // The channel keeps no archive.
        notSupported,
        // The address could not be split, formed or parsed, or names a scheme no player may open.
        invalidAddress,
    };

    explicit CatchupError(Case errorCase)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    QString userMessage() const override;
    QString debugDescription() const override;

    static QString caseName(Case errorCase);

    friend bool operator==(const CatchupError &a, const CatchupError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

size_t qHash(const CatchupError &error, size_t seed = 0) noexcept;
