#pragma once

#include "Core/Runtime/WorkerPool.h"
#include "Data/Store/SqlStatement.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <QStringView>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// Rows for one insert statement, made ready away from the store's thread: every text is UTF-8
// already, in one buffer for the lot, so that the thread that writes them only binds each value
// where it lies and runs the statement: folding, converting and copying the texts of a large
// import was a share of the store's thread that no other thread could take from it.
//
// Values are added row after row, column after column, in the statement's parameter order.
class EncodedRows
{
public:
    explicit EncodedRows(int columns = 1);

    void reserve(qsizetype rows, qsizetype textBytes);
    void addNull();
    void add(qint64 value);
    void addReal(double value);
    // A null text is the empty text, as SqlStatement::bind() has it.
    void add(QStringView text);
    void add(const QString &text) { add(QStringView(text)); }
    void add(const std::optional<QString> &text);
    void add(const std::optional<qint64> &value);
    void addBlob(QByteArrayView bytes);

    int columns() const { return m_columns; }
    qsizetype count() const { return qsizetype(m_values.size()) / m_columns; }
    bool isEmpty() const { return m_values.empty(); }

    // Binds the values of row to the parameters 0 to columns() - 1, in place: the rows stay
    // unchanged until the statement has run.
    void bind(SqlStatement &statement, qsizetype row) const;

private:
    enum class Kind : unsigned char { null, integer, real, text, blob };
    struct Value
    {
        Kind kind = Kind::null;
        union {
            qint64 integer = 0;
            double real;
            qsizetype offset;
        };
        qsizetype length = 0;
    };

    int m_columns;
    std::vector<Value> m_values;
    QByteArray m_bytes;
};

// What a job on the worker pool is making: `done` finishes, or carries the job's failure, once
// `result` holds it. The result is handed over through the pointer rather than as the future's,
// which would be copied out of it.
template <class T> struct PoolResult
{
    QFuture<void> done;
    std::shared_ptr<T> result;
};

// Starts make() on the worker pool. The job owns what make() captures, so it may outlive the
// import that started it.
template <class F> PoolResult<std::invoke_result_t<F &>> makeOnPool(F make)
{
    using T = std::invoke_result_t<F &>;
    QPromise<void> promise;
    PoolResult<T> started { promise.future(), std::make_shared<T>() };
    promise.start();
    WorkerPool::start([promise = std::move(promise), result = started.result, make = std::move(make)]() mutable {
        try {
            *result = make();
        } catch (...) {
            promise.setException(std::current_exception());
        }
        promise.finish();
    });
    return started;
}
