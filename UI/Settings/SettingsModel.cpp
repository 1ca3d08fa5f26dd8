#include "UI/Settings/SettingsModel.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Redaction.h"
#include "UI/Settings/DisplayTimeZone.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(logSettings, "ch.zuvo.ondivo.settings")

} // namespace

// Looked up as translatable texts whose key is the German text itself.
QString SettingsModel::loadFailedMessage()
{
    return tr("Die Einstellungen konnten nicht gelesen werden. Es gelten die Standardwerte.");
}

QString SettingsModel::saveFailedMessage()
{
    return tr("Die Einstellungen konnten nicht gespeichert werden.");
}

SettingsModel::SettingsModel(
    std::shared_ptr<SettingsRepository> repository, std::shared_ptr<Clock> clock, double debounce, QObject *parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_clock(std::move(clock))
    , m_debounce(debounce)
{ }

SettingsModel::~SettingsModel()
{
    // A save still waiting for its quiet period ends without writing; the owner flushes first
    // when the value must reach the store.
    cancelPendingSave();
}

void SettingsModel::setSettings(const AppSettings &settings)
{
    storeSettings(settings);
}

void SettingsModel::storeSettings(AppSettings settings, bool byUser)
{
    if (settings == m_settings)
        return;
    const QTimeZone zoneBefore = displayTimeZone();
    m_settings = std::move(settings);
    if (byUser)
        ++m_changeCount;
    Q_EMIT settingsChanged();
    if (displayTimeZone() != zoneBefore)
        Q_EMIT displayTimeZoneChanged();
    scheduleSave();
}

void SettingsModel::setErrorMessage(const std::optional<QString> &message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

void SettingsModel::clearError()
{
    setErrorMessage(std::nullopt);
}

QTimeZone SettingsModel::displayTimeZone() const
{
    return DisplayTimeZone::forSettings(m_settings);
}

void SettingsModel::cancelPendingSave()
{
    if (m_pendingSave) {
        m_pendingSave->cancel();
        m_pendingSave.reset();
    }
}

void SettingsModel::scheduleSave()
{
    // The load under way decides what happens to changes made meanwhile.
    if (isLoading())
        return;
    cancelPendingSave();
    CancellationSource pending;
    m_pendingSave = pending;
    QCoro::Task<> waiting = saveAfterQuiet(this, m_clock, m_debounce, pending, m_settings);
}

QCoro::Task<> SettingsModel::saveAfterQuiet(QPointer<SettingsModel> self, std::shared_ptr<Clock> clock, double seconds,
    CancellationSource pending, AppSettings settings)
{
    try {
        co_await clock->sleep(seconds, pending.token());
    } catch (...) {
        co_return;
    }
    if (pending.isCancelled() || !self)
        co_return;
    self->m_pendingSave.reset();
    co_await self->save(std::move(settings));
}

QCoro::Task<SettingsModel::SaveOutcome> SettingsModel::save(AppSettings settings)
{
    QPointer<SettingsModel> self(this);
    const std::shared_ptr<SettingsRepository> repository = m_repository;
    std::exception_ptr failure;
    try {
        co_await repository->saveSettings(std::move(settings));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return SaveOutcome {};
    qCCritical(logSettings).noquote()
        << QStringLiteral("Einstellungen nicht gespeichert: %1").arg(AppError::localizedDescription(failure));
    if (self)
        self->setErrorMessage(saveFailedMessage());
    co_return SaveOutcome { failure };
}

QCoro::Task<> SettingsModel::flush()
{
    cancelPendingSave();
    co_await save(m_settings);
}

QCoro::Task<> SettingsModel::flushReportingFailure()
{
    cancelPendingSave();
    const SaveOutcome outcome = co_await save(m_settings);
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
}

QCoro::Task<> SettingsModel::load()
{
    QPointer<SettingsModel> self(this);
    // Changes from here on are the user's and win over what the store holds.
    const quint64 changesBefore = m_changeCount;
    if (m_pendingSave) {
        co_await flush();
        if (!self)
            co_return;
    }

    ++self->m_loadsRunning;
    const std::shared_ptr<SettingsRepository> repository = self->m_repository;
    std::optional<AppSettings> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await repository->loadSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;

    const bool changedMeanwhile = self->m_changeCount != changesBefore;
    if (loaded && !changedMeanwhile) {
        // Still loading: taking the stored value schedules no save.
        self->storeSettings(std::move(*loaded), false);
    } else if (failure) {
        qCCritical(logSettings).noquote()
            << QStringLiteral("Einstellungen nicht gelesen: %1").arg(AppError::localizedDescription(failure));
        self->setErrorMessage(loadFailedMessage());
    }
    --self->m_loadsRunning;
    if (changedMeanwhile)
        self->scheduleSave();
}
