#pragma once

#include "UI/Shared/RowList.h"

#include <QUuid>
#include <QtQml/qqmlregistration.h>

class HybridPlaybackEngine;
class PlaybackController;
struct Channel;

// The multiview's pictures as the screen's tiles read them, in slot order, each row keyed by its
// slot's id and titled with its channel's name. The multiview model keeps it in step with its
// slots; the engines and controllers stay owned by the slots.
class MultiviewSlotList : public RowList
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The multiview model keeps its slot list.")

public:
    enum SlotRoles {
        ChannelIDRole = ExtraRole, // QString
        EngineRole, // HybridPlaybackEngine *
        PlaybackRole, // PlaybackController *
        HasSoundRole, // bool
    };
    Q_ENUM(SlotRoles)

    explicit MultiviewSlotList(QObject *parent = nullptr);

    static Row slotRow(const QUuid &slotID, const Channel &channel, HybridPlaybackEngine *engine,
        PlaybackController *playback, bool hasSound);
};
