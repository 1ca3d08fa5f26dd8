#include "Data/Store/StoreConnection.h"

#include "Data/Store/StoreError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

StoreConnection::StoreConnection(std::shared_ptr<const StoreContainer> container)
    : m_container(std::move(container))
    , m_connectionName(QStringLiteral("store-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
    m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_database.setDatabaseName(m_container->databaseName());
    // A second connection to the same file waits for the other's write instead of failing.
    QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000");
    if (!m_container->connectOptions().isEmpty())
        options += u';' + m_container->connectOptions();
    m_database.setConnectOptions(options);
    if (!m_database.open()) {
        const QString text = m_database.lastError().databaseText();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(StoreError::Case::openFailed, storeName(), QStringLiteral("opening"), text);
    }
    const QVariant handle = m_database.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<sqlite3 *const *>(handle.constData());
    if (!m_handle) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw StoreError(StoreError::Case::openFailed, storeName(), QStringLiteral("reaching the database handle"));
    }
    try {
        // Reading the version is the first real access: a file that is no database fails here.
        const int found = userVersion();
        if (found > m_container->schema().version())
            throw StoreError(StoreError::Case::newerSchema, storeName(),
                QStringLiteral("schema version %1, this program knows %2")
                    .arg(found)
                    .arg(m_container->schema().version()));
        if (!m_container->configuration().inMemory) {
            SqlStatement mode = prepare(QStringLiteral("PRAGMA journal_mode=WAL"));
            mode.exec();
            if (!mode.next() || mode.text(0).compare(QStringLiteral("wal"), Qt::CaseInsensitive) != 0)
                throw StoreError(
                    StoreError::Case::openFailed, storeName(), QStringLiteral("switching to the write-ahead journal"));
        }
        execute(QStringLiteral("PRAGMA synchronous=NORMAL"));
        applyPageCache();
        migrate();
    } catch (const StoreError &error) {
        finalizeAll();
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        if (error.errorCase() == StoreError::Case::statementFailed)
            throw StoreError(
                StoreError::Case::openFailed, storeName(), QStringLiteral("opening"), error.debugDescription());
        throw;
    }
}

StoreConnection::~StoreConnection()
{
    finalizeAll();
    if (m_database.isValid()) {
        m_database.close();
        m_database = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
}

SqlStatement StoreConnection::prepare(const QString &sql) const
{
    auto found = m_prepared.find(sql);
    if (found == m_prepared.end())
        found = m_prepared.emplace(sql, Prepared { SqlStatement::compile(m_handle, storeName(), sql), false }).first;
    Prepared &prepared = found->second;
    if (prepared.inUse)
        return SqlStatement(m_handle, SqlStatement::compile(m_handle, storeName(), sql), nullptr, storeName(), sql);
    prepared.inUse = true;
    return SqlStatement(m_handle, prepared.statement, &prepared.inUse, storeName(), sql);
}

void StoreConnection::finalizeAll() noexcept
{
    for (auto &[sql, prepared] : m_prepared)
        sqlite3_finalize(prepared.statement);
    m_prepared.clear();
}

void StoreConnection::forgetStatementsNaming(const QString &name) const
{
    const auto isWordCharacter = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    const auto names = [&](const QString &sql) {
        for (qsizetype at = sql.indexOf(name); at >= 0; at = sql.indexOf(name, at + 1)) {
            const qsizetype end = at + name.size();
            if ((at == 0 || !isWordCharacter(sql[at - 1])) && (end == sql.size() || !isWordCharacter(sql[end])))
                return true;
        }
        return false;
    };
    for (auto it = m_prepared.begin(); it != m_prepared.end();) {
        if (!it->second.inUse && names(it->first)) {
            sqlite3_finalize(it->second.statement);
            it = m_prepared.erase(it);
        } else {
            ++it;
        }
    }
}

void StoreConnection::setCheckpointPages(int pages) const noexcept
{
    // PRAGMA takes no parameters; the number is our own.
    const QByteArray sql = "PRAGMA wal_autocheckpoint=" + QByteArray::number(pages);
    sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr);
}

void StoreConnection::execute(const QString &sql) const
{
    SqlStatement statement = prepare(sql);
    statement.exec();
}

namespace {

// Pages are read through SQLite's own page cache, never through a memory mapping of the file:
// every mapped page a query touches stays resident in the process until the mapping goes, so
// reading through a large store (every group of a catalog, the guide's now and next of each
// channel) would show up as the file's size in the program's memory. The cache is bounded and
// the file's pages stay in the system's cache, which is not the program's.
//
// Reading through a large store fills its connection's cache to the cap, and the live tab keeps
// two of them full (the catalog's groups, the guide's now and next), so every MiB here is a MiB
// of the program's memory per store in use. 4 MiB still holds the index and row pages that the
// frequent queries read again: the guide's now and next of 300 channels takes about a third
// longer than with 8 MiB, which no screen shows, where with SQLite's 2 MiB default it and a
// catalog read of channels by their ids take two to three times as long.
constexpr int kPageCacheKiB = 4 * 1024;

} // namespace

void StoreConnection::applyPageCache() const
{
    if (m_container->configuration().inMemory)
        return;
    // PRAGMA takes no parameters; the numbers are our own.
    execute(QStringLiteral("PRAGMA mmap_size=0"));
    execute(QStringLiteral("PRAGMA cache_size=-%1").arg(kPageCacheKiB));
}

int StoreConnection::userVersion() const
{
    SqlStatement statement = prepare(QStringLiteral("PRAGMA user_version"));
    statement.exec();
    return statement.next() ? int(statement.int64(0)) : 0;
}

void StoreConnection::migrate()
{
    const StoreSchema &schema = m_container->schema();
    while (true) {
        const bool done = transaction([&](StoreConnection &) {
            // Read again inside the write transaction: another connection may have stepped on.
            const int version = userVersion();
            if (version > schema.version())
                throw StoreError(StoreError::Case::newerSchema, storeName(),
                    QStringLiteral("schema version %1, this program knows %2").arg(version).arg(schema.version()));
            if (version == schema.version())
                return true;
            for (const QString &sql : schema.steps.at(version))
                execute(sql);
            // PRAGMA takes no parameters; the number is our own.
            execute(QStringLiteral("PRAGMA user_version=%1").arg(version + 1));
            return false;
        });
        if (done)
            return;
    }
}

void StoreConnection::begin(Lock lock)
{
    Q_ASSERT_X(!m_inTransaction, "StoreConnection", "transactions do not nest");
    // A writer takes the write lock at once, so two connections never deadlock upgrading.
    execute(lock == Lock::immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    m_inTransaction = true;
}

void StoreConnection::commit()
{
    execute(QStringLiteral("COMMIT"));
    m_inTransaction = false;
}

void StoreConnection::rollback() noexcept
{
    if (!m_inTransaction)
        return;
    m_inTransaction = false;
    // Statements of the failed operation may still hold their cursors; ROLLBACK needs none.
    for (auto &[sql, prepared] : m_prepared) {
        if (prepared.inUse)
            sqlite3_reset(prepared.statement);
    }
    sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
}
