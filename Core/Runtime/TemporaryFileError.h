#pragma once

#include "Core/Runtime/AppError.h"

#include <QString>

// Why a private temporary file could not be made.
class TemporaryFileError : public AppError
{
public:
    enum class Case {
        // The private folder's place holds something that is not our own plain directory:
        // a symbolic link, a file, or a directory of another user.
        unsafeFolder,
        cannotCreateFolder,
        // Something is already at the chosen name, or the file system refused.
        cannotCreateFile,
    };

    TemporaryFileError(Case errorCase, QString path, int errorNumber = 0);

    QString debugDescription() const override;

    Case errorCase;
    QString path;
    // errno of the failing call, 0 when there was none.
    int errorNumber;
};
