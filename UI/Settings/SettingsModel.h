#pragma once

#include "Core/Contracts/SettingsRepository.h"
#include "Core/Records/AppSettings.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <memory>
#include <optional>

// The one holder of the user's settings while the program runs. Every screen reads and changes
// the settings here, never in the store: a change is written back after a quiet period (the
// debounce, on the injected clock), so a burst of edits (a slider, several switches) costs one
// write of the last value. Lives on the main thread; nothing here blocks it.
//
// A load first writes a save that is still waiting, so it never reads back an older value than
// the user chose. A change made while a load waits for the store is kept: it is saved once the
// load is done and the loaded value does not replace it.
//
// Failures never reach the caller: they are logged and shown through errorMessage.
class SettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one settings model.")
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    Q_PROPERTY(bool isLoading READ isLoading)
    Q_PROPERTY(QTimeZone displayTimeZone READ displayTimeZone NOTIFY displayTimeZoneChanged)

public:
    static QString loadFailedMessage();
    static QString saveFailedMessage();

    SettingsModel(std::shared_ptr<SettingsRepository> repository, std::shared_ptr<Clock> clock, double debounce,
        QObject *parent = nullptr);
    ~SettingsModel() override;

    const AppSettings &settings() const { return m_settings; }
    // A whole new value; observers hear of it only when it differs from the current one. A
    // different value is saved after the debounce.
    void setSettings(const AppSettings &settings);
    // A change in place of one or more fields, as a view's binding makes it: observers hear of it
    // whether or not anything changed; a real change is saved after the debounce.
    template <class Change> void update(Change change)
    {
        AppSettings changed = m_settings;
        change(changed);
        if (changed == m_settings)
            Q_EMIT settingsChanged();
        else
            storeSettings(std::move(changed));
    }

    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    void setErrorMessage(const std::optional<QString> &message);
    Q_INVOKABLE void clearError();

    // True while load() waits for the store.
    bool isLoading() const { return m_loadsRunning > 0; }

    // The zone for programme times that the settings choose; see DisplayTimeZone.
    QTimeZone displayTimeZone() const;

    // Reads the stored settings. A failure leaves the settings as they are and sets the message;
    // a success does not clear an earlier message.
    QCoro::Task<> load();
    // Drops the waiting save, if any, and writes the current settings now, whether or not a save
    // was waiting.
    QCoro::Task<> flush();
    // As flush(), and a failed write is then thrown to the caller too, for callers whose own
    // outcome depends on it.
    QCoro::Task<> flushReportingFailure();

    // A debounced save is waiting for its quiet period to end.
    bool hasPendingSave() const { return m_pendingSave.has_value(); }

Q_SIGNALS:
    void settingsChanged();
    void errorMessageChanged();
    void displayTimeZoneChanged();

private:
    // Replaces the value and, when it differs, notifies and schedules a save. A value read from
    // the store is no change of the user's.
    void storeSettings(AppSettings settings, bool byUser = true);
    void scheduleSave();
    void cancelPendingSave();
    struct SaveOutcome
    {
        // Already logged and shown; null after success.
        std::exception_ptr failure;
    };
    QCoro::Task<SaveOutcome> save(AppSettings settings);
    static QCoro::Task<> saveAfterQuiet(QPointer<SettingsModel> self, std::shared_ptr<Clock> clock, double seconds,
        CancellationSource pending, AppSettings settings);

    const std::shared_ptr<SettingsRepository> m_repository;
    const std::shared_ptr<Clock> m_clock;
    const double m_debounce;

    AppSettings m_settings;
    std::optional<QString> m_errorMessage;
    std::optional<CancellationSource> m_pendingSave;
    int m_loadsRunning = 0;
    // Counts real changes, so that a load can tell whether the user changed something meanwhile.
    quint64 m_changeCount = 0;
};
