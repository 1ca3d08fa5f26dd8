/*
 * Carries the reason, path and errno of a failed attempt to make a temporary file, and turns them
 * into one line of text for diagnosis.
 */
#include "Core/Runtime/TemporaryFileError.h"

#include <cstring>

TemporaryFileError::TemporaryFileError(Case errorCase, QString path, int errorNumber)
    : errorCase(errorCase)
    , path(std::move(path))
    , errorNumber(errorNumber)
{ }

QString TemporaryFileError::debugDescription() const
{
    QString what;
    switch (errorCase) {
    case Case::unsafeFolder:
        what = QStringLiteral("unsafe temporary folder");
        break;
    case Case::cannotCreateFolder:
        what = QStringLiteral("cannot create temporary folder");
        break;
    case Case::cannotCreateFile:
        what = QStringLiteral("cannot create temporary file");
        break;
    }
    what += QStringLiteral(" ") + path;
    // With errno 0 the text ends at the path, since there is no system message to add.
    if (errorNumber != 0)
        what += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errorNumber));
    return what;
}
