#pragma once

#include "Core/Contracts/EPGRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/Guide/EPGActor.h"
#include "Data/Store/StoreConfiguration.h"

#include <memory>

// The "EPG" store behind the EPGRepository contract. Every operation moves onto the store's
// executor and comes back with its result or its failure unchanged; copies share the one
// executor.
class PersistedEPGRepository : public EPGRepository
{
public:
    // Opens "EPG" in the program's data folder, or in memory; throws StoreError when the store
    // cannot be opened or was written by a newer version of the program.
    static PersistedEPGRepository open(bool inMemory);
    // For tests and tools: a folder of their own, and the clock that stamps imports.
    static PersistedEPGRepository open(
        StoreConfiguration configuration, std::shared_ptr<Clock> clock = Clock::system());

    explicit PersistedEPGRepository(std::shared_ptr<EPGActor> actor);

    const std::shared_ptr<EPGActor> &actor() const { return m_actor; }

    QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) override;
    QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to) override;
    QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList channelIDs, Instant at) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit) override;

private:
    std::shared_ptr<EPGActor> m_actor;
};
