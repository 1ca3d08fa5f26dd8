#include "Data/Store/StoreExecutor.h"

StoreExecutor::StoreExecutor(std::shared_ptr<const StoreContainer> container)
    : m_container(std::move(container))
    , m_serial(m_container->name())
{
    m_connection = m_serial.runBlocking([this] { return std::make_unique<StoreConnection>(m_container); });
}

StoreExecutor::~StoreExecutor()
{
    // The connection is closed on the thread that opened it, after every queued operation.
    m_serial.runBlocking([this] { m_connection.reset(); });
}

StoreConnection &StoreExecutor::connection() const
{
    Q_ASSERT_X(m_serial.isCurrentThread(), "StoreExecutor", "the connection belongs to the executor's thread");
    return *m_connection;
}
