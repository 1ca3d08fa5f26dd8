/*
 * Keeps one row per device and key for each profile, plus the instant of the profile's last
 * clearing. Local writes go through save(), which picks a winning date, then store(), which cleans
 * and places the row; progress from other devices goes straight to store() with its own date.
 * Reads start from merged(), which drops what the clearing hides and picks one winner per key, and
 * then filter or sort that list.
 */
#include "tests/support/FakeProgressRepository.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// A stamp after every earlier one, by a millisecond, even when this device's clock lags behind.
Instant laterThan(Instant given, std::initializer_list<std::optional<Instant>> earlier)
{
    // With 10.000 given and 10.000 and 12.000 earlier, the result moves to 10.001 and then to
    // 12.001; a given 20.000 stays. Missing stamps are skipped.
    Instant result = given;
    for (const std::optional<Instant> &stamp : earlier) {
        if (stamp && stamp->addingSeconds(0.001) >= result)
            result = stamp->addingSeconds(0.001);
    }
    return result;
}

double storable(double seconds)
{
    // Negative, infinite and NaN values become 0, so comparisons on stored positions and durations
    // stay meaningful.
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

bool takesPrecedence(const QString &deviceA, const WatchProgress &a, const QString &deviceB, const WatchProgress &b)
{
    // The device id settles equal instants, so the winner does not depend on the order in which
    // rows arrived: "b" beats "a" either way.
    if (a.updatedAt != b.updatedAt)
        return a.updatedAt > b.updatedAt;
    return deviceA > deviceB;
}

} // namespace

FakeProgressRepository::FakeProgressRepository(std::shared_ptr<Clock> clock, QString deviceID)
    : m_clock(std::move(clock))
    , m_deviceID(std::move(deviceID))
{ }

void FakeProgressRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void FakeProgressRepository::store(WatchProgress progress, QUuid profileID, const QString &deviceID)
{
    progress.position = storable(progress.position);
    progress.duration = storable(progress.duration);
    // The store keeps no direct address with progress.
    progress.target.directURL.reset();
    QList<Row> &rows = m_rows[profileID];
    for (Row &row : rows) {
        // Both device and key must match, so one device's write never replaces another's row; the
        // choice between them is left to merged().
        if (row.deviceID == deviceID && row.progress.target.key() == progress.target.key()) {
            row.progress = std::move(progress);
            return;
        }
    }
    rows.append({ deviceID, std::move(progress) });
}

void FakeProgressRepository::save(WatchProgress progress, QUuid profileID)
{
    // Looks at rows of all devices, even ones hidden by a clearing, because the new date has to
    // beat each of them.
    std::optional<Instant> newest;
    const QString key = progress.target.key();
    for (const Row &row : m_rows.value(profileID)) {
        if (row.progress.target.key() == key && (!newest || row.progress.updatedAt > *newest))
            newest = row.progress.updatedAt;
    }
    // Without the clearing instant, a save from a lagging clock could be dated before the clearing
    // and be hidden at once.
    const auto cleared = m_clearedAt.constFind(profileID);
    progress.updatedAt = laterThan(progress.updatedAt,
        { newest, cleared == m_clearedAt.constEnd() ? std::nullopt : std::optional<Instant>(*cleared) });
    store(std::move(progress), profileID, m_deviceID);
}

QList<WatchProgress> FakeProgressRepository::merged(QUuid profileID) const
{
    const auto cleared = m_clearedAt.constFind(profileID);
    QList<WatchProgress> result;
    const auto rows = m_rows.constFind(profileID);
    if (rows == m_rows.constEnd())
        return result;
    QList<QString> keys;
    // The winners point into the stored rows, which is sound because nothing changes m_rows during
    // the merge.
    QHash<QString, const Row *> winners;
    for (const Row &row : *rows) {
        // Equal instants are hidden too, which is why save() dates a new row at least a
        // millisecond after the clearing.
        if (cleared != m_clearedAt.constEnd() && row.progress.updatedAt <= *cleared)
            continue;
        const QString key = row.progress.target.key();
        const auto winner = winners.find(key);
        // The key is listed only when first seen, so a later winner replaces the row without
        // moving the key.
        if (winner == winners.end()) {
            keys.append(key);
            winners.insert(key, &row);
        } else if (takesPrecedence(row.deviceID, row.progress, (*winner)->deviceID, (*winner)->progress)) {
            *winner = &row;
        }
    }
    for (const QString &key : keys)
        result.append(winners.value(key)->progress);
    return result;
}

QList<WatchProgress> FakeProgressRepository::newestFirst(QList<WatchProgress> progress)
{
    // The stable sort leaves rows of equal date in the order merged() gave them, so results are
    // repeatable.
    std::stable_sort(progress.begin(), progress.end(),
        [](const WatchProgress &a, const WatchProgress &b) { return a.updatedAt > b.updatedAt; });
    return progress;
}

QCoro::Task<QHash<QString, WatchProgress>> FakeProgressRepository::progress(QUuid profileID, QStringList keys)
{
    throwIfFailing();
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    QHash<QString, WatchProgress> result;
    for (const WatchProgress &progress : merged(profileID)) {
        // Keys without visible progress are simply absent from the result, and repeated keys count
        // once.
        if (wanted.contains(progress.target.key()))
            result.insert(progress.target.key(), progress);
    }
    co_return result;
}

QCoro::Task<QList<WatchProgress>> FakeProgressRepository::allProgress(QUuid profileID)
{
    throwIfFailing();
    co_return newestFirst(merged(profileID));
}

QCoro::Task<> FakeProgressRepository::saveProgress(WatchProgress progress, QUuid profileID)
{
    throwIfFailing();
    save(std::move(progress), profileID);
    co_return;
}

QCoro::Task<QList<WatchProgress>> FakeProgressRepository::continueWatching(QUuid profileID, qint64 limit)
{
    throwIfFailing();
    QList<WatchProgress> result;
    QSet<qint64> seriesTaken;
    for (const WatchProgress &progress : newestFirst(merged(profileID))) {
        // Checked before anything is added, so a limit of 0 or less gives an empty list.
        if (result.size() >= limit)
            break;
        if (progress.watched || !(progress.position > kContinueWatchingMinimumPosition))
            continue;
        // Only an entry that passed the filter above claims its series, so a newer watched episode
        // does not keep an older unfinished one out. Targets without a series are not limited this
        // way.
        if (const std::optional<qint64> series = progress.target.seriesID) {
            if (seriesTaken.contains(*series))
                continue;
            seriesTaken.insert(*series);
        }
        result.append(progress);
    }
    co_return result;
}

QCoro::Task<> FakeProgressRepository::setWatched(bool watched, PlaybackTarget target, QUuid profileID)
{
    throwIfFailing();
    // The known duration is carried over from the merged view; it is 0 when there is no visible
    // progress.
    double duration = 0;
    for (const WatchProgress &progress : merged(profileID)) {
        if (progress.target.key() == target.key())
            duration = progress.duration;
    }
    // Position 0 keeps the item out of continueWatching() even when it is marked unwatched.
    save(WatchProgress(std::move(target), 0, duration, watched, m_clock->now()), profileID);
    co_return;
}

QCoro::Task<> FakeProgressRepository::clearProgress(QUuid profileID)
{
    throwIfFailing();
    m_rows.remove(profileID);
    const auto cleared = m_clearedAt.constFind(profileID);
    // The instant outlives the removed rows, so older progress that arrives from another device
    // afterwards stays hidden. It also moves forward on each clearing, even if the clock has gone
    // back.
    m_clearedAt.insert(profileID,
        laterThan(
            m_clock->now(), { cleared == m_clearedAt.constEnd() ? std::nullopt : std::optional<Instant>(*cleared) }));
    co_return;
}

void FakeProgressRepository::receiveFromDevice(WatchProgress progress, QUuid profileID, QString deviceID)
{
    // Ignores the set failure, since this is the test's own input, and keeps the given date, so
    // the progress may lose to a newer row or be hidden.
    store(std::move(progress), profileID, deviceID);
}
