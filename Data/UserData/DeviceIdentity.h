#pragma once

#include "Data/UserData/UserDefaults.h"

#include <QString>

// This installation's identity, which tags the watch-progress rows it writes. Made once, on the
// first launch, and kept in the user defaults from then on.
class DeviceIdentity
{
public:
    DeviceIdentity() = delete;

    static QString key() { return QStringLiteral("ch.zuvo.ondivo.deviceID"); }

    // The stored identity as it is (it need not be a UUID); a new UUID text when none is stored
    // or the stored one is empty.
    static QString current(const UserDefaults &defaults = UserDefaults::standard());
};
