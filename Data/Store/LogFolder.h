#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

// Folds a store's write-ahead log into its file on a thread of its own while a long import writes:
// the copying, which held up the writing thread for about a tenth of a large import, runs beside
// it instead. A fold never waits for the writer or for readers; it copies what is committed by
// then, and the log starts over at the writer's next transaction once all of it is folded. The
// import still folds what is left, and cuts the log back, when it ends.
//
// It has a connection of its own to the store's file; when that cannot be opened (or the store is
// in memory) it does nothing, and the writer's own folding takes over as before.
class LogFolder
{
public:
    explicit LogFolder(const QString &filePath);
    // Waits for the fold under way and the one asked for.
    ~LogFolder();
    LogFolder(const LogFolder &) = delete;
    LogFolder &operator=(const LogFolder &) = delete;

    // Asks for a fold and returns at once; asked for while one runs, it follows that one.
    void fold();

private:
    void run(QString filePath);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_stopping = false;
    std::thread m_thread;
};
