/*
 * Gathers the stored profiles with their preferences, folders and progress into one JSON document,
 * and writes such a document back into the matching profiles of this device. The entry points for
 * views launch a file run, which holds the busy flag and turns exceptions into an Outcome;
 * showOutcome puts that into the report or the error message. Below them, exportBackup and restore
 * do the data work and throw. The service can go away during a co_await, so the runs copy the
 * handles they need and check a QPointer before touching members again.
 */
#include "UI/App/BackupService.h"

#include "Core/Runtime/BackupError.h"
#include "Core/Runtime/Text.h"
#include "UI/App/BackupFile.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <utility>

BackupService::BackupService(QPointer<SettingsModel> settings, std::shared_ptr<ProfileRepository> profiles,
    std::shared_ptr<OrganizationRepository> organization, std::shared_ptr<ProgressRepository> progress,
    std::shared_ptr<Clock> clock, QObject *parent)
    : ScreenModel(parent)
    , m_settings(std::move(settings))
    , m_profiles(std::move(profiles))
    , m_organization(std::move(organization))
    , m_progress(std::move(progress))
    , m_clock(std::move(clock))
{ }

// Looked up as translatable texts whose key is the German text itself.
QString BackupService::exportFailedMessage()
{
    return tr("Das Backup konnte nicht erstellt werden.");
}

QString BackupService::saveFailedMessage()
{
    return tr("Das Backup konnte nicht gespeichert werden.");
}

QString BackupService::readFailedMessage()
{
    return tr("Das Backup konnte nicht gelesen werden.");
}

QString BackupService::restoreReport(const RestoreSummary &summary)
{
    const QString separator = QStringLiteral(", ");
    QString text = summary.restoredProfiles.isEmpty()
        ? tr("Keine passende Quelle gefunden.")
        : tr("Wiederhergestellt für: %1.").arg(summary.restoredProfiles.join(separator));
    // The text starts with a space because it follows the first sentence. With A restored and B
    // skipped, the report names A and then B; with nothing restored, it follows the sentence that
    // no source matched.
    if (!summary.skippedProfiles.isEmpty())
        text += tr(" Nicht übernommen (Quelle fehlt auf diesem Gerät): %1.")
                    .arg(summary.skippedProfiles.join(separator));
    return text;
}

QString BackupService::busyMessage()
{
    return tr("Es läuft bereits ein Backup. Warte, bis es fertig ist, und versuche es dann nochmals.");
}

void BackupService::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT isBusyChanged();
}

void BackupService::setReport(const QString &report)
{
    if (report == m_report)
        return;
    m_report = report;
    Q_EMIT reportChanged();
}

void BackupService::clearReport()
{
    setReport(QString());
}

QString BackupService::localPath(const QString &file)
{
    const QUrl address(file);
    return address.isLocalFile() ? address.toLocalFile() : file;
}

void BackupService::exportTo(const QString &file)
{
    // A QCoro task starts at once, so the busy check and the flag are dealt with before
    // showOutcome begins to wait.
    launch(showOutcome(exportToFile(file)));
}

void BackupService::restoreFrom(const QString &file, OrganizationModel *organization)
{
    launch(showOutcome(restoreFromFile(file, organization)));
}

QCoro::Task<> BackupService::showOutcome(QCoro::Task<Outcome> run)
{
    QPointer<BackupService> self(this);
    const Outcome outcome = co_await std::move(run);
    if (!self)
        co_return;
    // A failure removes the old report, and a restore's report removes the old error. A successful
    // export has an empty message, takes neither branch and leaves both as they were.
    if (!outcome.succeeded) {
        setReport(QString());
        setErrorMessage(outcome.message);
    } else if (!outcome.message.isEmpty()) {
        clearError();
        setReport(outcome.message);
    }
}

QCoro::Task<BackupService::Outcome> BackupService::exportToFile(QString file)
{
    // No co_await lies between this check and setBusy(true), so two requests on the main thread
    // cannot both get through. The refused one returns without touching the flag, which belongs to
    // the run under way.
    if (isBusy())
        co_return Outcome { false, busyMessage() };
    const QString path = localPath(file);
    QPointer<BackupService> self(this);
    setBusy(true);
    Outcome outcome { true, QString() };
    try {
        const QByteArray data = co_await exportBackup();
        // The inner try keeps a failed write apart from a failure while gathering the data, since
        // each has its own message.
        try {
            BackupFile { data }.write(path);
        } catch (...) {
            outcome = Outcome { false, saveFailedMessage() };
        }
    } catch (...) {
        // What went wrong stays out of the message, as in every other failed export.
        outcome = Outcome { false, exportFailedMessage() };
    }
    // Both catch blocks end here too, so the flag falls after a failure as well as after a
    // success.
    if (self)
        setBusy(false);
    co_return outcome;
}

QCoro::Task<BackupService::Outcome> BackupService::restoreFromFile(
    QString file, QPointer<OrganizationModel> organization)
{
    if (isBusy())
        co_return Outcome { false, busyMessage() };
    const QString path = localPath(file);
    QPointer<BackupService> self(this);
    setBusy(true);
    std::optional<RestoreSummary> summary;
    // Stands for a missing file, a folder, an unreadable file and an exception other than
    // BackupError; the branches below replace it only when they know more.
    QString failed = readFailedMessage();
    const QFileInfo info(path);
    // A file of exactly 20,971,520 bytes is still accepted; one byte more is refused.
    if (info.isFile() && info.size() > maximumFileSize) {
        // Whatever such a file holds, it is no backup this program wrote; reading it could
        // take all memory.
        failed = BackupError::unreadable().userMessage();
    } else if (info.isFile() && info.isReadable()) {
        try {
            summary = co_await restore(BackupFile::read(path).data);
        } catch (const BackupError &error) {
            failed = error.userMessage();
        } catch (...) { }
    }
    // The reload comes before the flag falls, so no further run can start while the organization
    // is still loading the restored data.
    if (summary && organization)
        co_await organization->reload();
    if (self)
        setBusy(false);
    if (summary)
        co_return Outcome { true, restoreReport(*summary) };
    co_return Outcome { false, failed };
}

QCoro::Task<QByteArray> BackupService::exportBackup()
{
    // The handles outlive this call even if the service does not.
    const QPointer<SettingsModel> settings = m_settings;
    const std::shared_ptr<ProfileRepository> profileStore = m_profiles;
    const std::shared_ptr<OrganizationRepository> organization = m_organization;
    const std::shared_ptr<ProgressRepository> progressStore = m_progress;
    const std::shared_ptr<Clock> clock = m_clock;

    const QList<Profile> profiles = co_await profileStore->profiles();
    QList<ProfileBackup> backups;
    backups.reserve(profiles.size());
    for (const Profile &profile : profiles) {
        const QHash<QString, Preference> stored = co_await organization->preferences(profile.id);
        QList<Preference> preferences = stored.values();
        // QHash has no defined order. Sorting by key gives the same preferences the same order in
        // every backup.
        std::sort(preferences.begin(), preferences.end(),
            [](const Preference &a, const Preference &b) { return a.key < b.key; });
        QList<ChannelFolder> folders = co_await organization->folders(profile.id);
        QList<WatchProgress> progress = co_await progressStore->allProgress(profile.id);

        ProfileBackup backup;
        backup.profile = profile;
        // A fingerprint is derived from the credentials and says which source the profile
        // reads; it stays on the device like them.
        backup.profile.sourceFingerprint.reset();
        backup.preferences = std::move(preferences);
        backup.folders = std::move(folders);
        // A playlist's stream address may carry its user name and password; the player finds
        // the address again through the library.
        for (WatchProgress &entry : progress)
            entry.target.directURL.reset();
        backup.progress = std::move(progress);
        backups.append(std::move(backup));
    }

    // The model may go away during any of the store calls, so it is checked after the last one. No
    // co_await follows, and the settings are read as they stand at the end of the run.
    if (!settings)
        throw AppError();
    BackupDocument document;
    document.version = BackupDocument::currentVersion;
    document.createdAt = clock->now();
    document.settings = settings->settings();
    document.profiles = std::move(backups);
    co_return document.fileData();
}

BackupDocument BackupService::decode(const QByteArray &data)
{
    // restore() also takes bytes that never passed through restoreFromFile, so the limit is
    // checked here again before parsing.
    if (data.size() > maximumFileSize)
        throw BackupError::unreadable();
    BackupDocument document;
    // Whatever the parser throws becomes one BackupError, so a caller can show its message without
    // knowing the parser's own errors.
    try {
        document = BackupDocument::fromFileData(data);
    } catch (...) {
        throw BackupError::unreadable();
    }
    if (document.version > BackupDocument::currentVersion)
        throw BackupError::newerVersion();
    return document;
}

QCoro::Task<RestoreSummary> BackupService::restore(QByteArray data)
{
    const QPointer<SettingsModel> settings = m_settings;
    const std::shared_ptr<ProfileRepository> profileStore = m_profiles;
    const std::shared_ptr<OrganizationRepository> organization = m_organization;
    const std::shared_ptr<ProgressRepository> progressStore = m_progress;

    // decode() throws before the first store call, which is why an unusable file changes nothing.
    const BackupDocument document = decode(data);
    // Frees the raw bytes, up to 20 MB, before the long row of store calls.
    data.clear();

    const QList<Profile> deviceProfiles = co_await profileStore->profiles();
    // Maps a profile's id in the file to the id of its match here. restoredLocks needs it to move
    // locks to the right profile; a skipped profile gets no entry.
    QHash<QUuid, QUuid> targets;
    RestoreSummary summary;
    for (const ProfileBackup &backup : document.profiles) {
        // The id is tried against all device profiles before the name, so a profile renamed since
        // the backup still finds itself. Where the ids differ, the first profile with the same
        // name and kind is taken. Two profiles of the file can therefore end at one target, and
        // their data is written there in turn.
        auto target = std::find_if(deviceProfiles.cbegin(), deviceProfiles.cend(),
            [&](const Profile &profile) { return profile.id == backup.profile.id; });
        if (target == deviceProfiles.cend()) {
            target = std::find_if(deviceProfiles.cbegin(), deviceProfiles.cend(), [&](const Profile &profile) {
                return profile.name == backup.profile.name && profile.kind == backup.profile.kind;
            });
        }
        if (target == deviceProfiles.cend()) {
            summary.skippedProfiles.append(backup.profile.name);
            continue;
        }
        targets.insert(backup.profile.id, target->id);
        // The report names the device's profile, whose name can differ from the file's after a
        // match by id.
        summary.restoredProfiles.append(target->name);
        co_await restoreProfile(organization, progressStore, backup, target->id);
    }

    if (!settings)
        throw AppError();
    AppSettings restored = document.settings;
    // All other settings come from the file. The current locks are read only now, after the last
    // store call, so a lock set during the restore is kept.
    restored.lockedGroups = restoredLocks(settings->settings().lockedGroups, document.settings.lockedGroups, targets);
    settings->setSettings(restored);
    // Awaited before the summary is returned, so a failed save reaches the caller instead of a
    // report of success.
    co_await settings->flushReportingFailure();
    co_return summary;
}

// Takes its arguments by value and uses no member, so nothing it reads across its awaits depends
// on the service or on the caller's document.
QCoro::Task<> BackupService::restoreProfile(std::shared_ptr<OrganizationRepository> organization,
    std::shared_ptr<ProgressRepository> progress, ProfileBackup backup, QUuid target)
{
    for (const Preference &preference : std::as_const(backup.preferences))
        co_await organization->savePreference(preference, target);
    for (const ChannelFolder &folder : std::as_const(backup.folders))
        co_await organization->saveFolder(folder, target);

    // The keys are collected first so that one call fetches this device's progress for all
    // entries.
    QStringList keys;
    keys.reserve(backup.progress.size());
    for (const WatchProgress &entry : std::as_const(backup.progress))
        keys.append(entry.target.key());
    const QHash<QString, WatchProgress> current = co_await progress->progress(target, keys);
    // Progress only moves forward: an entry as old as this device's, or older, is left out.
    for (const WatchProgress &entry : std::as_const(backup.progress)) {
        const auto stored = current.constFind(entry.target.key());
        // With an entry of 12:00 stored, one of 11:59 or 12:00 from the file is skipped and one of
        // 12:01 is saved. An entry this device does not have is saved whatever its age.
        if (stored != current.cend() && !(entry.updatedAt > stored->updatedAt))
            continue;
        co_await progress->saveProgress(entry, target);
    }
}

QMap<QString, QStringList> BackupService::restoredLocks(const QMap<QString, QStringList> &current,
    const QMap<QString, QStringList> &fromFile, const QHash<QUuid, QUuid> &targets)
{
    // A restore that matched a profile must not unlock what is locked on this device; the file's
    // locks are added to the target's, and entries of profiles the file does not name stay.
    QMap<QString, QStringList> locks = current;
    for (auto entry = fromFile.cbegin(); entry != fromFile.cend(); ++entry) {
        const std::optional<QUuid> backupID = Text::uuidFromString(entry.key());
        // Skips keys that are no UUID and profiles that found no match.
        if (!backupID || !targets.contains(*backupID))
            continue;
        // The key is rewritten to the device's profile id, and a target without locks starts with
        // an empty list. If the target locks News and the file locks News and Sport, the result is
        // News, Sport.
        QStringList &list = locks[Text::uuidString(targets.value(*backupID))];
        for (const QString &key : entry.value()) {
            if (!list.contains(key))
                list.append(key);
        }
    }
    return locks;
}
