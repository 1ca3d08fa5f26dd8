#pragma once

#include "Core/Runtime/AppError.h"

#include <QHashFunctions>

// The playlist text is not an M3U playlist: its first non-empty line is not "#EXTM3U".
class M3UParseError : public AppError
{
public:
    enum class Case { missingHeader };

    explicit M3UParseError(Case errorCase = Case::missingHeader)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const M3UParseError &a, const M3UParseError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

inline size_t qHash(const M3UParseError &error, size_t seed = 0) noexcept
{
    return qHash(int(error.errorCase()), seed);
}
