/*
 * Builds paths to test data from the folder in ONDIVO_TEST_DATA, which must be a string literal,
 * and reads whole files; one that cannot be opened ends the run.
 */
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

QString TestSupport::dataPath(const QString &relative)
{
    return QDir(QStringLiteral(ONDIVO_TEST_DATA)).filePath(relative);
}

QString TestSupport::realDataPath(const QString &relative)
{
    return QDir(QStringLiteral(ONDIVO_TEST_DATA "/real")).filePath(relative);
}

QByteArray TestSupport::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    return file.readAll();
}
