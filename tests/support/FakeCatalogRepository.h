#pragma once

#include "Core/Contracts/CatalogRepository.h"
#include "Core/Runtime/Clock.h"
#include "tests/support/FakeImportQueue.h"

#include <QHash>

#include <exception>
#include <memory>

// The live catalog in memory, honouring every rule of CatalogRepository: current imports, queued
// imports per profile, group order, numbering by ChannelNumbering, the order and limits of every
// answer. Operations complete at once, apart from an import, which waits for its stream.
class FakeCatalogRepository : public CatalogRepository
{
public:
    explicit FakeCatalogRepository(std::shared_ptr<Clock> clock = Clock::system());

    QCoro::Task<> importChannels(QUuid profileID, Stream<Channel> channels) override;
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID) override;
    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override;
    QCoro::Task<std::optional<Channel>> channel(QString channelID, QUuid profileID) override;
    QCoro::Task<> deleteAll(QUuid profileID) override;
    QCoro::Task<QSet<QString>> epgChannelIDs(QUuid profileID) override;
    QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) override;
    QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList epgChannelIDs, QUuid profileID) override;
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override;
    QCoro::Task<std::optional<Channel>> channelWithNumber(qint64 number, QUuid profileID) override;
    QCoro::Task<std::optional<Channel>> firstNumberedChannel(QUuid profileID) override;
    QCoro::Task<> setChannelNumber(qint64 number, QString channelID, QUuid profileID) override;
    QCoro::Task<> renumberByGroups(QStringList groupNames, QUuid profileID) override;

    // Every later operation fails with this until it is cleared with nullptr, as a broken
    // storage would. An import already reading its stream fails when the stream has ended.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

    // The profile's stored numbers by channel id, as the next import starts from them.
    QHash<QString, qint64> storedNumbers(QUuid profileID) const { return m_numbers.value(profileID); }
    // Whether an import of the profile is reading its stream.
    bool isImporting(QUuid profileID) const;

private:
    struct Catalog
    {
        // Stream order; numbers are attached on reading.
        QList<Channel> channels;
        QList<ChannelGroup> groups;
        Instant updatedAt;
    };

    void throwIfFailing() const;
    const Catalog *current(QUuid profileID) const;
    Channel numbered(Channel channel, QUuid profileID) const;
    std::optional<Channel> lookUp(const QString &channelID, QUuid profileID) const;

    std::shared_ptr<Clock> m_clock;
    std::exception_ptr m_failure;
    QHash<QUuid, Catalog> m_catalogs;
    QHash<QUuid, QHash<QString, qint64>> m_numbers;
    FakeImportQueue m_imports;
};
