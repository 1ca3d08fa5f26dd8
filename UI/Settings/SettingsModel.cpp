/*
 * Keeps the settings in memory, announces changes and writes them to the repository once they have
 * paused for the debounce time. storeSettings() replaces the value, emits the signals and calls
 * scheduleSave(), whose coroutine saves after the quiet period. load() holds back new saves while
 * it reads and gives way to changes the user makes meanwhile. Coroutines can outlive the model, so
 * those that use it after a wait check a QPointer first. A failed save is logged and shown as an
 * error message; flushReportingFailure() also throws it.
 */
#include "UI/Settings/SettingsModel.h"

#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Redaction.h"
#include "Core/Runtime/SettlingScope.h"
#include "UI/Organization/OrganizationModel.h"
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
    : ScreenModel(parent)
    , m_repository(std::move(repository))
    , m_clock(std::move(clock))
    , m_debounce(debounce)
    , m_homeSectionRows(
          std::make_unique<RowList>(QList<QByteArray> { QByteArrayLiteral("symbolName"), QByteArrayLiteral("hidden") }))
{
    // The signal covers later changes; the direct call fills the rows for the values the model
    // starts with, for which nothing is emitted.
    connect(this, &SettingsModel::settingsChanged, this, &SettingsModel::showHomeSections);
    showHomeSections();
}

SettingsModel::~SettingsModel()
{
    // A save still waiting for its quiet period ends without writing; the owner flushes first
    // when the value must reach the store.
    SettlingScope settling;
    cancelPendingSave();
}

void SettingsModel::setSettings(const AppSettings &settings)
{
    storeSettings(settings);
}

void SettingsModel::storeSettings(AppSettings settings, bool byUser)
{
    // An equal value stops here, so it neither emits a signal nor restarts the wait for a save.
    if (settings == m_settings)
        return;
    // Must be read before m_settings is replaced. The resolved zones are compared, not the
    // identifiers: going from none to one the system does not know stays on the device's zone and
    // emits nothing.
    const QTimeZone zoneBefore = displayTimeZone();
    m_settings = std::move(settings);
    // load() compares this count around its read. A value taken from the store is not counted, or
    // an overlapping load would mistake it for a user's change.
    if (byUser)
        ++m_changeCount;
    Q_EMIT settingsChanged();
    if (displayTimeZone() != zoneBefore)
        Q_EMIT displayTimeZoneChanged();
    scheduleSave();
}

void SettingsModel::setShowsChannelNames(bool shows)
{
    changeField([shows](AppSettings &settings) { settings.showsChannelNames = shows; });
}

void SettingsModel::setTileSize(TileSize::Value size)
{
    changeField([size](AppSettings &settings) { settings.tileSize = size; });
}

void SettingsModel::setAspect(AspectMode::Value aspect)
{
    changeField([aspect](AppSettings &settings) { settings.aspect = aspect; });
}

void SettingsModel::setBufferSeconds(double seconds)
{
    changeField([seconds](AppSettings &settings) { settings.bufferSeconds = seconds; });
}

void SettingsModel::setResumeLastChannelOnLaunch(bool resume)
{
    changeField([resume](AppSettings &settings) { settings.resumeLastChannelOnLaunch = resume; });
}

void SettingsModel::setAutoPlayNextEpisode(bool autoPlay)
{
    changeField([autoPlay](AppSettings &settings) { settings.autoPlayNextEpisode = autoPlay; });
}

void SettingsModel::setAutoRefresh(bool autoRefresh)
{
    changeField([autoRefresh](AppSettings &settings) { settings.autoRefresh = autoRefresh; });
}

void SettingsModel::setEpgOffsetMinutes(int minutes)
{
    changeField([minutes](AppSettings &settings) { settings.epgOffsetMinutes = minutes; });
}

void SettingsModel::setTimeZoneID(const QString &zoneID)
{
    changeField([&zoneID](AppSettings &settings) {
        // An empty identifier is stored as no value, which DisplayTimeZone::forSettings() resolves
        // to the device's zone.
        settings.timeZoneID = zoneID.isEmpty() ? std::nullopt : std::optional<QString>(zoneID);
    });
}

void SettingsModel::showHomeSections()
{
    QList<RowList::Row> rows;
    for (const HomeSection &section : HomeSection::normalizedOrder(m_settings.homeOrder)) {
        RowList::Row row;
        row.id = section.rawValue();
        row.title = section.title();
        // The values must stay in the order of the role names given to RowList in the constructor:
        // symbol name, then hidden.
        row.extra = { section.symbolName(), m_settings.hiddenHomeSections.contains(section) };
        rows.append(std::move(row));
    }
    m_homeSectionRows->setRows(std::move(rows));
}

bool SettingsModel::isStandardHomeLayout() const
{
    return m_settings.homeOrder == HomeSection::allCases() && m_settings.hiddenHomeSections.isEmpty();
}

void SettingsModel::toggleHomeSection(const QString &section)
{
    const std::optional<HomeSection> toggled = HomeSection::fromRawValue(section);
    if (!toggled)
        return;
    update([toggled](AppSettings &settings) {
        // remove() tells whether the section was hidden; if it was not, it is hidden now.
        if (!settings.hiddenHomeSections.remove(*toggled))
            settings.hiddenHomeSections.insert(*toggled);
    });
}

// Moves the sections as raw values, because OrganizationModel::moveRows() works on strings, and
// turns the result back.
void SettingsModel::moveHomeSections(const QList<int> &sources, int destination)
{
    QStringList order;
    for (const HomeSection &section : HomeSection::normalizedOrder(m_settings.homeOrder))
        order.append(section.rawValue());
    QList<HomeSection> moved;
    // The dereference relies on moveRows() returning only strings from `order`, each of which came
    // from a section.
    for (const QString &rawValue : OrganizationModel::moveRows(order, sources, destination))
        moved.append(*HomeSection::fromRawValue(rawValue));
    update([&moved](AppSettings &settings) { settings.homeOrder = moved; });
}

// Restores the two conditions isStandardHomeLayout() tests: the default order and no hidden
// section.
void SettingsModel::resetHomeLayout()
{
    update([](AppSettings &settings) { settings.homeOrder = HomeSection::allCases(); });
    update([](AppSettings &settings) { settings.hiddenHomeSections.clear(); });
}

// Loads can overlap, so they are counted; the signal goes out only when the new count changes
// isLoading().
void SettingsModel::setLoadsRunning(int running)
{
    const bool wasLoading = isLoading();
    m_loadsRunning = running;
    if (isLoading() != wasLoading)
        Q_EMIT isLoadingChanged();
}

void SettingsModel::reload()
{
    launch(load());
}

QTimeZone SettingsModel::displayTimeZone() const
{
    return DisplayTimeZone::forSettings(m_settings);
}

// Ends a wait, not a write: saveAfterQuiet() clears m_pendingSave before it saves, so a write
// under way is not reached from here.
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
    // Each change restarts the wait. With a debounce of 0.5 seconds, changes at 0 and 0.3 seconds
    // lead to one write at 0.8 with the later value.
    cancelPendingSave();
    CancellationSource pending;
    m_pendingSave = pending;
    // The coroutine starts at once and runs on after `waiting` is destroyed. It takes its own copy
    // of the settings as they are now.
    QCoro::Task<> waiting = saveAfterQuiet(this, m_clock, m_debounce, pending, m_settings);
}

QCoro::Task<> SettingsModel::saveAfterQuiet(QPointer<SettingsModel> self, std::shared_ptr<Clock> clock, double seconds,
    CancellationSource pending, AppSettings settings)
{
    const bool slept = co_await clock->sleepsThrough(seconds, pending.token());
    if (!slept || !self)
        co_return;
    // Cleared before the write, since a set m_pendingSave means a change whose save has not begun.
    self->m_pendingSave.reset();
    co_await self->save(std::move(settings));
}

// Catches what the repository throws and hands it back in the outcome, so that each caller decides
// whether a failure goes further.
QCoro::Task<SettingsModel::SaveOutcome> SettingsModel::save(AppSettings settings)
{
    QPointer<SettingsModel> self(this);
    // The local copy keeps the repository alive through the write even if the model is destroyed
    // meanwhile.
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

// Writes the current value at once, even when no save is waiting. Dropping the wait first keeps
// the same value from being written twice. A failure does not reach the caller.
QCoro::Task<> SettingsModel::flush()
{
    cancelPendingSave();
    co_await save(m_settings);
}

QCoro::Task<> SettingsModel::flushReportingFailure()
{
    cancelPendingSave();
    const SaveOutcome outcome = co_await save(m_settings);
    // save() has already logged and shown the failure; throwing it again lets the caller stop what
    // depends on the write.
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
}

QCoro::Task<> SettingsModel::load()
{
    QPointer<SettingsModel> self(this);
    // Changes from here on are the user's and win over what the store holds.
    const quint64 changesBefore = m_changeCount;
    // A waiting change is written first, so that the read below can find it in the store.
    if (m_pendingSave) {
        co_await flush();
        if (!self)
            co_return;
    }

    self->setLoadsRunning(self->m_loadsRunning + 1);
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

    // If the count was 4 at the start and the user toggles a switch during the read, it is now 5:
    // the loaded value is dropped and the user's is saved below.
    const bool changedMeanwhile = self->m_changeCount != changesBefore;
    if (loaded && !changedMeanwhile) {
        // Still loading: taking the stored value schedules no save.
        self->storeSettings(std::move(*loaded), false);
    } else if (failure) {
        qCCritical(logSettings).noquote()
            << QStringLiteral("Einstellungen nicht gelesen: %1").arg(AppError::localizedDescription(failure));
        self->setErrorMessage(loadFailedMessage());
    }
    // Must come after storeSettings() and before scheduleSave(), which does nothing while a load
    // is running.
    self->setLoadsRunning(self->m_loadsRunning - 1);
    if (changedMeanwhile)
        self->scheduleSave();
}
