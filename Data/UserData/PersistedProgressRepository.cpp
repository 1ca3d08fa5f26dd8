/*
 * Runs ProgressActor's calls on its executor and awaits them, one coroutine per operation. Reads
 * and clearing pass the profile and their own arguments; saveProgress and setWatched also pass the
 * device identity, which the actor takes with the call. Where a lambda captures by reference, it
 * refers to a by-value parameter or a local of the coroutine, and the await at the end keeps those
 * alive while the job runs.
 */
#include "Data/UserData/PersistedProgressRepository.h"

// The new actor shares the container of profiles; deviceID stays with the repository, not with the
// actor.
PersistedProgressRepository::PersistedProgressRepository(
    const PersistedProfileRepository &profiles, QString deviceID, std::shared_ptr<Clock> clock)
    : m_actor(std::make_shared<ProgressActor>(profiles.container(), std::move(clock)))
    , m_deviceID(std::move(deviceID))
{ }

PersistedProgressRepository::PersistedProgressRepository(std::shared_ptr<ProgressActor> actor, QString deviceID)
    : m_actor(std::move(actor))
    , m_deviceID(std::move(deviceID))
{ }

// Each operation holds the actor and the device identity in its own frame, on the caller's
// thread; jobs capture only pointers and references into that frame.

QCoro::Task<QHash<QString, WatchProgress>> PersistedProgressRepository::progress(QUuid profileID, QStringList keys)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    ProgressActor *self = actor.get();
    // Capturing keys by reference spares a copy of the list; it is the parameter held in this
    // frame, not the caller's object.
    QCoro::Task<QHash<QString, WatchProgress>> running
        = self->executor().serial().run([self, profileID, &keys] { return self->progress(profileID, keys); });
    co_return co_await running;
}

QCoro::Task<QList<WatchProgress>> PersistedProgressRepository::allProgress(QUuid profileID)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    ProgressActor *self = actor.get();
    QCoro::Task<QList<WatchProgress>> running
        = self->executor().serial().run([self, profileID] { return self->allProgress(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedProgressRepository::saveProgress(WatchProgress progress, QUuid profileID)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    // Copied because m_deviceID belongs to the repository, which may be gone before the job runs;
    // holding the actor alone would not keep the text alive.
    const QString deviceID = m_deviceID;
    ProgressActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run(
        [self, &progress, profileID, &deviceID] { self->saveProgress(progress, profileID, deviceID); });
    co_await running;
}

QCoro::Task<QList<WatchProgress>> PersistedProgressRepository::continueWatching(QUuid profileID, qint64 limit)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    ProgressActor *self = actor.get();
    // limit goes to the actor unchanged, so what 0 or a negative value means is decided there.
    QCoro::Task<QList<WatchProgress>> running
        = self->executor().serial().run([self, profileID, limit] { return self->continueWatching(profileID, limit); });
    co_return co_await running;
}

QCoro::Task<> PersistedProgressRepository::setWatched(bool watched, PlaybackTarget target, QUuid profileID)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    const QString deviceID = m_deviceID;
    ProgressActor *self = actor.get();
    // watched and profileID travel by value, target and deviceID as references into this frame, so
    // the task must be awaited before either goes out of scope.
    QCoro::Task<> running = self->executor().serial().run(
        [self, watched, &target, profileID, &deviceID] { self->setWatched(watched, target, profileID, deviceID); });
    co_await running;
}

QCoro::Task<> PersistedProgressRepository::clearProgress(QUuid profileID)
{
    const std::shared_ptr<ProgressActor> actor = m_actor;
    ProgressActor *self = actor.get();
    // The actor gets the profile alone here, without the device identity that saveProgress and
    // setWatched hand over.
    QCoro::Task<> running = self->executor().serial().run([self, profileID] { self->clearProgress(profileID); });
    co_await running;
}
