#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What the file dialogs of the backup propose: the folder they start in and the file's name.
class BackupFiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The user's home folder.
    Q_PROPERTY(QUrl folder READ folder CONSTANT)
    // The save dialog's proposal in that folder; the dialog adds ".json".
    Q_PROPERTY(QUrl proposedFile READ proposedFile CONSTANT)

public:
    using QObject::QObject;

    static QUrl folder();
    static QUrl proposedFile();
};
