#pragma once

#include "Core/Runtime/SerialExecutor.h"
#include "Data/Store/StoreConnection.h"
#include "Data/Store/StoreContainer.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <type_traits>

// A store's serial executor: one thread that owns one connection to the store and runs the
// store's operations one at a time. Each operation is one transaction.
class StoreExecutor
{
public:
    // Opens the connection on the new thread; throws its StoreError.
    explicit StoreExecutor(std::shared_ptr<const StoreContainer> container);
    ~StoreExecutor();
    StoreExecutor(const StoreExecutor &) = delete;
    StoreExecutor &operator=(const StoreExecutor &) = delete;

    const std::shared_ptr<const StoreContainer> &container() const { return m_container; }
    SerialExecutor &serial() { return m_serial; }

    // Only on the executor's thread.
    StoreConnection &connection() const;

    // work(StoreConnection &) in one write transaction on the executor's thread; the caller
    // goes on on its own thread with the result or the very exception.
    template <class F> QCoro::Task<std::invoke_result_t<F &, StoreConnection &>> write(F work)
    {
        return m_serial.run([this, work = std::move(work)]() mutable { return connection().transaction(work); });
    }
    template <class F> QCoro::Task<std::invoke_result_t<F &, StoreConnection &>> read(F work)
    {
        return m_serial.run([this, work = std::move(work)]() mutable { return connection().readTransaction(work); });
    }
    // Blocking forms for worker threads, tools and tests.
    template <class F> std::invoke_result_t<F &, StoreConnection &> writeBlocking(F work)
    {
        return m_serial.runBlocking([this, &work]() { return connection().transaction(work); });
    }
    template <class F> std::invoke_result_t<F &, StoreConnection &> readBlocking(F work)
    {
        return m_serial.runBlocking([this, &work]() { return connection().readTransaction(work); });
    }

private:
    std::shared_ptr<const StoreContainer> m_container;
    SerialExecutor m_serial;
    std::unique_ptr<StoreConnection> m_connection;
};
