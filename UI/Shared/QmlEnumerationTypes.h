#pragma once

#include "Core/Records/TileSize.h"
#include "UI/Shared/LoadPhase.h"

#include <QtQml/qqml.h>

// The records' own enumerations as types without a name in QML, so that qmllint and the
// compiler know the type of a property that holds one (a catalog model's `phase`); views compare
// it with the capitalised cases of QmlEnumerations.h. Only the type registration includes this
// header.
namespace QmlEnumerationTypes {
struct LoadPhaseType
{
    Q_GADGET
    QML_FOREIGN(LoadPhase)
    QML_ANONYMOUS
};

// The settings' `tileSize`.
struct TileSizeType
{
    Q_GADGET
    QML_FOREIGN(TileSize)
    QML_ANONYMOUS
};
}
