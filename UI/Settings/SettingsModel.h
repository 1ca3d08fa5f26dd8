#pragma once

#include "Core/Contracts/SettingsRepository.h"
#include "Core/Records/AppSettings.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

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
//
// The fields that the settings pages bind are properties of their own; writing one is an
// update() of that field.
class SettingsModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one settings model.")
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QTimeZone displayTimeZone READ displayTimeZone NOTIFY displayTimeZoneChanged)
    Q_PROPERTY(bool showsChannelNames READ showsChannelNames WRITE setShowsChannelNames NOTIFY settingsChanged)
    Q_PROPERTY(TileSize::Value tileSize READ tileSize WRITE setTileSize NOTIFY settingsChanged)
    Q_PROPERTY(AspectMode::Value aspect READ aspect WRITE setAspect NOTIFY settingsChanged)
    Q_PROPERTY(double bufferSeconds READ bufferSeconds WRITE setBufferSeconds NOTIFY settingsChanged)
    Q_PROPERTY(bool resumeLastChannelOnLaunch READ resumeLastChannelOnLaunch WRITE setResumeLastChannelOnLaunch NOTIFY
            settingsChanged)
    Q_PROPERTY(bool autoPlayNextEpisode READ autoPlayNextEpisode WRITE setAutoPlayNextEpisode NOTIFY settingsChanged)
    Q_PROPERTY(bool autoRefresh READ autoRefresh WRITE setAutoRefresh NOTIFY settingsChanged)
    Q_PROPERTY(int epgOffsetMinutes READ epgOffsetMinutes WRITE setEpgOffsetMinutes NOTIFY settingsChanged)
    // Empty for the device's zone.
    Q_PROPERTY(QString timeZoneID READ timeZoneID WRITE setTimeZoneID NOTIFY settingsChanged)
    // Every home section once, in the home order: its raw value as id, its title, its symbol
    // name and whether it is hidden.
    Q_PROPERTY(RowList *homeSectionRows READ homeSectionRows CONSTANT)
    // The home order is all sections in declaration order and none is hidden.
    Q_PROPERTY(bool isStandardHomeLayout READ isStandardHomeLayout NOTIFY settingsChanged)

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

    bool showsChannelNames() const { return m_settings.showsChannelNames; }
    void setShowsChannelNames(bool shows);
    TileSize::Value tileSize() const { return m_settings.tileSize.value(); }
    void setTileSize(TileSize::Value size);
    AspectMode::Value aspect() const { return m_settings.aspect.value(); }
    void setAspect(AspectMode::Value aspect);
    double bufferSeconds() const { return m_settings.bufferSeconds; }
    void setBufferSeconds(double seconds);
    bool resumeLastChannelOnLaunch() const { return m_settings.resumeLastChannelOnLaunch; }
    void setResumeLastChannelOnLaunch(bool resume);
    bool autoPlayNextEpisode() const { return m_settings.autoPlayNextEpisode; }
    void setAutoPlayNextEpisode(bool autoPlay);
    bool autoRefresh() const { return m_settings.autoRefresh; }
    void setAutoRefresh(bool autoRefresh);
    int epgOffsetMinutes() const { return m_settings.epgOffsetMinutes; }
    void setEpgOffsetMinutes(int minutes);
    QString timeZoneID() const { return m_settings.timeZoneID.value_or(QString()); }
    // The empty text stores no zone.
    void setTimeZoneID(const QString &zoneID);

    RowList *homeSectionRows() const { return m_homeSectionRows.get(); }
    bool isStandardHomeLayout() const;
    // Shows a hidden section, hides a shown one; an unknown raw value does nothing.
    Q_INVOKABLE void toggleHomeSection(const QString &section);
    // The list row move over the complete home order.
    Q_INVOKABLE void moveHomeSections(const QList<int> &sources, int destination);
    // The order first, then the hidden sections, as two changes.
    Q_INVOKABLE void resetHomeLayout();

    // True while load() waits for the store.
    bool isLoading() const { return m_loadsRunning > 0; }

    // The zone for programme times that the settings choose; see DisplayTimeZone.
    QTimeZone displayTimeZone() const;

    // Reads the stored settings. A failure leaves the settings as they are and sets the message;
    // a success does not clear an earlier message.
    QCoro::Task<> load();
    // load(), as the window asks for it when it comes on screen or becomes active again.
    Q_INVOKABLE void reload();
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
    void isLoadingChanged();
    void displayTimeZoneChanged();

private:
    // Replaces the value and, when it differs, notifies and schedules a save. A value read from
    // the store is no change of the user's.
    void storeSettings(AppSettings settings, bool byUser = true);
    void scheduleSave();
    void setLoadsRunning(int running);
    void showHomeSections();
    // A property's write: unlike update(), an unchanged value notifies nobody.
    template <class Change> void changeField(Change change)
    {
        AppSettings changed = m_settings;
        change(changed);
        storeSettings(std::move(changed));
    }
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
    const std::unique_ptr<RowList> m_homeSectionRows;
    std::optional<CancellationSource> m_pendingSave;
    int m_loadsRunning = 0;
    // Counts real changes, so that a load can tell whether the user changed something meanwhile.
    quint64 m_changeCount = 0;
};
