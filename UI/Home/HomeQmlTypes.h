#pragma once

#include "UI/Home/HomeFeatured.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The kind of a hero slide as views compare it: HomeFeatured.Resume, HomeFeatured.Channel (QML
// reads a case through its type only when its name begins with a capital).
namespace QmlEnumerations {
class HomeFeatured : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Resume = int(::HomeFeatured::Case::resume),
        Channel = int(::HomeFeatured::Case::channel),
    };
    Q_ENUM(Value)
};
}
