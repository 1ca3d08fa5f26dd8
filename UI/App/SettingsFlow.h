#pragma once

#include "UI/App/BackupService.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ProfileSession;

// What the settings screen starts and must still show after its sheet has closed: the deletion
// of the local data and the backup runs with their messages. The session owns it, so closing the
// sheet during an export neither stops the export nor loses what it reports; the next opening of
// the sheet shows the message that is still waiting. Main thread only.
class SettingsFlow final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A profile session owns its settings flow.")
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY isClearingChanged)
    // The text of the "Löschen fehlgeschlagen" alert; empty while there is none.
    Q_PROPERTY(QString clearError READ clearError NOTIFY clearErrorChanged)
    // The text of the "Backup" alert; empty while there is none.
    Q_PROPERTY(QString backupMessage READ backupMessage NOTIFY backupMessageChanged)

public:
    explicit SettingsFlow(ProfileSession *session);

    bool isClearing() const { return m_clearing; }
    const QString &clearError() const { return m_clearError; }
    const QString &backupMessage() const { return m_backupMessage; }

    // Deletes and reloads the session's local data; a request while one runs is ignored.
    Q_INVOKABLE void startClearing();
    Q_INVOKABLE void dismissClearError();

    // The chosen file (a path or a file address) of the save or open dialog. A request while
    // the service runs another one is refused in the message.
    Q_INVOKABLE void exportBackup(BackupService *backup, const QString &file);
    Q_INVOKABLE void restoreBackup(BackupService *backup, const QString &file);
    Q_INVOKABLE void dismissBackupMessage();

    // The runs behind the verbs, for tests that wait for their end.
    QCoro::Task<> clear();
    QCoro::Task<> runBackup(QCoro::Task<BackupService::Outcome> run);
    // As runBackup, and a successful restore reloads what the start page offers to continue.
    QCoro::Task<> runRestore(QCoro::Task<BackupService::Outcome> run);

Q_SIGNALS:
    void isClearingChanged();
    void clearErrorChanged();
    void backupMessageChanged();

private:
    void setClearing(bool clearing);
    void setClearError(const QString &text);
    void setBackupMessage(const QString &text);

    const QPointer<ProfileSession> m_session;
    bool m_clearing = false;
    QString m_clearError;
    QString m_backupMessage;
};
