#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

// The thread on which an engine talks to its libvlc player. libvlc's stop waits for the player's
// input thread, so it must never run on the main thread; jobs run one at a time in posting order,
// and each may block as long as libvlc takes.
//
// finish() lets the thread run what was posted and end on its own: the owner does not wait for
// it, so destroying an engine never blocks the main thread. A process-wide count tells how many
// such threads still run, and the program's exit waits for them, so that no libvlc object is
// still being released while the process tears down.
class VLCCommandThread
{
public:
    VLCCommandThread();
    // finish() when it was not called.
    ~VLCCommandThread();
    VLCCommandThread(const VLCCommandThread &) = delete;
    VLCCommandThread &operator=(const VLCCommandThread &) = delete;

    // From any thread; ignored after finish().
    void post(std::function<void()> job);
    void finish();

    // Command threads that have not ended yet, in the whole process.
    static int running();

private:
    struct Queue
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool finishing = false;
    };

    std::shared_ptr<Queue> m_queue;
};
