/*
 * Gives QML an enumeration of the launch phases that it can name but not instantiate.
 */
#pragma once

#include "UI/App/AppPhase.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The window's phase as views compare it: AppPhase.NeedsLogin, AppPhase.Live, …
namespace QmlEnumerations {
class AppPhase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // Each value is cast from the C++ case, so both enumerations hold the same integers.
    enum Value {
        Launching = int(::AppPhase::Case::launching),
        NeedsLogin = int(::AppPhase::Case::needsLogin),
        Live = int(::AppPhase::Case::live),
        Failed = int(::AppPhase::Case::failed),
    };
    Q_ENUM(Value)
};
}
