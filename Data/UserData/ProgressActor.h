#pragma once

#include "Core/Records/PlaybackTarget.h"
#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Clock.h"
#include "Data/Store/StoreExecutor.h"
#include "Data/UserData/WatchProgressRecord.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

// The progress executor of the "UserData" store. The operations below run on the executor's
// thread only (PersistedProgressRepository moves them there); each is one transaction of its own.
//
// Each device keeps its own row per profile and key; every read merges the rows of all devices,
// the newest winning, and leaves out what the profile's clear stamp hides.
class ProgressActor
{
public:
    // Progress at or below this position is not worth continuing.
    static constexpr double kContinueWatchingMinimumPosition = 10;

    ProgressActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);

    StoreExecutor &executor() { return m_executor; }

    QHash<QString, WatchProgress> progress(QUuid profileID, const QStringList &keys);
    // Newest first (rows of one date in the order they were written). allProgress and
    // continueWatching let the store pick the winners; they follow the same rule as
    // mergedProgress.
    QList<WatchProgress> allProgress(QUuid profileID);
    // Stored as deviceID's row, stamped after every row of its key and after the clear stamp.
    void saveProgress(const WatchProgress &progress, QUuid profileID, const QString &deviceID);
    // Newest first; of the episodes of one series only the newest.
    QList<WatchProgress> continueWatching(QUuid profileID, qint64 limit);
    // Position 0, the duration known so far, the flag and the current time, as one job.
    void setWatched(bool watched, const PlaybackTarget &target, QUuid profileID, const QString &deviceID);
    void clearProgress(QUuid profileID);
    // One entry per key: the row that wins over every other of its key, among the readable rows
    // dated after the clear stamp. Keys come in the order of their first winning row.
    QList<WatchProgress> mergedProgress(const QList<WatchProgressRecord> &rows, QUuid profileID);
    std::optional<Instant> progressClearedAt(QUuid profileID);

private:
    StoreConnection &connection() const { return m_executor.connection(); }

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;
};
