#pragma once

#include "Data/Store/StoreConfiguration.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "tests/support/ManualClock.h"

#include <QTemporaryDir>

#include <memory>

// The real "UserData" store of one device in a folder of its own, with its profile,
// organization, progress and settings executors. Header-only: only tests that link Data use it.
struct UserDataStores
{
    explicit UserDataStores(std::shared_ptr<ManualClock> storeClock, QString deviceID = QStringLiteral("DEVICE-A"))
        : clock(std::move(storeClock))
    {
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = folder.path();
        profiles = std::make_shared<PersistedProfileRepository>(PersistedProfileRepository::open(configuration, clock));
        organization = std::make_shared<PersistedOrganizationRepository>(*profiles, clock);
        progress = std::make_shared<PersistedProgressRepository>(*profiles, std::move(deviceID), clock);
        settings = std::make_shared<PersistedSettingsRepository>(*profiles, clock);
    }

    // Declared first, so that it goes after the executors that write into it.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<PersistedProfileRepository> profiles;
    std::shared_ptr<PersistedOrganizationRepository> organization;
    std::shared_ptr<PersistedProgressRepository> progress;
    std::shared_ptr<PersistedSettingsRepository> settings;
};
