#include "Data/Sync/CloudSyncMonitor.h"

#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"

#include <QCoreApplication>
#include <QPointer>

#include <condition_variable>
#include <mutex>

// One open change stream. A signal that arrives while an earlier one still waits for the consumer
// only leaves the pending mark, so a slow consumer reloads once instead of once per import.
struct CloudSyncMonitor::Listener
{
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
    bool finished = false;
};

// Shared with the stream producers, which leave the table from their own thread when their
// consumer drops the stream.
struct CloudSyncMonitor::Listeners
{
    std::mutex mutex;
    QHash<QUuid, std::shared_ptr<Listener>> entries;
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
    std::lock_guard lock(m_listeners->mutex);
    for (const std::shared_ptr<Listener> &listener : std::as_const(m_listeners->entries)) {
        std::lock_guard listenerLock(listener->mutex);
        listener->finished = true;
        listener->changed.notify_all();
    }
    m_listeners->entries.clear();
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
    std::lock_guard lock(m_listeners->mutex);
    for (const std::shared_ptr<Listener> &listener : std::as_const(m_listeners->entries)) {
        std::lock_guard listenerLock(listener->mutex);
        listener->pending = true;
        listener->changed.notify_all();
    }
}

Stream<SyncMonitoring::Change> CloudSyncMonitor::changes()
{
    auto listener = std::make_shared<Listener>();
    const QUuid id = QUuid::createUuid();
    {
        std::lock_guard lock(m_listeners->mutex);
        m_listeners->entries.insert(id, listener);
    }
    // A stream dropped before its producer ran never runs it: the entry then leaves the table
    // with the producer itself.
    class Entry
    {
    public:
        Entry(std::shared_ptr<Listeners> listeners, QUuid id)
            : m_listeners(std::move(listeners))
            , m_id(id)
        { }
        Entry(const Entry &) = delete;
        Entry &operator=(const Entry &) = delete;
        ~Entry()
        {
            std::lock_guard lock(m_listeners->mutex);
            m_listeners->entries.remove(m_id);
        }

    private:
        std::shared_ptr<Listeners> m_listeners;
        QUuid m_id;
    };
    auto entry = std::make_shared<Entry>(m_listeners, id);
    return Stream<Change>::fromWorker(
        [entry, listener, id, listeners = m_listeners](StreamWriter<Change> &writer) {
            // The consumer went away: its entry leaves the table at once, so later signals go to
            // the others only.
            const CancellationRegistration registration = writer.token().onCancel([listener, id, listeners] {
                {
                    std::lock_guard lock(listeners->mutex);
                    listeners->entries.remove(id);
                }
                std::lock_guard lock(listener->mutex);
                listener->finished = true;
                listener->changed.notify_all();
            });
            // A signal sent before the monitor went away is still delivered before the end.
            for (;;) {
                {
                    std::unique_lock lock(listener->mutex);
                    listener->changed.wait(lock, [&] { return listener->pending || listener->finished; });
                    if (!listener->pending)
                        return;
                    listener->pending = false;
                }
                if (!writer.push(Change {}))
                    return;
            }
        },
        1);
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
