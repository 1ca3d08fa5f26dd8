#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

#include <cstddef>

// A gzip container that this decoder refuses or could not inflate. It has no message of its own:
// whoever shows it uses the generic text.
class GzipError : public AppError
{
public:
    enum class Case {
        // The file does not start with a gzip header this decoder accepts.
        invalidHeader,
        // The decompressor could not be set up, reported corrupt data, a member's CRC-32 or length
        // did not match its content, or the inflated data grew past the size limit.
        decompressionFailed,
        // The input ended before the compressed stream (or a member's trailer) did.
        truncated,
    };

    explicit GzipError(Case errorCase)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    QString debugDescription() const override;

    friend bool operator==(const GzipError &a, const GzipError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

size_t qHash(const GzipError &error, size_t seed = 0) noexcept;
