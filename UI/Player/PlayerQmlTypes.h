/*
 * Registers playback types with QML from outside their own declarations. Each Foreign struct is a
 * mere carrier for the macros: QML_FOREIGN makes the named type the one registered, either as an
 * uncreatable object type or as a value type. The classes in QmlEnumerations republish
 * enumerations under names that views can use.
 */
#pragma once

#include "Player/Contract/MediaTrack.h"
#include "Player/Contract/PlaybackEngine.h"
#include "Player/Contract/PlayerAspect.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Controller/PlaybackControllerStatus.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The playback layer's types as the player screens see them: the engines and controllers that
// the screen models hand out, a controller's status and a track as values, and the enumerations
// under their own names (PlaybackControllerStatus.failed, HybridPlaybackEngine.vlc).
struct PlaybackEngineForeign
{
    Q_GADGET
    QML_FOREIGN(PlaybackEngine)
    QML_NAMED_ELEMENT(PlaybackEngine)
    QML_UNCREATABLE("The session makes the engines.")
};

struct HybridPlaybackEngineForeign
{
    Q_GADGET
    QML_FOREIGN(HybridPlaybackEngine)
    QML_NAMED_ELEMENT(HybridPlaybackEngine)
    QML_UNCREATABLE("The session makes the engines.")
};

struct PlaybackControllerForeign
{
    Q_GADGET
    QML_FOREIGN(PlaybackController)
    QML_NAMED_ELEMENT(PlaybackController)
    QML_UNCREATABLE("The session makes the controllers.")
};

struct PlaybackControllerStatusForeign
{
    // A value type is copied into QML and needs a lower-case name, which also leaves the
    // capitalized name to the enumeration class below.
    Q_GADGET
    QML_FOREIGN(PlaybackControllerStatus)
    QML_VALUE_TYPE(playbackControllerStatus)
};

namespace QmlEnumerations {
// Shares its name with the global type, so the namespace keeps them apart and the leading :: below
// reaches the original.
class PlaybackControllerStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // QML needs enumerators with a capital first letter. Values are taken from the original cases,
    // so reordering those is harmless, but a new case needs its own line here.
    enum Value {
        Reconnecting = int(::PlaybackControllerStatus::Case::reconnecting),
        Failed = int(::PlaybackControllerStatus::Case::failed),
        Idle = int(::PlaybackControllerStatus::Case::idle),
        Buffering = int(::PlaybackControllerStatus::Case::buffering),
        Playing = int(::PlaybackControllerStatus::Case::playing),
        Finished = int(::PlaybackControllerStatus::Case::finished),
    };
    Q_ENUM(Value)
};
}

struct MediaTrackForeign
{
    Q_GADGET
    QML_FOREIGN(MediaTrack)
    QML_VALUE_TYPE(mediaTrack)
};

namespace QmlEnumerations {
class PlayerAspect : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enumeration is for views.")

public:
    // Converted from the global enumeration, so numbers passed between views and C++ agree.
    enum Value {
        Fit = int(::PlayerAspect::fit),
        Fill = int(::PlayerAspect::fill),
    };
    Q_ENUM(Value)
};
}
