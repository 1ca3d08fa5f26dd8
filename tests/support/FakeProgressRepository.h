#pragma once

#include "Core/Contracts/ProgressRepository.h"
#include "Core/Runtime/Clock.h"

#include <QHash>

#include <exception>
#include <memory>
#include <optional>

// Watch progress in memory, kept per device like the real store: this device writes its own
// progress of a key, progress of other devices arrives through receiveFromDevice(), and every read
// merges them, newest updatedAt winning (on equal instants the device id that sorts last). A save
// is dated just after every earlier progress of its key and after the last clearing, so that it
// wins; progress dated at or before the last clearing is hidden.
class FakeProgressRepository : public ProgressRepository
{
public:
    explicit FakeProgressRepository(
        std::shared_ptr<Clock> clock = Clock::system(), QString deviceID = QStringLiteral("this-device"));

    QCoro::Task<QHash<QString, WatchProgress>> progress(QUuid profileID, QStringList keys) override;
    QCoro::Task<QList<WatchProgress>> allProgress(QUuid profileID) override;
    QCoro::Task<> saveProgress(WatchProgress progress, QUuid profileID) override;
    QCoro::Task<QList<WatchProgress>> continueWatching(QUuid profileID, qint64 limit) override;
    QCoro::Task<> setWatched(bool watched, PlaybackTarget target, QUuid profileID) override;
    QCoro::Task<> clearProgress(QUuid profileID) override;

    // Progress written by another device that sync brought in, with that device's own date:
    // replaces that device's progress of the key.
    void receiveFromDevice(WatchProgress progress, QUuid profileID, QString deviceID);

    // Every later operation fails with this until it is cleared with nullptr.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

private:
    struct Row
    {
        QString deviceID;
        WatchProgress progress;
    };

    void throwIfFailing() const;
    void store(WatchProgress progress, QUuid profileID, const QString &deviceID);
    void save(WatchProgress progress, QUuid profileID);
    // One progress per key, keys in the order they were first stored.
    QList<WatchProgress> merged(QUuid profileID) const;
    static QList<WatchProgress> newestFirst(QList<WatchProgress> progress);

    std::shared_ptr<Clock> m_clock;
    QString m_deviceID;
    std::exception_ptr m_failure;
    QHash<QUuid, QList<Row>> m_rows;
    QHash<QUuid, Instant> m_clearedAt;
};
