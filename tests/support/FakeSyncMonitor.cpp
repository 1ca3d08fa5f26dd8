#include "tests/support/FakeSyncMonitor.h"

#include "Core/Runtime/CancelledError.h"

#include <condition_variable>
#include <mutex>

// One stream's end of the monitor. An announcement only leaves a mark, and a pull takes the
// mark: every import announced before a pull is one change, and no change waits anywhere else,
// so a consumer sees at most one change for whatever it has not taken yet.
struct FakeSyncMonitor::Subscriber final : StreamDetail::Source<SyncMonitoring::Change>
{
    using Step = StreamDetail::Step<SyncMonitoring::Change>;

    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool closed = false;
    bool ended = false;
    std::function<void()> wake;

    std::optional<Step> tryTake() override
    {
        const std::lock_guard lock(mutex);
        return takeLocked();
    }

    Step take() override
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return pending || closed; });
        return *takeLocked();
    }

    bool wakeWhenReady(std::function<void()> wakeConsumer) override
    {
        const std::lock_guard lock(mutex);
        if (pending || closed)
            return false;
        wake = std::move(wakeConsumer);
        return true;
    }

    // The consumer dropped the stream: a pull still waiting goes on with CancelledError.
    void close() override { signal(closed); }

    void announce() { signal(pending); }

    void signal(bool &flag)
    {
        std::function<void()> wakeConsumer;
        {
            const std::lock_guard lock(mutex);
            flag = true;
            wakeConsumer = std::exchange(wake, nullptr);
        }
        changed.notify_all();
        if (wakeConsumer)
            wakeConsumer();
    }

    std::optional<Step> takeLocked()
    {
        if (ended)
            return Step(std::in_place_index<1>);
        if (closed) {
            ended = true;
            return Step(std::in_place_index<2>, std::make_exception_ptr(CancelledError()));
        }
        if (!pending)
            return std::nullopt;
        pending = false;
        return Step(std::in_place_index<0>, SyncMonitoring::Change {});
    }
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

Stream<SyncMonitoring::Change> FakeSyncMonitor::changes()
{
    auto subscriber = std::make_shared<Subscriber>();
    m_subscribers.removeIf([](const std::weak_ptr<Subscriber> &entry) { return entry.expired(); });
    m_subscribers.append(subscriber);
    return Stream<Change>::fromSource(std::move(subscriber));
}

void FakeSyncMonitor::announceChange()
{
    for (const std::weak_ptr<Subscriber> &entry : std::as_const(m_subscribers)) {
        if (const std::shared_ptr<Subscriber> subscriber = entry.lock())
            subscriber->announce();
    }
}

QCoro::Task<> FakeSyncMonitor::refresh()
{
    ++refreshes;
    if (statusAfterRefresh)
        setStatus(*statusAfterRefresh);
    co_return;
}
