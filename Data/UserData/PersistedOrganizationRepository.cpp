/*
 * Bridges the asynchronous contract to OrganizationActor's plain calls: each method copies
 * m_actor, hands a lambda to the executor's serial() and awaits the task, and the lambda calls the
 * actor method of the same name. No row is touched here, so rules about stored data belong in the
 * actor. Because the lambdas point into the coroutine frame, that frame must last until the job is
 * done, and each method therefore awaits its task before it returns.
 */
#include "Data/UserData/PersistedOrganizationRepository.h"

// profiles is needed only during construction: its container pointer is copied into the new actor,
// which then keeps the store open on its own account.
PersistedOrganizationRepository::PersistedOrganizationRepository(
    const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock)
    : m_actor(std::make_shared<OrganizationActor>(profiles.container(), std::move(clock)))
{ }

// Takes over an existing actor, and with it its executor, instead of building a second one on the
// store.
PersistedOrganizationRepository::PersistedOrganizationRepository(std::shared_ptr<OrganizationActor> actor)
    : m_actor(std::move(actor))
{ }

// Each operation holds the actor in its own frame, on the caller's thread: a repository dropped
// while an operation waits does not take the executor with it. Jobs capture only pointers and
// references into that frame.

QCoro::Task<QHash<QString, Preference>> PersistedOrganizationRepository::preferences(QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    QCoro::Task<QHash<QString, Preference>> running
        = self->executor().serial().run([self, profileID] { return self->preferences(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedOrganizationRepository::savePreference(Preference preference, QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    // preference is a by-value parameter and so lives in this frame. Were it a reference to the
    // caller's object, the job could read it after the caller had let go of it.
    QCoro::Task<> running = self->executor().serial().run(
        [self, &preference, profileID] { self->savePreference(preference, profileID); });
    co_await running;
}

QCoro::Task<> PersistedOrganizationRepository::reorderFavorites(QStringList channelIDs, QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run(
        [self, &channelIDs, profileID] { self->reorderFavorites(channelIDs, profileID); });
    co_await running;
}

QCoro::Task<QList<ChannelFolder>> PersistedOrganizationRepository::folders(QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    QCoro::Task<QList<ChannelFolder>> running
        = self->executor().serial().run([self, profileID] { return self->folders(profileID); });
    co_return co_await running;
}

QCoro::Task<> PersistedOrganizationRepository::saveFolder(ChannelFolder folder, QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    // The job reads this frame's own copy of folder, which the await below keeps alive until the
    // job ends.
    QCoro::Task<> running
        = self->executor().serial().run([self, &folder, profileID] { self->saveFolder(folder, profileID); });
    co_await running;
}

QCoro::Task<> PersistedOrganizationRepository::deleteFolder(QUuid folderID, QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    // Both ids are captured by value, so the job needs nothing from the frame but the actor.
    QCoro::Task<> running
        = self->executor().serial().run([self, folderID, profileID] { self->deleteFolder(folderID, profileID); });
    co_await running;
}

QCoro::Task<> PersistedOrganizationRepository::deleteAll(QUuid profileID)
{
    const std::shared_ptr<OrganizationActor> actor = m_actor;
    OrganizationActor *self = actor.get();
    QCoro::Task<> running = self->executor().serial().run([self, profileID] { self->deleteAll(profileID); });
    co_await running;
}
