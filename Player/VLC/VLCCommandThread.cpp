/*
 * Runs posted jobs one after another on a detached thread that shares its queue with the owner.
 * post() and finish() change the queue under its mutex and wake the thread, which ends once
 * finishing is set and the queue is empty. Census counts the threads for running() and for the
 * wait at exit.
 */
#include "Player/VLC/VLCCommandThread.h"

#include <thread>

namespace {

struct Census
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;

    // At exit the last jobs (a stop, a release) may still run; the process waits for them
    // rather than unloading libvlc under them.
    ~Census()
    {
        std::unique_lock lock(mutex);
        ended.wait(lock, [this] { return running == 0; });
    }
};

Census &census()
{
    static Census instance;
    return instance;
}

} // namespace

VLCCommandThread::VLCCommandThread()
    : m_queue(std::make_shared<Queue>())
{
    Census &counter = census();
    {
        std::lock_guard lock(counter.mutex);
        // Counted before the thread starts, so exit also waits for one that has not begun to run.
        ++counter.running;
    }
    std::thread([queue = m_queue, &counter] {
        for (;;) {
            // Declared inside the loop, so a job and what it captured are destroyed on this thread
            // before the next wait and before the count drops.
            std::function<void()> job;
            {
                std::unique_lock lock(queue->mutex);
                queue->wake.wait(lock, [&] { return !queue->jobs.empty() || queue->finishing; });
                // Empty here means finishing; jobs still queued at finish() are run first.
                if (queue->jobs.empty())
                    break;
                job = std::move(queue->jobs.front());
                queue->jobs.pop_front();
            }
            job();
        }
        {
            std::lock_guard lock(counter.mutex);
            --counter.running;
        }
        counter.ended.notify_all();
    }).detach();
}

VLCCommandThread::~VLCCommandThread()
{
    finish();
}

void VLCCommandThread::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_queue->mutex);
        if (m_queue->finishing)
            return;
        m_queue->jobs.push_back(std::move(job));
    }
    m_queue->wake.notify_one();
}

void VLCCommandThread::finish()
{
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->finishing = true;
    }
    m_queue->wake.notify_one();
}

int VLCCommandThread::running()
{
    Census &counter = census();
    std::lock_guard lock(counter.mutex);
    return counter.running;
}
