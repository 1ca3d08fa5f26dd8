/*
 * Writes VOD catalogues into the store and answers queries from the last completed import. A
 * catalogue is one profile and kind, and its row in VODStateRecord names the import that readers
 * see; queries look that row up first and then read the table it leads to. An import is a
 * coroutine on the executor's thread that takes its catalogue's turn, fills a table in batches,
 * indexes it and switches the state row over in a closing transaction. Between its steps it
 * suspends, so other jobs may run, and after each such wait it must check whether deleteAll() has
 * raised the profile's deletion count.
 */
#include "Data/Library/VODActor.h"

#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"
#include "Data/Library/VODSchema.h"
#include "Data/Store/LogFolder.h"
#include "Data/Store/StoreError.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>

#include <algorithm>

namespace {

// The order is a contract with readRecord(), which reads these columns by position, from 0 for
// kindRawValue to 10 for seasonsJSON. A column added or moved here must be moved there too.
const QString kItemColumns = QStringLiteral("kindRawValue, sourceID, name, posterURLString, groupName, rating, year, "
                                            "containerExtension, addedAt, streamURLString, seasonsJSON");

// The 16 raw bytes of the UUID, used for both writing and looking up profileID. Another form on
// one side alone would make stored rows impossible to find.
QByteArray key(QUuid profileID)
{
    return profileID.toRfc4122();
}

// Expects a row selected with kItemColumns. The profile, import number and position are not among
// those columns, so these fields of the record keep their defaults.
VODRecord readRecord(const SqlStatement &row)
{
    VODRecord record;
    record.kindRawValue = row.text(0);
    record.sourceID = row.int64(1);
    record.name = row.text(2);
    record.posterURLString = row.optionalText(3);
    record.groupName = row.text(4);
    // A NULL leaves the optional empty, which keeps an unknown rating apart from a rating of 0.
    if (!row.isNull(5))
        record.rating = row.real(5);
    record.year = row.optionalText(6);
    record.containerExtension = row.optionalText(7);
    if (!row.isNull(8))
        record.addedAt = Instant(row.real(8));
    record.streamURLString = row.optionalText(9);
    if (!row.isNull(10))
        record.seasonsJSON = row.blob(10);
    return record;
}

// An empty optional becomes a null variant that still carries the type double, the counterpart of
// the isNull() checks in readRecord().
QVariant optionalReal(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

} // namespace

// The import that holds its catalogue's turn, reachable for deleteAll(), which drops its stream.
struct VODActor::RunningImport
{
    // Borrowed from the frame of runImport(), which outlives the turn. Through it deleteAll() can
    // replace the stream while the import is suspended on it.
    Stream<VODItem> *items;
};

// Waits until no other import of the catalogue runs. A waiter is handed the turn directly, so an
// import that arrives meanwhile cannot jump the queue.
struct VODActor::TurnAwaiter
{
    // Lives in the suspended frame of importOnExecutor(). m_waiting holds plain pointers to it,
    // which stay valid because the frame cannot go on before releaseTurn() has taken the pointer
    // out.
    VODActor *actor;
    Catalogue catalogue;
    std::coroutine_handle<> handle;
    std::shared_ptr<CallerThread> executorThread;

    // Tests for the key and not for its value: an entry with a null pointer is a turn already
    // promised to a waiter and counts as taken.
    bool await_ready() const { return !actor->m_running.contains(catalogue); }
    // Runs on the executor's thread, so the CallerThread made here leads the import back to that
    // thread, whoever ends the turn.
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        handle = coroutine;
        executorThread = std::make_shared<CallerThread>();
        actor->m_waiting[catalogue].push_back(this);
    }
    void await_resume() const noexcept { }
};

VODActor::VODActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

VODActor::~VODActor() = default;

// Waits in two stages. The first job merely starts the import and returns its future as soon as
// the import suspends, which frees the serial queue for queries; the second wait lasts until the
// import has ended.
QCoro::Task<> VODActor::importItems(
    std::shared_ptr<VODActor> actor, QUuid profileID, VODKind kind, Stream<VODItem> items)
{
    // This frame keeps the actor alive until the import has ended; the import only borrows it,
    // so the actor is never destroyed on its own thread.
    VODActor *self = actor.get();
    QCoro::Task<QFuture<void>> starting = self->m_executor.serial().run(
        [self, profileID, kind, &items] { return self->startImport(profileID, kind, std::move(items)); });
    // A failure of the import itself arrives through the second wait, as the exception stored in
    // the future.
    QFuture<void> done = co_await starting;
    co_await done;
}

// Turns the detached coroutine into a future that another thread can await. The future has to be
// taken before the promise is moved into runImport().
QFuture<void> VODActor::startImport(QUuid profileID, VODKind kind, Stream<VODItem> items)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    // Runs on this thread up to its first wait and goes on here after every wait; dropping the
    // task handle lets it finish on its own.
    QCoro::Task<> running = runImport(this, profileID, kind, std::move(items), std::move(promise));
    return future;
}

// Stream and promise are taken by value so that the coroutine's frame owns them: startImport() has
// returned long before a waiting import ends.
QCoro::Task<> VODActor::runImport(
    VODActor *self, QUuid profileID, VODKind kind, Stream<VODItem> items, QPromise<void> promise)
{
    // Nobody awaits this task, so an exception leaving it would reach no one. It is stored in the
    // promise instead, cancellation included.
    try {
        co_await self->importOnExecutor(profileID, kind, items);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    // The producer has stopped before the caller hears of the end.
    items = Stream<VODItem>();
    // Needed after a failure as well: setException() stores the error, but finish() is what marks
    // the future as finished.
    promise.finish();
}

// Does the whole import, from waiting for the turn to cutting back the log. Leaving by an
// exception gives up the turn and restores the checkpoint setting through the scope guards; rows
// already committed stay in the import's table, which no state row names.
QCoro::Task<> VODActor::importOnExecutor(QUuid profileID, VODKind kind, Stream<VODItem> &items)
{
    const Catalogue catalogue { profileID, int(kind.value()) };
    // Taken before the wait for the turn, so a deletion during that wait counts too. If the count
    // is 3 here and deleteAll() makes it 4, the next check throws.
    const quint64 deletions = m_deletions.value(profileID);
    TurnAwaiter turn { this, catalogue, {}, {} };
    co_await turn;
    // Declared before the guard below, so it is destroyed after it: the pointer has left m_running
    // by the time the object goes.
    RunningImport running { &items };
    // Replaces the null placeholder that releaseTurn() leaves when it hands over the turn.
    m_running.insert(catalogue, &running);
    const auto release = qScopeGuard([this, catalogue] { releaseTurn(catalogue); });
    // Comes after the guard, so that a cancelled import still passes the turn to the next waiter.
    throwIfDeleted(profileID, deletions);

    // The import's table is named in the same transaction that makes it, so that a killed
    // import's table is found and dropped by the next import of its profile and kind.
    const qint64 importID = connection().transaction([&](StoreConnection &db) {
        // Drawn inside the transaction that also records it in VODTableRecord, from where later
        // draws see the number as taken.
        const qint64 drawn = drawImportID(profileID, kind);
        db.prepare(QStringLiteral("INSERT INTO VODTableRecord (importID, profileID, kindRawValue) VALUES (?, ?, ?)"))
            .bind(0, drawn)
            .bind(1, key(profileID))
            .bind(2, kind.rawValue())
            .exec();
        db.execute(VODSchema::createTable(VODSchema::importTable(drawn)));
        return drawn;
    });
    const QString table = VODSchema::importTable(importID);
    // Changes a setting of the connection shared with all queries, hence the guard that puts the
    // default back however the import ends.
    connection().setCheckpointPages(StoreConnection::kImportCheckpointPages);
    const auto checkpoints
        = qScopeGuard([this] { connection().setCheckpointPages(StoreConnection::kDefaultCheckpointPages); });
    // Held in an optional so that it can be ended at a chosen point, before the final checkpoint,
    // and not just when the function returns.
    std::optional<LogFolder> folder(std::in_place, m_executor.container()->filePath());
    QList<VODRecord> batch;
    batch.reserve(kBatchSize);
    // The hash counts the items of a group but has no order; this list keeps the groups in the
    // order of their first appearance.
    QStringList groupOrder;
    QHash<QString, qint64> groupCounts;
    qint64 rowCount = 0;
    for (;;) {
        std::optional<VODItem> next = co_await items.next();
        // Must come before the test for the end. deleteAll() wakes this wait by dropping the
        // stream, and an empty result taken for a normal end would lead on to the closing step.
        throwIfDeleted(profileID, deletions);
        if (!next)
            break;
        // Skipped before anything is counted, so the positions of the accepted items run on from 0
        // without gaps.
        if (next->kind != kind)
            continue;
        // rowCount is raised only further down, so the first accepted item gets position 0.
        batch.append(VODRecord::make(*next, profileID, importID, rowCount));
        auto count = groupCounts.find(next->groupName);
        if (count == groupCounts.end()) {
            groupOrder.append(next->groupName);
            groupCounts.insert(next->groupName, 1);
        } else {
            ++*count;
        }
        ++rowCount;
        // With 4500 items, rows are written at 2000 and 4000 and the last 500 stay in the batch
        // for the closing step. The log is folded after 20 batches, that is at every 40000 rows.
        if (rowCount % kBatchSize == 0) {
            connection().transaction([&](StoreConnection &) { insertRows(table, batch); });
            batch.clear();
            if (rowCount % (kBatchSize * kBatchesPerFold) == 0)
                folder->fold();
            // Queued queries run now, between two batches, even when the stream never makes the
            // import wait.
            QCoro::Task<> yielding = m_executor.serial().run([] {});
            // The empty job queues up behind the operations already waiting, so the import goes on
            // once they have run.
            co_await yielding;
            // One of those operations may have been deleteAll(), which has then dropped the table
            // that the next batch would go to.
            throwIfDeleted(profileID, deletions);
        }
    }

    // Each index is built over the table in one pass, before the last rows, which the closing
    // step writes; queued queries run between them.
    for (const QString &sql : VODSchema::createIndexes(table)) {
        // Queues behind waiting operations as in the loop above, and the check that follows is
        // needed for the same reason.
        QCoro::Task<> yielding = m_executor.serial().run([] {});
        co_await yielding;
        throwIfDeleted(profileID, deletions);
        // Each index has a transaction of its own, so the connection is free for queries again
        // before the next one is built.
        connection().transaction([&](StoreConnection &db) { db.execute(sql); });
        folder->fold();
    }

    // The closing step is one transaction: until it commits, readers see the previous import
    // whole with its groups; afterwards the new one whole.
    const QStringList dropped = connection().transaction([&](StoreConnection &db) {
        // Nothing has been awaited since the last deletion check, so no deleteAll() can come
        // between that check and this commit. The batch may be empty here, for instance after
        // exactly 4000 items.
        insertRows(table, batch);
        const QByteArray profile = key(profileID);
        const QString kindRaw = kind.rawValue();
        // The old groups and state row must go first, as the new ones are inserted and not
        // updated. Readers never meet the gap, since it is inside the transaction.
        for (const QString &sql :
            { QStringLiteral("DELETE FROM VODGroupRecord WHERE profileID = ? AND kindRawValue = ?"),
                QStringLiteral("DELETE FROM VODStateRecord WHERE profileID = ? AND kindRawValue = ?") })
            db.prepare(sql).bind(0, profile).bind(1, kindRaw).exec();
        // Prepared once and bound anew per group. Items from Drama, Action, Drama give Drama with
        // count 2 at index 0 and Action with count 1 at index 1.
        SqlStatement insertGroup = db.prepare(QStringLiteral(
            "INSERT INTO VODGroupRecord (profileID, kindRawValue, name, itemCount, sortIndex) VALUES (?, ?, ?, ?, ?)"));
        for (qsizetype i = 0; i < groupOrder.size(); ++i) {
            insertGroup.bind(0, profile)
                .bind(1, kindRaw)
                .bind(2, groupOrder[i])
                .bind(3, groupCounts.value(groupOrder[i]))
                .bind(4, qint64(i));
            insertGroup.exec();
        }
        // This row makes the import current: currentImport() finds it from the commit on. The time
        // is that of completion, not of the start. It is written even when no item was accepted,
        // so an empty catalogue counts as imported.
        db.prepare(QStringLiteral(
                       "INSERT INTO VODStateRecord (profileID, kindRawValue, importID, updatedAt) VALUES (?, ?, ?, ?)"))
            .bind(0, profile)
            .bind(1, kindRaw)
            .bind(2, importID)
            .bind(3, QVariant(m_clock->now().secondsSince1970))
            .exec();
        // Clears what the catalogue still has in VODRecord. The rows of this import are in its own
        // table and are not touched.
        db.prepare(QStringLiteral("DELETE FROM VODRecord WHERE profileID = ? AND kindRawValue = ? AND importID <> ?"))
            .bind(0, profile)
            .bind(1, kindRaw)
            .bind(2, importID)
            .exec();
        // Drops the previous import's table and those of imports that broke off; the new table is
        // spared by its number.
        return dropImportTables(profileID, kind, importID);
    });
    // The statements kept for the tables gone would only hold memory from now on.
    for (const QString &name : dropped)
        connection().forgetStatementsNaming(name);
    // The log that grew over the import is folded into the file, what is left of it here, and
    // cut back.
    folder.reset();
    // A checkpoint in TRUNCATE mode copies the whole write-ahead log into the database file and
    // then cuts the log to zero bytes.
    connection().prepare(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    // The new number would make the old entry stale anyway; removing it now frees its memory
    // without waiting for the next search.
    m_nameCache.remove(Catalogue { profileID, int(kind.value()) });
}

// Called by the guard in importOnExecutor() on success and on failure. Waiters are served from the
// front, the end opposite to where await_suspend() adds them.
void VODActor::releaseTurn(Catalogue catalogue)
{
    m_running.remove(catalogue);
    const auto waiting = m_waiting.find(catalogue);
    if (waiting == m_waiting.end())
        return;
    TurnAwaiter *next = waiting->front();
    waiting->pop_front();
    // An emptied queue is erased, so a queue found in m_waiting has at least one waiter and
    // front() is valid.
    if (waiting->empty())
        m_waiting.erase(waiting);
    // Keeps the turn taken until the waiter really runs. Without the entry, an import arriving in
    // between would find the catalogue free and start beside it.
    m_running.insert(catalogue, nullptr);
    next->executorThread->resume(next->handle);
}

// Compares for inequality with the count the import noted at its start. A profile that was never
// deleted has no entry and counts as 0 on both sides.
void VODActor::throwIfDeleted(QUuid profileID, quint64 deletions) const
{
    if (m_deletions.value(profileID) != deletions)
        throw CancelledError();
}

// If the catalogue's rows reach import 7 and the highest recorded table is 9, the result is 10. It
// must be called in the transaction that records the number.
qint64 VODActor::drawImportID(QUuid profileID, VODKind kind)
{
    // Above every import the catalogue has rows of, finished or not: the closing step tells the
    // new rows from all others by this number alone.
    qint64 highest = 0;
    for (const QString &sql :
        { QStringLiteral("SELECT max(importID) FROM VODRecord WHERE profileID = ? AND kindRawValue = ?"),
            QStringLiteral("SELECT max(importID) FROM VODStateRecord WHERE profileID = ? AND kindRawValue = ?") }) {
        SqlStatement statement = connection().prepare(sql);
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).exec();
        // max() over no rows still returns one row, holding NULL, so that case is tested apart and
        // leaves highest alone.
        if (statement.next() && !statement.isNull(0))
            highest = std::max(highest, statement.int64(0));
    }
    // Above the import tables of every profile and kind as well: the number names the table.
    SqlStatement tables = connection().prepare(QStringLiteral("SELECT max(importID) FROM VODTableRecord"));
    tables.exec();
    if (tables.next() && !tables.isNull(0))
        highest = std::max(highest, tables.int64(0));
    // An empty store gives 1, which keeps 0 free for deleteAll() to pass as the import that
    // matches none.
    return highest + 1;
}

// Must run inside the caller's transaction, so that tables, their records and the state row change
// together. Without a kind it covers all kinds of the profile. The caller uses the names to forget
// cached statements after the commit.
QStringList VODActor::dropImportTables(QUuid profileID, std::optional<VODKind> kind, qint64 keptImport)
{
    QList<qint64> importIDs;
    SqlStatement statement = connection().prepare(kind
            ? QStringLiteral("SELECT importID FROM VODTableRecord WHERE profileID = ? AND importID <> ? "
                             "AND kindRawValue = ?")
            : QStringLiteral("SELECT importID FROM VODTableRecord WHERE profileID = ? AND importID <> ?"));
    // The kind comes last in the SQL, so the first two parameters have the same positions in both
    // variants.
    statement.bind(0, key(profileID)).bind(1, keptImport);
    if (kind)
        statement.bind(2, kind->rawValue());
    statement.exec();
    while (statement.next())
        importIDs.append(statement.int64(0));
    // SQLite refuses to drop a table while a SELECT is still open on the connection. The numbers
    // are therefore collected first and the statement ended before the loop.
    statement.finish();
    QStringList dropped;
    for (const qint64 importID : std::as_const(importIDs)) {
        const QString table = VODSchema::importTable(importID);
        // A table name cannot be a bound parameter, so it is put into the text. IF EXISTS lets a
        // record without a table be cleared as well.
        connection().execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        connection().prepare(QStringLiteral("DELETE FROM VODTableRecord WHERE importID = ?")).bind(0, importID).exec();
        dropped.append(table);
    }
    return dropped;
}

// Opens no transaction of its own; both callers wrap it in one, so a batch is stored whole or not
// at all.
void VODActor::insertRows(const QString &table, const QList<VODRecord> &rows)
{
    // Also guards the call of first() below, which needs at least one row.
    if (rows.isEmpty())
        return;
    SqlStatement insert = connection().prepare(
        QStringLiteral("INSERT INTO %1 (profileID, kindRawValue, importID, sourceID, name, posterURLString, "
                       "groupName, rating, year, containerExtension, addedAt, streamURLString, seasonsJSON, "
                       "sortIndex, foldedName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table));
    // Converted once and bound for the whole batch, so all rows passed must belong to one profile.
    const QByteArray profile = key(rows.first().profileID);
    for (const VODRecord &row : rows) {
        insert.bind(0, profile)
            .bind(1, row.kindRawValue)
            .bind(2, row.importID)
            .bind(3, row.sourceID)
            .bind(4, row.name)
            .bind(5, row.posterURLString)
            .bind(6, row.groupName)
            .bind(7, optionalReal(row.rating))
            .bind(8, row.year)
            .bind(9, row.containerExtension)
            .bind(10, optionalReal(row.addedAt ? std::optional<double>(row.addedAt->secondsSince1970) : std::nullopt))
            .bind(11, row.streamURLString)
            .bind(12, row.seasonsJSON ? QVariant(*row.seasonsJSON) : QVariant(QMetaType::fromType<QByteArray>()))
            .bind(13, row.sortIndex)
            .bind(14, row.foldedName)
            .exec();
    }
}

// A row that does not convert into an item is passed over, so a result can be shorter than the
// limit even when more rows exist.
QList<VODItem> VODActor::readItems(SqlStatement &statement)
{
    QList<VODItem> result;
    while (statement.next()) {
        if (std::optional<VODItem> item = readRecord(statement).item())
            result.append(std::move(*item));
    }
    return result;
}

// Empty when the catalogue has no state row: no import has completed yet, or deleteAll() has
// removed it.
std::optional<qint64> VODActor::currentImportID(QUuid profileID, VODKind kind)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<qint64> {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT importID FROM VODStateRecord WHERE profileID = ? AND kindRawValue = ? LIMIT 1"));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).exec();
        if (!statement.next())
            return std::nullopt;
        return statement.int64(0);
    });
}

// The join finds out where the items lie. A current import 12 that is recorded in VODTableRecord
// is read from its own table; without such a record its rows are in the shared table.
std::optional<VODActor::CurrentImport> VODActor::currentImport(QUuid profileID, VODKind kind)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<CurrentImport> {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT state.importID, own.importID IS NOT NULL FROM VODStateRecord AS state "
                                        "LEFT JOIN VODTableRecord AS own ON own.importID = state.importID "
                                        "AND own.profileID = state.profileID AND own.kindRawValue = state.kindRawValue "
                                        "WHERE state.profileID = ? AND state.kindRawValue = ? LIMIT 1"));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).exec();
        if (!statement.next())
            return std::nullopt;
        const qint64 importID = statement.int64(0);
        return CurrentImport { importID,
            statement.int64(1) != 0 ? VODSchema::importTable(importID) : VODSchema::sharedTable() };
    });
}

// Gives the time stamped by the closing step, so an import under way or broken off does not change
// it.
std::optional<Instant> VODActor::lastUpdated(QUuid profileID, VODKind kind)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<Instant> {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT updatedAt FROM VODStateRecord WHERE profileID = ? AND kindRawValue = ? LIMIT 1"));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).exec();
        if (!statement.next())
            return std::nullopt;
        return Instant(statement.real(0));
    });
}

// Names and counts were stored when the import closed, so no items are counted here. The order is
// that of first appearance in the stream.
QList<ChannelGroup> VODActor::groups(QUuid profileID, VODKind kind)
{
    return connection().readTransaction([&](StoreConnection &db) {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT name, itemCount FROM VODGroupRecord "
                                        "WHERE profileID = ? AND kindRawValue = ? ORDER BY sortIndex"));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).exec();
        QList<ChannelGroup> result;
        while (statement.next())
            result.append(ChannelGroup { statement.text(0), statement.int64(1) });
        return result;
    });
}

QList<VODItem> VODActor::itemsInGroup(QUuid profileID, VODKind kind, QString groupName, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<VODItem> {
        // Looked up inside this transaction, so that the number, the table name and the rows read
        // belong to one import.
        const std::optional<CurrentImport> current = currentImport(profileID, kind);
        // SQLite takes a negative LIMIT as no limit at all, so such a value is stopped here and
        // gives an empty list.
        if (!current || limit <= 0)
            return {};
        const qint64 importID = current->importID;
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kItemColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND kindRawValue = ? AND importID = ? "
                             "AND groupName = ? ORDER BY sortIndex LIMIT ?")
                  .arg(current->table));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).bind(3, groupName).bind(4, limit);
        statement.exec();
        return readItems(statement);
    });
}

// Looks for the folded query within the folded names, in one of two ways: through the cached name
// index where it can serve the query, otherwise by going over the import's rows in SQL.
QList<VODItem> VODActor::searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<VODItem> {
        const std::optional<CurrentImport> current = currentImport(profileID, kind);
        if (!current || limit <= 0)
            return {};
        const qint64 importID = current->importID;
        const QString folded = TextSearch::folded(query);
        if (FoldedNameIndex::canFind(folded)) {
            // Yields positions, not rows; the limit is already applied here, and the loop below
            // fetches the item at each position.
            const QList<qint64> positions = cachedFoldedNames(profileID, kind, *current).find(folded, limit);
            // INDEXED BY makes SQLite fail when the named index cannot be used, instead of quietly
            // choosing a slower plan. The index name has to follow the table, as each import's
            // table has its own.
            SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kItemColumns
                + QStringLiteral(" FROM %1 INDEXED BY %2 WHERE profileID = ? AND "
                                 "kindRawValue = ? AND importID = ? AND sortIndex = ?")
                      .arg(current->table, VODSchema::byPosition(current->table)));
            QList<VODItem> result;
            for (const qint64 position : positions) {
                // The one prepared statement is bound and run again per position, so the result
                // keeps the order in which the index gave the positions.
                statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).bind(3, position);
                statement.exec();
                result += readItems(statement);
            }
            return result;
        }
        // instr() compares literally, so a % or _ in the query has no special meaning as it would
        // have with LIKE.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kItemColumns
            + QStringLiteral(" FROM %1 INDEXED BY %2 WHERE profileID = ? AND kindRawValue = ? "
                             "AND importID = ? AND instr(foldedName, ?) > 0 ORDER BY sortIndex LIMIT ?")
                  .arg(current->table, VODSchema::byPosition(current->table)));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).bind(3, folded).bind(4, limit);
        statement.exec();
        return readItems(statement);
    });
}

// The reference points into m_nameCache and is good only until that hash changes. searchItems()
// uses it at once, and it must not be kept across a wait.
const FoldedNameIndex &VODActor::cachedFoldedNames(QUuid profileID, VODKind kind, const CurrentImport &current)
{
    const qint64 importID = current.importID;
    const Catalogue catalogue { profileID, int(kind.value()) };
    const auto cached = m_nameCache.constFind(catalogue);
    if (cached != m_nameCache.cend() && cached->importID() == importID)
        return *cached;
    // The stale entry goes before the new one is read, so the two are not in memory together and a
    // failed read leaves no outdated names.
    m_nameCache.remove(catalogue);
    SqlStatement statement
        = connection().prepare(QStringLiteral("SELECT sortIndex, foldedName FROM %1 INDEXED BY %2 WHERE profileID = ? "
                                              "AND kindRawValue = ? AND importID = ? ORDER BY sortIndex")
                                   .arg(current.table, VODSchema::byPosition(current.table)));
    statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).exec();
    // The index is built from the executed statement, whose rows arrive in position order.
    return *m_nameCache.insert(catalogue, FoldedNameIndex(importID, statement));
}

// Newest first, and items added at the same moment keep their stream order. Items without a date
// are left out, so the list can be shorter than the limit.
QList<VODItem> VODActor::recentlyAdded(QUuid profileID, VODKind kind, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<VODItem> {
        const std::optional<CurrentImport> current = currentImport(profileID, kind);
        if (!current || limit <= 0)
            return {};
        const qint64 importID = current->importID;
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kItemColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND kindRawValue = ? AND importID = ? "
                             "AND addedAt IS NOT NULL ORDER BY addedAt DESC, sortIndex LIMIT ?")
                  .arg(current->table));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).bind(3, limit);
        statement.exec();
        return readItems(statement);
    });
}

// Empty when the catalogue has no current import, when the number is not in it, or when the stored
// row does not convert into an item.
std::optional<VODItem> VODActor::item(QUuid profileID, VODKind kind, qint64 sourceID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<VODItem> {
        const std::optional<CurrentImport> current = currentImport(profileID, kind);
        if (!current)
            return std::nullopt;
        const qint64 importID = current->importID;
        // Of several rows with one number, the first in stream order.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kItemColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND kindRawValue = ? AND importID = ? "
                             "AND sourceID = ? ORDER BY sortIndex LIMIT 1")
                  .arg(current->table));
        statement.bind(0, key(profileID)).bind(1, kind.rawValue()).bind(2, importID).bind(3, sourceID);
        statement.exec();
        if (!statement.next())
            return std::nullopt;
        return readRecord(statement).item();
    });
}

// The rows are deleted first and the imports stopped after the commit. If the transaction fails,
// the exception leaves before the count is raised, and running imports go on undisturbed.
void VODActor::deleteAll(QUuid profileID)
{
    const QStringList dropped = connection().transaction([&](StoreConnection &db) {
        const QByteArray profile = key(profileID);
        for (const QString &sql : { QStringLiteral("DELETE FROM VODRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM VODGroupRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM VODStateRecord WHERE profileID = ?") })
            db.prepare(sql).bind(0, profile).exec();
        // No import is kept: none has the number 0.
        return dropImportTables(profileID, std::nullopt, 0);
    });
    // Done after the commit, since a rollback would bring the tables back.
    for (const QString &name : dropped)
        connection().forgetStatementsNaming(name);
    // Imports of the profile under way end with CancelledError and write no more: running ones are
    // woken by dropping their streams, waiting ones see the count when their turn comes.
    ++m_deletions[profileID];
    // The deletion count belongs to the profile as a whole, so every kind is gone through here.
    for (const VODKind kind : VODKind::allCases()) {
        // This removal is essential. With the state row and tables gone, a later import may draw
        // the same number again, and the comparison in cachedFoldedNames() would then accept the
        // old names.
        m_nameCache.remove(Catalogue { profileID, int(kind.value()) });
        // The value is null when no import runs, and also while a turn is being handed over; that
        // waiter has not touched its stream yet and stops at its first check.
        if (RunningImport *running = m_running.value(Catalogue { profileID, int(kind.value()) }))
            *running->items = Stream<VODItem>();
    }
}
