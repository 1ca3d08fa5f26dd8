#include "Data/Guide/EPGActor.h"

#include "Core/Contracts/EPGRepository.h"
#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"
#include "Data/Store/StoreError.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>

namespace {

const QString kProgrammeColumns
    = QStringLiteral("channelID, start, stop, title, subtitle, programmeDescription, category, iconURLString");

QByteArray key(QUuid profileID)
{
    return profileID.toRfc4122();
}

// Appends in place: a window of 300 channels holds some 15,000 programmes, and joining lists
// per channel copied every one of them.
void readProgrammes(SqlStatement &row, QList<EPGProgramme> &result)
{
    while (row.next()) {
        ProgrammeRecord record;
        record.channelID = row.text(0);
        record.start = Instant(row.real(1));
        record.stop = Instant(row.real(2));
        record.title = row.text(3);
        record.subtitle = row.optionalText(4);
        record.programmeDescription = row.optionalText(5);
        record.category = row.optionalText(6);
        record.iconURLString = row.optionalText(7);
        result.append(record.programme());
    }
}

} // namespace

// The import that holds its profile's turn, reachable for deleteAll(), which drops its stream.
struct EPGActor::RunningImport
{
    Stream<EPGProgramme> *programmes;
};

// Waits until no other import of the profile runs. A waiter is handed the turn directly, so an
// import that arrives meanwhile cannot jump the queue.
struct EPGActor::TurnAwaiter
{
    EPGActor *actor;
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

EPGActor::EPGActor(std::shared_ptr<const StoreContainer> container, std::shared_ptr<Clock> clock)
    : m_executor(std::move(container))
    , m_clock(std::move(clock))
{ }

EPGActor::~EPGActor() = default;

QCoro::Task<> EPGActor::importProgrammes(
    std::shared_ptr<EPGActor> actor, QUuid profileID, Stream<EPGProgramme> programmes)
{
    // This frame keeps the actor alive until the import has ended; the import only borrows it,
    // so the actor is never destroyed on its own thread.
    EPGActor *self = actor.get();
    QCoro::Task<QFuture<void>> starting = self->m_executor.serial().run(
        [self, profileID, &programmes] { return self->startImport(profileID, std::move(programmes)); });
    QFuture<void> done = co_await starting;
    co_await done;
}

QFuture<void> EPGActor::startImport(QUuid profileID, Stream<EPGProgramme> programmes)
{
    QPromise<void> promise;
    QFuture<void> future = promise.future();
    promise.start();
    // Runs on this thread up to its first wait and goes on here after every wait; dropping the
    // task handle lets it finish on its own.
    QCoro::Task<> running = runImport(this, profileID, std::move(programmes), std::move(promise));
    return future;
}

QCoro::Task<> EPGActor::runImport(
    EPGActor *self, QUuid profileID, Stream<EPGProgramme> programmes, QPromise<void> promise)
{
    try {
        co_await self->importOnExecutor(profileID, programmes);
    } catch (...) {
        promise.setException(std::current_exception());
    }
    // The producer has stopped before the caller hears of the end.
    programmes = Stream<EPGProgramme>();
    promise.finish();
}

QCoro::Task<> EPGActor::yieldToQueued()
{
    QCoro::Task<> yielding = m_executor.serial().run([] {});
    co_await yielding;
}

QCoro::Task<> EPGActor::importOnExecutor(QUuid profileID, Stream<EPGProgramme> &programmes)
{
    const quint64 deletions = m_deletions.value(profileID);
    TurnAwaiter turn { this, profileID, {}, {} };
    co_await turn;
    RunningImport running { &programmes };
    m_running.insert(profileID, &running);
    const auto release = qScopeGuard([this, profileID] { releaseTurn(profileID); });
    throwIfDeleted(profileID, deletions);

    const qint64 importID = connection().transaction([&](StoreConnection &) { return drawImportID(profileID); });
    QList<ProgrammeRecord> batch;
    batch.reserve(kBatchSize);
    qint64 rowCount = 0;
    for (;;) {
        std::optional<EPGProgramme> next = co_await programmes.next();
        throwIfDeleted(profileID, deletions);
        if (!next)
            break;
        batch.append(ProgrammeRecord::make(*next, profileID, importID));
        ++rowCount;
        if (rowCount % kBatchSize == 0) {
            connection().transaction([&](StoreConnection &) { insertRows(batch); });
            batch.clear();
            // Queued queries run now, between two batches, even when the stream never makes the
            // import wait.
            co_await yieldToQueued();
            throwIfDeleted(profileID, deletions);
        }
    }

    // One transaction: readers see the previous guide until it commits, the new one afterwards.
    connection().transaction([&](StoreConnection &db) {
        insertRows(batch);
        const QByteArray profile = key(profileID);
        db.prepare(QStringLiteral("DELETE FROM EPGStateRecord WHERE profileID = ?")).bind(0, profile).exec();
        db.prepare(QStringLiteral("INSERT INTO EPGStateRecord (profileID, importID, updatedAt) VALUES (?, ?, ?)"))
            .bind(0, profile)
            .bind(1, importID)
            .bind(2, QVariant(m_clock->now().secondsSince1970))
            .exec();
    });
    batch = QList<ProgrammeRecord>();

    // The previous guide is invisible from here on; it goes in chunks so that queries keep
    // answering. A deleteAll() meanwhile leaves no chunk to remove, which ends the loop.
    while (deleteOlderChunk(profileID, importID))
        co_await yieldToQueued();
    releaseSpace();
}

void EPGActor::releaseTurn(QUuid profileID)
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

void EPGActor::throwIfDeleted(QUuid profileID, quint64 deletions) const
{
    if (m_deletions.value(profileID) != deletions)
        throw CancelledError();
}

qint64 EPGActor::drawImportID(QUuid profileID)
{
    // Above every import the profile has rows of, finished or not: the closing steps tell the new
    // rows from all others by this number alone.
    qint64 highest = 0;
    for (const QString &sql : { QStringLiteral("SELECT max(importID) FROM ProgrammeRecord WHERE profileID = ?"),
             QStringLiteral("SELECT max(importID) FROM EPGStateRecord WHERE profileID = ?") }) {
        SqlStatement statement = connection().prepare(sql);
        statement.bind(0, key(profileID)).exec();
        if (statement.next() && !statement.isNull(0))
            highest = std::max(highest, statement.int64(0));
    }
    return highest + 1;
}

void EPGActor::insertRows(const QList<ProgrammeRecord> &rows)
{
    if (rows.isEmpty())
        return;
    SqlStatement insert = connection().prepare(
        QStringLiteral("INSERT INTO ProgrammeRecord (profileID, importID, channelID, start, stop, title, subtitle, "
                       "programmeDescription, category, iconURLString, foldedTitle) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const QByteArray profile = key(rows.first().profileID);
    for (const ProgrammeRecord &row : rows) {
        insert.bind(0, profile)
            .bind(1, row.importID)
            .bind(2, row.channelID)
            .bind(3, QVariant(row.start.secondsSince1970))
            .bind(4, QVariant(row.stop.secondsSince1970))
            .bind(5, row.title)
            .bind(6, row.subtitle)
            .bind(7, row.programmeDescription)
            .bind(8, row.category)
            .bind(9, row.iconURLString)
            .bind(10, row.foldedTitle)
            .exec();
    }
}

bool EPGActor::deleteOlderChunk(QUuid profileID, qint64 importID)
{
    return connection().transaction([&](StoreConnection &db) {
        SqlStatement statement
            = db.prepare(QStringLiteral("DELETE FROM ProgrammeRecord WHERE rowid IN (SELECT rowid FROM ProgrammeRecord "
                                        "WHERE profileID = ? AND importID <> ? LIMIT ?)"));
        statement.bind(0, key(profileID)).bind(1, importID).bind(2, kDeletionChunk).exec();
        SqlStatement changes = db.prepare(QStringLiteral("SELECT changes()"));
        changes.exec();
        return changes.next() && changes.int64(0) > 0;
    });
}

void EPGActor::releaseSpace()
{
    // The pages of the removed guide are reused by the next import; the log that recorded their
    // removal is folded into the file and cut back, so neither grows over repeated imports.
    connection().prepare(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).exec();
}

std::optional<qint64> EPGActor::currentImportID(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<qint64> {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT importID FROM EPGStateRecord WHERE profileID = ? LIMIT 1"));
        statement.bind(0, key(profileID)).exec();
        if (!statement.next())
            return std::nullopt;
        return statement.int64(0);
    });
}

std::optional<Instant> EPGActor::lastUpdated(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<Instant> {
        SqlStatement statement
            = db.prepare(QStringLiteral("SELECT updatedAt FROM EPGStateRecord WHERE profileID = ? LIMIT 1"));
        statement.bind(0, key(profileID)).exec();
        if (!statement.next())
            return std::nullopt;
        return Instant(statement.real(0));
    });
}

QList<EPGProgramme> EPGActor::programmes(QUuid profileID, QStringList channelIDs, Instant from, Instant to)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<EPGProgramme> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return {};
        // One indexed range per guide id; the ids come as bound values, never as SQL text.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kProgrammeColumns
            + QStringLiteral(" FROM ProgrammeRecord WHERE profileID = ? AND importID = ? AND channelID = ? "
                             "AND start < ? AND stop > ?"));
        const QByteArray profile = key(profileID);
        QSet<QString> seen;
        QList<EPGProgramme> result;
        for (const QString &id : channelIDs) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            statement.bind(0, profile)
                .bind(1, *importID)
                .bind(2, id)
                .bind(3, QVariant(to.secondsSince1970))
                .bind(4, QVariant(from.secondsSince1970));
            statement.exec();
            readProgrammes(statement, result);
        }
        std::stable_sort(result.begin(), result.end(),
            [](const EPGProgramme &a, const EPGProgramme &b) { return a.start < b.start; });
        return result;
    });
}

QHash<QString, NowNext> EPGActor::nowNext(QUuid profileID, QStringList channelIDs, Instant at)
{
    return connection().readTransaction([&](StoreConnection &db) -> QHash<QString, NowNext> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID)
            return {};
        // Only the first two programmes of a channel's window can be its now and next, so each
        // channel's range stops after two rows instead of reading twelve hours of programmes.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kProgrammeColumns
            + QStringLiteral(" FROM ProgrammeRecord WHERE profileID = ? AND importID = ? AND channelID = ? "
                             "AND start < ? AND stop > ? ORDER BY start LIMIT 2"));
        const QByteArray profile = key(profileID);
        const Instant end = at.addingSeconds(EPGRepository::kNowNextWindow);
        QSet<QString> seen;
        QList<EPGProgramme> window;
        for (const QString &id : channelIDs) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            statement.bind(0, profile)
                .bind(1, *importID)
                .bind(2, id)
                .bind(3, QVariant(end.secondsSince1970))
                .bind(4, QVariant(at.secondsSince1970));
            statement.exec();
            readProgrammes(statement, window);
        }
        std::stable_sort(window.begin(), window.end(),
            [](const EPGProgramme &a, const EPGProgramme &b) { return a.start < b.start; });
        return EPGRepository::nowNextOf(window, at);
    });
}

QList<EPGProgramme> EPGActor::searchProgrammes(QUuid profileID, QString query, Instant from, Instant to, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<EPGProgramme> {
        const std::optional<qint64> importID = currentImportID(profileID);
        if (!importID || limit <= 0)
            return {};
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kProgrammeColumns
            + QStringLiteral(" FROM ProgrammeRecord INDEXED BY ProgrammeRecordByStart "
                             "WHERE profileID = ? AND importID = ? AND start < ? AND stop > ? "
                             "AND instr(foldedTitle, ?) > 0 ORDER BY start LIMIT ?"));
        statement.bind(0, key(profileID))
            .bind(1, *importID)
            .bind(2, QVariant(to.secondsSince1970))
            .bind(3, QVariant(from.secondsSince1970))
            .bind(4, TextSearch::folded(query))
            .bind(5, limit);
        statement.exec();
        QList<EPGProgramme> result;
        readProgrammes(statement, result);
        return result;
    });
}

void EPGActor::deleteAll(QUuid profileID)
{
    const std::optional<qint64> through = beginDeleteAll(profileID);
    if (!through)
        return;
    while (deleteProgrammeChunk(profileID, *through)) { }
}

std::optional<qint64> EPGActor::beginDeleteAll(QUuid profileID)
{
    const std::optional<qint64> through = connection().transaction([&](StoreConnection &db) -> std::optional<qint64> {
        const QByteArray profile = key(profileID);
        db.prepare(QStringLiteral("DELETE FROM EPGStateRecord WHERE profileID = ?")).bind(0, profile).exec();
        SqlStatement highest
            = db.prepare(QStringLiteral("SELECT max(importID) FROM ProgrammeRecord WHERE profileID = ?"));
        highest.bind(0, profile).exec();
        if (!highest.next() || highest.isNull(0))
            return std::nullopt;
        return highest.int64(0);
    });
    // Imports of the profile under way end with CancelledError and write no more: the running one
    // is woken by dropping its stream, waiting ones see the count when their turn comes.
    ++m_deletions[profileID];
    if (RunningImport *running = m_running.value(profileID))
        *running->programmes = Stream<EPGProgramme>();
    return through;
}

bool EPGActor::deleteProgrammeChunk(QUuid profileID, qint64 throughImport)
{
    const bool removed = connection().transaction([&](StoreConnection &db) {
        SqlStatement statement
            = db.prepare(QStringLiteral("DELETE FROM ProgrammeRecord WHERE rowid IN (SELECT rowid FROM ProgrammeRecord "
                                        "WHERE profileID = ? AND importID <= ? LIMIT ?)"));
        statement.bind(0, key(profileID)).bind(1, throughImport).bind(2, kDeletionChunk).exec();
        SqlStatement changes = db.prepare(QStringLiteral("SELECT changes()"));
        changes.exec();
        return changes.next() && changes.int64(0) > 0;
    });
    if (!removed)
        releaseSpace();
    return removed;
}
