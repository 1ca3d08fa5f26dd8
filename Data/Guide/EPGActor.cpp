#include "Data/Guide/EPGActor.h"

#include "Core/Contracts/EPGRepository.h"
#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/CallerThread.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/EmptyAnswerError.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Store/EncodedRows.h"
#include "Data/Store/LogFolder.h"
#include "Data/Store/StoreError.h"

#include <QCoro/QCoroFuture>
#include <QScopeGuard>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

namespace {

const QString kProgrammeColumns
    = QStringLiteral("channelID, start, stop, title, subtitle, programmeDescription, category, iconURLString");
// The same without channelID, for the queries that ask for one channel at a time and know it.
const QString kChannelProgrammeColumns
    = QStringLiteral("start, stop, title, subtitle, programmeDescription, category, iconURLString");

QByteArray key(QUuid profileID)
{
    return profileID.toRfc4122();
}

// A stored row back as a programme: the columns of kChannelProgrammeColumns from column `first`
// on, with programmeDescription as the description and an image address that no longer parses
// read as none. The caller names the channel: a query per channel shares its id with every
// programme it reads instead of making a copy per row.
EPGProgramme readProgramme(const SqlStatement &row, int first, const QString &channelID)
{
    std::optional<Url> iconURL;
    if (!row.isNull(first + 6))
        iconURL = Url::parse(row.text(first + 6));
    return EPGProgramme { channelID, Instant(row.real(first)), Instant(row.real(first + 1)), row.text(first + 2),
        row.optionalText(first + 3), row.optionalText(first + 4), row.optionalText(first + 5), std::move(iconURL) };
}

// Builds the programme of the current row where it is constructed (in a list's free slot, say),
// so that it never moves from a temporary.
struct ReadRow
{
    const SqlStatement &row;
    int first;
    const QString &channelID;

    operator EPGProgramme() const { return readProgramme(row, first, channelID); }
};

// By start, equal starts in the order they were read. The order is sorted as (start, position)
// pairs and then applied in place along its cycles, so each programme moves about once and no
// second list of the whole result is made; sorting the programmes themselves moved each of them
// many times over.
void sortByStart(QList<EPGProgramme> &programmes)
{
    const std::size_t count = std::size_t(programmes.size());
    std::vector<std::pair<double, std::size_t>> order;
    order.reserve(count);
    EPGProgramme *slots = programmes.data();
    for (std::size_t i = 0; i < count; ++i)
        order.emplace_back(slots[i].start.secondsSince1970, i);
    std::sort(order.begin(), order.end());
    std::vector<bool> placed(count);
    for (std::size_t cycle = 0; cycle < count; ++cycle) {
        if (placed[cycle] || order[cycle].second == cycle)
            continue;
        // Slot `cycle` takes the programme at order[cycle], whose slot takes the one at its own
        // order entry, and so on until the cycle comes back to the programme held aside.
        EPGProgramme heldAside = std::move(slots[cycle]);
        std::size_t slot = cycle;
        for (;;) {
            placed[slot] = true;
            const std::size_t source = order[slot].second;
            if (source == cycle) {
                slots[slot] = std::move(heldAside);
                break;
            }
            slots[slot] = std::move(slots[source]);
            slot = source;
        }
    }
}

// Programmes per job that makes their rows: a batch is made on several threads at once while
// the store's thread reads on, and is ready about when its last programme has come.
constexpr qsizetype kEncodingChunk = 500;

} // namespace

// Rows of the import's table made on the worker pool, in the order the programmes came, with the
// channel and start of each, by which a batch is written.
struct EPGActor::EncodedChunk
{
    EncodedRows rows { 11 };
    QStringList channels;
    std::vector<double> starts;

    static EncodedChunk make(QList<EPGProgramme> programmes, QUuid profileID, qint64 importID)
    {
        // About one byte per character (the folded title is the title again), so that the buffer
        // seldom grows.
        const auto length = [](const std::optional<QString> &text) { return text ? text->size() : 0; };
        qsizetype characters = 0;
        for (const EPGProgramme &programme : std::as_const(programmes)) {
            characters += programme.channelID.size() + 2 * programme.title.size() + length(programme.subtitle)
                + length(programme.description) + length(programme.category) + 64;
        }
        const QByteArray profile = profileID.toRfc4122();
        EncodedChunk chunk;
        chunk.rows.reserve(programmes.size(), programmes.size() * profile.size() + characters + characters / 8);
        chunk.channels.reserve(programmes.size());
        chunk.starts.reserve(std::size_t(programmes.size()));
        for (EPGProgramme &programme : programmes) {
            const ProgrammeRecord row = ProgrammeRecord::make(std::move(programme), profileID, importID);
            chunk.rows.addBlob(profile);
            chunk.rows.add(row.importID);
            chunk.rows.add(row.channelID);
            chunk.rows.addReal(row.start.secondsSince1970);
            chunk.rows.addReal(row.stop.secondsSince1970);
            chunk.rows.add(row.title);
            chunk.rows.add(row.subtitle);
            chunk.rows.add(row.programmeDescription);
            chunk.rows.add(row.category);
            chunk.rows.add(row.iconURLString);
            chunk.rows.add(row.foldedTitle);
            chunk.channels.append(row.channelID);
            chunk.starts.push_back(row.start.secondsSince1970);
        }
        return chunk;
    }
};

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

    // The import's table is named in the same transaction that makes it, so that a killed
    // import's table is found and dropped by the profile's next import.
    const qint64 importID = connection().transaction([&](StoreConnection &db) {
        const qint64 drawn = drawImportID(profileID);
        db.prepare(QStringLiteral("INSERT INTO ProgrammeTableRecord (importID, profileID) VALUES (?, ?)"))
            .bind(0, drawn)
            .bind(1, key(profileID))
            .exec();
        db.execute(EPGSchema::createTable(EPGSchema::importTable(drawn)));
        return drawn;
    });
    const QString table = EPGSchema::importTable(importID);
    connection().setCheckpointPages(StoreConnection::kImportCheckpointPages);
    const auto checkpoints
        = qScopeGuard([this] { connection().setCheckpointPages(StoreConnection::kDefaultCheckpointPages); });
    std::optional<LogFolder> folder(std::in_place, m_executor.container()->filePath());
    // The rows are made on the worker pool, a chunk at a time as the programmes come; the store's
    // thread only reads the stream and writes the rows, one batch per transaction.
    QList<EPGProgramme> chunk;
    chunk.reserve(kEncodingChunk);
    std::vector<PoolResult<EncodedChunk>> batch;
    const auto encodeChunk = [&chunk, &batch, profileID, importID] {
        if (chunk.isEmpty())
            return;
        batch.push_back(makeOnPool([programmes = std::exchange(chunk, {}), profileID, importID]() mutable {
            return EncodedChunk::make(std::move(programmes), profileID, importID);
        }));
        chunk.reserve(kEncodingChunk);
    };
    qint64 rowCount = 0;
    double longestProgramme = 0;
    for (;;) {
        std::optional<EPGProgramme> next = co_await programmes.next();
        throwIfDeleted(profileID, deletions);
        if (!next)
            break;
        longestProgramme = std::max(longestProgramme, next->stop.secondsSince1970 - next->start.secondsSince1970);
        chunk.append(std::move(*next));
        ++rowCount;
        if (chunk.size() == kEncodingChunk)
            encodeChunk();
        if (rowCount % kBatchSize == 0) {
            encodeChunk();
            for (const PoolResult<EncodedChunk> &made : batch)
                co_await made.done;
            throwIfDeleted(profileID, deletions);
            connection().transaction([&](StoreConnection &) { insertRows(table, batch); });
            batch.clear();
            if (rowCount % (kBatchSize * kBatchesPerFold) == 0)
                folder->fold();
            // Queued queries run now, between two batches, even when the stream never makes the
            // import wait.
            co_await yieldToQueued();
            throwIfDeleted(profileID, deletions);
        }
    }
    // A guide without a single programme is a bad answer, not an empty schedule: the stored guide
    // stays, and the refresh fails like one whose stream broke off.
    if (rowCount == 0)
        throw EmptyAnswerError(EmptyAnswerError::Case::noProgrammes);
    encodeChunk();

    // Each index is built over the table in one pass, before the last rows, which the closing
    // transaction writes; queued queries run between them.
    for (const QString &sql : EPGSchema::createIndexes(table)) {
        co_await yieldToQueued();
        throwIfDeleted(profileID, deletions);
        connection().transaction([&](StoreConnection &db) { db.execute(sql); });
        folder->fold();
    }
    for (const PoolResult<EncodedChunk> &made : batch)
        co_await made.done;
    throwIfDeleted(profileID, deletions);

    // One transaction: readers see the previous guide until it commits, the new one afterwards.
    connection().transaction([&](StoreConnection &db) {
        insertRows(table, batch);
        const QByteArray profile = key(profileID);
        db.prepare(QStringLiteral("DELETE FROM EPGStateRecord WHERE profileID = ?")).bind(0, profile).exec();
        db.prepare(
              QStringLiteral(
                  "INSERT INTO EPGStateRecord (profileID, importID, updatedAt, longestProgramme) VALUES (?, ?, ?, ?)"))
            .bind(0, profile)
            .bind(1, importID)
            .bind(2, QVariant(m_clock->now().secondsSince1970))
            .bind(3, QVariant(longestProgramme))
            .exec();
    });
    batch.clear();
    // What is left of the log is folded below, with the previous guide's pages.
    folder.reset();

    // The previous guide is invisible from here on; it goes table by table, and from the shared
    // table in chunks, so that queries keep answering. A deleteAll() meanwhile leaves nothing to
    // remove, which ends the loop.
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
    // Above the import tables of every profile as well: the number names the table.
    SqlStatement tables = connection().prepare(QStringLiteral("SELECT max(importID) FROM ProgrammeTableRecord"));
    tables.exec();
    if (tables.next() && !tables.isNull(0))
        highest = std::max(highest, tables.int64(0));
    return highest + 1;
}

void EPGActor::insertRows(const QString &table, const std::vector<PoolResult<EncodedChunk>> &batch)
{
    if (batch.empty())
        return;
    SqlStatement insert = connection().prepare(
        QStringLiteral("INSERT INTO %1 (profileID, importID, channelID, start, stop, title, subtitle, "
                       "programmeDescription, category, iconURLString, foldedTitle) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table));
    // Written channel by channel: guides that list their programmes hour by hour across all
    // channels would otherwise scatter a channel's rows over the whole table, and every query,
    // which reads one channel's range at a time, would fetch each of its rows from another page.
    struct Position
    {
        const EncodedChunk *chunk;
        qsizetype row;
    };
    std::vector<Position> order;
    for (const PoolResult<EncodedChunk> &made : batch) {
        for (qsizetype row = 0; row < made.result->rows.count(); ++row)
            order.push_back(Position { made.result.get(), row });
    }
    std::stable_sort(order.begin(), order.end(), [](const Position &a, const Position &b) {
        if (const int channel = QString::compare(a.chunk->channels.at(a.row), b.chunk->channels.at(b.row)))
            return channel < 0;
        return a.chunk->starts[std::size_t(a.row)] < b.chunk->starts[std::size_t(b.row)];
    });
    for (const Position &position : order) {
        position.chunk->rows.bind(insert, position.row);
        insert.exec();
    }
}

bool EPGActor::deleteOlderChunk(QUuid profileID, qint64 importID)
{
    if (dropImportTable(profileID, importID, std::numeric_limits<qint64>::max()))
        return true;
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

bool EPGActor::dropImportTable(QUuid profileID, qint64 keptImport, qint64 throughImport)
{
    const std::optional<qint64> dropped = connection().transaction([&](StoreConnection &db) -> std::optional<qint64> {
        SqlStatement statement = db.prepare(QStringLiteral("SELECT importID FROM ProgrammeTableRecord "
                                                           "WHERE profileID = ? AND importID <> ? AND importID <= ? "
                                                           "ORDER BY importID LIMIT 1"));
        statement.bind(0, key(profileID)).bind(1, keptImport).bind(2, throughImport).exec();
        if (!statement.next())
            return std::nullopt;
        const qint64 importID = statement.int64(0);
        statement.finish();
        db.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(EPGSchema::importTable(importID)));
        db.prepare(QStringLiteral("DELETE FROM ProgrammeTableRecord WHERE importID = ?")).bind(0, importID).exec();
        return importID;
    });
    if (!dropped)
        return false;
    // The statements kept for the table would only hold memory from now on.
    connection().forgetStatementsNaming(EPGSchema::importTable(*dropped));
    return true;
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

std::optional<EPGActor::CurrentImport> EPGActor::currentImport(QUuid profileID)
{
    return connection().readTransaction([&](StoreConnection &db) -> std::optional<CurrentImport> {
        SqlStatement statement = db.prepare(QStringLiteral(
            "SELECT state.importID, state.longestProgramme, own.importID IS NOT NULL FROM EPGStateRecord AS state "
            "LEFT JOIN ProgrammeTableRecord AS own ON own.importID = state.importID AND own.profileID = "
            "state.profileID "
            "WHERE state.profileID = ? LIMIT 1"));
        statement.bind(0, key(profileID)).exec();
        if (!statement.next())
            return std::nullopt;
        const qint64 importID = statement.int64(0);
        CurrentImport current { importID, std::nullopt,
            statement.int64(2) != 0 ? EPGSchema::importTable(importID) : EPGSchema::sharedTable() };
        if (!statement.isNull(1))
            current.longestProgramme = statement.real(1);
        return current;
    });
}

double EPGActor::CurrentImport::earliestStartFor(Instant from) const
{
    // Not known (an import written before the length was kept, or a programme whose times are not
    // numbers): every start counts.
    if (!longestProgramme || !std::isfinite(*longestProgramme))
        return -std::numeric_limits<double>::infinity();
    return from.secondsSince1970 - *longestProgramme;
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
        const std::optional<CurrentImport> current = currentImport(profileID);
        if (!current)
            return {};
        const qint64 importID = current->importID;
        // One indexed range per guide id, from the earliest start that can still overlap the
        // window; the ids come as bound values, never as SQL text.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelProgrammeColumns
            + QStringLiteral(" FROM %1 INDEXED BY %2 "
                             "WHERE profileID = ? AND importID = ? AND channelID = ? "
                             "AND start >= ? AND start < ? AND stop > ?")
                  .arg(current->table, EPGSchema::byChannel(current->table)));
        const double earliest = current->earliestStartFor(from);
        const QByteArray profile = key(profileID);
        QSet<QString> seen;
        seen.reserve(channelIDs.size());
        QList<EPGProgramme> read;
        qsizetype channelsRead = 0;
        for (const QString &id : std::as_const(channelIDs)) {
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // The channels of one guide carry about as many programmes each: the ones read so
            // far tell how many the rest will bring, so that the list seldom moves its
            // programmes to grow.
            if (channelsRead > 0) {
                const qsizetype expected
                    = read.size() + (read.size() / channelsRead + 1) * (channelIDs.size() - channelsRead);
                if (read.capacity() < expected)
                    read.reserve(expected + expected / 8);
            }
            ++channelsRead;
            statement.bind(0, profile)
                .bind(1, importID)
                .bind(2, id)
                .bind(3, QVariant(earliest))
                .bind(4, QVariant(to.secondsSince1970))
                .bind(5, QVariant(from.secondsSince1970));
            statement.exec();
            while (statement.next())
                read.emplaceBack(ReadRow { statement, 0, id });
        }
        sortByStart(read);
        return read;
    });
}

QHash<QString, NowNext> EPGActor::nowNext(QUuid profileID, QStringList channelIDs, Instant at)
{
    return connection().readTransaction([&](StoreConnection &db) -> QHash<QString, NowNext> {
        const std::optional<CurrentImport> current = currentImport(profileID);
        if (!current)
            return {};
        const qint64 importID = current->importID;
        // Only the first two programmes of a channel's window can be its now and next, so each
        // channel's range stops after two rows instead of reading twelve hours of programmes.
        // Channels never share a pair, so each is built from its own range as it is read.
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kChannelProgrammeColumns
            + QStringLiteral(" FROM %1 INDEXED BY %2 "
                             "WHERE profileID = ? AND importID = ? AND channelID = ? "
                             "AND start >= ? AND start < ? AND stop > ? ORDER BY start LIMIT 2")
                  .arg(current->table, EPGSchema::byChannel(current->table)));
        const double earliest = current->earliestStartFor(at);
        const QByteArray profile = key(profileID);
        const Instant end = at.addingSeconds(EPGRepository::kNowNextWindow);
        QHash<QString, NowNext> result;
        result.reserve(channelIDs.size());
        for (const QString &id : std::as_const(channelIDs)) {
            if (result.contains(id))
                continue;
            statement.bind(0, profile)
                .bind(1, importID)
                .bind(2, id)
                .bind(3, QVariant(earliest))
                .bind(4, QVariant(end.secondsSince1970))
                .bind(5, QVariant(at.secondsSince1970));
            statement.exec();
            if (!statement.next())
                continue;
            NowNext &entry = result[id];
            EPGProgramme first = readProgramme(statement, 0, id);
            if (first.start <= at) {
                entry.now = std::move(first);
                if (statement.next())
                    entry.next = readProgramme(statement, 0, id);
            } else {
                entry.next = std::move(first);
            }
        }
        return result;
    });
}

QList<EPGProgramme> EPGActor::searchProgrammes(QUuid profileID, QString query, Instant from, Instant to, qint64 limit)
{
    return connection().readTransaction([&](StoreConnection &db) -> QList<EPGProgramme> {
        const std::optional<CurrentImport> current = currentImport(profileID);
        if (!current || limit <= 0)
            return {};
        SqlStatement statement = db.prepare(QStringLiteral("SELECT ") + kProgrammeColumns
            + QStringLiteral(" FROM %1 INDEXED BY %2 "
                             "WHERE profileID = ? AND importID = ? AND start < ? AND stop > ? "
                             "AND instr(foldedTitle, ?) > 0 ORDER BY start LIMIT ?")
                  .arg(current->table, EPGSchema::byStart(current->table)));
        statement.bind(0, key(profileID))
            .bind(1, current->importID)
            .bind(2, QVariant(to.secondsSince1970))
            .bind(3, QVariant(from.secondsSince1970))
            .bind(4, TextSearch::folded(query))
            .bind(5, limit);
        statement.exec();
        QList<EPGProgramme> result;
        while (statement.next())
            result.append(readProgramme(statement, 1, statement.text(0)));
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
        std::optional<qint64> highest;
        for (const QString &sql : { QStringLiteral("SELECT max(importID) FROM ProgrammeRecord WHERE profileID = ?"),
                 QStringLiteral("SELECT max(importID) FROM ProgrammeTableRecord WHERE profileID = ?") }) {
            SqlStatement statement = db.prepare(sql);
            statement.bind(0, profile).exec();
            if (statement.next() && !statement.isNull(0))
                highest = std::max(highest.value_or(statement.int64(0)), statement.int64(0));
        }
        return highest;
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
    // No import has the number 0.
    if (dropImportTable(profileID, 0, throughImport))
        return true;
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
