#pragma once

#include "Core/Contracts/VODRepository.h"
#include "Core/Runtime/Clock.h"
#include "tests/support/FakeImportQueue.h"

#include <QHash>

#include <exception>
#include <memory>

// The library in memory, honouring every rule of VODRepository: a current import per profile and
// kind, queued imports per catalogue, group order and counts, and the order and limits of every
// answer. Operations complete at once, apart from an import, which waits for its stream.
class FakeVODRepository : public VODRepository
{
public:
    explicit FakeVODRepository(std::shared_ptr<Clock> clock = Clock::system());

    QCoro::Task<> importItems(QUuid profileID, VODKind kind, Stream<VODItem> items) override;
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID, VODKind kind) override;
    QCoro::Task<QList<VODItem>> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QList<VODItem>> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID, VODKind kind) override;
    QCoro::Task<std::optional<VODItem>> item(QUuid profileID, VODKind kind, qint64 sourceID) override;
    QCoro::Task<QList<VODItem>> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit) override;

    // Every later operation fails with this until it is cleared with nullptr, as a broken
    // storage would. An import already reading its stream fails when the stream has ended.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

    // Whether an import of the catalogue is reading its stream.
    bool isImporting(QUuid profileID, VODKind kind) const;

private:
    struct Catalogue
    {
        // Stream order.
        QList<VODItem> items;
        QList<ChannelGroup> groups;
        Instant updatedAt;
    };

    static QString scope(QUuid profileID, VODKind kind);
    void throwIfFailing() const;
    const Catalogue *current(QUuid profileID, VODKind kind) const;

    std::shared_ptr<Clock> m_clock;
    std::exception_ptr m_failure;
    QHash<QString, Catalogue> m_catalogues;
    FakeImportQueue m_imports;
};
