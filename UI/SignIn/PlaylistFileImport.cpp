/*
 * Turns a picked address into a private copy: it checks that the address is local, prepares the
 * folder, copies the file under a fresh name and only then builds the address to return. A step
 * that fails ends the import with a FileError.
 */
#include "UI/SignIn/PlaylistFileImport.h"

#include "Core/Runtime/FileError.h"
#include "Core/Runtime/Text.h"

#include <QDir>
#include <QFile>
#include <QUuid>

Url PlaylistFileImport::copy(const Url &picked, const QString &folder)
{
    if (!picked.isLocalFile())
        throw FileError(FileError::Operation::open, picked.lastPathComponent(), QFileDevice::OpenError,
            QStringLiteral("not a local file"));
    const QString source = picked.toLocalFile();
    QDir directory(folder);
    if (!directory.exists() && !directory.mkpath(QStringLiteral("."))) {
        throw FileError(
            FileError::Operation::write, folder, QFileDevice::WriteError, QStringLiteral("cannot make the folder"));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // QFile::copy refuses to overwrite, so a fresh name lets the same file be picked twice, giving
    // two copies.
    const QString target = directory.filePath(Text::uuidString(QUuid::createUuid()) + QStringLiteral(".m3u"));
    QFile file(source);
    if (!file.copy(target))
        throw FileError(FileError::Operation::read, source, file.error(), file.errorString());
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::optional<Url> copied = Url::fromLocalFile(target);
    if (!copied) {
        // Without an address nobody could refer to the copy, so it is not left behind.
        QFile::remove(target);
        throw FileError(FileError::Operation::write, target, QFileDevice::WriteError, QStringLiteral("no address"));
    }
    return *copied;
}
