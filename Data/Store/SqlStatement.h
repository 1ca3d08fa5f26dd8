#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>

// One prepared statement with positional parameters. Failures throw StoreError naming the
// statement's text (which never holds data: every value is a bound parameter) and the
// database's message, never a bound value.
class SqlStatement
{
public:
    SqlStatement(const QSqlDatabase &database, const QString &storeName, const QString &sql);

    SqlStatement &bind(int index, const QVariant &value);
    // A null QString is bound as the empty text, not as NULL: Qt's driver would store the empty
    // name of a channel as NULL otherwise.
    SqlStatement &bind(int index, const QString &value);
    SqlStatement &bind(int index, qint64 value) { return bind(index, QVariant(value)); }
    // Null data is bound as empty data, as with text.
    SqlStatement &bind(int index, const QByteArray &value)
    {
        return bind(index, QVariant(value.isNull() ? QByteArray("") : value));
    }
    SqlStatement &bind(int index, const std::optional<QString> &value);
    SqlStatement &bind(int index, const std::optional<qint64> &value);

    // Runs the statement; rows, if any, are read with next().
    SqlStatement &exec();
    bool next();

    bool isNull(int column) const { return m_query.isNull(column); }
    qint64 int64(int column) const { return m_query.value(column).toLongLong(); }
    double real(int column) const { return m_query.value(column).toDouble(); }
    QString text(int column) const { return m_query.value(column).toString(); }
    QByteArray blob(int column) const { return m_query.value(column).toByteArray(); }
    std::optional<qint64> optionalInt64(int column) const;
    std::optional<QString> optionalText(int column) const;

    // Lets the database release the statement's read cursor before the next one runs.
    void finish() { m_query.finish(); }

private:
    [[noreturn]] void fail(const QString &what) const;

    QSqlQuery m_query;
    QString m_storeName;
    QString m_sql;
};
