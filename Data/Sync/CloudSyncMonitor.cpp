#include "Data/Sync/CloudSyncMonitor.h"

#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <mutex>

// Shared with the streams, which leave the table when their consumer drops them.
struct CloudSyncMonitor::Listeners
{
    std::mutex mutex;
    QHash<QUuid, std::shared_ptr<Listener>> entries;
};

// One open change stream. A signal only leaves the pending mark and a pull takes it: every import
// signalled before a pull is one change and no change waits anywhere else, so a slow consumer
// reloads once instead of once per import.
struct CloudSyncMonitor::Listener final : StreamDetail::Source<SyncMonitoring::Change>
{
    using Step = StreamDetail::Step<SyncMonitoring::Change>;

    Listener(std::weak_ptr<Listeners> table, QUuid id)
        : table(std::move(table))
        , id(id)
    { }

    std::optional<Step> tryTake() override
    {
        const std::lock_guard lock(mutex);
        return takeLocked();
    }

    Step take() override
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return pending || finished || closed; });
        return *takeLocked();
    }

    bool wakeWhenReady(std::function<void()> wakeConsumer) override
    {
        const std::lock_guard lock(mutex);
        if (pending || finished || closed)
            return false;
        wake = std::move(wakeConsumer);
        return true;
    }

    // The consumer went away: its entry leaves the table at once, so later signals go to the
    // others only.
    void close() override
    {
        if (const std::shared_ptr<Listeners> listeners = table.lock()) {
            const std::lock_guard lock(listeners->mutex);
            listeners->entries.remove(id);
        }
        signal(closed);
    }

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

    // A signal sent before the monitor went away is still delivered before the end.
    std::optional<Step> takeLocked()
    {
        if (ended)
            return Step(std::in_place_index<1>);
        if (closed) {
            ended = true;
            return Step(std::in_place_index<1>);
        }
        if (pending) {
            pending = false;
            return Step(std::in_place_index<0>, SyncMonitoring::Change {});
        }
        if (finished) {
            ended = true;
            return Step(std::in_place_index<1>);
        }
        return std::nullopt;
    }

    const std::weak_ptr<Listeners> table;
    const QUuid id;
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool finished = false;
    bool closed = false;
    bool ended = false;
    std::function<void()> wake;
};

CloudSyncMonitor::CloudSyncMonitor(
    QString containerIdentifier, std::shared_ptr<CloudAccountService> service, QObject *parent)
    : SyncMonitoring(parent)
    , m_containerIdentifier(std::move(containerIdentifier))
    , m_service(std::move(service))
    , m_listeners(std::make_shared<Listeners>())
{
    // The monitor is the context of both connections, so a destroyed monitor receives nothing.
    connect(m_service.get(), &CloudAccountService::mirroringEvent, this, &CloudSyncMonitor::handleEvent);
    connect(m_service.get(), &CloudAccountService::accountChanged, this, &CloudSyncMonitor::accountChanged);
    QMetaObject::invokeMethod(
        this, [this] { refresh(); }, Qt::QueuedConnection);
}

CloudSyncMonitor::~CloudSyncMonitor()
{
    if (m_service)
        m_service->disconnect(this);
    QHash<QUuid, std::shared_ptr<Listener>> entries;
    {
        std::lock_guard lock(m_listeners->mutex);
        entries.swap(m_listeners->entries);
    }
    for (const std::shared_ptr<Listener> &listener : std::as_const(entries))
        listener->signal(listener->finished);
}

qsizetype CloudSyncMonitor::listenerCount() const
{
    std::lock_guard lock(m_listeners->mutex);
    return m_listeners->entries.size();
}

void CloudSyncMonitor::setStatus(SyncStatus status)
{
    if (status == m_status)
        return;
    m_status = std::move(status);
    Q_EMIT statusChanged();
}

void CloudSyncMonitor::handleEvent(const EventSnapshot &event)
{
    if (!event.endDate) {
        // A setup that is still running says nothing about the data.
        if (event.type == EventSnapshot::Type::setup)
            return;
        m_runningEvents.insert(event.id);
        // Before the account is known to be there, only the first answer may be replaced: a
        // missing account or a failure stays on screen.
        if (m_accountAvailable || m_status.kind() == SyncStatus::Case::checking)
            setStatus(SyncStatus::syncing());
        return;
    }

    m_runningEvents.remove(event.id);
    // An event that ended without success failed, even when the service attached no error.
    if (!event.succeeded) {
        const SyncProblem problem = event.error
            ? syncProblem(*event.error)
            : SyncProblem::other(QCoreApplication::translate("CloudSyncMonitor", "Der Abgleich ist fehlgeschlagen."));
        const QString description = event.error ? event.error->localizedDescription : problem.message();
        qCCritical(logSync).noquote()
            << QStringLiteral("Abgleich fehlgeschlagen: %1").arg(Redaction::redact(description));
        setStatus(SyncStatus::failed(problem));
        return;
    }

    m_lastSync = event.endDate;
    if (m_runningEvents.isEmpty())
        setStatus(SyncStatus::upToDate(m_lastSync));
    if (event.type == EventSnapshot::Type::import)
        notifyListeners();
}

QCoro::Task<> CloudSyncMonitor::refresh()
{
    const QPointer<CloudSyncMonitor> self(this);
    const std::shared_ptr<CloudAccountService> service = m_service;
    auto query = service->accountStatus();
    const CloudAccountService::AccountAnswer answer = co_await query;
    if (!self)
        co_return;

    if (answer.error) {
        m_accountAvailable = false;
        setStatus(SyncStatus::failed(syncProblem(*answer.error)));
        co_return;
    }
    m_accountAvailable = answer.status == CloudAccountService::available;
    switch (answer.status) {
    case CloudAccountService::available:
        // A failure stays until mirroring itself shows that it is over.
        if (m_status.kind() != SyncStatus::Case::failed)
            setStatus(m_runningEvents.isEmpty() ? SyncStatus::upToDate(m_lastSync) : SyncStatus::syncing());
        break;
    case CloudAccountService::restricted:
        setStatus(SyncStatus::restricted());
        break;
    case CloudAccountService::noAccount:
        setStatus(SyncStatus::noAccount());
        break;
    case CloudAccountService::temporarilyUnavailable:
        setStatus(SyncStatus::temporarilyUnavailable());
        break;
    default:
        setStatus(SyncStatus::failed(
            SyncProblem::other(QCoreApplication::translate("CloudSyncMonitor", "Der iCloud-Status ist unbekannt."))));
        break;
    }
}

void CloudSyncMonitor::accountChanged()
{
    qCInfo(logSync).noquote() << QStringLiteral("iCloud-Konto geändert");
    QMetaObject::invokeMethod(
        this, [this] { refreshAndNotify(); }, Qt::QueuedConnection);
}

QCoro::Task<> CloudSyncMonitor::refreshAndNotify()
{
    const QPointer<CloudSyncMonitor> self(this);
    auto check = refresh();
    co_await check;
    // Whatever the check found: data of another account may have to be loaded.
    if (self)
        notifyListeners();
}

void CloudSyncMonitor::notifyListeners()
{
    QList<std::shared_ptr<Listener>> listeners;
    {
        std::lock_guard lock(m_listeners->mutex);
        listeners = m_listeners->entries.values();
    }
    // Outside the table's lock: waking a consumer may drop its stream, which leaves the table.
    for (const std::shared_ptr<Listener> &listener : std::as_const(listeners))
        listener->signal(listener->pending);
}

Stream<SyncMonitoring::Change> CloudSyncMonitor::changes()
{
    const QUuid id = QUuid::createUuid();
    auto listener = std::make_shared<Listener>(m_listeners, id);
    {
        std::lock_guard lock(m_listeners->mutex);
        m_listeners->entries.insert(id, listener);
    }
    return Stream<Change>::fromSource(std::move(listener));
}

SyncProblem CloudSyncMonitor::syncProblem(const CloudError &error)
{
    if (!error.isCloudError)
        return SyncProblem::other(error.localizedDescription);
    switch (error.code) {
    case CloudError::partialFailure:
        if (!error.partialErrors.isEmpty())
            return syncProblem(error.partialErrors.first());
        break;
    case CloudError::networkUnavailable:
    case CloudError::networkFailure:
    case CloudError::serverResponseLost:
        return SyncProblem::network();
    case CloudError::serviceUnavailable:
    case CloudError::requestRateLimited:
    case CloudError::zoneBusy:
        return SyncProblem::rateLimited();
    case CloudError::notAuthenticated:
    case CloudError::accountTemporarilyUnavailable:
        return SyncProblem::accountChanged();
    case CloudError::quotaExceeded:
        return SyncProblem::quotaExceeded();
    default:
        break;
    }
    return SyncProblem::other(error.localizedDescription);
}
