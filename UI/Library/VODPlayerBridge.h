#pragma once

#include "UI/Library/VODPlayerControl.h"
#include "UI/Player/VODPlayerModel.h"

#include <QPointer>

// The session's movie player as the detail pages reach it. A page's model can outlive the
// session's player for a moment (a page still on screen while its profile goes): a gone player
// then plays nothing and knows no progress.
class VODPlayerBridge : public VODPlayerControl
{
public:
    explicit VODPlayerBridge(VODPlayerModel *player);

    QCoro::Task<> play(PlaybackTarget target) override;
    QCoro::Task<QHash<QString, WatchProgress>> fetchProgress(QList<PlaybackTarget> targets) override;
    QCoro::Task<> setWatched(bool watched, PlaybackTarget target) override;

private:
    const QPointer<VODPlayerModel> m_player;
};
