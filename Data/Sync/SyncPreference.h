#pragma once

#include <QString>
#include <QVariant>

// The cloud-sync switch as it stood when the process started. The switch itself may change
// during the run; mirroring follows it only from the next launch on.
namespace SyncPreference {

// The user-defaults key of the switch.
QString key();

// Read once per process; later changes of the stored value do not show here. Safe from any thread.
bool isEnabled();

// What the user defaults hold under key() right now; invalid when nothing is stored.
QVariant storedValue();

// The switch for a stored value: nothing stored, or anything but a boolean, counts as on.
bool isEnabled(const QVariant &stored);

} // namespace SyncPreference
