#include "UI/Settings/BackupFiles.h"

#include <QDir>
#include <QStandardPaths>

QUrl BackupFiles::folder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(documents.isEmpty() ? QDir::homePath() : documents);
}

QUrl BackupFiles::proposedFile()
{
    return QUrl::fromLocalFile(QDir(folder().toLocalFile()).filePath(QStringLiteral("Ondivo+-Backup")));
}
