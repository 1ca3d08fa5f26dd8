#pragma once

#include "Core/Contracts/VODRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/Library/VODActor.h"
#include "Data/Store/StoreConfiguration.h"

#include <memory>

// The "VOD" store behind the VODRepository contract. Every operation moves onto the store's
// executor and comes back with its result or its failure unchanged; copies share the one
// executor.
class PersistedVODRepository : public VODRepository
{
public:
    // Opens "VOD" in the program's data folder, or in memory; throws StoreError when the store
    // cannot be opened or was written by a newer version of the program.
    static PersistedVODRepository open(bool inMemory);
    // For tests and tools: a folder of their own, and the clock that stamps imports.
    static PersistedVODRepository open(
        StoreConfiguration configuration, std::shared_ptr<Clock> clock = Clock::system());

    explicit PersistedVODRepository(std::shared_ptr<VODActor> actor);

    const std::shared_ptr<VODActor> &actor() const { return m_actor; }

    QCoro::Task<> importItems(QUuid profileID, VODKind kind, Stream<VODItem> items) override;
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID, VODKind kind) override;
    QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QList<VODItem>> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID, VODKind kind) override;
    QCoro::Task<std::optional<VODItem>> item(QUuid profileID, VODKind kind, qint64 sourceID) override;
    QCoro::Task<QList<VODItem>> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit) override;

private:
    std::shared_ptr<VODActor> m_actor;
};
