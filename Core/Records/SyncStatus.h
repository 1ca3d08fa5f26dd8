#pragma once

#include "Core/Records/SyncProblem.h"
#include "Core/Runtime/Instant.h"

#include <QString>

#include <optional>

// The state of cloud mirroring as the sync settings show it. Lives in memory only.
class SyncStatus
{
public:
    enum class Case {
        // The last sync finished.
        upToDate,
        // The last sync or account check failed.
        failed,
        // Cloud sync is not offered here.
        unavailable,
        // The user switched cloud sync off; everything stays on this device.
        disabled,
        // Until the first account check answers.
        checking,
        // No cloud account is signed in on the device.
        noAccount,
        // The cloud account is blocked by device restrictions.
        restricted,
        // The cloud account is temporarily unavailable.
        temporarilyUnavailable,
        // An import or export with the cloud is running.
        syncing,
    };

    // lastSync: the end of the last sync, when known.
    static SyncStatus upToDate(std::optional<Instant> lastSync = std::nullopt);
    static SyncStatus failed(SyncProblem problem);
    static SyncStatus unavailable() { return SyncStatus(Case::unavailable); }
    static SyncStatus disabled() { return SyncStatus(Case::disabled); }
    static SyncStatus checking() { return SyncStatus(Case::checking); }
    static SyncStatus noAccount() { return SyncStatus(Case::noAccount); }
    static SyncStatus restricted() { return SyncStatus(Case::restricted); }
    static SyncStatus temporarilyUnavailable() { return SyncStatus(Case::temporarilyUnavailable); }
    static SyncStatus syncing() { return SyncStatus(Case::syncing); }

    Case kind() const { return m_case; }
    // Present for upToDate with a known date only.
    std::optional<Instant> lastSync() const { return m_lastSync; }
    // Present for failed only.
    const std::optional<SyncProblem> &problem() const { return m_problem; }

    // What the sync settings show; a failed sync shows its problem's title.
    QString title() const;
    // Whether the sync settings show a detail line under the title: every case but upToDate,
    // checking and syncing.
    bool hasDetailLine() const;
    // The explanation under the title; nothing for upToDate, checking and syncing. A failure with
    // a message of its own shows that message unchanged.
    std::optional<QString> detail() const;

    friend bool operator==(const SyncStatus &, const SyncStatus &) = default;

private:
    explicit SyncStatus(Case statusCase)
        : m_case(statusCase)
    { }

    Case m_case;
    std::optional<Instant> m_lastSync;
    std::optional<SyncProblem> m_problem;
};
