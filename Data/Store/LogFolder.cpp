#include "Data/Store/LogFolder.h"

#include <sqlite3.h>

LogFolder::LogFolder(const QString &filePath)
{
    if (!filePath.isEmpty())
        m_thread = std::thread([this, filePath] { run(filePath); });
}

LogFolder::~LogFolder()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
    m_thread.join();
}

void LogFolder::fold()
{
    {
        std::lock_guard lock(m_mutex);
        m_asked = true;
    }
    m_changed.notify_one();
}

void LogFolder::run(QString filePath)
{
    sqlite3 *database = nullptr;
    // The file exists: the store's own connection made it. Never created here.
    if (sqlite3_open_v2(filePath.toUtf8().constData(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        sqlite3_close(database);
        return;
    }
    // A connection finds the log only once it has read the file: a fold before would do nothing.
    if (sqlite3_exec(database, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(database);
        return;
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_asked || m_stopping; });
        // A fold asked for is done, even when the owner goes meanwhile.
        if (!m_asked)
            break;
        m_asked = false;
        lock.unlock();
        // Passive: copies the committed frames that no reader still needs and gives up on
        // nothing; a busy answer only means that less was folded this time.
        sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    lock.unlock();
    sqlite3_close(database);
}
