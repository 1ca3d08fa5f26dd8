/*
 * Keeps each profile and its resume point together in one list entry, so deleting the profile
 * drops both. Operations check the set failure first, then look the entry up by id. An unknown id
 * reads as no resume point, and saving or deleting for it changes nothing.
 */
#include "tests/support/FakeProfileRepository.h"

#include "Core/Rules/ContentIdentity.h"

void FakeProfileRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

FakeProfileRepository::Entry *FakeProfileRepository::find(QUuid profileID)
{
    // The pointer leads into the list itself, so callers can edit through it, but it must not be
    // kept across an insertion or removal.
    for (Entry &entry : m_entries) {
        if (entry.profile.id == profileID)
            return &entry;
    }
    return nullptr;
}

QCoro::Task<QList<Profile>> FakeProfileRepository::profiles()
{
    throwIfFailing();
    QList<Profile> result;
    for (const Entry &entry : m_entries)
        result.append(entry.profile);
    co_return result;
}

QCoro::Task<> FakeProfileRepository::addProfile(Profile profile)
{
    throwIfFailing();
    if (Entry *entry = find(profile.id)) {
        // Adding a known id updates it in place: its position, resume point and other fields stay,
        // and a stored fingerprint is kept when the new profile brings none.
        entry->profile.name = profile.name;
        entry->profile.kind = profile.kind;
        if (profile.sourceFingerprint)
            entry->profile.sourceFingerprint = profile.sourceFingerprint;
    } else {
        m_entries.append({ profile, std::nullopt });
    }
    co_return;
}

QCoro::Task<> FakeProfileRepository::deleteProfile(QUuid profileID)
{
    throwIfFailing();
    m_entries.removeIf([&](const Entry &entry) { return entry.profile.id == profileID; });
    co_return;
}

QCoro::Task<std::optional<LiveResumeState>> FakeProfileRepository::liveResumeState(QUuid profileID)
{
    throwIfFailing();
    const Entry *entry = find(profileID);
    if (!entry || !entry->resume)
        co_return std::nullopt;
    LiveResumeState state = *entry->resume;
    // Only the returned copy is migrated; the stored state is left as saved.
    state.channelID = ContentIdentity::migrateChannelID(state.channelID);
    co_return state;
}

QCoro::Task<> FakeProfileRepository::saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID)
{
    throwIfFailing();
    // A profile that is gone keeps no resume point.
    if (Entry *entry = find(profileID))
        entry->resume = std::move(state);
    co_return;
}
