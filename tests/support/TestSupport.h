#pragma once

#include <QString>

class TestSupport
{
public:
    // A fixture of ours under tests/data.
    static QString dataPath(const QString &relative);
    // A real-world input under ../shared/testdata (ONDIVO_SHARED_TESTDATA overrides the place).
    static QString sharedTestDataPath(const QString &relative);
    static QByteArray readFile(const QString &path);
};
