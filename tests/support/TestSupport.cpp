#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>

QString TestSupport::dataPath(const QString &relative)
{
    return QDir(QStringLiteral(ONDIVO_TEST_DATA)).filePath(relative);
}

QString TestSupport::sharedTestDataPath(const QString &relative)
{
    const QByteArray overridden = qgetenv("ONDIVO_SHARED_TESTDATA");
    const QString root = overridden.isEmpty() ? QStringLiteral(ONDIVO_SHARED_TESTDATA) : QString::fromLocal8Bit(overridden);
    return QDir(root).filePath(relative);
}

QByteArray TestSupport::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open %s", qPrintable(path));
    return file.readAll();
}
