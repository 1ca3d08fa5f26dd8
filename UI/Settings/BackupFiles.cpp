#include "UI/Settings/BackupFiles.h"

#include <QDir>
#include <QStandardPaths>

QUrl BackupFiles::folder()
{
    // A documents folder that the system names but nobody made is common on a bare desktop.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(documents.isEmpty() || !QDir(documents).exists() ? QDir::homePath() : documents);
}

QUrl BackupFiles::proposedFile()
{
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(QStringLiteral("Ondivo+-Backup")));
}
