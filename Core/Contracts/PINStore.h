#pragma once

#include "Core/Records/PINAttempts.h"

#include <QString>

// The one parental PIN shared by all profiles. Only a salted digest is ever stored, never the
// PIN itself. Synchronous, like every keychain access; every operation throws when the keychain
// fails.
class PINStore
{
public:
    virtual ~PINStore() = default;

    // Whether a PIN is set. Callers that cannot find out treat the PIN as set, so that locked
    // groups stay locked.
    virtual bool hasPIN() const = 0;

    // Replaces any earlier PIN.
    virtual void setPIN(QString pin) = 0;

    // True only when a PIN is set and the given one matches it; false when none is set.
    virtual bool verifyPIN(QString pin) = 0;

    // Removing when none is set is no error.
    virtual void removePIN() = 0;

    // The device's count of wrong entries and its lock-out, stored apart from the PIN: removing
    // the PIN keeps them. A store that keeps none answers the empty record and forgets what it
    // is given, so every start begins with fresh tries.
    virtual PINAttempts attempts() const { return PINAttempts(); }
    virtual void setAttempts(PINAttempts attempts) { Q_UNUSED(attempts); }
};
