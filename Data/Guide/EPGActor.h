#pragma once

#include "Core/Records/EPGProgramme.h"
#include "Core/Records/NowNext.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "Core/Runtime/Stream.h"
#include "Data/Guide/ProgrammeRecord.h"
#include "Data/Store/EncodedRows.h"
#include "Data/Store/StoreExecutor.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QPromise>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <coroutine>
#include <deque>
#include <memory>
#include <optional>

// The executor of the "EPG" store and every operation on it. The operations below run on the
// executor's thread only (PersistedEPGRepository moves them there); each is one transaction of
// its own, rolled back when it fails.
//
// An import reads its stream on the executor's thread and lets the other queued operations run
// whenever it waits for the next programme, after every batch it has written, between building
// its indexes and between the steps in which it removes the previous guide, so queries keep
// answering meanwhile. The rows (folded titles, texts in the store's encoding) are made on the
// worker pool while it reads on, so that its own thread only reads the stream and writes.
//
// Each import writes its rows into a table of its own without indexes, builds the indexes once the
// stream has ended, and then becomes current in one transaction: the previous guide is read, whole
// and unchanged, until that commit, and an import that fails or is killed leaves its table behind,
// unseen, for the profile's next completed import or deleteAll() to drop.
class EPGActor
{
public:
    // Rows written per transaction while an import reads its stream.
    static constexpr qint64 kBatchSize = 5000;
    // Batches written between two folds of the log, on a thread of its own, while an import runs.
    static constexpr qint64 kBatchesPerFold = 20;
    // Rows of the guide stored in the shared table before imports had tables of their own,
    // removed per transaction once an import has become current: a guide of millions of rows
    // removed in one go would hold the executor for seconds. An import's own table goes whole.
    static constexpr qint64 kDeletionChunk = 20000;

    // Opens the connection on the executor's thread; throws StoreError.
    EPGActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock);
    ~EPGActor();
    EPGActor(const EPGActor &) = delete;
    EPGActor &operator=(const EPGActor &) = delete;

    StoreExecutor &executor() { return m_executor; }

    // From any thread with an event loop: runs the import on the executor and goes on on the
    // caller's thread when it has completed or failed.
    //
    // Imports of one profile run one after the other, in arrival order. deleteAll() of the
    // profile makes its running and waiting imports fail with CancelledError; they write
    // nothing further for it.
    static QCoro::Task<> importProgrammes(
        std::shared_ptr<EPGActor> actor, QUuid profileID, Stream<EPGProgramme> programmes);

    QList<EPGProgramme> programmes(QUuid profileID, QStringList channelIDs, Instant from, Instant to);
    QHash<QString, NowNext> nowNext(QUuid profileID, QStringList channelIDs, Instant at);
    std::optional<Instant> lastUpdated(QUuid profileID);
    // deleteAll() in one go. PersistedEPGRepository runs it in steps instead: beginDeleteAll()
    // empties the guide for every query at once and cancels the profile's imports, then
    // deleteProgrammeChunk() removes the rows, one chunk per turn of the executor, so that
    // queries keep answering while a guide of millions of rows goes.
    void deleteAll(QUuid profileID);
    // The highest import whose rows are left to remove; none when the profile has no rows.
    std::optional<qint64> beginDeleteAll(QUuid profileID);
    // Removes one import table, or up to kDeletionChunk rows of the shared table, of the
    // profile's imports up to throughImport (later imports are not the deletion's); false, after
    // giving back the space, when none was left.
    bool deleteProgrammeChunk(QUuid profileID, qint64 throughImport);
    std::optional<qint64> currentImportID(QUuid profileID);

    // The profile's current import and the length of its longest programme, when it is known.
    struct CurrentImport
    {
        qint64 importID;
        std::optional<double> longestProgramme;
        // The table that holds its programmes.
        QString table;

        // The earliest start that a programme overlapping a window from `from` on can have.
        double earliestStartFor(Instant from) const;
    };
    std::optional<CurrentImport> currentImport(QUuid profileID);
    QList<EPGProgramme> searchProgrammes(QUuid profileID, QString query, Instant from, Instant to, qint64 limit);

private:
    struct RunningImport;
    struct TurnAwaiter;
    struct EncodedChunk;

    StoreConnection &connection() const { return m_executor.connection(); }

    QFuture<void> startImport(QUuid profileID, Stream<EPGProgramme> programmes);
    static QCoro::Task<> runImport(
        EPGActor *self, QUuid profileID, Stream<EPGProgramme> programmes, QPromise<void> promise);
    QCoro::Task<> importOnExecutor(QUuid profileID, Stream<EPGProgramme> &programmes);
    QCoro::Task<> yieldToQueued();
    void releaseTurn(QUuid profileID);
    void throwIfDeleted(QUuid profileID, quint64 deletions) const;
    qint64 drawImportID(QUuid profileID);
    void insertRows(const QString &table, const std::vector<PoolResult<EncodedChunk>> &batch);
    // Removes one table of another import of the profile, or else up to kDeletionChunk rows of
    // the profile in the shared table outside the import; false when none was left.
    bool deleteOlderChunk(QUuid profileID, qint64 importID);
    // Drops one table of the profile's imports up to throughImport, other than the one kept;
    // false when there is none.
    bool dropImportTable(QUuid profileID, qint64 keptImport, qint64 throughImport);
    void releaseSpace();

    mutable StoreExecutor m_executor;
    std::shared_ptr<Clock> m_clock;

    // Touched on the executor's thread only.
    QHash<QUuid, quint64> m_deletions;
    QHash<QUuid, RunningImport *> m_running;
    QHash<QUuid, std::deque<TurnAwaiter *>> m_waiting;
};
