/*
 * Plans profile merges and hands the maintenance operations to the actor's executor. mergePlan()
 * is a pure function of the records it gets, and the actor calls it both for the preview and for
 * the real merge, so the two follow the same rule. The other operations queue a call on the serial
 * executor and await its result.
 */
#include "Data/Maintenance/UserDataMaintenance.h"

#include "Core/Runtime/Text.h"

#include <QMap>
#include <QSet>

UserDataMaintenance::UserDataMaintenance(const PersistedProfileRepository &profiles, std::shared_ptr<Clock> clock)
    : m_actor(std::make_shared<UserDataMaintenanceActor>(profiles.container(), std::move(clock)))
{ }

UserDataMaintenance::UserDataMaintenance(std::shared_ptr<UserDataMaintenanceActor> actor)
    : m_actor(std::move(actor))
{ }

QHash<QUuid, QUuid> UserDataMaintenance::mergePlan(const QList<ProfileRecord> &records)
{
    // Ordered by fingerprint, and within one by id text, so that every device that sees the same
    // records picks the same survivor.
    QMap<QString, QMap<QString, QUuid>> groups;
    for (const ProfileRecord &record : records) {
        if (record.sourceFingerprint)
            groups[*record.sourceFingerprint].insert(Text::uuidString(record.id), record.id);
    }
    QHash<QUuid, QUuid> plan;
    for (const QMap<QString, QUuid> &ids : std::as_const(groups)) {
        if (ids.size() < 2)
            continue;
        // QMap keeps its keys sorted, so the first entry is the smallest id text. With ids A, B
        // and C under one fingerprint the plan becomes B to A and C to A, never B to C.
        const QUuid survivor = ids.first();
        for (auto it = std::next(ids.cbegin()); it != ids.cend(); ++it)
            plan.insert(it.value(), survivor);
    }
    return plan;
}

QCoro::Task<bool> UserDataMaintenance::migrateLegacyChannelKeys()
{
    // The local copy lives in the coroutine frame and keeps the actor alive until the awaited work
    // ends, even if this object is destroyed while the coroutine is suspended. The lambda holds
    // only a raw pointer and relies on it.
    const std::shared_ptr<UserDataMaintenanceActor> actor = m_actor;
    UserDataMaintenanceActor *self = actor.get();
    QCoro::Task<bool> running = self->executor().serial().run([self] { return self->migrateLegacyChannelKeys(); });
    co_return co_await running;
}

QCoro::Task<QHash<QUuid, QUuid>> UserDataMaintenance::plannedProfileMerges()
{
    const std::shared_ptr<UserDataMaintenanceActor> actor = m_actor;
    UserDataMaintenanceActor *self = actor.get();
    QCoro::Task<QHash<QUuid, QUuid>> running
        = self->executor().serial().run([self] { return self->plannedProfileMerges(); });
    co_return co_await running;
}

QCoro::Task<ProfileMergeResult> UserDataMaintenance::mergeDuplicateProfiles()
{
    const std::shared_ptr<UserDataMaintenanceActor> actor = m_actor;
    UserDataMaintenanceActor *self = actor.get();
    QCoro::Task<ProfileMergeResult> running
        = self->executor().serial().run([self] { return self->mergeDuplicateProfiles(); });
    co_return co_await running;
}
