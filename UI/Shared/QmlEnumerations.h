#pragma once

#include "Core/Records/AccentChoice.h"
#include "Core/Records/AppearanceMode.h"
#include "Core/Records/AspectMode.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/HomeSection.h"
#include "Core/Records/MultiviewLayout.h"
#include "Core/Records/PlaybackTargetKind.h"
#include "Core/Records/ProfileKind.h"
#include "Core/Records/SearchScope.h"
#include "Core/Records/TileSize.h"
#include "Core/Records/VODKind.h"
#include "UI/Shared/LoadPhase.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The enumerations of the records as QML sees them, each under its record's name: a view writes
// VODKind.series or LoadPhase.ready, never a number. Their German titles come from Titles.
namespace AccentChoiceForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AccentChoice)
QML_NAMED_ELEMENT(AccentChoice)
}

namespace AppearanceModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AppearanceMode)
QML_NAMED_ELEMENT(AppearanceMode)
}

namespace AspectModeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(AspectMode)
QML_NAMED_ELEMENT(AspectMode)
}

namespace GroupAreaForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(GroupArea)
QML_NAMED_ELEMENT(GroupArea)
}

namespace HomeSectionForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(HomeSection)
QML_NAMED_ELEMENT(HomeSection)
}

namespace MultiviewLayoutForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(MultiviewLayout)
QML_NAMED_ELEMENT(MultiviewLayout)
}

namespace PlaybackTargetKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(PlaybackTargetKind)
QML_NAMED_ELEMENT(PlaybackTargetKind)
}

namespace ProfileKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(ProfileKind)
QML_NAMED_ELEMENT(ProfileKind)
}

namespace SearchScopeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(SearchScope)
QML_NAMED_ELEMENT(SearchScope)
}

namespace TileSizeForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(TileSize)
QML_NAMED_ELEMENT(TileSize)
}

namespace VODKindForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(VODKind)
QML_NAMED_ELEMENT(VODKind)
}

namespace LoadPhaseForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(LoadPhase)
QML_NAMED_ELEMENT(LoadPhase)
}
