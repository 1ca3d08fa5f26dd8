/*
 * Carries guide calls from the caller's coroutine onto the store's serial executor and brings
 * their results back. Lookups and searches are one job each, a deletion is a first job followed by
 * repeated chunks, and an import is handed to EPGActor together with the shared pointer. The
 * repository's only state is that pointer, so its copies work on the same actor.
 */
#include "Data/Guide/PersistedEPGRepository.h"

#include "Data/Guide/EPGSchema.h"
#include "Data/Store/StoreContainer.h"

PersistedEPGRepository PersistedEPGRepository::open(bool inMemory)
{
    StoreConfiguration configuration;
    configuration.name = EPGSchema::storeName();
    configuration.inMemory = inMemory;
    // No clock is passed here, so the declaration's default, Clock::system(), stamps the imports.
    return open(std::move(configuration));
}

PersistedEPGRepository PersistedEPGRepository::open(StoreConfiguration configuration, std::shared_ptr<Clock> clock)
{
    // Opened before the actor is made: when opening throws, no repository comes into being.
    std::shared_ptr<StoreContainer> container = StoreContainer::open(std::move(configuration), EPGSchema::schema());
    return PersistedEPGRepository(std::make_shared<EPGActor>(std::move(container), std::move(clock)));
}

PersistedEPGRepository::PersistedEPGRepository(std::shared_ptr<EPGActor> actor)
    : m_actor(std::move(actor))
{ }

// Each operation holds the actor in its own frame, on the caller's thread: a repository dropped
// while an operation waits does not take the executor with it. Jobs capture only pointers and
// references into that frame: GCC 12 can mis-copy a closure with members that own memory on its
// way into the executor's coroutine.

QCoro::Task<> PersistedEPGRepository::importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes)
{
    co_await EPGActor::importProgrammes(m_actor, profileID, std::move(programmes));
}

QCoro::Task<QList<EPGProgramme>> PersistedEPGRepository::programmes(
    QUuid profileID, QStringList channelIDs, Instant from, Instant to)
{
    const std::shared_ptr<EPGActor> actor = m_actor;
    EPGActor *self = actor.get();
    // channelIDs is this coroutine's own parameter, so the captured reference stays good while the
    // coroutine is suspended below. Returning the task without awaiting it here would leave the
    // job with a dangling reference.
    QCoro::Task<QList<EPGProgramme>> running = self->executor().serial().run(
        [self, profileID, &channelIDs, from, to] { return self->programmes(profileID, channelIDs, from, to); });
    co_return co_await running;
}

QCoro::Task<QHash<QString, NowNext>> PersistedEPGRepository::nowNext(
    QUuid profileID, QStringList channelIDs, Instant at)
{
    const std::shared_ptr<EPGActor> actor = m_actor;
    EPGActor *self = actor.get();
    QCoro::Task<QHash<QString, NowNext>> running = self->executor().serial().run(
        [self, profileID, &channelIDs, at] { return self->nowNext(profileID, channelIDs, at); });
    co_return co_await running;
}

QCoro::Task<std::optional<Instant>> PersistedEPGRepository::lastUpdated(QUuid profileID)
{
    const std::shared_ptr<EPGActor> actor = m_actor;
    EPGActor *self = actor.get();
    QCoro::Task<std::optional<Instant>> running
        = self->executor().serial().run([self, profileID] { return self->lastUpdated(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedEPGRepository::deleteAll(QUuid profileID)
{
    const std::shared_ptr<EPGActor> actor = m_actor;
    EPGActor *self = actor.get();
    QCoro::Task<std::optional<qint64>> beginning
        = self->executor().serial().run([self, profileID] { return self->beginDeleteAll(profileID); });
    // Without a value there are no chunks to run. Otherwise the number stays fixed for the whole
    // loop and is given to each chunk as its upper end.
    const std::optional<qint64> through = co_await beginning;
    if (!through)
        co_return;
    for (;;) {
        // Each chunk is a job of its own, so other waiting work can get its turn on the executor
        // in between. True asks for another round: the answers true, true, false mean three jobs.
        QCoro::Task<bool> chunk = self->executor().serial().run(
            [self, profileID, last = *through] { return self->deleteProgrammeChunk(profileID, last); });
        if (!co_await chunk)
            break;
    }
}

QCoro::Task<QList<EPGProgramme>> PersistedEPGRepository::searchProgrammes(
    QUuid profileID, QString query, Instant from, Instant to, qint64 limit)
{
    const std::shared_ptr<EPGActor> actor = m_actor;
    EPGActor *self = actor.get();
    QCoro::Task<QList<EPGProgramme>> running
        = self->executor().serial().run([self, profileID, &query, from, to, limit] {
              return self->searchProgrammes(profileID, query, from, to, limit);
          });
    co_return co_await running;
}
