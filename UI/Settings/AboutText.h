#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The texts of the about page that depend on the build: the version row's value and the note
// on the player.
class AboutText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString playerNote READ playerNote CONSTANT)

public:
    using QObject::QObject;

    // The program's version as the application states it.
    static QString version();
    // "–" for a version that is empty.
    static QString versionText(const QString &version);
    static QString playerNote();
};
