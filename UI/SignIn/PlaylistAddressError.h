/*
 * Carries one case through construction, comparison and hashing, so that errors can be compared
 * and kept in hashed containers.
 */
#pragma once

#include "Core/Runtime/AppError.h"

#include <QHashFunctions>

// The playlist address typed at sign-in is no http or https address with a host.
class PlaylistAddressError : public AppError
{
public:
    enum class Case { invalid };

    explicit PlaylistAddressError(Case errorCase = Case::invalid)
        : m_case(errorCase)
    { }

    static PlaylistAddressError invalid() { return PlaylistAddressError(Case::invalid); }

    Case errorCase() const { return m_case; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const PlaylistAddressError &a, const PlaylistAddressError &b)
    {
        return a.m_case == b.m_case;
    }

private:
    Case m_case;
};

// Has to hash just what operator== compares: a field that counts for equality but not here is
// harmless, the reverse would let equal errors hash differently.
inline size_t qHash(const PlaylistAddressError &error, size_t seed = 0) noexcept
{
    return qHash(int(error.errorCase()), seed);
}
