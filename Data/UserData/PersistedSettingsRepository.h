#pragma once

#include "Core/Contracts/SettingsRepository.h"
#include "Core/Runtime/Clock.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/SettingsActor.h"

#include <memory>

// The settings document of the "UserData" store behind the SettingsRepository contract. Both
// operations move onto the store's settings executor and come back with their result or failure
// unchanged; copies share the one executor.
class PersistedSettingsRepository : public SettingsRepository
{
public:
    explicit PersistedSettingsRepository(
        const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock = Clock::system());
    explicit PersistedSettingsRepository(std::shared_ptr<SettingsActor> actor);

    const std::shared_ptr<SettingsActor> &actor() const { return m_actor; }

    QCoro::Task<AppSettings> loadSettings() override;
    QCoro::Task<> saveSettings(AppSettings settings) override;

private:
    std::shared_ptr<SettingsActor> m_actor;
};
