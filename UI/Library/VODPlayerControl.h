#pragma once

#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/WatchProgress.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

// What the detail pages need of the session's movie player: it plays, and it owns the watch
// progress. None of these throws: the player logs and absorbs its own failures.
class VODPlayerControl
{
public:
    virtual ~VODPlayerControl() = default;

    // Starts the target in the movie player, resuming where the player decides.
    virtual QCoro::Task<> play(PlaybackTarget target) = 0;
    // The merged progress of the targets that have any, by PlaybackTarget::key; empty when the
    // store fails.
    virtual QCoro::Task<QHash<QString, WatchProgress>> fetchProgress(QList<PlaybackTarget> targets) = 0;
    virtual QCoro::Task<> setWatched(bool watched, PlaybackTarget target) = 0;
};
