#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The bytes of a backup on their way to or from a file the user chose.
struct BackupFile
{
    QByteArray data;

    // The one content type read and written: JSON.
    static QStringList contentTypes();

    // The regular file's contents; empty bytes for anything else (a folder, a missing or
    // unreadable file). Never fails: whether the bytes are a backup is the restore's question.
    static BackupFile read(const QString &path);
    // One regular file holding the bytes, replaced as a whole: a failed write leaves an earlier
    // file at the path as it was. Throws FileError.
    void write(const QString &path) const;

    friend bool operator==(const BackupFile &, const BackupFile &) = default;
};
