#include "Data/Catalog/PersistedCatalogRepository.h"

#include "Data/Catalog/CatalogSchema.h"
#include "Data/Store/StoreContainer.h"

PersistedCatalogRepository PersistedCatalogRepository::open(bool inMemory)
{
    StoreConfiguration configuration;
    configuration.name = CatalogSchema::storeName();
    configuration.inMemory = inMemory;
    return open(std::move(configuration));
}

PersistedCatalogRepository PersistedCatalogRepository::open(
    StoreConfiguration configuration, std::shared_ptr<Clock> clock)
{
    std::shared_ptr<StoreContainer> container = StoreContainer::open(std::move(configuration), CatalogSchema::schema());
    return PersistedCatalogRepository(std::make_shared<CatalogActor>(std::move(container), std::move(clock)));
}

PersistedCatalogRepository::PersistedCatalogRepository(std::shared_ptr<CatalogActor> actor)
    : m_actor(std::move(actor))
{ }

// Each operation holds the actor in its own frame, on the caller's thread: a repository dropped
// while an operation waits does not take the executor with it, and the last reference never goes
// on the executor's own thread. Jobs capture only pointers and references into that frame: GCC 12
// can mis-copy a closure with members that own memory on its way into the executor's coroutine.

QCoro::Task<> PersistedCatalogRepository::importChannels(QUuid profileID, Stream<Channel> channels)
{
    co_await CatalogActor::importChannels(m_actor, profileID, std::move(channels));
}

namespace {

// Whoever asks for the groups reads channels next, and every channel read needs the profile's
// number map, which takes a while to build for a large catalog. Queued right behind the groups,
// it is built while the caller is still laying out what the groups answer gave it.
QCoro::Task<> readNumbersAhead(std::shared_ptr<CatalogActor> actor, QUuid profileID)
{
    CatalogActor *self = actor.get();
    try {
        co_await self->executor().serial().run([self, profileID] { self->numbers(profileID); });
    } catch (const std::exception &) {
        // Only a head start: the read that needs the map meets the same failure and reports it.
    }
}

}

QCoro::Task<QList<ChannelGroup>> PersistedCatalogRepository::groups(QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QList<ChannelGroup>> running
        = self->executor().serial().run([self, profileID] { return self->groups(profileID); });
    readNumbersAhead(actor, profileID);
    co_return co_await running;
}

QCoro::Task<QList<Channel>> PersistedCatalogRepository::channelsInGroup(
    QUuid profileID, QString groupName, qint64 limit)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QList<Channel>> running = self->executor().serial().run(
        [self, profileID, &groupName, limit] { return self->channelsInGroup(profileID, groupName, limit); });
    co_return co_await running;
}

QCoro::Task<std::optional<Channel>> PersistedCatalogRepository::channel(QString channelID, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<std::optional<Channel>> running
        = self->executor().serial().run([self, &channelID, profileID] { return self->channel(channelID, profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedCatalogRepository::deleteAll(QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run([self, profileID] { self->deleteAll(profileID); });
    co_await running;
}

QCoro::Task<QSet<QString>> PersistedCatalogRepository::epgChannelIDs(QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QSet<QString>> running
        = self->executor().serial().run([self, profileID] { return self->epgChannelIDs(profileID); });
    co_return co_await running;
}

QCoro::Task<QList<Channel>> PersistedCatalogRepository::searchChannels(QUuid profileID, QString query, qint64 limit)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QList<Channel>> running = self->executor().serial().run(
        [self, profileID, &query, limit] { return self->searchChannels(profileID, query, limit); });
    co_return co_await running;
}

QCoro::Task<QHash<QString, Channel>> PersistedCatalogRepository::channels(QStringList channelIDs, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QHash<QString, Channel>> running = self->executor().serial().run(
        [self, &channelIDs, profileID] { return self->channels(channelIDs, profileID); });
    co_return co_await running;
}

QCoro::Task<QHash<QString, Channel>> PersistedCatalogRepository::channelsWithIDs(
    QStringList epgChannelIDs, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<QHash<QString, Channel>> running = self->executor().serial().run(
        [self, &epgChannelIDs, profileID] { return self->channelsWithIDs(epgChannelIDs, profileID); });
    co_return co_await running;
}

QCoro::Task<std::optional<Instant>> PersistedCatalogRepository::lastUpdated(QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<std::optional<Instant>> running
        = self->executor().serial().run([self, profileID] { return self->lastUpdated(profileID); });
    co_return co_await running;
}

QCoro::Task<std::optional<Channel>> PersistedCatalogRepository::channelWithNumber(qint64 number, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<std::optional<Channel>> running = self->executor().serial().run(
        [self, number, profileID] { return self->channelWithNumber(number, profileID); });
    co_return co_await running;
}

QCoro::Task<std::optional<Channel>> PersistedCatalogRepository::firstNumberedChannel(QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<std::optional<Channel>> running
        = self->executor().serial().run([self, profileID] { return self->firstNumberedChannel(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedCatalogRepository::setChannelNumber(qint64 number, QString channelID, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run(
        [self, number, &channelID, profileID] { self->setChannelNumber(number, channelID, profileID); });
    co_await running;
}

QCoro::Task<> PersistedCatalogRepository::renumberByGroups(QStringList groupNames, QUuid profileID)
{
    const std::shared_ptr<CatalogActor> actor = m_actor;
    CatalogActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run(
        [self, &groupNames, profileID] { self->renumberByGroups(groupNames, profileID); });
    co_await running;
}
