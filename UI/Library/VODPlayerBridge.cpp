/*
 * Forwards each call to the player through a guarded pointer and finishes without effect once the
 * player is destroyed.
 */
#include "UI/Library/VODPlayerBridge.h"

VODPlayerBridge::VODPlayerBridge(VODPlayerModel *player)
    : m_player(player)
{ }

QCoro::Task<> VODPlayerBridge::play(PlaybackTarget target)
{
    // The copy lives in the coroutine's frame, and nothing after the wait touches the bridge or
    // the player.
    const QPointer<VODPlayerModel> player = m_player;
    if (player)
        co_await player->play(std::move(target));
}

QCoro::Task<QHash<QString, WatchProgress>> VODPlayerBridge::fetchProgress(QList<PlaybackTarget> targets)
{
    const QPointer<VODPlayerModel> player = m_player;
    if (!player)
        co_return {};
    co_return co_await player->fetchProgress(std::move(targets));
}

QCoro::Task<> VODPlayerBridge::setWatched(bool watched, PlaybackTarget target)
{
    const QPointer<VODPlayerModel> player = m_player;
    if (player)
        co_await player->setWatched(watched, std::move(target));
}
