#include "Data/UserData/PersistedProfileRepository.h"

#include "Data/Store/StoreContainer.h"
#include "Data/UserData/UserDataSchema.h"

PersistedProfileRepository PersistedProfileRepository::open(bool inMemory, std::optional<QString> cloudContainer)
{
    // Mirroring is done by the platform's persistence layer where there is one; here the
    // argument only keeps the composition root's call the same.
    Q_UNUSED(cloudContainer);
    StoreConfiguration configuration;
    configuration.name = UserDataSchema::storeName();
    configuration.inMemory = inMemory;
    return open(std::move(configuration));
}

PersistedProfileRepository PersistedProfileRepository::open(
    StoreConfiguration configuration, std::shared_ptr<Clock> clock)
{
    std::shared_ptr<StoreContainer> container
        = StoreContainer::open(std::move(configuration), UserDataSchema::schema());
    return PersistedProfileRepository(std::make_shared<ProfileActor>(std::move(container), std::move(clock)));
}

PersistedProfileRepository::PersistedProfileRepository(std::shared_ptr<ProfileActor> actor)
    : m_actor(std::move(actor))
{ }

// Each operation holds the actor in its own frame, on the caller's thread: a repository dropped
// while an operation waits does not take the executor with it. Jobs capture only pointers and
// references into that frame.

QCoro::Task<QList<Profile>> PersistedProfileRepository::profiles()
{
    const std::shared_ptr<ProfileActor> actor = m_actor;
    ProfileActor *self = actor.get();
    QCoro::Task<QList<Profile>> running = self->executor().serial().run([self] { return self->profiles(); });
    co_return co_await running;
}

QCoro::Task<> PersistedProfileRepository::addProfile(Profile profile)
{
    const std::shared_ptr<ProfileActor> actor = m_actor;
    ProfileActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run([self, &profile] { self->addProfile(profile); });
    co_await running;
}

QCoro::Task<> PersistedProfileRepository::deleteProfile(QUuid profileID)
{
    const std::shared_ptr<ProfileActor> actor = m_actor;
    ProfileActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run([self, profileID] { self->deleteProfile(profileID); });
    co_await running;
}

QCoro::Task<std::optional<LiveResumeState>> PersistedProfileRepository::liveResumeState(QUuid profileID)
{
    const std::shared_ptr<ProfileActor> actor = m_actor;
    ProfileActor *self = actor.get();
    QCoro::Task<std::optional<LiveResumeState>> running
        = self->executor().serial().run([self, profileID] { return self->liveResumeState(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedProfileRepository::saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID)
{
    const std::shared_ptr<ProfileActor> actor = m_actor;
    ProfileActor *self = actor.get();
    QCoro::Task<> running
        = self->executor().serial().run([self, &state, profileID] { self->saveLiveResumeState(state, profileID); });
    co_await running;
}
