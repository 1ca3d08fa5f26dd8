#pragma once

#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Contracts/ProgressRepository.h"
#include "Core/Records/BackupDocument.h"
#include "Core/Runtime/Clock.h"
#include "UI/App/RestoreSummary.h"
#include "UI/Settings/SettingsModel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QUuid>

#include <memory>

// Turns the user's data into one backup file and restores such a file, also on another device.
// A backup never carries credentials, the PIN, stream addresses or source fingerprints, so a
// restore fills only profiles that exist here already; it creates and deletes none.
//
// Both operations run on the main thread and await one store call at a time. The service keeps
// no state between calls.
class BackupService final
{
public:
    // A larger file is no backup this program wrote: refused before it is parsed.
    static constexpr qsizetype maximumFileSize = 20 * 1024 * 1024;

    BackupService(QPointer<SettingsModel> settings, std::shared_ptr<ProfileRepository> profiles,
        std::shared_ptr<OrganizationRepository> organization, std::shared_ptr<ProgressRepository> progress,
        std::shared_ptr<Clock> clock);

    // The bytes of a new backup of every stored profile, with the settings as the model holds
    // them now (also when their save is still waiting). Fails with the store's error, or with
    // JsonError when a number cannot be written.
    QCoro::Task<QByteArray> exportBackup();

    // Applies a backup file: BackupError for a file it cannot use (nothing is changed then), the
    // store's error when a write fails (earlier writes stay; the settings are not touched), and
    // the settings store's error when the settings cannot be written (all profile data written).
    // Parental locks are only ever added: device profiles the file does not carry keep theirs,
    // and a matched profile keeps its own next to the restored ones.
    QCoro::Task<RestoreSummary> restore(QByteArray data);

private:
    static BackupDocument decode(const QByteArray &data);
    static QCoro::Task<> restoreProfile(std::shared_ptr<OrganizationRepository> organization,
        std::shared_ptr<ProgressRepository> progress, ProfileBackup backup, QUuid target);
    static QMap<QString, QStringList> restoredLocks(const QMap<QString, QStringList> &current,
        const QMap<QString, QStringList> &fromFile, const QHash<QUuid, QUuid> &targets);

    const QPointer<SettingsModel> m_settings;
    const std::shared_ptr<ProfileRepository> m_profiles;
    const std::shared_ptr<OrganizationRepository> m_organization;
    const std::shared_ptr<ProgressRepository> m_progress;
    const std::shared_ptr<Clock> m_clock;
};
