#include "Data/Sync/SyncPreference.h"

#include <QSettings>

namespace SyncPreference {

QString key()
{
    return QStringLiteral("ch.zuvo.ondivo.iCloudSyncEnabled");
}

bool isEnabled()
{
    // A function-local static is initialised once, thread-safely.
    static const bool enabled = isEnabled(storedValue());
    return enabled;
}

QVariant storedValue()
{
    return QSettings().value(key());
}

bool isEnabled(const QVariant &stored)
{
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // A text file of settings gives a written boolean back as its text.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return true;
}

} // namespace SyncPreference
