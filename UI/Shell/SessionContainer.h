#pragma once

#include "Core/Contracts/SyncMonitoring.h"
#include "Core/Runtime/Stream.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <optional>

class AppModel;
class MainTabModel;
class ProfileSession;
class SettingsModel;

// Holds the session of the live profile for as long as that profile stays live, with its tab
// model, and connects it to the rest of the program: settings at start and on every change, the
// first work of the session, pending links, saving when the program leaves the foreground,
// refreshing when it returns, and reloading after every imported sync change. Going away ends
// its own work, stops the session's imports and playback and releases the session. Main thread.
class SessionContainer : public QObject
{
    Q_OBJECT

public:
    SessionContainer(std::unique_ptr<ProfileSession> session, SettingsModel *settings, AppModel *appModel,
        QObject *parent = nullptr);
    ~SessionContainer() override;

    ProfileSession *session() const { return m_session.get(); }
    MainTabModel *tabs() const { return m_tabs.get(); }
    QUuid profileID() const;

    // Everything that runs while the container is shown starts here, once.
    void start();
    // The program became active, inactive or went to the background.
    void applicationStateChanged(Qt::ApplicationState state);
    // Stops the session's imports and every playback; the session stays until the container goes.
    void stop();

private:
    void openPendingDeepLink();
    static QCoro::Task<> followSyncChanges(QPointer<SessionContainer> self);
    static QCoro::Task<> refreshAfterActivation(std::shared_ptr<SyncMonitoring> sync, QPointer<ProfileSession> session);

    std::unique_ptr<ProfileSession> m_session;
    const QPointer<SettingsModel> m_settings;
    const QPointer<AppModel> m_appModel;
    std::unique_ptr<MainTabModel> m_tabs;
    // Dropping it when the container goes ends the sync loop's wait.
    std::optional<Stream<SyncMonitoring::Change>> m_syncChanges;
    bool m_started = false;
};
