#pragma once

#include <QString>

class TestSupport
{
public:
    // A fixture of ours under tests/data.
    static QString dataPath(const QString &relative);
    // A real-world input written by others for other programs, under tests/data/real (origins in
    // its README).
    static QString realDataPath(const QString &relative);
    static QByteArray readFile(const QString &path);
};
