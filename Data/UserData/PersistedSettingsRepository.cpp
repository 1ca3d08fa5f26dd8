/*
 * Runs loads and saves as jobs on the serial part of the actor's executor and awaits them there.
 */
#include "Data/UserData/PersistedSettingsRepository.h"

PersistedSettingsRepository::PersistedSettingsRepository(
    const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock)
    : m_actor(std::make_shared<SettingsActor>(profiles.container(), std::move(clock)))
{ }

PersistedSettingsRepository::PersistedSettingsRepository(std::shared_ptr<SettingsActor> actor)
    : m_actor(std::move(actor))
{ }

QCoro::Task<AppSettings> PersistedSettingsRepository::loadSettings()
{
    // This local copy keeps the actor alive while the job runs, even if the repository is
    // destroyed during the await.
    const std::shared_ptr<SettingsActor> actor = m_actor;
    SettingsActor *self = actor.get();
    QCoro::Task<AppSettings> running = self->executor().serial().run([self] { return self->loadSettings(); });
    co_return co_await running;
}

QCoro::Task<> PersistedSettingsRepository::saveSettings(AppSettings settings)
{
    const std::shared_ptr<SettingsActor> actor = m_actor;
    SettingsActor *self = actor.get();
    // The captured reference stays valid because settings, taken by value, lives in this
    // coroutine's frame.
    QCoro::Task<> running = self->executor().serial().run([self, &settings] { self->saveSettings(settings); });
    co_await running;
}
