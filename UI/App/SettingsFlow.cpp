#include "UI/App/SettingsFlow.h"

#include "UI/App/ProfileSession.h"
#include "UI/Home/HomeModel.h"

#include <utility>

SettingsFlow::SettingsFlow(ProfileSession *session)
    : QObject(session)
    , m_session(session)
{ }

void SettingsFlow::setClearing(bool clearing)
{
    if (clearing == m_clearing)
        return;
    m_clearing = clearing;
    Q_EMIT isClearingChanged();
}

void SettingsFlow::setClearError(const QString &text)
{
    if (text == m_clearError)
        return;
    m_clearError = text;
    Q_EMIT clearErrorChanged();
}

void SettingsFlow::setBackupMessage(const QString &text)
{
    if (text == m_backupMessage)
        return;
    m_backupMessage = text;
    Q_EMIT backupMessageChanged();
}

void SettingsFlow::startClearing()
{
    QCoro::Task<> running = clear();
}

void SettingsFlow::dismissClearError()
{
    setClearError(QString());
}

QCoro::Task<> SettingsFlow::clear()
{
    if (m_clearing || !m_session)
        co_return;
    const QPointer<SettingsFlow> self(this);
    setClearing(true);
    bool failed = false;
    try {
        co_await m_session->clearCache();
    } catch (...) {
        // The cause is of no use to the user and stays out of the message.
        failed = true;
    }
    if (!self)
        co_return;
    if (failed)
        setClearError(ProfileSession::clearFailedMessage());
    setClearing(false);
}

void SettingsFlow::exportBackup(BackupService *backup, const QString &file)
{
    if (backup)
        QCoro::Task<> running = runBackup(backup->exportToFile(file));
}

void SettingsFlow::restoreBackup(BackupService *backup, const QString &file)
{
    if (backup && m_session)
        QCoro::Task<> running = runRestore(backup->restoreFromFile(file, m_session->organization()));
}

QCoro::Task<> SettingsFlow::runRestore(QCoro::Task<BackupService::Outcome> run)
{
    const QPointer<SettingsFlow> self(this);
    const BackupService::Outcome outcome = co_await std::move(run);
    // The films and episodes that came back are offered to continue on the start page at once,
    // not only after the next start; the report follows once they are there.
    if (outcome.succeeded && self && self->m_session && self->m_session->home()) {
        const QPointer<HomeModel> home = self->m_session->home();
        co_await home->load();
    }
    if (self && !outcome.message.isEmpty())
        self->setBackupMessage(outcome.message);
}

void SettingsFlow::dismissBackupMessage()
{
    setBackupMessage(QString());
}

QCoro::Task<> SettingsFlow::runBackup(QCoro::Task<BackupService::Outcome> run)
{
    const QPointer<SettingsFlow> self(this);
    const BackupService::Outcome outcome = co_await std::move(run);
    // A successful save says nothing; every other end replaces a message still shown.
    if (self && !outcome.message.isEmpty())
        self->setBackupMessage(outcome.message);
}
