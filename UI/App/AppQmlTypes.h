#pragma once

#include "UI/App/AppPhase.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The window's phase as views compare it: AppPhase.needsLogin, AppPhase.live, …
namespace AppPhaseForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AppPhase)
QML_NAMED_ELEMENT(AppPhase)
}
