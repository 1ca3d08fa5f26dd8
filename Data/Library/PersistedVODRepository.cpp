/*
 * Carries calls from the caller's thread to the actor of the VOD store and brings the answers
 * back. The two open() functions build the chain from configuration to container to actor, and the
 * repository itself keeps nothing but a shared pointer to that actor. A query or deletion is
 * queued as one job on the actor's serial executor and awaited in the coroutine that queued it. An
 * import goes to the actor's own coroutine instead, because it spans many jobs.
 */
#include "Data/Library/PersistedVODRepository.h"

#include "Data/Library/VODSchema.h"
#include "Data/Store/StoreContainer.h"

// Sets just the name and the in-memory flag, leaves the rest of the configuration at its defaults
// and goes through the other overload, which supplies the system clock.
PersistedVODRepository PersistedVODRepository::open(bool inMemory)
{
    StoreConfiguration configuration;
    configuration.name = VODSchema::storeName();
    configuration.inMemory = inMemory;
    return open(std::move(configuration));
}

// The container is opened before the actor is built, so a failure there starts no executor. The
// schema is fixed here and not taken from the caller.
PersistedVODRepository PersistedVODRepository::open(StoreConfiguration configuration, std::shared_ptr<Clock> clock)
{
    std::shared_ptr<StoreContainer> container = StoreContainer::open(std::move(configuration), VODSchema::schema());
    return PersistedVODRepository(std::make_shared<VODActor>(std::move(container), std::move(clock)));
}

PersistedVODRepository::PersistedVODRepository(std::shared_ptr<VODActor> actor)
    : m_actor(std::move(actor))
{ }

// Each operation holds the actor in its own frame, on the caller's thread: a repository dropped
// while an operation waits does not take the executor with it. Jobs capture only pointers and
// references into that frame: GCC 12 can mis-copy a closure with members that own memory on its
// way into the executor's coroutine.

QCoro::Task<> PersistedVODRepository::importItems(QUuid profileID, VODKind kind, Stream<VODItem> items)
{
    // No local copy of the actor is needed: the static function takes the shared pointer by value
    // and keeps it in its own frame.
    co_await VODActor::importItems(m_actor, profileID, kind, std::move(items));
}

QCoro::Task<QList<ChannelGroup>> PersistedVODRepository::groups(QUuid profileID, VODKind kind)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    QCoro::Task<QList<ChannelGroup>> running
        = self->executor().serial().run([self, profileID, kind] { return self->groups(profileID, kind); });
    co_return co_await running;
}

QCoro::Task<QList<VODItem>> PersistedVODRepository::itemsInGroup(
    QUuid profileID, VODKind kind, QString groupName, qint64 limit)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    // groupName can go by reference because it is a parameter held in this coroutine's frame,
    // which stays suspended until the job has ended.
    QCoro::Task<QList<VODItem>> running = self->executor().serial().run(
        [self, profileID, kind, &groupName, limit] { return self->itemsInGroup(profileID, kind, groupName, limit); });
    co_return co_await running;
}

QCoro::Task<> PersistedVODRepository::deleteAll(QUuid profileID)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    // The job yields no value; awaiting it waits for the commit and passes a failed transaction on
    // to the caller.
    QCoro::Task<> running = self->executor().serial().run([self, profileID] { self->deleteAll(profileID); });
    co_await running;
}

QCoro::Task<QList<VODItem>> PersistedVODRepository::searchItems(
    QUuid profileID, VODKind kind, QString query, qint64 limit)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    // Like groupName above, query must outlive the job, and the co_await below sees to that.
    QCoro::Task<QList<VODItem>> running = self->executor().serial().run(
        [self, profileID, kind, &query, limit] { return self->searchItems(profileID, kind, query, limit); });
    co_return co_await running;
}

QCoro::Task<std::optional<Instant>> PersistedVODRepository::lastUpdated(QUuid profileID, VODKind kind)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    QCoro::Task<std::optional<Instant>> running
        = self->executor().serial().run([self, profileID, kind] { return self->lastUpdated(profileID, kind); });
    co_return co_await running;
}

QCoro::Task<std::optional<VODItem>> PersistedVODRepository::item(QUuid profileID, VODKind kind, qint64 sourceID)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    QCoro::Task<std::optional<VODItem>> running = self->executor().serial().run(
        [self, profileID, kind, sourceID] { return self->item(profileID, kind, sourceID); });
    co_return co_await running;
}

QCoro::Task<QList<VODItem>> PersistedVODRepository::recentlyAdded(QUuid profileID, VODKind kind, qint64 limit)
{
    const std::shared_ptr<VODActor> actor = m_actor;
    VODActor *self = actor.get();
    QCoro::Task<QList<VODItem>> running = self->executor().serial().run(
        [self, profileID, kind, limit] { return self->recentlyAdded(profileID, kind, limit); });
    co_return co_await running;
}
