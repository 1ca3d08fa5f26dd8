/*
 * Packs one running multiview picture into a RowList row, from which a tile reads the channel,
 * engine, controller and sound state by role.
 */
#include "UI/Multiview/MultiviewSlotList.h"

#include "Core/Records/Channel.h"
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"

MultiviewSlotList::MultiviewSlotList(QObject *parent)
    : RowList({ QByteArrayLiteral("channelID"), QByteArrayLiteral("engine"), QByteArrayLiteral("playback"),
                  QByteArrayLiteral("hasSound") },
        parent)
{ }

RowList::Row MultiviewSlotList::slotRow(const QUuid &slotID, const Channel &channel, HybridPlaybackEngine *engine,
    PlaybackController *playback, bool hasSound)
{
    Row row;
    row.id = slotID.toString(QUuid::WithoutBraces);
    row.title = channel.name;
    row.image = channel.logoURL ? channel.logoURL->text() : QString();
    // Same order as the constructor's role names and SlotRoles; a change in one place alone would
    // give tiles the wrong value.
    row.extra = { channel.id, QVariant::fromValue(engine), QVariant::fromValue(playback), hasSound };
    return row;
}
