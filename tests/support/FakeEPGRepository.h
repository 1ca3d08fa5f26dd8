#pragma once

#include "Core/Contracts/EPGRepository.h"
#include "Core/Runtime/Clock.h"
#include "tests/support/FakeImportQueue.h"

#include <QHash>

#include <exception>
#include <memory>

// The programme guide in memory, honouring every rule of EPGRepository: current imports, queued
// imports per profile, windows, now and next, and the order and limits of every answer.
// Operations complete at once, apart from an import, which waits for its stream.
class FakeEPGRepository : public EPGRepository
{
public:
    explicit FakeEPGRepository(std::shared_ptr<Clock> clock = Clock::system());

    QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) override;
    QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to) override;
    QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList channelIDs, Instant at) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit) override;

    // Every later operation fails with this until it is cleared with nullptr, as a broken
    // storage would. An import already reading its stream fails when the stream has ended.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

    // Whether an import of the profile is reading its stream.
    bool isImporting(QUuid profileID) const;

private:
    struct Guide
    {
        // Stream order.
        QList<EPGProgramme> programmes;
        Instant updatedAt;
    };

    void throwIfFailing() const;
    QList<EPGProgramme> window(QUuid profileID, const QStringList &channelIDs, Instant from, Instant to) const;

    std::shared_ptr<Clock> m_clock;
    std::exception_ptr m_failure;
    QHash<QUuid, Guide> m_guides;
    FakeImportQueue m_imports;
};
