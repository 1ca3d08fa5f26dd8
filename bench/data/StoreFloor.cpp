/*
 * Collects rows in memory and writes them with the plain SQLite C API, timing the inserts and the
 * index builds apart. A caller fills a Rows value by value, takes the CREATE statements from an
 * existing store with schemaOf(), and passes both to store(). Text and blobs lie end to end in one
 * byte buffer to which the values refer by offset. Failures end in an empty result, and every path
 * finalizes its statement before it closes the database.
 */
#include "bench/data/StoreFloor.h"

#include "Core/Runtime/Text.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <sqlite3.h>

namespace StoreFloor {

// The count must be above zero, because count() divides by it. Values must be added in whole rows:
// with 11 columns, 25 values count as 2 rows and the last 3 are never stored.
Rows::Rows(int columns)
    : m_columns(columns)
{ }

void Rows::addNull()
{
    m_values.push_back(Value {});
}

void Rows::add(qint64 value)
{
    Value entry;
    entry.kind = Kind::integer;
    entry.integer = value;
    m_values.push_back(entry);
}

void Rows::add(double value)
{
    Value entry;
    entry.kind = Kind::real;
    entry.real = value;
    m_values.push_back(entry);
}

// A null QString is stored as empty text, not as SQL NULL; only the optional overload can give
// NULL.
void Rows::add(const QString &text)
{
    addBytes(Kind::text, text.toUtf8());
}

void Rows::add(const std::optional<QString> &text)
{
    if (text)
        add(*text);
    else
        addNull();
}

void Rows::add(const std::optional<qint64> &value)
{
    if (value)
        add(*value);
    else
        addNull();
}

void Rows::addBlob(const QByteArray &bytes)
{
    addBytes(Kind::blob, bytes);
}

void Rows::addBytes(Kind kind, const QByteArray &bytes)
{
    Value entry;
    entry.kind = kind;
    // The offset must be taken before the append. It is an offset and not a pointer because a
    // growing buffer may move: after "abc" and "de" the values hold offsets 0 and 3. It shares its
    // storage with the numbers, so kind decides which member may be read.
    entry.offset = m_bytes.size();
    entry.length = bytes.size();
    m_bytes.append(bytes);
    m_values.push_back(entry);
}

namespace {

// Done and row are ordinary results of a step, not errors. The message belongs to the latest call
// on the connection, so this must run before the next one.
bool failed(sqlite3 *db, int code, const char *what)
{
    if (code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW)
        return false;
    std::fprintf(stderr, "floor: %s: %s\n", what, sqlite3_errmsg(db));
    return true;
}

bool run(sqlite3 *db, const QString &sql)
{
    return !failed(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), "statement");
}

} // namespace

std::optional<Schema> schemaOf(const QString &storeFile, const QString &table)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(storeFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed as
        // well; closing null does nothing.
        sqlite3_close(db);
        return std::nullopt;
    }
    Schema schema;
    sqlite3_stmt *statement = nullptr;
    // Indexes that SQLite makes itself for UNIQUE or PRIMARY KEY have no SQL text. They are left
    // out because creating the table brings them back.
    sqlite3_prepare_v2(db, "SELECT type, sql FROM sqlite_master WHERE tbl_name = ? AND sql IS NOT NULL ORDER BY rowid",
        -1, &statement, nullptr);
    const QByteArray name = table.toUtf8();
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so name must live until the
    // statement is finalized.
    sqlite3_bind_text(statement, 1, name.constData(), int(name.size()), SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const QString type = Text::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        const QString sql = Text::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)));
        if (type == QLatin1String("table"))
            schema.table = sql;
        else if (type == QLatin1String("index"))
            schema.indexes.append(sql);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    // A table that is not in the store gives no rows, and so no schema.
    if (schema.table.isEmpty())
        return std::nullopt;
    return schema;
}

std::optional<Timing> store(const QString &path, const Schema &schema, const QString &table, const Rows &rows)
{
    // A file from an earlier run would make CREATE TABLE fail.
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return std::nullopt;
    }
    // sqlite3_close refuses while a statement is still open, so insert is finalized before each
    // call. Closing with a transaction open rolls it back.
    const auto close = [db](std::optional<Timing> result) {
        sqlite3_close(db);
        return result;
    };
    Timing timing;
    QElapsedTimer timer;
    timer.start();
    if (!run(db, QStringLiteral("PRAGMA journal_mode=WAL")) || !run(db, QStringLiteral("PRAGMA synchronous=NORMAL"))
        || !run(db, schema.table))
        return close(std::nullopt);
    QString placeholders;
    for (int column = 0; column < rows.columns(); ++column)
        placeholders += column == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    // No columns are named, so the number of placeholders must equal the table's column count, or
    // the prepare fails. Three columns give "?, ?, ?".
    const QByteArray insertSql = QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, placeholders).toUtf8();
    sqlite3_stmt *insert = nullptr;
    if (failed(db, sqlite3_prepare_v2(db, insertSql.constData(), -1, &insert, nullptr), "prepare"))
        return close(std::nullopt);
    if (!run(db, QStringLiteral("BEGIN"))) {
        sqlite3_finalize(insert);
        return close(std::nullopt);
    }
    for (qint64 row = 0; row < rows.count(); ++row) {
        for (int column = 0; column < rows.columns(); ++column) {
            const Rows::Value &value = rows.at(row, column);
            switch (value.kind) {
            case Rows::Kind::null:
                // A reset keeps the old bindings, so null has to be bound explicitly, or the value
                // of the previous row would be stored again. Parameters count from 1, hence column
                // + 1.
                sqlite3_bind_null(insert, column + 1);
                break;
            case Rows::Kind::integer:
                sqlite3_bind_int64(insert, column + 1, value.integer);
                break;
            case Rows::Kind::real:
                sqlite3_bind_double(insert, column + 1, value.real);
                break;
            case Rows::Kind::text:
                // The bytes are not copied: they stay valid because rows is const here and its
                // buffer does not move.
                sqlite3_bind_text(insert, column + 1, rows.bytes(value), int(value.length), SQLITE_STATIC);
                break;
            case Rows::Kind::blob:
                sqlite3_bind_blob(insert, column + 1, rows.bytes(value), int(value.length), SQLITE_STATIC);
                break;
            }
        }
        if (failed(db, sqlite3_step(insert), "insert")) {
            sqlite3_finalize(insert);
            return close(std::nullopt);
        }
        // The statement must be reset before it can take new bindings for the next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    if (!run(db, QStringLiteral("COMMIT")))
        return close(std::nullopt);
    // restart() returns the time up to the commit and starts the index time from zero.
    timing.insertMilliseconds = timer.restart();
    for (const QString &index : schema.indexes) {
        if (!run(db, index))
            return close(std::nullopt);
    }
    timing.indexMilliseconds = timer.elapsed();
    timing.rows = rows.count();
    // Both times are already taken, so the work SQLite does on closing is not counted.
    return close(timing);
}

} // namespace StoreFloor
