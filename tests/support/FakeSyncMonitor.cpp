#include "tests/support/FakeSyncMonitor.h"

#include <condition_variable>
#include <mutex>

struct FakeSyncMonitor::Subscriber
{
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool cancelled = false;
};

FakeSyncMonitor::FakeSyncMonitor(SyncStatus status, QObject *parent)
    : SyncMonitoring(parent)
    , m_status(std::move(status))
{ }

FakeSyncMonitor::~FakeSyncMonitor() = default;

void FakeSyncMonitor::setStatus(SyncStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

// One producer thread per stream hands over one event at a time: events that arrive while one
// waits in the queue only leave a mark, so a slow consumer sees at most one more.
Stream<SyncMonitoring::Change> FakeSyncMonitor::changes()
{
    auto subscriber = std::make_shared<Subscriber>();
    m_subscribers.removeIf([](const std::weak_ptr<Subscriber> &entry) { return entry.expired(); });
    m_subscribers.append(subscriber);
    return Stream<Change>::fromWorker(
        [subscriber](StreamWriter<Change> &writer) {
            const CancellationRegistration registration = writer.token().onCancel([subscriber] {
                std::lock_guard lock(subscriber->mutex);
                subscriber->cancelled = true;
                subscriber->changed.notify_all();
            });
            for (;;) {
                {
                    std::unique_lock lock(subscriber->mutex);
                    subscriber->changed.wait(lock, [&] { return subscriber->pending || subscriber->cancelled; });
                    if (subscriber->cancelled)
                        return;
                    subscriber->pending = false;
                }
                if (!writer.push(Change {}))
                    return;
            }
        },
        1);
}

void FakeSyncMonitor::announceChange()
{
    for (const std::weak_ptr<Subscriber> &entry : std::as_const(m_subscribers)) {
        if (const std::shared_ptr<Subscriber> subscriber = entry.lock()) {
            std::lock_guard lock(subscriber->mutex);
            subscriber->pending = true;
            subscriber->changed.notify_all();
        }
    }
}

QCoro::Task<> FakeSyncMonitor::refresh()
{
    ++refreshes;
    if (statusAfterRefresh)
        setStatus(*statusAfterRefresh);
    co_return;
}
