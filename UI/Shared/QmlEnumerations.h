/*
 * Gives views compile-time constants that equal the numbers of the program's own enumerations,
 * through classes that hold no state and that QML cannot create. Within this namespace each class
 * hides the global type of the same name, so the leading :: in an initialiser is needed to reach
 * the record's case. Because the values are derived, reordering a record's cases carries over
 * here, a renamed or removed case stops the build, and an added case stays unknown to views until
 * it gets a line here.
 */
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
// VODKind.Series or LoadPhase.Ready, never a number. QML reads a case through its type only when
// the case's name begins with a capital, and the records' cases begin with a small letter, so
// each record has an uncreatable object type here whose capitalised cases take their values
// from the record's. Their German titles come from Titles.
namespace QmlEnumerations {
class AccentChoice : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // int() makes the conversion explicit, which a scoped enumeration requires; it works for an
    // unscoped one too.
    enum Value {
        Mono = int(::AccentChoice::mono),
        Signal = int(::AccentChoice::signal),
        Blue = int(::AccentChoice::blue),
        Green = int(::AccentChoice::green),
        Red = int(::AccentChoice::red),
        Purple = int(::AccentChoice::purple),
        Orange = int(::AccentChoice::orange),
    };
    // Enters Value in the meta-object, where QML looks the cases up; without it a view could not
    // resolve AccentChoice.Blue. It has to follow the enumeration it names.
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class AppearanceMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        System = int(::AppearanceMode::system),
        Light = int(::AppearanceMode::light),
        Dark = int(::AppearanceMode::dark),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class AspectMode : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Fit = int(::AspectMode::fit),
        Fill = int(::AspectMode::fill),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class GroupArea : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // Types share case names without any promise of equal numbers: Series also occurs in
    // HomeSection, SearchScope and VODKind, so a group area has to be compared with
    // GroupArea.Series and not with one of those.
    enum Value {
        Live = int(::GroupArea::live),
        Movie = int(::GroupArea::movie),
        Series = int(::GroupArea::series),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class HomeSection : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // Each value is given explicitly, so the order of these lines has no effect on the numbers.
    enum Value {
        Hero = int(::HomeSection::hero),
        ContinueWatching = int(::HomeSection::continueWatching),
        OnAir = int(::HomeSection::onAir),
        LastChannel = int(::HomeSection::lastChannel),
        Favorites = int(::HomeSection::favorites),
        Folders = int(::HomeSection::folders),
        Categories = int(::HomeSection::categories),
        Movies = int(::HomeSection::movies),
        Series = int(::HomeSection::series),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class MultiviewLayout : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Grid = int(::MultiviewLayout::grid),
        Focus = int(::MultiviewLayout::focus),
        Stage = int(::MultiviewLayout::stage),
        Strip = int(::MultiviewLayout::strip),
        Pip = int(::MultiviewLayout::pip),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class PlaybackTargetKind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Movie = int(::PlaybackTargetKind::movie),
        Episode = int(::PlaybackTargetKind::episode),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class ProfileKind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Xtream = int(::ProfileKind::xtream),
        // Only the first letter is raised, and QML is case-sensitive: a view has to write M3u, not
        // M3U.
        M3u = int(::ProfileKind::m3u),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class SearchScope : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        All = int(::SearchScope::all),
        Live = int(::SearchScope::live),
        Movies = int(::SearchScope::movies),
        Series = int(::SearchScope::series),
        Programmes = int(::SearchScope::programmes),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class TileSize : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // The settings' tileSize has the record's own type, registered in QmlEnumerationTypes.h; the
    // equal numbers here are what make a comparison with TileSize.Large hold.
    enum Value {
        Compact = int(::TileSize::compact),
        Regular = int(::TileSize::regular),
        Large = int(::TileSize::large),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class VODKind : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    enum Value {
        Movie = int(::VODKind::movie),
        Series = int(::VODKind::series),
    };
    Q_ENUM(Value)
};
}

namespace QmlEnumerations {
class LoadPhase : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // The source is the enumeration nested in the LoadPhase class, so these are constants for its
    // phaseCase(), not for a whole LoadPhase with its message. The nested cases count up from
    // zero, which gives Failed 0, Loading 1 and Ready 2. As 0 is false in a script condition, a
    // view has to compare with the case instead of testing the value for truth.
    enum Value {
        Failed = int(::LoadPhase::failed),
        Loading = int(::LoadPhase::loading),
        Ready = int(::LoadPhase::ready),
    };
    Q_ENUM(Value)
};
}
