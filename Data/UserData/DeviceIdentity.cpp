/*
 * Returns the stored identity, or makes a UUID text and stores it before returning, so later calls
 * find it.
 */
#include "Data/UserData/DeviceIdentity.h"

#include "Core/Runtime/Text.h"

#include <QUuid>

QString DeviceIdentity::current(const UserDefaults &defaults)
{
    const QString stored = defaults.text(key());
    if (!stored.isEmpty())
        return stored;
    const QString made = Text::uuidString(QUuid::createUuid());
    defaults.setText(key(), made);
    return made;
}
