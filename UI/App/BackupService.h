#pragma once

#include "Core/Contracts/OrganizationRepository.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Contracts/ProgressRepository.h"
#include "Core/Records/BackupDocument.h"
#include "Core/Runtime/Clock.h"
#include "UI/App/RestoreSummary.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ScreenModel.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>

// Turns the user's data into one backup file and restores such a file, also on another device.
// A backup never carries credentials, the PIN, stream addresses or source fingerprints, so a
// restore fills only profiles that exist here already; it creates and deletes none.
//
// Both operations run on the main thread and await one store call at a time. Apart from what
// the backup page shows (whether one runs, the last restore's report, the last failure in
// errorMessage) the service keeps no state between calls. One export or restore runs at a time:
// a second request while one is under way is refused with busyMessage() and changes nothing, so
// a restore never reads stores that an export or another restore is writing.
class BackupService final : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one backup service.")
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    // What the last restore did; empty until one succeeds and again after a later failure.
    Q_PROPERTY(QString report READ report NOTIFY reportChanged)

public:
    // A larger file is no backup this program wrote: refused before it is parsed.
    static constexpr qsizetype maximumFileSize = 20 * 1024 * 1024;

    static QString exportFailedMessage();
    static QString saveFailedMessage();
    static QString readFailedMessage();
    static QString busyMessage();
    static QString restoreReport(const RestoreSummary &summary);

    // How a run of the file road ended: the restore's report or nothing after a success, the
    // failure's text otherwise.
    struct Outcome
    {
        bool succeeded = false;
        QString message;
    };

    BackupService(QPointer<SettingsModel> settings, std::shared_ptr<ProfileRepository> profiles,
        std::shared_ptr<OrganizationRepository> organization, std::shared_ptr<ProgressRepository> progress,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);

    bool isBusy() const { return m_busy; }
    const QString &report() const { return m_report; }
    Q_INVOKABLE void clearReport();

    // A new backup into the file a save dialog chose (a local path or a file address).
    Q_INVOKABLE void exportTo(const QString &file);
    // Restores the chosen file, then reloads the session's organization, when given, so that
    // its pages show what came back.
    Q_INVOKABLE void restoreFrom(const QString &file, OrganizationModel *organization);

    // The two runs behind those verbs, for an owner that shows the outcome itself. Neither
    // throws. A file larger than maximumFileSize is refused before a byte of it is read.
    QCoro::Task<Outcome> exportToFile(QString file);
    QCoro::Task<Outcome> restoreFromFile(QString file, QPointer<OrganizationModel> organization);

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

Q_SIGNALS:
    void isBusyChanged();
    void reportChanged();

private:
    QCoro::Task<> showOutcome(QCoro::Task<Outcome> run);
    void setBusy(bool busy);
    void setReport(const QString &report);
    // A dialog hands over a file address; anything else is taken as a path.
    static QString localPath(const QString &file);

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
    bool m_busy = false;
    QString m_report;
};
