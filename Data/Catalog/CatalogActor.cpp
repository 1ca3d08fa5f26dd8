#include "Data/Catalog/CatalogActor.h"

#include "Core/Rules/ChannelNumbering.h"
#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"
#include "Data/Catalog/CatalogSchema.h"
#include "Data/Catalog/ChannelNumbersRecord.h"
#include "Data/Store/EncodedRows.h"
#include "Data/Store/LogFolder.h"
#include "Data/Store/StoreError.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>

#include <algorithm>

namespace {

const QString kChannelColumns = QStringLiteral("channelID, name, xtreamStreamID, urlString, logoURLString, groupName, "
                                               "epgChannelID, archiveDays, catchupType, catchupTemplate");

QByteArray key(QUuid profileID)
{
    return profileID.toRfc4122();
}

ChannelRecord readRecord(const SqlStatement &row)
{
    ChannelRecord record;
    record.channelID = row.text(0);
    record.name = row.text(1);
    record.xtreamStreamID = row.optionalInt64(2);
    record.urlString = row.optionalText(3);
    record.logoURLString = row.optionalText(4);
    record.groupName = row.text(5);
    record.epgChannelID = row.optionalText(6);
    record.archiveDays = row.optionalInt64(7);
    record.catchupType = row.optionalText(8);
    record.catchupTemplate = row.optionalText(9);
    return record;
}

// The candidates as the one list the numbering takes; each block goes once it is moved, so the
// blocks and the list are never both whole in memory.
QList<ChannelNumbering::Candidate> inOneList(std::deque<ChannelNumbering::Candidate> &blocks)
{
    QList<ChannelNumbering::Candidate> list;
    list.reserve(qsizetype(blocks.size()));
    while (!blocks.empty()) {
        list.append(std::move(blocks.front()));
        blocks.pop_front();
    }
    return list;
}

// The numbers of a new import's channels, encoded for the store and as the map the cache keeps.
struct NewNumbers
{
    // Kept for the closing step, which numbers them afresh when the stored numbers changed.
    QList<ChannelNumbering::Candidate> candidates;
    std::optional<ChannelNumbersRecord> record;
    ChannelNumberMap map;

    static NewNumbers make(
        std::deque<ChannelNumbering::Candidate> candidates, QHash<QString, qint64> stored, QUuid profileID)
    {
        NewNumbers made;
        made.candidates = inOneList(candidates);
        ChannelNumbering::Result assigned = ChannelNumbering::assign(made.candidates, stored, {});
        // The previous numbers go before the new ones are encoded, so that the peak holds one map
        // of them, not two.
        stored = {};
        made.record = ChannelNumbersRecord::make(profileID, assigned.numbers);
        made.map = ChannelNumberMap(assigned.numbers);
        return made;
    }
};

} // namespace

// The import that holds its profile's turn, reachable for deleteAll(), which drops its stream.
struct CatalogActor::RunningImport
{
    Stream<Channel> *channels;
};

// Waits until no other import of the profile runs. A waiter is handed the turn directly, so
// an import that arrives meanwhile cannot jump the queue.
struct CatalogActor::TurnAwaiter
{
    CatalogActor *actor;
    QUuid profileID;
    std::coroutine_handle<> handle;
    std::shared_ptr<CallerThread> executorThread;

    bool await_ready() const { return !actor->m_running.contains(profileID); }
    void await_suspend(std::coroutine_handle<> coroutine)
    {
        handle = coroutine;
        executorThread = std::make_shared<CallerThread>();
        actor->m_waiting[profileID].push_back(this);
    }
    void await_resume() const noexcept { }
};

CatalogActor::CatalogActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

CatalogActor::~CatalogActor() = default;

QCoro::Task<> CatalogActor::importChannels(
    std::shared_ptr<CatalogActor> actor, QUuid profileID, Stream<Channel> channels)
{
    // This frame keeps the actor alive until the import has ended; the import itself only
    // borrows it, so the actor is never destroyed on its own thread.
    CatalogActor *self = actor.get();
    // The job borrows the stream from this frame: GCC 12 can mis-copy a closure with members
    // that own memory on its way into the executor's coroutine.
    QCoro::Task<QFuture<void>> starting = self->m_executor.serial().run(
        [self, profileID, &channels] { return self->startImport(profileID, std::move(channels)); });
    QFuture<void> done = co_await starting;
    co_await done;
}

QFuture<void> CatalogActor::startImport(QUuid profileID, Stream<Channel> channels)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    // Runs on this thread up to its first wait and goes on here after every wait; dropping the
    // task handle lets it finish on its own.
    QCoro::Task<> running = runImport(this, profileID, std::move(channels), std::move(promise));
    return future;
}

QCoro::Task<> CatalogActor::runImport(
    CatalogActor *self, QUuid profileID, Stream<Channel> channels, QPromise<void> promise)
{
    try {
        co_await self->importOnExecutor(profileID, channels);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    // The producer has stopped before the caller hears of the end.
    channels = Stream<Channel>();
    promise.finish();
}

QCoro::Task<> CatalogActor::importOnExecutor(QUuid profileID, Stream<Channel> &channels)
{
    const quint64 deletions = m_deletions.value(profileID);
    TurnAwaiter turn { this, profileID, {}, {} };
    co_await turn;
    RunningImport running { &channels };
    m_running.insert(profileID, &running);
    const auto release = qScopeGuard([this, profileID] { releaseTurn(profileID); });
    throwIfDeleted(profileID, deletions);

    // The import's table is named in the same transaction that makes it, so that a killed
    // import's table is found and dropped by the profile's next import.
    const qint64 importID = connection().transaction([&](StoreConnection &db) {
        const qint64 drawn = drawImportID(profileID);
        db.prepare(QStringLiteral("INSERT INTO ChannelTableRecord (importID, profileID) VALUES (?, ?)"))
            .bind(0, drawn)
            .bind(1, key(profileID))
            .exec();
        db.execute(CatalogSchema::createTable(CatalogSchema::importTable(drawn)));
        return drawn;
    });
    const QString table = CatalogSchema::importTable(importID);
    connection().setCheckpointPages(StoreConnection::kImportCheckpointPages);
    const auto checkpoints
        = qScopeGuard([this] { connection().setCheckpointPages(StoreConnection::kDefaultCheckpointPages); });
    std::optional<LogFolder> folder(std::in_place, m_executor.container()->filePath());
    QList<ChannelRecord> batch;
    batch.reserve(kBatchSize);
    // In blocks that never move: a growing list copies itself at each doubling and holds both
    // copies meanwhile, which made it the import's peak on large catalogs.
    std::deque<ChannelNumbering::Candidate> candidates;
    QStringList groupOrder;
    QHash<QString, qint64> groupCounts;
    qint64 rowCount = 0;
    for (;;) {
        std::optional<Channel> next = co_await channels.next();
        throwIfDeleted(profileID, deletions);
        if (!next)
            break;
        batch.append(ChannelRecord::make(*next, profileID, importID, rowCount));
        candidates.push_back(ChannelNumbering::Candidate { next->id, next->sourceNumber });
        auto count = groupCounts.find(next->groupName);
        if (count == groupCounts.end()) {
            groupOrder.append(next->groupName);
            groupCounts.insert(next->groupName, 1);
        } else {
            ++*count;
        }
        ++rowCount;
        if (rowCount % kBatchSize == 0) {
            connection().transaction([&](StoreConnection &) { insertRows(table, batch); });
            batch.clear();
            if (rowCount % (kBatchSize * kBatchesPerFold) == 0)
                folder->fold();
            // Queued queries and edits run now, between two batches, even when the stream
            // never makes the import wait.
            QCoro::Task<> yielding = m_executor.serial().run([] {});
            co_await yielding;
            throwIfDeleted(profileID, deletions);
        }
    }

    // The channels are numbered and the new map encoded on the worker pool while the indexes are
    // built, from the numbers stored now. A number set meanwhile makes the closing step number
    // them afresh, so that it carries over.
    const quint64 numberChanges = m_numberChanges.value(profileID);
    PoolResult<NewNumbers> numbering = [&] {
        const auto cached = m_numberCache.constFind(profileID);
        QHash<QString, qint64> stored = cached != m_numberCache.cend() ? cached->toHash() : storedNumbers(profileID);
        return makeOnPool([candidates = std::move(candidates), stored = std::move(stored), profileID]() mutable {
            return NewNumbers::make(std::move(candidates), std::move(stored), profileID);
        });
    }();

    // Each index is built over the table in one pass, before the last rows, which the closing
    // step writes; queued queries and edits run between them.
    for (const QString &sql : CatalogSchema::createIndexes(table)) {
        QCoro::Task<> yielding = m_executor.serial().run([] {});
        co_await yielding;
        throwIfDeleted(profileID, deletions);
        connection().transaction([&](StoreConnection &db) { db.execute(sql); });
        folder->fold();
    }
    co_await numbering.done;
    throwIfDeleted(profileID, deletions);

    // The closing step is one transaction: until it commits, readers see the previous import
    // whole, hand-set numbers included; afterwards the new one whole.
    QStringList dropped;
    std::optional<QHash<QString, qint64>> renumbered = connection().transaction(
        [&](StoreConnection &) -> std::optional<QHash<QString, qint64>> {
            insertRows(table, batch);
            batch = {};
            std::optional<QHash<QString, qint64>> numberedNow;
            if (m_numberChanges.value(profileID) == numberChanges) {
                writeNumbersRecord(numbering.result->record, profileID);
            } else {
                // The numbering takes a hash of the map; the cached form goes now rather than with
                // the write below, so that the numbering's peak holds the previous map once. A
                // rollback leaves nothing to restore, as the next read loads the map again.
                numbering.result->record.reset();
                numbering.result->map = ChannelNumberMap();
                const auto cached = m_numberCache.constFind(profileID);
                QHash<QString, qint64> stored
                    = cached != m_numberCache.cend() ? cached->toHash() : storedNumbers(profileID);
                m_numberCache.remove(profileID);
                ChannelNumbering::Result assigned = ChannelNumbering::assign(numbering.result->candidates, stored, {});
                stored = {};
                writeNumbers(assigned.numbers, profileID);
                numberedNow = std::move(assigned.numbers);
            }

            const QByteArray profile = key(profileID);
            connection().prepare(QStringLiteral("DELETE FROM GroupRecord WHERE profileID = ?")).bind(0, profile).exec();
            connection()
                .prepare(QStringLiteral("DELETE FROM CatalogStateRecord WHERE profileID = ?"))
                .bind(0, profile)
                .exec();
            SqlStatement insertGroup = connection().prepare(QStringLiteral(
                "INSERT INTO GroupRecord (profileID, name, channelCount, sortIndex) VALUES (?, ?, ?, ?)"));
            for (qsizetype i = 0; i < groupOrder.size(); ++i) {
                insertGroup.bind(0, profile)
                    .bind(1, groupOrder[i])
                    .bind(2, groupCounts.value(groupOrder[i]))
                    .bind(3, qint64(i));
                insertGroup.exec();
            }
            connection()
                .prepare(
                    QStringLiteral("INSERT INTO CatalogStateRecord (profileID, importID, updatedAt) VALUES (?, ?, ?)"))
                .bind(0, profile)
                .bind(1, importID)
                .bind(2, QVariant(m_clock->now().secondsSince1970))
                .exec();
            connection()
                .prepare(QStringLiteral("DELETE FROM ChannelRecord WHERE profileID = ? AND importID <> ?"))
                .bind(0, profile)
                .bind(1, importID)
                .exec();
            dropped = dropImportTables(profileID, importID);
            return numberedNow;
        });
    // The statements kept for the tables gone would only hold memory from now on.
    for (const QString &name : std::as_const(dropped))
        connection().forgetStatementsNaming(name);
    // The log that grew over the import is folded into the file, what is left of it here, and
    // cut back.
    folder.reset();
    connection().prepare(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
    m_numberCache.insert(profileID, renumbered ? ChannelNumberMap(*renumbered) : std::move(numbering.result->map));
    numbering.result.reset();
    m_guideIDCache.remove(profileID);
    m_nameCache.remove(profileID);
}

void CatalogActor::releaseTurn(QUuid profileID)
{
    m_running.remove(profileID);
    const auto waiting = m_waiting.find(profileID);
    if (waiting == m_waiting.end())
        return;
    TurnAwaiter *next = waiting->front();
    waiting->pop_front();
    if (waiting->empty())
        m_waiting.erase(waiting);
    m_running.insert(profileID, nullptr);
    next->executorThread->resume(next->handle);
}

void CatalogActor::throwIfDeleted(QUuid profileID, quint64 deletions) const
{
    if (m_deletions.value(profileID) != deletions)
        throw CancelledError();
}

qint64 CatalogActor::drawImportID(QUuid profileID)
{
    // Above every import the profile has rows of, finished or not: the closing step tells the
    // new rows from all others by this number alone.
    qint64 highest = 0;
    for (const QString &sql : { QStringLiteral("SELECT max(importID) FROM ChannelRecord WHERE profileID = ?"),
             QStringLiteral("SELECT max(importID) FROM CatalogStateRecord WHERE profileID = ?") }) {
        SqlStatement statement = connection().prepare(sql);
        statement.bind(0, key(profileID)).exec();
        if (statement.next() && !statement.isNull(0))
            highest = std::max(highest, statement.int64(0));
    }
    // Above the import tables of every profile as well: the number names the table.
    SqlStatement tables = connection().prepare(QStringLiteral("SELECT max(importID) FROM ChannelTableRecord"));
    tables.exec();
    if (tables.next() && !tables.isNull(0))
        highest = std::max(highest, tables.int64(0));
    return highest + 1;
}

QString CatalogActor::channelTable(QUuid profileID, qint64 importID)
{
    SqlStatement statement = connection().prepare(
        QStringLiteral("SELECT 1 FROM ChannelTableRecord WHERE importID = ? AND profileID = ? LIMIT 1"));
    statement.bind(0, importID).bind(1, key(profileID)).exec();
    const bool own = statement.next();
    statement.finish();
    return own ? CatalogSchema::importTable(importID) : CatalogSchema::sharedTable();
}

QStringList CatalogActor::dropImportTables(QUuid profileID, qint64 keptImport)
{
    QList<qint64> importIDs;
    SqlStatement statement = connection().prepare(
        QStringLiteral("SELECT importID FROM ChannelTableRecord WHERE profileID = ? AND importID <> ?"));
    statement.bind(0, key(profileID)).bind(1, keptImport).exec();
    while (statement.next())
        importIDs.append(statement.int64(0));
    statement.finish();
    QStringList dropped;
    for (const qint64 importID : std::as_const(importIDs)) {
        const QString table = CatalogSchema::importTable(importID);
        connection().execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(table));
        connection()
            .prepare(QStringLiteral("DELETE FROM ChannelTableRecord WHERE importID = ?"))
            .bind(0, importID)
            .exec();
        dropped.append(table);
    }
    return dropped;
}

void CatalogActor::insertRows(const QString &table, const QList<ChannelRecord> &rows)
{
    if (rows.isEmpty())
        return;
    SqlStatement insert = connection().prepare(QStringLiteral(
        "INSERT INTO %1 (profileID, importID, channelID, name, xtreamStreamID, urlString, logoURLString, "
        "groupName, epgChannelID, archiveDays, catchupType, catchupTemplate, sortIndex, foldedName) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                                                   .arg(table));
    const QByteArray profile = key(rows.first().profileID);
    for (const ChannelRecord &row : rows) {
        insert.bind(0, profile)
            .bind(1, row.importID)
            .bind(2, row.channelID)
            .bind(3, row.name)
            .bind(4, row.xtreamStreamID)
            .bind(5, row.urlString)
            .bind(6, row.logoURLString)
            .bind(7, row.groupName)
            .bind(8, row.epgChannelID)
            .bind(9, row.archiveDays)
            .bind(10, row.catchupType)
            .bind(11, row.catchupTemplate)
            .bind(12, row.sortIndex)
            .bind(13, row.foldedName)
            .exec();
    }
}

std::optional<qint64> CatalogActor::currentImportID(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<qint64> {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT importID FROM CatalogStateRecord WHERE profileID = ? LIMIT 1"));
        statement.bind(0, key(profileID)).exec();
        if (!statement.next())
            return std::nullopt;
        return statement.int64(0);
    });
}

std::optional<Instant> CatalogActor::lastUpdated(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<Instant> {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT updatedAt FROM CatalogStateRecord WHERE profileID = ? LIMIT 1"));
        statement.bind(0, key(profileID)).exec();
        if (!statement.next())
            return std::nullopt;
        return Instant(statement.real(0));
    });
}

QList<ChannelGroup> CatalogActor::groups(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        SqlStatement statement = db.prepare(
            QStringLiteral("SELECT name, channelCount FROM GroupRecord WHERE profileID = ? ORDER BY sortIndex"));
        statement.bind(0, key(profileID)).exec();
        QList<ChannelGroup> result;
        while (statement.next())
            result.append(ChannelGroup { statement.text(0), statement.int64(1) });
        return result;
    });
}

QList<Channel> CatalogActor::readChannels(SqlStatement &statement)
{
    QList<Channel> result;
    while (statement.next()) {
        if (std::optional<Channel> channel = readRecord(statement).channel())
            result.append(std::move(*channel));
    }
    return result;
}

QList<Channel> CatalogActor::channelsInGroup(QUuid profileID, QString groupName, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<Channel> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID || limit <= 0)
            return {};
        const ChannelNumberMap map = numbers(profileID);
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? AND groupName = ? "
                             "ORDER BY sortIndex LIMIT ?")
                  .arg(channelTable(profileID, *importID)));
        statement.bind(0, key(profileID)).bind(1, *importID).bind(2, groupName).bind(3, limit).exec();
        QList<Channel> result = readChannels(statement);
        for (Channel &channel : result)
            channel = applyNumber(std::move(channel), map);
        std::stable_sort(result.begin(), result.end(), [](const Channel &a, const Channel &b) {
            if (!a.number || !b.number)
                return a.number.has_value() && !b.number.has_value();
            return *a.number < *b.number;
        });
        return result;
    });
}

std::optional<Channel> CatalogActor::channel(QString channelID, QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<Channel> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return std::nullopt;
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? AND channelID = ? LIMIT 1")
                  .arg(channelTable(profileID, *importID)));
        statement.bind(0, key(profileID)).bind(1, *importID).bind(2, channelID).exec();
        if (!statement.next())
            return std::nullopt;
        std::optional<Channel> found = readRecord(statement).channel();
        statement.finish();
        if (!found)
            return std::nullopt;
        return applyNumber(std::move(*found), numbers(profileID));
    });
}

QHash<QString, Channel> CatalogActor::channels(QStringList channelIDs, QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> QHash<QString, Channel> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return {};
        const ChannelNumberMap map = numbers(profileID);
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? AND channelID = ? LIMIT 1")
                  .arg(channelTable(profileID, *importID)));
        const QByteArray profile = key(profileID);
        QHash<QString, Channel> result;
        result.reserve(channelIDs.size());
        for (const QString &id : std::as_const(channelIDs)) {
            if (result.contains(id))
                continue;
            statement.bind(0, profile).bind(1, *importID).bind(2, id).exec();
            if (!statement.next())
                continue;
            std::optional<Channel> found = readRecord(statement).channel();
            statement.finish();
            if (found)
                result.insert(id, applyNumber(std::move(*found), map));
        }
        return result;
    });
}

std::optional<Channel> CatalogActor::channelWithNumber(qint64 number, QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &) -> std::optional<Channel> {
        const ChannelNumberMap map = numbers(profileID);
        const std::optional<QString> holder = map.holder(number);
        if (!holder)
            return std::nullopt;
        return channel(*holder, profileID);
    });
}

std::optional<Channel> CatalogActor::firstNumberedChannel(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &) -> std::optional<Channel> {
        if (!currentImportID(profileID))
            return std::nullopt;
        const ChannelNumberMap map = numbers(profileID);
        // A number can outlive its channel in the current import (stored data written
        // otherwise); the next number up stands in for it.
        for (qsizetype rank = 0; rank < map.heldCount(); ++rank) {
            if (std::optional<Channel> found = channel(map.heldBy(rank), profileID))
                return found;
        }
        return std::nullopt;
    });
}

void CatalogActor::setChannelNumber(qint64 number, QString channelID, QUuid profileID)
{
    // The cached map is changed in place once the edit has committed; nothing else holds a copy
    // of it on this thread meanwhile, so neither step copies a hundred thousand entries.
    ChannelNumberMap &map = cachedNumbers(profileID);
    if (number < 1)
        return;
    const std::optional<qint64> own = map.number(channelID);
    if (!own)
        return;
    const qint64 old = *own;
    if (number == old)
        return;
    const std::optional<QString> swapped = map.holder(number);

    const QByteArray profile = key(profileID);
    const bool folded = connection().transaction([&](StoreConnection &db) {
        SqlStatement edits = db.prepare(QStringLiteral("SELECT count(*) FROM ChannelNumberEdit WHERE profileID = ?"));
        edits.bind(0, profile).exec();
        if (edits.next() && edits.int64(0) >= kEditsBeforeFolding) {
            edits.finish();
            QHash<QString, qint64> changed = map.toHash();
            if (swapped)
                changed.insert(*swapped, old);
            changed.insert(channelID, number);
            writeNumbers(changed, profileID);
            return true;
        }
        edits.finish();
        ++m_numberChanges[profileID];
        SqlStatement insert = db.prepare(
            QStringLiteral("INSERT INTO ChannelNumberEdit (profileID, channelID, number) VALUES (?, ?, ?)"));
        if (swapped)
            insert.bind(0, profile).bind(1, *swapped).bind(2, old).exec();
        insert.bind(0, profile).bind(1, channelID).bind(2, number).exec();
        return false;
    });
    if (folded) {
        // writeNumbers() dropped the entry; the next read loads the folded map.
        return;
    }
    // The same swap as the edits written above, or the number freed unless stored data gave
    // it to a second channel as well.
    map.give(channelID, number);
}

void CatalogActor::renumberByGroups(QStringList groupNames, QUuid profileID)
{
    std::optional<QHash<QString, qint64>> saved
        = connection().transaction([&](StoreConnection &db) -> std::optional<QHash<QString, qint64>> {
              const ChannelNumberMap map = numbers(profileID);
              const std::optional<qint64> importID = currentImportID(profileID);
              if (!importID)
                  return std::nullopt;
              QStringList stored;
              for (const ChannelGroup &group : groups(profileID))
                  stored.append(group.name);
              const QSet<QString> storedSet(stored.cbegin(), stored.cend());
              QStringList order;
              for (const QString &name : groupNames) {
                  if (storedSet.contains(name))
                      order.append(name);
              }
              const QSet<QString> named(groupNames.cbegin(), groupNames.cend());
              for (const QString &name : stored) {
                  if (!named.contains(name))
                      order.append(name);
              }

              QHash<QString, qint64> renumbered;
              renumbered.reserve(map.size());
              qint64 counter = 1;
              SqlStatement members = db.prepare(
                  QStringLiteral("SELECT channelID FROM %1 WHERE profileID = ? AND importID = ? AND groupName = ?")
                      .arg(channelTable(profileID, *importID)));
              for (const QString &name : order) {
                  members.bind(0, key(profileID)).bind(1, *importID).bind(2, name).exec();
                  struct Member
                  {
                      QString id;
                      std::optional<qint64> number;
                      QList<uint> codePoints;
                  };
                  QList<Member> ids;
                  while (members.next()) {
                      QString id = members.text(0);
                      std::optional<qint64> number = map.number(id);
                      ids.append(Member { id, number, id.toUcs4() });
                  }
                  std::sort(ids.begin(), ids.end(), [](const Member &a, const Member &b) {
                      if (a.number.has_value() != b.number.has_value())
                          return a.number.has_value();
                      if (a.number && *a.number != *b.number)
                          return *a.number < *b.number;
                      return a.codePoints < b.codePoints;
                  });
                  for (const Member &member : ids) {
                      if (!renumbered.contains(member.id))
                          renumbered.insert(member.id, counter++);
                  }
              }
              writeNumbers(renumbered, profileID);
              return renumbered;
          });
    if (saved)
        m_numberCache.insert(profileID, ChannelNumberMap(*saved));
}

void CatalogActor::saveNumbers(QHash<QString, qint64> numbersByID, QUuid profileID)
{
    connection().transaction([&](StoreConnection &) { writeNumbers(numbersByID, profileID); });
    m_numberCache.insert(profileID, ChannelNumberMap(numbersByID));
}

void CatalogActor::writeNumbers(const QHash<QString, qint64> &numbersByID, QUuid profileID)
{
    writeNumbersRecord(ChannelNumbersRecord::make(profileID, numbersByID), profileID);
}

void CatalogActor::writeNumbersRecord(const std::optional<ChannelNumbersRecord> &record, QUuid profileID)
{
    // Until the transaction has committed the cache may not claim the new map; the caller
    // puts it there afterwards. Nothing reads the map after writing it in one transaction.
    m_numberCache.remove(profileID);
    ++m_numberChanges[profileID];
    if (!record)
        throw StoreError(
            StoreError::Case::encodingFailed, connection().storeName(), QStringLiteral("encoding the channel numbers"));
    const QByteArray profile = key(profileID);
    connection()
        .prepare(QStringLiteral("DELETE FROM ChannelNumbersRecord WHERE profileID = ?"))
        .bind(0, profile)
        .exec();
    connection()
        .prepare(QStringLiteral("INSERT INTO ChannelNumbersRecord (profileID, data) VALUES (?, ?)"))
        .bind(0, profile)
        .bind(1, record->data)
        .exec();
    connection().prepare(QStringLiteral("DELETE FROM ChannelNumberEdit WHERE profileID = ?")).bind(0, profile).exec();
}

ChannelNumberMap CatalogActor::numbers(QUuid profileID)
{
    return cachedNumbers(profileID);
}

ChannelNumberMap &CatalogActor::cachedNumbers(QUuid profileID)
{
    const auto cached = m_numberCache.find(profileID);
    if (cached != m_numberCache.end())
        return cached.value();
    ChannelNumberMap map(storedNumbers(profileID));
    return m_numberCache.insert(profileID, std::move(map)).value();
}

QHash<QString, qint64> CatalogActor::storedNumbers(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) {
        const QByteArray profile = key(profileID);
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT data FROM ChannelNumbersRecord WHERE profileID = ? LIMIT 1"));
        statement.bind(0, profile).exec();
        ChannelNumbersRecord record { profileID, {} };
        if (statement.next())
            record.data = statement.blob(0);
        statement.finish();
        QHash<QString, qint64> byID = record.numbers();
        // Edits apply only over a map that reads: one that does not decode leaves every
        // channel without a number, and an edit needs a number to start from.
        if (!byID.isEmpty()) {
            SqlStatement edits = db.prepare(
                QStringLiteral("SELECT channelID, number FROM ChannelNumberEdit WHERE profileID = ? ORDER BY rowid"));
            edits.bind(0, profile).exec();
            while (edits.next())
                byID.insert(edits.text(0), edits.int64(1));
        }
        return byID;
    });
}

Channel CatalogActor::applyNumber(Channel channel, const ChannelNumberMap &numbers)
{
    channel.number = numbers.number(channel.id);
    return channel;
}

QSet<QString> CatalogActor::epgChannelIDs(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &) -> QSet<QString> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return {};
        return cachedGuideChannelIDs(profileID, *importID);
    });
}

const QSet<QString> &CatalogActor::cachedGuideChannelIDs(QUuid profileID, qint64 importID)
{
    // Keyed by the import as well: a completed import makes the entry stale by itself.
    const auto cached = m_guideIDCache.constFind(profileID);
    if (cached != m_guideIDCache.cend() && cached->importID == importID)
        return cached->ids;
    GuideChannelIDs entry;
    entry.importID = importID;
    SqlStatement statement
        = connection().prepare(QStringLiteral("SELECT DISTINCT epgChannelID FROM %1 "
                                              "WHERE profileID = ? AND importID = ? AND epgChannelID IS NOT NULL")
                                   .arg(channelTable(profileID, importID)));
    statement.bind(0, key(profileID)).bind(1, importID).exec();
    while (statement.next())
        entry.ids.insert(statement.text(0));
    return m_guideIDCache.insert(profileID, std::move(entry))->ids;
}

const FoldedNameIndex &CatalogActor::cachedFoldedNames(QUuid profileID, qint64 importID)
{
    const auto cached = m_nameCache.constFind(profileID);
    if (cached != m_nameCache.cend() && cached->importID() == importID)
        return *cached;
    // The previous import's names go first: two catalogs of one profile are never held at once.
    m_nameCache.remove(profileID);
    SqlStatement statement = connection().prepare(
        QStringLiteral("SELECT sortIndex, foldedName FROM %1 WHERE profileID = ? AND importID = ? ORDER BY sortIndex")
            .arg(channelTable(profileID, importID)));
    statement.bind(0, key(profileID)).bind(1, importID).exec();
    return *m_nameCache.insert(profileID, FoldedNameIndex(importID, statement));
}

QList<Channel> CatalogActor::channelsAtPositions(QUuid profileID, qint64 importID, const QList<qint64> &positions)
{
    SqlStatement statement = connection().prepare(QStringLiteral("SELECT ") + kChannelColumns
        + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? AND sortIndex = ?")
              .arg(channelTable(profileID, importID)));
    const QByteArray profile = key(profileID);
    QList<Channel> result;
    for (const qint64 position : positions) {
        statement.bind(0, profile).bind(1, importID).bind(2, position).exec();
        while (statement.next()) {
            if (std::optional<Channel> channel = readRecord(statement).channel())
                result.append(std::move(*channel));
        }
    }
    return result;
}

QList<Channel> CatalogActor::searchChannels(QUuid profileID, QString query, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<Channel> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID || limit <= 0)
            return {};
        const ChannelNumberMap map = numbers(profileID);
        const QString folded = TextSearch::folded(query);
        QList<Channel> result;
        if (FoldedNameIndex::canFind(folded)) {
            const QList<qint64> positions = cachedFoldedNames(profileID, *importID).find(folded, limit);
            result = channelsAtPositions(profileID, *importID, positions);
        } else {
            SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelColumns
                + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? "
                                 "AND instr(foldedName, ?) > 0 ORDER BY sortIndex LIMIT ?")
                      .arg(channelTable(profileID, *importID)));
            statement.bind(0, key(profileID)).bind(1, *importID).bind(2, folded).bind(3, limit).exec();
            result = readChannels(statement);
        }
        for (Channel &channel : result)
            channel = applyNumber(std::move(channel), map);
        return result;
    });
}

QHash<QString, Channel> CatalogActor::channelsWithIDs(QStringList epgChannelIDs, QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> QHash<QString, Channel> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return {};
        const QSet<QString> wanted(epgChannelIDs.cbegin(), epgChannelIDs.cend());
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelColumns
            + QStringLiteral(" FROM %1 WHERE profileID = ? AND importID = ? AND epgChannelID = ? "
                             "ORDER BY sortIndex LIMIT 1")
                  .arg(channelTable(profileID, *importID)));
        QHash<QString, Channel> result;
        std::optional<ChannelNumberMap> map;
        for (const QString &id : wanted) {
            statement.bind(0, key(profileID)).bind(1, *importID).bind(2, id).exec();
            if (!statement.next())
                continue;
            std::optional<Channel> found = readRecord(statement).channel();
            statement.finish();
            if (!found)
                continue;
            if (!map)
                map = numbers(profileID);
            result.insert(id, applyNumber(std::move(*found), *map));
        }
        return result;
    });
}

void CatalogActor::deleteAll(QUuid profileID)
{
    const QStringList dropped = connection().transaction([&](StoreConnection &db) {
        const QByteArray profile = key(profileID);
        // Running imports' tables as well: they end with CancelledError before they write again.
        QStringList tables = dropImportTables(profileID, 0);
        for (const QString &sql : { QStringLiteral("DELETE FROM ChannelRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM GroupRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM CatalogStateRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM ChannelNumbersRecord WHERE profileID = ?"),
                 QStringLiteral("DELETE FROM ChannelNumberEdit WHERE profileID = ?") })
            db.prepare(sql).bind(0, profile).exec();
        return tables;
    });
    for (const QString &name : dropped)
        connection().forgetStatementsNaming(name);
    m_numberCache.remove(profileID);
    ++m_numberChanges[profileID];
    m_guideIDCache.remove(profileID);
    m_nameCache.remove(profileID);
    // Imports of the profile that are under way end with CancelledError and write no more: the
    // running one is woken by dropping its stream, waiting ones see the count when their turn comes.
    ++m_deletions[profileID];
    if (RunningImport *running = m_running.value(profileID))
        *running->channels = Stream<Channel>();
}
