#include "UI/Shell/AppShell.h"

#include "Core/Records/DeepLink.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/Url.h"
#include "UI/App/AppModel.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Shell/SessionContainer.h"
#include "UI/Shell/TabCustomization.h"
#include "UI/SignIn/LoginViewModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include <algorithm>

AppShell::AppShell(AppModel *appModel, SettingsModel *settings, LoginViewModel *loginModel, BackupService *backup,
    MakeSession makeSession, std::shared_ptr<Clock> clock, UserDefaults defaults, QObject *parent)
    : QObject(parent)
    , m_appModel(appModel)
    , m_settings(settings)
    , m_loginModel(loginModel)
    , m_backup(backup)
    , m_makeSession(std::move(makeSession))
    , m_now(std::make_unique<ViewClock>(clock ? std::move(clock) : Clock::system()))
    , m_customization(std::make_unique<TabCustomization>(std::move(defaults)))
{
    connect(m_appModel, &AppModel::phaseChanged, this, &AppShell::followPhase);
    connect(m_appModel, &AppModel::profilesChanged, this, &AppShell::followPhase);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, &AppShell::applicationStateChanged);
    }
    followPhase();
}

AppShell::~AppShell()
{
    m_shuttingDown = true;
    m_container.reset();
    delete m_retiring.data();
}

AppShell::Content AppShell::contentFor(AppPhase::Case phase)
{
    switch (phase) {
    case AppPhase::Case::launching:
        return Content::progress;
    case AppPhase::Case::failed:
        return Content::failure;
    case AppPhase::Case::needsLogin:
        return Content::signIn;
    case AppPhase::Case::live:
        return Content::session;
    }
    return Content::progress;
}

AppShell::Content AppShell::content() const
{
    return m_content;
}

bool AppShell::signInCancellable() const
{
    return m_signInCancellable;
}

ProfileSession *AppShell::session() const
{
    return m_container ? m_container->session() : nullptr;
}

MainTabModel *AppShell::tabs() const
{
    return m_container ? m_container->tabs() : nullptr;
}

void AppShell::start()
{
    QCoro::Task<> running = run();
}

QCoro::Task<> AppShell::run()
{
    const QPointer<AppShell> self = this;
    const QPointer<SettingsModel> settings = m_settings;
    if (settings)
        co_await settings->load();
    if (!self || !self->m_appModel)
        co_return;
    co_await self->m_appModel->start();
}

void AppShell::retry()
{
    if (m_appModel)
        m_appModel->retry();
}

bool AppShell::openLink(const QString &link)
{
    const std::optional<Url> url = Url::parse(link);
    const bool isOwn = url && url->components().scheme == DeepLink::scheme.toString()
        && url->components().host == QStringLiteral("play");
    if (!isOwn || !m_appModel) {
        qCInfo(logApp).noquote() << QStringLiteral("Link nicht geöffnet: %1").arg(Redaction::redact(link));
        return false;
    }
    qCInfo(logApp).noquote() << QStringLiteral("Link übernommen: %1").arg(Redaction::redact(link));
    m_appModel->openDeepLink(*url);
    return true;
}

void AppShell::followPhase()
{
    // Queued after a session went; the application model may be gone by then (the program's
    // end, a test's environment dropped first).
    if (!m_appModel)
        return;
    const AppPhase &phase = m_appModel->phase();
    const Content content = contentFor(phase.phaseCase());
    const bool cancellable = content == Content::signIn && m_appModel->hasProfiles();
    if (content != m_content || cancellable != m_signInCancellable) {
        m_content = content;
        m_signInCancellable = cancellable;
        Q_EMIT contentChanged();
    }

    const std::optional<Profile> &profile = phase.profile();
    const bool keeps = m_container && phase.isLive() && profile && profile->id == m_container->profileID();
    if (m_container && !keeps)
        retire();
    if (m_container || m_retiring || m_shuttingDown || !phase.isLive() || !profile || !m_makeSession)
        return;
    m_container = std::make_unique<SessionContainer>(m_makeSession(*profile), m_settings, m_appModel);
    Q_EMIT sessionChanged();
    if (m_applicationState && *m_applicationState != Qt::ApplicationActive)
        m_container->applicationStateChanged(*m_applicationState);
    m_container->start();
}

void AppShell::retire()
{
    SessionContainer *leaving = m_container.release();
    leaving->stop();
    m_retiring = leaving;
    connect(leaving, &QObject::destroyed, this, [this] {
        if (!m_shuttingDown)
            QMetaObject::invokeMethod(this, &AppShell::followPhase, Qt::QueuedConnection);
    });
    // The view lets go of the session first; the container goes once the view is gone.
    Q_EMIT sessionChanged();
    if (m_viewsShown == 0)
        leaving->deleteLater();
}

void AppShell::viewShown(QObject *view)
{
    ++m_viewsShown;
    // Not the view's own destruction handler: a Loader runs that when it lets the item go, while
    // the item and its bindings live on until its deferred deletion.
    connect(view, &QObject::destroyed, this, &AppShell::viewGone);
}

void AppShell::viewGone()
{
    m_viewsShown = std::max(0, m_viewsShown - 1);
    // The view's repeated items (its tabs, its pages) go by deferred deletion after the view
    // itself; the container's deletion is asked for one turn later, so that it comes after theirs
    // and none of them sees its models vanish.
    if (m_viewsShown == 0 && m_retiring)
        QMetaObject::invokeMethod(m_retiring, &QObject::deleteLater, Qt::QueuedConnection);
}

void AppShell::shutdown()
{
    m_shuttingDown = true;
    if (m_container)
        retire();
    // Deferred deletions run here as the event loop is no longer turning: the view's items, then
    // the container with the session, its engines and their threads.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_retiring.data();
    // A change of the last moments still waits for its quiet time, which the program does not
    // wait for: it is written now, while the stores are open. The main loop has ended, so the
    // write is awaited in a loop of its own.
    if (m_settings && m_settings->hasPendingSave())
        QCoro::waitFor(m_settings->flush());
}

void AppShell::applicationStateChanged(Qt::ApplicationState state)
{
    const std::optional<Qt::ApplicationState> previous = m_applicationState;
    m_applicationState = state;
    if (previous == state)
        return;
    if (state == Qt::ApplicationActive && previous) {
        QCoro::Task<> reloading = reloadAfterActivation(m_settings, m_appModel);
    }
    if (previous && m_container)
        m_container->applicationStateChanged(state);
}

QCoro::Task<> AppShell::reloadAfterActivation(QPointer<SettingsModel> settings, QPointer<AppModel> appModel)
{
    if (settings)
        co_await settings->load();
    if (appModel)
        co_await appModel->refresh();
}
