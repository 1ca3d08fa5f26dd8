#include "UI/Settings/BackupFiles.h"

#include <QDir>

QUrl BackupFiles::folder()
{
    // Where the playlist chooser opens too: the one folder every desktop user has and knows.
    return QUrl::fromLocalFile(QDir::homePath());
}

QUrl BackupFiles::proposedFile()
{
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(QStringLiteral("Ondivo+-Backup")));
}
