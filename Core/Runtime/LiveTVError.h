#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// A profile whose source cannot give what live TV or the guide asks of it.
class LiveTVError : public AppError
{
public:
    enum class Case {
        missingCredentials,
        unsupportedSource,
        // A playlist profile whose channel list this program cannot read.
        liveUnsupported,
    };

    static LiveTVError missingCredentials() { return LiveTVError(Case::missingCredentials); }
    static LiveTVError unsupportedSource() { return LiveTVError(Case::unsupportedSource); }
    static LiveTVError liveUnsupported() { return LiveTVError(Case::liveUnsupported); }

    Case errorCase() const { return m_case; }

    QString userMessage() const override;
    QString debugDescription() const override;

    friend bool operator==(const LiveTVError &a, const LiveTVError &b) { return a.m_case == b.m_case; }

private:
    explicit LiveTVError(Case errorCase)
        : m_case(errorCase)
    { }

    Case m_case;
};

size_t qHash(const LiveTVError &error, size_t seed = 0) noexcept;
