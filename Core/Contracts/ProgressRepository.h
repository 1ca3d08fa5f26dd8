#pragma once

#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/WatchProgress.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

// How far each movie and episode of a profile was watched. Each device writes its own progress;
// every read merges the progress of all devices so that per target key the newest updatedAt wins.
// Every operation may fail with the storage's error.
class ProgressRepository
{
public:
    // Progress at or below this position, in seconds, is not worth continuing.
    static constexpr double kContinueWatchingMinimumPosition = 10;

    virtual ~ProgressRepository() = default;

    // The merged progress of the listed keys (PlaybackTarget::key) that have any; the others are
    // missing from the map.
    virtual QCoro::Task<QHash<QString, WatchProgress>> progress(QUuid profileID, QStringList keys) = 0;

    // All merged progress, newest first.
    virtual QCoro::Task<QList<WatchProgress>> allProgress(QUuid profileID) = 0;

    // Stored as this device's progress for the target's key.
    virtual QCoro::Task<> saveProgress(WatchProgress progress, QUuid profileID) = 0;

    // Unfinished items, newest first, at most `limit`: not watched, and past
    // kContinueWatchingMinimumPosition; of the episodes of one series only the newest.
    virtual QCoro::Task<QList<WatchProgress>> continueWatching(QUuid profileID, qint64 limit) = 0;

    // Saves, as saveProgress() does, a new progress for the target: position 0, the duration
    // known so far (0 without one), the flag, and the current time.
    virtual QCoro::Task<> setWatched(bool watched, PlaybackTarget target, QUuid profileID) = 0;

    // All progress of the profile goes, and progress dated before the clearing that arrives later
    // from other devices is ignored.
    virtual QCoro::Task<> clearProgress(QUuid profileID) = 0;
};
