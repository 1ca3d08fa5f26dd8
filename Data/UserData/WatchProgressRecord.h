#pragma once

#include "Core/Records/WatchProgress.h"
#include "Core/Runtime/Instant.h"
#include "Data/Store/StoreConnection.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// One row of WatchProgressRecord: the progress of one target that one device recorded for one
// profile. Reads merge the rows of all devices.
struct WatchProgressRecord
{
    qint64 rowID = 0;
    QUuid profileID;
    // PlaybackTarget::key of the target.
    QString key;
    // The device that owns the row; empty while no device has claimed it.
    QString deviceID;
    QString kindRawValue = QStringLiteral("movie");
    qint64 streamID = 0;
    QString containerExtension = QStringLiteral("mp4");
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> posterURLString;
    std::optional<qint64> seriesID;
    std::optional<qint64> seasonNumber;
    std::optional<qint64> episodeNumber;
    std::optional<QString> groupName;
    std::optional<QString> seriesName;
    // Only rows of older versions hold one; the launch migration turns it into a stream number.
    std::optional<QString> directURLString;
    // A stored value that is no number reads as NaN, which makes the row unreadable.
    double position = 0;
    double duration = 0;
    bool watched = false;
    Instant updatedAt;

    static WatchProgressRecord make(QUuid profileID, const QString &deviceID, const WatchProgress &progress);
    // Takes key and content from the progress; profile and device stay. A position or duration
    // that is negative or no finite number is stored as 0.
    void update(const WatchProgress &progress);
    // Nothing for a row that does not stand for a target: a kind other than "movie" and
    // "episode", a key that does not match kind and stream number, or a position, duration or
    // date that is no finite number (or a negative position or duration).
    std::optional<WatchProgress> watchProgress() const;
    bool isReadable() const;
    // Whether this row wins over the other: later, or on the same date from the device whose
    // identity sorts last.
    bool isNewer(const WatchProgressRecord &other) const;

    // The rows of one profile (of all profiles without one), in the order they were written.
    static QList<WatchProgressRecord> fetch(StoreConnection &db, std::optional<QUuid> profileID);
    static QList<WatchProgressRecord> fetch(StoreConnection &db, QUuid profileID, const QString &key);
    static QList<WatchProgressRecord> fetchWithDirectURL(StoreConnection &db);
    // The same merge as in memory, done by the store so that only the winners are read: per key
    // the readable row dated after `after` that wins over every other, newest first. With
    // unfinishedOnly, only winners that are not watched and past minimumPosition. `take` returns
    // false to stop reading.
    static void forEachWinner(StoreConnection &db, QUuid profileID, Instant after,
        std::optional<double> minimumPosition, const std::function<bool(WatchProgressRecord &&)> &take);

    void insert(StoreConnection &db);
    void update(StoreConnection &db) const;
    void remove(StoreConnection &db) const;
};
