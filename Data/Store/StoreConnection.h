#pragma once

#include "Data/Store/SqlStatement.h"
#include "Data/Store/StoreContainer.h"

#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <type_traits>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

// The connection of one thread to a store. Qt's database handles belong to the thread that
// opened them, so each executor opens its own on its own thread and nobody else touches it.
//
// Opening sets the write-ahead journal with synchronous=NORMAL (a crash loses at most the last
// commits, never consistency), reads the file through a bounded page cache without mapping it,
// and brings the schema up to the program's version, one step per transaction. A file of a newer
// version is refused and left as it is.
class StoreConnection
{
public:
    // Throws StoreError: openFailed, newerSchema, statementFailed.
    explicit StoreConnection(std::shared_ptr<const StoreContainer> container);
    ~StoreConnection();
    StoreConnection(const StoreConnection &) = delete;
    StoreConnection &operator=(const StoreConnection &) = delete;

    const QString &storeName() const { return m_container->name(); }
    const QSqlDatabase &database() const { return m_database; }

    // Statements are kept prepared for the connection's life, one per text: a query run again
    // only binds and steps. A statement already in use by an outer caller is prepared afresh.
    SqlStatement prepare(const QString &sql) const;
    // A statement without parameters and without rows.
    void execute(const QString &sql) const;
    // Finalizes the kept statements whose text names the table or index (as a whole word): those
    // of a table that was dropped would only hold memory. Statements in use are left alone.
    void forgetStatementsNaming(const QString &name) const;

    // Runs work(*this) in one transaction: committed when it returns, rolled back when it
    // throws, so a failed operation leaves nothing behind for a later commit. Called inside a
    // transaction, the work joins it: one operation made of smaller ones stays one unit.
    template <class F> std::invoke_result_t<F &, StoreConnection &> transaction(F &&work);
    // The same for work that only reads: other connections may write meanwhile, this one sees
    // one snapshot throughout.
    template <class F> std::invoke_result_t<F &, StoreConnection &> readTransaction(F &&work);

    bool inTransaction() const { return m_inTransaction; }

    // How many pages the write-ahead log may hold before a commit folds it into the file, which
    // syncs both. SQLite's default suits small writes; an import of hundreds of MiB would pay a
    // fold and two syncs every 4 MiB, so it lets the log grow and folds it once at its end.
    static constexpr int kDefaultCheckpointPages = 1000;
    static constexpr int kImportCheckpointPages = 65536;
    // Ignores a failure: the setting only changes how often the log is folded.
    void setCheckpointPages(int pages) const noexcept;

private:
    enum class Lock { deferred, immediate };
    template <class F> std::invoke_result_t<F &, StoreConnection &> run(Lock lock, F &work);
    void begin(Lock lock);
    void commit();
    void rollback() noexcept;
    void migrate();
    int userVersion() const;
    void applyPageCache() const;

    struct Prepared
    {
        sqlite3_stmt *statement = nullptr;
        bool inUse = false;
    };
    struct TextHash
    {
        size_t operator()(const QString &text) const noexcept { return qHash(text); }
    };
    void finalizeAll() noexcept;

    std::shared_ptr<const StoreContainer> m_container;
    QString m_connectionName;
    QSqlDatabase m_database;
    sqlite3 *m_handle = nullptr;
    // Node-based: a statement's flag stays where it is while others are added.
    mutable std::unordered_map<QString, Prepared, TextHash> m_prepared;
    bool m_inTransaction = false;
};

template <class F> std::invoke_result_t<F &, StoreConnection &> StoreConnection::transaction(F &&work)
{
    return run(Lock::immediate, work);
}

template <class F> std::invoke_result_t<F &, StoreConnection &> StoreConnection::readTransaction(F &&work)
{
    return run(Lock::deferred, work);
}

template <class F> std::invoke_result_t<F &, StoreConnection &> StoreConnection::run(Lock lock, F &work)
{
    if (m_inTransaction)
        return work(*this);
    begin(lock);
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<F &, StoreConnection &>>) {
            work(*this);
            commit();
        } else {
            auto result = work(*this);
            commit();
            return result;
        }
    } catch (...) {
        rollback();
        throw;
    }
}
