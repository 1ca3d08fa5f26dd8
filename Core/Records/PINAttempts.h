#pragma once

#include "Core/Runtime/Instant.h"

#include <QtGlobal>

#include <optional>

// The wrong PIN entries since the last right one and the end of the latest lock-out. Kept for the
// whole device beside the PIN, so that neither a restart nor another profile gives fresh tries.
struct PINAttempts
{
    qint64 failedAttempts = 0;
    // Stays after the lock-out has ended.
    std::optional<Instant> lockoutUntil;

    friend bool operator==(const PINAttempts &, const PINAttempts &) = default;
};
