/*
 * Keeps one profile session connected to the settings, the app model and sync. The constructor
 * stores its parts and builds the tab model; start() then applies the settings, starts the
 * session, opens a waiting link and begins the sync loop, in that order. Afterwards signals,
 * application state changes and the sync stream drive the session. The two coroutines are static
 * and hold QPointers, because a QCoro task runs on after its Task object is dropped and may
 * outlast the container.
 */
#include "UI/Shell/SessionContainer.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Log.h"
#include "UI/App/AppModel.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/MainTabModel.h"

#include <exception>

// m_tabs takes its pointer from m_session, which works because m_session is declared before it;
// the parameter is already moved from by then.
SessionContainer::SessionContainer(
    std::unique_ptr<ProfileSession> session, SettingsModel *settings, AppModel *appModel, QObject *parent)
    : QObject(parent)
    , m_session(std::move(session))
    , m_settings(settings)
    , m_appModel(appModel)
    , m_tabs(std::make_unique<MainTabModel>(m_session.get(), appModel))
{ }

SessionContainer::~SessionContainer()
{
    stop();
    // The view of the session goes first, then the sync wait, then the session with its engines.
    m_tabs.reset();
    m_syncChanges.reset();
    m_session.reset();
}

QUuid SessionContainer::profileID() const
{
    return m_session ? m_session->profile().id : QUuid();
}

void SessionContainer::start()
{
    // Nothing sets m_started back, so a start() after stop() has no effect.
    if (m_started || !m_session)
        return;
    m_started = true;

    // The stored settings first, so that favourites and hidden channels are in place before live
    // TV picks its first channel.
    if (m_settings) {
        m_session->applySettings(m_settings->settings());
        connect(m_settings, &SettingsModel::settingsChanged, this, [this] {
            if (m_session && m_settings)
                m_session->applySettings(m_settings->settings());
        });
    }
    m_session->startSession();

    if (m_appModel) {
        connect(m_appModel, &AppModel::pendingDeepLinkChanged, this, &SessionContainer::openPendingDeepLink);
        // A link that was already waiting before the connection sends no signal, so it is fetched
        // directly.
        openPendingDeepLink();
    }

    if (m_session->sync()) {
        // The stream has to exist before the loop starts: the coroutine runs at once up to its
        // first wait, and an empty m_syncChanges would end it.
        m_syncChanges.emplace(m_session->sync()->changes());
        QCoro::Task<> loop = followSyncChanges(this);
    }
}

void SessionContainer::stop()
{
    if (m_session)
        m_session->stopImports();
}

void SessionContainer::openPendingDeepLink()
{
    if (!m_appModel || !m_session)
        return;
    const std::optional<Url> pending = m_appModel->pendingDeepLink();
    if (!pending)
        return;
    const QString link = pending->text();
    // Cleared before opening, so that a link arriving while this one opens is not wiped
    // afterwards.
    m_appModel->clearDeepLink();
    m_session->openDeepLink(link);
}

void SessionContainer::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_session)
        return;
    if (state == Qt::ApplicationActive) {
        // Not bound to the container: it finishes on this session even after a switch.
        QCoro::Task<> refreshing = refreshAfterActivation(m_session->sync(), m_session.get());
        return;
    }
    m_session->persistPlaybackState();
}

QCoro::Task<> SessionContainer::refreshAfterActivation(
    std::shared_ptr<SyncMonitoring> sync, QPointer<ProfileSession> session)
{
    try {
        // Without sync the reload still runs. The shared pointer keeps the sync object alive
        // during the wait, while the session may go and is checked again.
        if (sync)
            co_await sync->refresh();
        if (session)
            co_await session->reloadAfterSync();
    } catch (...) {
        qCWarning(logSync).noquote() << QStringLiteral("Abgleich nach Aktivierung fehlgeschlagen: %1")
                                            .arg(AppError::describe(std::current_exception()));
    }
}

QCoro::Task<> SessionContainer::followSyncChanges(QPointer<SessionContainer> self)
{
    try {
        // One round per change: settings, then the app model, then the session, which reloads
        // last. Any wait may see the container go, so self is tested again after it.
        while (self && self->m_syncChanges) {
            const std::optional<SyncMonitoring::Change> change = co_await self->m_syncChanges->next();
            if (!change || !self)
                co_return;
            if (self->m_settings)
                co_await self->m_settings->load();
            if (!self)
                co_return;
            if (self->m_appModel)
                co_await self->m_appModel->refresh();
            if (!self || !self->m_session)
                co_return;
            co_await self->m_session->reloadAfterSync();
        }
    } catch (...) {
        // A cancelled wait is the container going away; anything else ends the loop with a line.
        if (self)
            qCWarning(logSync).noquote()
                << QStringLiteral("Abgleich nicht übernommen: %1").arg(AppError::describe(std::current_exception()));
    }
}
