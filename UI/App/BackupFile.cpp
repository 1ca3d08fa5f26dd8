/*
 * Reads a backup's bytes leniently and writes them strictly: a file that cannot be opened reads as
 * empty data, while a write throws at whichever of its three steps fails.
 */
#include "UI/App/BackupFile.h"

#include "Core/Runtime/FileError.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QStringList BackupFile::contentTypes()
{
    return { QStringLiteral("application/json") };
}

BackupFile BackupFile::read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return BackupFile {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BackupFile {};
    return BackupFile { file.readAll() };
}

void BackupFile::write(const QString &path) const
{
    // The bytes go to a temporary file that commit() renames over the path; an exception before
    // that discards it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(FileError::Operation::open, path, file.error(), file.errorString());
    if (file.write(data) != data.size())
        throw FileError(FileError::Operation::write, path, file.error(), file.errorString());
    if (!file.commit())
        throw FileError(FileError::Operation::write, path, file.error(), file.errorString());
}
