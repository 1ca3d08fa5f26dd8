#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The fastest way SQLite stores a list of rows, as a floor to hold the stores' imports against:
// a fresh file in the write-ahead journal with synchronous=NORMAL, the table without its indexes,
// every row through one prepared statement in one transaction, then the indexes built over the
// finished table. The rows are made beforehand (text already UTF-8), so that only SQLite's own
// work is measured.
namespace StoreFloor {

// A table's rows, column after column of each row, in the order of the table's columns.
class Rows
{
public:
    explicit Rows(int columns);

    void addNull();
    void add(qint64 value);
    void add(double value);
    void add(const QString &text);
    void add(const std::optional<QString> &text);
    void add(const std::optional<qint64> &value);
    void addBlob(const QByteArray &bytes);

    int columns() const { return m_columns; }
    qint64 count() const { return qint64(m_values.size()) / m_columns; }

    enum class Kind : unsigned char { null, integer, real, text, blob };
    struct Value
    {
        Kind kind = Kind::null;
        union {
            qint64 integer;
            double real;
            qint64 offset;
        };
        qint64 length = 0;
    };
    const Value &at(qint64 row, int column) const { return m_values[size_t(row * m_columns + column)]; }
    const char *bytes(const Value &value) const { return m_bytes.constData() + value.offset; }

private:
    void addBytes(Kind kind, const QByteArray &bytes);

    int m_columns;
    std::vector<Value> m_values;
    QByteArray m_bytes;
};

struct Timing
{
    qint64 insertMilliseconds = 0;
    qint64 indexMilliseconds = 0;
    qint64 rows = 0;

    qint64 total() const { return insertMilliseconds + indexMilliseconds; }
};

// The statements that create the table and its indexes, as the store that `storeFile` names
// wrote them (its own schema, so that the floor follows every schema change).
struct Schema
{
    QString table;
    QStringList indexes;
};
std::optional<Schema> schemaOf(const QString &storeFile, const QString &table);

// Stores the rows into `table` of a fresh file at `path` the fastest way; none when SQLite fails
// (the message goes to stderr).
std::optional<Timing> store(const QString &path, const Schema &schema, const QString &table, const Rows &rows);

} // namespace StoreFloor
