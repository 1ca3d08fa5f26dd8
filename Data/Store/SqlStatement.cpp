#include "Data/Store/SqlStatement.h"

#include "Data/Store/StoreError.h"

#include <QSqlError>

SqlStatement::SqlStatement(const QSqlDatabase &database, const QString &storeName, const QString &sql)
    : m_query(database)
    , m_storeName(storeName)
    , m_sql(sql)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        fail(QStringLiteral("preparing"));
}

SqlStatement &SqlStatement::bind(int index, const QVariant &value)
{
    m_query.bindValue(index, value);
    return *this;
}

SqlStatement &SqlStatement::bind(int index, const QString &value)
{
    return bind(index, QVariant(value.isNull() ? QStringLiteral("") : value));
}

SqlStatement &SqlStatement::bind(int index, const std::optional<QString> &value)
{
    if (value)
        return bind(index, *value);
    return bind(index, QVariant(QMetaType::fromType<QString>()));
}

SqlStatement &SqlStatement::bind(int index, const std::optional<qint64> &value)
{
    return bind(index, value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>()));
}

SqlStatement &SqlStatement::exec()
{
    if (!m_query.exec())
        fail(QStringLiteral("running"));
    return *this;
}

bool SqlStatement::next()
{
    if (m_query.next())
        return true;
    // QSqlQuery reports a failing step only through lastError().
    if (m_query.lastError().isValid())
        fail(QStringLiteral("reading"));
    return false;
}

std::optional<qint64> SqlStatement::optionalInt64(int column) const
{
    const QVariant value = m_query.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

std::optional<QString> SqlStatement::optionalText(int column) const
{
    const QVariant value = m_query.value(column);
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

void SqlStatement::fail(const QString &what) const
{
    // Only the database's own message: QSqlError::text() may carry the driver's rendering of
    // the statement with its values.
    const QSqlError error = m_query.lastError();
    QString databaseText = error.databaseText();
    if (!error.nativeErrorCode().isEmpty())
        databaseText += QStringLiteral(" (%1)").arg(error.nativeErrorCode());
    throw StoreError(
        StoreError::Case::statementFailed, m_storeName, what + QStringLiteral(" \"") + m_sql + u'"', databaseText);
}
