#pragma once

#include "Core/Records/ChannelGroup.h"
#include "Core/Records/VODItem.h"
#include "Core/Records/VODKind.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Data/Library/VODRecord.h"
#include "Data/Store/FoldedNameIndex.h"
#include "Data/Store/StoreExecutor.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPromise>
#include <QString>
#include <QUuid>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

// The executor of the "VOD" store and every operation on it. The operations below run on the
// executor's thread only (PersistedVODRepository moves them there); each is one transaction of
// its own, rolled back when it fails.
//
// An import reads its stream on the executor's thread and lets the other queued operations run
// whenever it waits for the next item, after every batch it has written and between building its
// indexes, so queries answer from the previous import meanwhile.
//
// Each import writes its items into a table of its own without indexes, builds the indexes once
// the stream has ended, and then becomes current in one transaction with its groups: the previous
// import is read, whole and unchanged, until that commit, and an import that fails or is killed
// leaves its table behind, unseen, for the next completed import of its profile and kind or
// deleteAll() to drop.
class VODActor
{
public:
    // Rows written per transaction while an import reads its stream.
    static constexpr qint64 kBatchSize = 2000;
    // Batches written between two folds of the log, on a thread of its own, while an import runs.
    static constexpr qint64 kBatchesPerFold = 20;

    // Opens the connection on the executor's thread; throws StoreError.
    VODActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);
    ~VODActor();
    VODActor(const VODActor &) = delete;
    VODActor &operator=(const VODActor &) = delete;

    StoreExecutor &executor() { return m_executor; }

    // From any thread with an event loop: runs the import on the executor and goes on on the
    // caller's thread when it has completed or failed.
    //
    // Imports of one profile and kind run one after the other, in arrival order. deleteAll() of
    // the profile makes its running and waiting imports of either kind fail with CancelledError;
    // they write nothing further for it. Items of the other kind are passed over: they would
    // belong to no catalogue's current import.
    static QCoro::Task<> importItems(
        std::shared_ptr<VODActor> actor, QUuid profileID, VODKind kind, Stream<VODItem> items);

    QList<ChannelGroup> groups(QUuid profileID, VODKind kind);
    QList<VODItem> itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit);
    QList<VODItem> searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit);
    QList<VODItem> recentlyAdded(QUuid profileID, VODKind kind, qint64 limit);
    std::optional<VODItem> item(QUuid profileID, VODKind kind, qint64 sourceID);
    std::optional<Instant> lastUpdated(QUuid profileID, VODKind kind);
    void deleteAll(QUuid profileID);
    std::optional<qint64> currentImportID(QUuid profileID, VODKind kind);

    // The current import of a profile and kind and the table that holds its items.
    struct CurrentImport
    {
        qint64 importID;
        QString table;
    };
    std::optional<CurrentImport> currentImport(QUuid profileID, VODKind kind);

private:
    using Catalogue = QPair<QUuid, int>;
    struct RunningImport;
    struct TurnAwaiter;

    StoreConnection &connection() const { return m_executor.connection(); }

    QFuture<void> startImport(QUuid profileID, VODKind kind, Stream<VODItem> items);
    static QCoro::Task<> runImport(
        VODActor *self, QUuid profileID, VODKind kind, Stream<VODItem> items, QPromise<void> promise);
    QCoro::Task<> importOnExecutor(QUuid profileID, VODKind kind, Stream<VODItem> &items);
    void releaseTurn(Catalogue catalogue);
    void throwIfDeleted(QUuid profileID, quint64 deletions) const;
    qint64 drawImportID(QUuid profileID, VODKind kind);
    void insertRows(const QString &table, const QList<VODRecord> &rows);
    // Drops the import tables of the profile (of one kind, or of both) other than the one kept, and
    // gives back their names.
    QStringList dropImportTables(QUuid profileID, std::optional<VODKind> kind, qint64 keptImport);
    QList<VODItem> readItems(SqlStatement &statement);
    const FoldedNameIndex &cachedFoldedNames(QUuid profileID, VODKind kind, const CurrentImport &current);

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;

    // Touched on the executor's thread only.
    QHash<QUuid, quint64> m_deletions;
    QHash<Catalogue, RunningImport *> m_running;
    QHash<Catalogue, std::deque<TurnAwaiter *>> m_waiting;
    // The current import's folded names per catalogue, read at its first search; keyed by the
    // import as well, so a completed import makes an entry stale by itself.
    QHash<Catalogue, FoldedNameIndex> m_nameCache;
};
