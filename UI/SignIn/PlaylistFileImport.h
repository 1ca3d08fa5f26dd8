#pragma once

#include "Core/Runtime/Url.h"

#include <QString>

// A playlist file the user picked, copied into the program's own folder, so that the profile
// keeps working when the original is moved or deleted.
class PlaylistFileImport
{
public:
    PlaylistFileImport() = delete;

    // The folder below the program's data folder that holds the copies.
    static QString folderName() { return QStringLiteral("Playlists"); }

    // Copies the picked local file into folder (made with its parents when missing, readable by
    // the user alone) under a new UUID with the suffix ".m3u" and returns the copy's address.
    // Throws FileError when the picked address is no local file, the folder cannot be made or
    // the copy fails. Never removes a copy.
    static Url copy(const Url &picked, const QString &folder);
};
