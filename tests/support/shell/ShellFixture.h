#pragma once

#include "Core/Records/Profile.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/AppModel.h"
#include "UI/App/BackupService.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/AppShell.h"
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/FakeActiveProfileStore.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeXtreamAuthenticator.h"
#include "tests/support/ManualClock.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

// The program's root object as the composition root builds it, over fake stores and fake
// engines: the application and settings models, the session factory and the root object, with
// user defaults in a folder of its own. Sessions are counted as they are made.
class ShellFixture : public QObject
{

public:
    explicit ShellFixture(
        QList<Profile> stored = {}, std::shared_ptr<ManualClock> clock = nullptr, QObject *parent = nullptr);
    ~ShellFixture() override;

    static Profile profileNamed(const QString &name);

    UserDefaults defaults() const;

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeProfileRepository> profiles = std::make_shared<FakeProfileRepository>();
    std::shared_ptr<FakeActiveProfileStore> activeProfile = std::make_shared<FakeActiveProfileStore>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeSettingsRepository> settingsStore = std::make_shared<FakeSettingsRepository>();
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<AppModel> appModel;
    std::unique_ptr<SessionFactory> factory;
    // Signs in against `portal` (a fake that accepts) and activates the profile, as the program does.
    std::shared_ptr<FakeXtreamAuthenticator> portal = std::make_shared<FakeXtreamAuthenticator>();
    std::unique_ptr<LoginViewModel> loginModel;
    // Over the fixture's profiles and the sessions' organization and progress stores.
    std::unique_ptr<BackupService> backup;
    std::unique_ptr<AppShell> shell;
    int sessionsMade = 0;
};
