#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/Catalog/CatalogActor.h"
#include "Data/Store/StoreConfiguration.h"

#include <memory>

// The "Catalog" store behind the CatalogRepository contract. Every operation moves onto the
// store's executor and comes back with its result or its failure unchanged; copies share the
// one executor.
class PersistedCatalogRepository : public CatalogRepository
{
public:
    // Opens "Catalog" in the program's data folder, or in memory; throws StoreError when the
    // store cannot be opened or was written by a newer version of the program.
    static PersistedCatalogRepository open(bool inMemory);
    // For tests and tools: a folder of their own, and the clock that stamps imports.
    static PersistedCatalogRepository open(
        StoreConfiguration configuration, std::shared_ptr<Clock> clock = Clock::system());

    explicit PersistedCatalogRepository(std::shared_ptr<CatalogActor> actor);

    const std::shared_ptr<CatalogActor> &actor() const { return m_actor; }

    QCoro::Task<> importChannels(QUuid profileID, Stream<Channel> channels) override;
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID) override;
    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override;
    QCoro::Task<std::optional<Channel>> channel(QString channelID, QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QSet<QString>> epgChannelIDs(QUuid profileID) override;
    QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) override;
    QCoro::Task<QHash<QString, Channel>> channels(QStringList channelIDs, QUuid profileID) override;
    QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList epgChannelIDs, QUuid profileID) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override;
    QCoro::Task<std::optional<Channel>> channelWithNumber(qint64 number, QUuid profileID) override;
    QCoro::Task<std::optional<Channel>> firstNumberedChannel(QUuid profileID) override;
    QCoro::Task<> setChannelNumber(qint64 number, QString channelID, QUuid profileID) override;
    QCoro::Task<> renumberByGroups(QStringList groupNames, QUuid profileID) override;

private:
    std::shared_ptr<CatalogActor> m_actor;
};
