#pragma once

#include "Core/Records/Channel.h"
#include "Core/Records/ChannelGroup.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Data/Catalog/ChannelNumberMap.h"
#include "Data/Catalog/ChannelNumbersRecord.h"
#include "Data/Catalog/ChannelRecord.h"
#include "Data/Store/FoldedNameIndex.h"
#include "Data/Store/StoreExecutor.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

// The executor of the "Catalog" store and every operation on it. The operations below run on
// the executor's thread only (PersistedCatalogRepository moves them there); each is one
// transaction of its own, rolled back when it fails.
//
// An import is the one operation that waits: it reads its stream on the executor's thread and
// lets the other queued operations run whenever it waits for the next channel and after every
// batch it has written, so queries answer from the previous import meanwhile. It holds no
// transaction while it waits.
class CatalogActor
{
public:
    // Rows written per transaction while an import reads its stream.
    static constexpr qint64 kBatchSize = 2000;
    // Batches written between two folds of the log, on a thread of its own, while an import runs.
    static constexpr qint64 kBatchesPerFold = 20;
    // Hand edits kept beside a profile's stored map before they are folded into it.
    static constexpr qint64 kEditsBeforeFolding = 512;

    // Opens the connection on the executor's thread; throws StoreError.
    CatalogActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);
    ~CatalogActor();
    CatalogActor(const CatalogActor &) = delete;
    CatalogActor &operator=(const CatalogActor &) = delete;

    StoreExecutor &executor() { return m_executor; }

    // From any thread with an event loop: runs the import on the executor and goes on on the
    // caller's thread when it has completed or failed.
    //
    // Imports of one profile run one after the other, in arrival order. deleteAll() of the
    // profile makes its running and waiting imports fail with CancelledError; they write
    // nothing further for it.
    static QCoro::Task<> importChannels(std::shared_ptr<CatalogActor> actor, QUuid profileID, Stream<Channel> channels);

    QList<ChannelGroup> groups(QUuid profileID);
    QList<Channel> channelsInGroup(QUuid profileID, QString groupName, qint64 limit);
    std::optional<Channel> channel(QString channelID, QUuid profileID);
    std::optional<Channel> channelWithNumber(qint64 number, QUuid profileID);
    // The channel of the lowest number that the current import holds; numbers whose channel
    // has left the import are passed over.
    std::optional<Channel> firstNumberedChannel(QUuid profileID);
    void setChannelNumber(qint64 number, QString channelID, QUuid profileID);
    void renumberByGroups(QStringList groupNames, QUuid profileID);
    // Replaces the profile's stored numbers; throws StoreError (encodingFailed) for a map that
    // cannot be stored as it is.
    void saveNumbers(QHash<QString, qint64> numbers, QUuid profileID);
    ChannelNumberMap numbers(QUuid profileID);
    static Channel applyNumber(Channel channel, const ChannelNumberMap &numbers);
    QSet<QString> epgChannelIDs(QUuid profileID);
    QList<Channel> searchChannels(QUuid profileID, QString query, qint64 limit);
    // channel() for each id, in one transaction and with the number map read once.
    QHash<QString, Channel> channels(QStringList channelIDs, QUuid profileID);
    QHash<QString, Channel> channelsWithIDs(QStringList epgChannelIDs, QUuid profileID);
    std::optional<Instant> lastUpdated(QUuid profileID);
    void deleteAll(QUuid profileID);
    std::optional<qint64> currentImportID(QUuid profileID);

private:
    struct RunningImport;
    struct TurnAwaiter;

    StoreConnection &connection() const { return m_executor.connection(); }

    QFuture<void> startImport(QUuid profileID, Stream<Channel> channels);
    static QCoro::Task<> runImport(
        CatalogActor *self, QUuid profileID, Stream<Channel> channels, QPromise<void> promise);
    QCoro::Task<> importOnExecutor(QUuid profileID, Stream<Channel> &channels);
    void releaseTurn(QUuid profileID);
    void throwIfDeleted(QUuid profileID, quint64 deletions) const;
    qint64 drawImportID(QUuid profileID);
    void insertRows(const QString &table, const QList<ChannelRecord> &rows);
    // The table that holds the rows of the profile's import: its own, or the shared one for a
    // catalog stored before imports had tables of their own.
    QString channelTable(QUuid profileID, qint64 importID);
    // Drops every table of the profile's imports but the one kept; the names of those dropped.
    QStringList dropImportTables(QUuid profileID, qint64 keptImport);
    void writeNumbers(const QHash<QString, qint64> &numbers, QUuid profileID);
    // The same for a map encoded beforehand; none when the encoding failed.
    void writeNumbersRecord(const std::optional<ChannelNumbersRecord> &record, QUuid profileID);
    ChannelNumberMap &cachedNumbers(QUuid profileID);
    // The stored map with the edits made since it was written.
    QHash<QString, qint64> storedNumbers(QUuid profileID);
    const QSet<QString> &cachedGuideChannelIDs(QUuid profileID, qint64 importID);
    const FoldedNameIndex &cachedFoldedNames(QUuid profileID, qint64 importID);
    QList<Channel> channelsAtPositions(QUuid profileID, qint64 importID, const QList<qint64> &positions);
    QList<Channel> readChannels(SqlStatement &statement);
    std::optional<ChannelRecord> firstRow(SqlStatement &statement);

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;

    // The current import's guide ids and folded names, read once per import: the guide search
    // and the name search would otherwise read every row of a large catalog each time.
    struct GuideChannelIDs
    {
        qint64 importID = 0;
        QSet<QString> ids;
    };

    // Touched on the executor's thread only.
    QHash<QUuid, ChannelNumberMap> m_numberCache;
    QHash<QUuid, GuideChannelIDs> m_guideIDCache;
    QHash<QUuid, FoldedNameIndex> m_nameCache;
    QHash<QUuid, quint64> m_deletions;
    // Counts the writes of each profile's numbers, so that an import that numbered its channels
    // ahead of its closing step knows whether the numbers it started from are still the stored ones.
    QHash<QUuid, quint64> m_numberChanges;
    QHash<QUuid, RunningImport *> m_running;
    QHash<QUuid, std::deque<TurnAwaiter *>> m_waiting;
};
