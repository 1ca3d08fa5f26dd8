#pragma once

#include "Core/Contracts/ProfileRepository.h"

#include <exception>
#include <optional>

// The profiles in memory, in the order they were added, honouring every rule of
// ProfileRepository.
class FakeProfileRepository : public ProfileRepository
{
public:
    QCoro::Task<QList<Profile>> profiles() override;
    QCoro::Task<> addProfile(Profile profile) override;
    QCoro::Task<> deleteProfile(QUuid profileID) override;
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override;
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override;

    // Every later operation fails with this until it is cleared with nullptr.
    void failWith(std::exception_ptr failure) { m_failure = std::move(failure); }

private:
    struct Entry
    {
        Profile profile;
        // As saved: the channel id keeps the form it was given in.
        std::optional<LiveResumeState> resume;
    };

    void throwIfFailing() const;
    Entry *find(QUuid profileID);

    std::exception_ptr m_failure;
    QList<Entry> m_entries;
};
