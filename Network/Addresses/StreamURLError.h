#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// Why no address could be handed to a player.
class StreamURLError : public AppError
{
public:
    enum class Case {
        // A portal channel, movie or episode while the profile's credentials are a playlist address.
        credentialsDoNotMatchChannel,
        // The address uses a scheme that no player may open for this source (a remote playlist
        // naming a local file, a script or an unknown scheme).
        unplayableAddress,
    };

    explicit StreamURLError(Case errorCase)
        : m_case(errorCase)
    { }

    Case errorCase() const { return m_case; }

    // credentialsDoNotMatchChannel has no message of its own and shows the generic one.
    QString userMessage() const override;
    QString debugDescription() const override;

    static QString caseName(Case errorCase);

    friend bool operator==(const StreamURLError &a, const StreamURLError &b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

size_t qHash(const StreamURLError &error, size_t seed = 0) noexcept;
