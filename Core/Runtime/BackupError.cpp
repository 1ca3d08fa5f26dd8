#include "Core/Runtime/BackupError.h"

#include <QCoreApplication>

// Looked up as translatable texts whose key is the German text itself.
QString BackupError::userMessage() const
{
    switch (m_case) {
    case Case::unreadable:
        return QCoreApplication::translate("BackupError", "Die Datei ist kein gültiges Ondivo+-Backup.");
    case Case::newerVersion:
        return QCoreApplication::translate("BackupError", "Das Backup stammt von einer neueren Version der App.");
    }
    return genericMessage();
}

QString BackupError::debugDescription() const
{
    switch (m_case) {
    case Case::unreadable:
        return QStringLiteral("unreadable");
    case Case::newerVersion:
        return QStringLiteral("newerVersion");
    }
    return QStringLiteral("unknown");
}
