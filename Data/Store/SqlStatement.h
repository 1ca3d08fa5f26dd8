#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement with positional parameters (counted from 0), on the database handle
// underneath Qt's connection: Qt's query class turns every value of every row into a variant,
// which made reading a large import several times slower than SQLite itself.
//
// Failures throw StoreError naming the statement's text (which never holds data: every value
// is a bound parameter) and the database's message, never a bound value.
class SqlStatement
{
public:
    // A statement the connection keeps prepared for later use: it is handed back on
    // destruction. Without a flag the statement is the caller's alone and is finalized.
    SqlStatement(sqlite3 *database, sqlite3_stmt *statement, bool *inUse, const QString &storeName, QString sql);
    SqlStatement(SqlStatement &&other) noexcept;
    SqlStatement &operator=(SqlStatement &&) = delete;
    SqlStatement(const SqlStatement &) = delete;
    SqlStatement &operator=(const SqlStatement &) = delete;
    ~SqlStatement();

    // Prepares sql on database; throws StoreError.
    static sqlite3_stmt *compile(sqlite3 *database, const QString &storeName, const QString &sql);

    // Only null, integers, booleans, floating point numbers, text and data.
    SqlStatement &bind(int index, const QVariant &value);
    // A null QString is bound as the empty text, not as NULL.
    SqlStatement &bind(int index, const QString &value);
    SqlStatement &bind(int index, qint64 value);
    SqlStatement &bindReal(int index, double value);
    // Null data is bound as empty data, as with text.
    SqlStatement &bind(int index, const QByteArray &value);
    SqlStatement &bind(int index, const std::optional<QString> &value);
    SqlStatement &bind(int index, const std::optional<qint64> &value);
    SqlStatement &bindNull(int index);
    // Text already in appendUtf8()'s form, and data, read where they are rather than copied: the
    // caller keeps the bytes unchanged until the parameter is bound again or the statement goes.
    SqlStatement &bindTextInPlace(int index, QByteArrayView utf8);
    SqlStatement &bindBlobInPlace(int index, QByteArrayView bytes);

    // The UTF-8 of text after out's bytes, as bind() stores it. A lone surrogate, which UTF-8
    // cannot carry, takes the three bytes its number would: text() reads such bytes back as one
    // replacement character.
    static void appendUtf8(QStringView text, QByteArray &out);

    // Runs the statement; rows, if any, are read with next(). Binding again afterwards starts
    // the statement afresh.
    SqlStatement &exec();
    bool next();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    std::optional<qint64> optionalInt64(int column) const;
    std::optional<QString> optionalText(int column) const;

    // Lets the database release the statement's read cursor before the next one runs.
    void finish();

private:
    void resetIfRun();
    void checkBind(int code);
    [[noreturn]] void fail(const QString &what) const;

    sqlite3 *m_database;
    sqlite3_stmt *m_statement;
    bool *m_inUse;
    QString m_storeName;
    QString m_sql;
    // The UTF-8 of the text bound to each parameter, which the statement reads in place until the
    // parameter is bound again: an import binds millions of texts, and a copy of each made by the
    // database, converted from UTF-16 when the row is written, cost more than writing the row.
    std::vector<QByteArray> m_texts;
    bool m_run = false;
    bool m_rowPending = false;
    bool m_done = false;
};
