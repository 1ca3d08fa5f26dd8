#pragma once

#include "Core/Records/Profile.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/UserDefaults.h"
#include "UI/App/AppModel.h"
#include "UI/App/AppPhase.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Shell/TabCustomization.h"
#include "UI/SignIn/LoginViewModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class SessionContainer;

// The one object the window is given: the application-wide models, the shared "now", the tab
// customisation, and the session of the live profile, which it builds when a profile becomes
// live and drops when the phase leaves it or another profile takes over. The old session's
// imports and playback stop at once, and the next session is built only after the old one and
// its view are gone. Main thread only.
class AppShell : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one root object.")
    Q_PROPERTY(AppModel *appModel READ appModel CONSTANT)
    Q_PROPERTY(SettingsModel *settings READ settings CONSTANT)
    Q_PROPERTY(LoginViewModel *loginModel READ loginModel CONSTANT)
    Q_PROPERTY(BackupService *backup READ backup CONSTANT)
    Q_PROPERTY(ViewClock *now READ now CONSTANT)
    Q_PROPERTY(TabCustomization *customization READ customization CONSTANT)
    Q_PROPERTY(Content content READ content NOTIFY contentChanged)
    // The sign-in screen offers to go back to a profile.
    Q_PROPERTY(bool signInCancellable READ signInCancellable NOTIFY contentChanged)
    // The live profile's session and its tab model; null while no profile is live.
    Q_PROPERTY(ProfileSession *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(MainTabModel *tabs READ tabs NOTIFY sessionChanged)

public:
    // What the window shows for the application model's phase.
    enum class Content { progress, failure, signIn, session };
    Q_ENUM(Content)

    using MakeSession = std::function<std::unique_ptr<ProfileSession>(const Profile &)>;

    AppShell(AppModel *appModel, SettingsModel *settings, LoginViewModel *loginModel, BackupService *backup,
        MakeSession makeSession, std::shared_ptr<Clock> clock, UserDefaults defaults, QObject *parent = nullptr);
    ~AppShell() override;

    static Content contentFor(AppPhase::Case phase);

    AppModel *appModel() const { return m_appModel; }
    SettingsModel *settings() const { return m_settings; }
    LoginViewModel *loginModel() const { return m_loginModel; }
    BackupService *backup() const { return m_backup; }
    ViewClock *now() const { return m_now.get(); }
    TabCustomization *customization() const { return m_customization.get(); }
    Content content() const;
    bool signInCancellable() const;
    ProfileSession *session() const;
    MainTabModel *tabs() const;

    // The settings, then the application model; once, when the window first shows.
    Q_INVOKABLE void start();
    QCoro::Task<> run();
    // The launch again after a failure; the settings are not read again.
    Q_INVOKABLE void retry();
    // A link handed to the program from outside. Only the program's own play links are taken;
    // they wait in the application model until a session opens them.
    Q_INVOKABLE bool openLink(const QString &link);
    // The window shows the session's tabs, and has let go of them: a session the view still
    // shows is released only after the view is gone.
    // A session view came; the session is released only once every such view is destroyed.
    Q_INVOKABLE void viewShown(QObject *view);
    // Ends the session and waits until it and its players are gone, then writes a settings
    // change that still waits for its quiet time; for the program's exit.
    void shutdown();
    // The program became active, inactive or went to the background. A change to active, but not
    // the first state, reloads the settings and the profiles.
    void viewGone();
    void applicationStateChanged(Qt::ApplicationState state);

Q_SIGNALS:
    void contentChanged();
    void sessionChanged();

private:
    void followPhase();
    void retire();
    static QCoro::Task<> reloadAfterActivation(QPointer<SettingsModel> settings, QPointer<AppModel> appModel);

    const QPointer<AppModel> m_appModel;
    const QPointer<SettingsModel> m_settings;
    const QPointer<LoginViewModel> m_loginModel;
    const QPointer<BackupService> m_backup;
    const MakeSession m_makeSession;
    const std::unique_ptr<ViewClock> m_now;
    const std::unique_ptr<TabCustomization> m_customization;
    std::unique_ptr<SessionContainer> m_container;
    // The container on its way out; no session is built until it is gone.
    QPointer<SessionContainer> m_retiring;
    Content m_content = Content::progress;
    bool m_signInCancellable = false;
    std::optional<Qt::ApplicationState> m_applicationState;
    bool m_shuttingDown = false;
    // Session views standing; a replaced view may go only after its successor came.
    int m_viewsShown = 0;
};
