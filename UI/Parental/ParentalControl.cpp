/*
 * Decides which of one profile's channel groups are locked behind a PIN, and runs the PIN checks,
 * the timed unlock window and the lock-out after wrong PINs. unlock goes through verify, which
 * counts failures and stores them for the next run; a match opens the window, and lockNow closes
 * it. Window and lock-out are each held as a wall-clock instant and as an uptime. Views follow
 * through revision, which rises when the PIN's presence, the window or the lock list changes.
 */
#include "UI/Parental/ParentalControl.h"

#include "Core/Records/GroupKey.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/SettlingScope.h"
#include "Core/Runtime/Text.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <algorithm>

namespace {

// By code point, not by UTF-16 unit: letters beyond the first plane sort after every other one.
bool precedesByCodePoint(const QString &a, const QString &b)
{
    // toUcs4 joins surrogate pairs. U+1F600 is D83D DE00 in UTF-16 and would come before U+FF21 by
    // unit; as 1F600 against FF21 it comes after.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QDateTime dateTime(const std::optional<Instant> &instant)
{
    if (!instant)
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(instant->toMSecsSinceEpoch(), Qt::UTC);
}

} // namespace

// Looked up as translatable texts whose key is the German text itself.
QString ParentalControl::tooManyAttemptsMessage()
{
    return tr("Zu viele Versuche. Bitte warte kurz.");
}

QString ParentalControl::checkFailedMessage()
{
    return tr("Die PIN konnte nicht geprüft werden.");
}

QString ParentalControl::wrongPINMessage()
{
    return tr("Falsche PIN.");
}

QString ParentalControl::invalidPINMessage()
{
    return tr("Die PIN muss 4 bis 6 Ziffern haben.");
}

QString ParentalControl::saveFailedMessage()
{
    return tr("Die PIN konnte nicht gespeichert werden.");
}

QString ParentalControl::removeFailedMessage()
{
    return tr("Die PIN konnte nicht entfernt werden.");
}

ParentalControl::ParentalControl(QUuid profileID, SettingsModel *settings, std::shared_ptr<PINStore> pinStore,
    std::shared_ptr<Clock> clock, QObject *parent)
    : ScreenModel(parent)
    , m_profileID(profileID)
    , m_profileKey(Text::uuidString(profileID))
    , m_settings(settings)
    , m_pinStore(std::move(pinStore))
    , m_clock(std::move(clock))
{
    // The baseline for settingsChanged, taken before connecting, so that a change of some other
    // setting is not mistaken for a changed lock list.
    m_lockList = lockedGroups();
    if (settings)
        connect(settings, &SettingsModel::settingsChanged, this, &ParentalControl::settingsChanged);
    refreshHasPIN();
    loadAttempts();
    // The window is checked on return to the foreground, without waiting for the relock sleep.
    // Under a plain QCoreApplication the cast gives null.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                checkUnlockWindow();
        });
    }
}

ParentalControl::~ParentalControl()
{
    SettlingScope settling;
    cancelRelock();
}

QDateTime ParentalControl::unlockedUntilTime() const
{
    return dateTime(m_unlockedUntil);
}

QDateTime ParentalControl::lockoutUntilTime() const
{
    return dateTime(m_lockoutUntil);
}

void ParentalControl::setPromptingPIN(bool prompting)
{
    if (prompting == m_isPromptingPIN)
        return;
    m_isPromptingPIN = prompting;
    Q_EMIT isPromptingPINChanged();
}

// Without a PIN or inside the window nothing is locked; past both, the group's key must be in the
// lock list. A missing group name is never locked.
bool ParentalControl::isLocked(GroupArea area, const std::optional<QString> &groupName) const
{
    if (!m_hasPIN)
        return false;
    if (isUnlocked())
        return false;
    if (m_unlockedUntil && !m_closeQueued) {
        // The window is over but still recorded: close it, so that views bound to revision follow.
        m_closeQueued = true;
        // Queued because a view's binding may be reading this right now, and raising revision
        // inside the read would disturb it. m_closeQueued limits repeated reads to one waiting
        // call until checkUnlockWindow clears it.
        QMetaObject::invokeMethod(
            const_cast<ParentalControl *>(this), &ParentalControl::checkUnlockWindow, Qt::QueuedConnection);
    }
    if (!groupName)
        return false;
    return lockedGroups().contains(GroupKey::key(area, *groupName));
}

bool ParentalControl::isLocked(GroupArea::Value area, const QString &groupName) const
{
    return isLocked(GroupArea(area), groupName.isEmpty() ? std::nullopt : std::optional<QString>(groupName));
}

bool ParentalControl::isGroupInLockList(GroupArea area, const QString &groupName) const
{
    return lockedGroups().contains(GroupKey::key(area, groupName));
}

QStringList ParentalControl::lockedGroups() const
{
    if (!m_settings)
        return {};
    return m_settings->settings().lockedGroups.value(m_profileKey);
}

// Both ends must still be ahead, so whichever clock reaches its end first closes the window.
// Putting the wall clock back by an hour gains nothing, as the uptime runs on.
bool ParentalControl::isUnlocked() const
{
    return m_unlockedUntil && *m_unlockedUntil > m_clock->now() && m_unlockedUntilUptime > m_clock->uptime();
}

std::optional<double> ParentalControl::remainingLockout() const
{
    double byWallClock = m_lockoutUntil ? m_lockoutUntil->secondsSince(m_clock->now()) : 0;
    // More than a whole lock-out ahead means the wall clock was put back; the uptime decides.
    if (byWallClock > lockoutDuration)
        byWallClock = 0;
    // The longer rest wins, the opposite of isUnlocked: with -40 s by the wall clock after it was
    // put forward and 20 s by uptime, 20 s remain. At zero or below the result is none.
    const double remaining = std::max(byWallClock, m_lockoutUntilUptime - m_clock->uptime());
    if (remaining > 0)
        return remaining;
    return std::nullopt;
}

void ParentalControl::requestUnlock()
{
    setPromptingPIN(true);
}

// During a lock-out the PIN is refused before the store is asked, so even the right one fails and
// nothing is counted. A store that throws costs no attempt either. Each refusal leaves its reason
// in errorMessage.
bool ParentalControl::verify(const QString &pin)
{
    if (remainingLockout()) {
        setErrorMessage(tooManyAttemptsMessage());
        return false;
    }
    bool matches = false;
    try {
        matches = m_pinStore->verifyPIN(pin);
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("PIN nicht prüfbar: %1").arg(AppError::describe(std::current_exception()));
        setErrorMessage(checkFailedMessage());
        return false;
    }
    if (matches) {
        setFailedAttempts(0);
        storeAttempts();
        clearError();
        return true;
    }
    const qint64 attempts = m_failedAttempts + 1;
    if (attempts < maxFailedAttempts) {
        setFailedAttempts(attempts);
        setErrorMessage(wrongPINMessage());
    } else {
        // The wrong PIN that reaches maxFailedAttempts starts the lock-out and sets the count back
        // to 0, so a full set of attempts is there once it ends. The uptime is set before
        // setLockoutUntil emits, as a listener may ask remainingLockout at once.
        setFailedAttempts(0);
        m_lockoutUntilUptime = m_clock->uptime() + lockoutDuration;
        setLockoutUntil(m_clock->now().addingSeconds(lockoutDuration));
        setErrorMessage(tooManyAttemptsMessage());
    }
    storeAttempts();
    return false;
}

bool ParentalControl::unlock(const QString &pin)
{
    if (!verify(pin))
        return false;
    // Set before setUnlockedUntil, whose signals can make views call isLocked at once; with the
    // old uptime they would still see the groups locked.
    m_unlockedUntilUptime = m_clock->uptime() + unlockDuration;
    setUnlockedUntil(m_clock->now().addingSeconds(unlockDuration));
    setPromptingPIN(false);
    cancelRelock();
    CancellationSource relock;
    m_relock = relock;
    // QCoro starts the task at once, and dropping the Task object does not stop it; cancelRelock
    // ends its sleep through m_relock.
    QCoro::Task<> waiting = relockAfter(this, m_clock, unlockDuration, relock);
    return true;
}

QCoro::Task<> ParentalControl::relockAfter(
    QPointer<ParentalControl> self, std::shared_ptr<Clock> clock, double seconds, CancellationSource relock)
{
    const bool slept = co_await clock->sleepsThrough(seconds, relock.token());
    if (!slept || !self)
        co_return;
    // Dropped first, so that cancelRelock inside lockNow does not cancel the source of the sleep
    // that has just ended.
    self->m_relock.reset();
    self->lockNow();
}

void ParentalControl::cancelRelock()
{
    if (m_relock) {
        m_relock->cancel();
        m_relock.reset();
    }
}

void ParentalControl::lockNow()
{
    cancelRelock();
    m_unlockedUntilUptime = 0;
    setUnlockedUntil(std::nullopt);
}

void ParentalControl::checkUnlockWindow()
{
    m_closeQueued = false;
    if (m_unlockedUntil && !isUnlocked())
        lockNow();
}

bool ParentalControl::setPIN(const QString &pin)
{
    if (!isValidPIN(pin)) {
        setErrorMessage(invalidPINMessage());
        return false;
    }
    try {
        m_pinStore->setPIN(pin);
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("%1 %2").arg(saveFailedMessage(), AppError::describe(std::current_exception()));
        setErrorMessage(saveFailedMessage());
        // A write that failed halfway may have removed the old PIN; what shows must be what is
        // stored.
        refreshHasPIN();
        return false;
    }
    clearError();
    refreshHasPIN();
    return true;
}

// verify comes first, so a lock-out blocks the change and a wrong current PIN counts as an
// attempt. When the new PIN is then invalid, the count has already been cleared.
bool ParentalControl::change(const QString &currentPIN, const QString &newPIN)
{
    if (!verify(currentPIN))
        return false;
    return setPIN(newPIN);
}

bool ParentalControl::removePIN(const QString &currentPIN)
{
    if (!verify(currentPIN))
        return false;
    try {
        m_pinStore->removePIN();
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("%1 %2").arg(removeFailedMessage(), AppError::describe(std::current_exception()));
        setErrorMessage(removeFailedMessage());
        refreshHasPIN();
        return false;
    }
    // Closes an open window too, so a PIN set later does not start out unlocked.
    lockNow();
    clearError();
    refreshHasPIN();
    return true;
}

void ParentalControl::setLocked(bool locked, GroupArea area, const QString &groupName)
{
    if (!m_settings)
        return;
    QStringList keys = lockedGroups();
    const QString key = GroupKey::key(area, groupName);
    if (locked)
        keys.append(key);
    else
        keys.removeAll(key);
    // unique drops only neighbouring duplicates, so the sort must come first; locking a listed
    // group again then leaves one key.
    std::sort(keys.begin(), keys.end(), precedesByCodePoint);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const QString profileKey = m_profileKey;
    m_settings->update([&keys, &profileKey](AppSettings &settings) { settings.lockedGroups[profileKey] = keys; });
}

// When the store cannot answer, a PIN is taken to exist, so listed groups stay locked rather than
// open up.
void ParentalControl::refreshHasPIN()
{
    bool stored = true;
    try {
        stored = m_pinStore->hasPIN();
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("PIN-Status unbekannt: %1").arg(AppError::describe(std::current_exception()));
        stored = true;
    }
    setHasPIN(stored);
}

bool ParentalControl::isValidPIN(const QString &pin)
{
    // Every accepted character is one UTF-16 unit, so the length counts characters as users see
    // them; a combining mark or another script's digit fails the digit test.
    if (pin.size() < minPINLength || pin.size() > maxPINLength)
        return false;
    return std::all_of(pin.begin(), pin.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void ParentalControl::setHasPIN(bool hasPIN)
{
    if (hasPIN == m_hasPIN)
        return;
    m_hasPIN = hasPIN;
    Q_EMIT hasPINChanged();
    raiseRevision();
}

void ParentalControl::setUnlockedUntil(const std::optional<Instant> &until)
{
    if (until == m_unlockedUntil)
        return;
    m_unlockedUntil = until;
    Q_EMIT unlockedUntilChanged();
    raiseRevision();
}

void ParentalControl::setLockoutUntil(const std::optional<Instant> &until)
{
    if (until == m_lockoutUntil)
        return;
    m_lockoutUntil = until;
    Q_EMIT lockoutUntilChanged();
}

void ParentalControl::setFailedAttempts(qint64 attempts)
{
    if (attempts == m_failedAttempts)
        return;
    m_failedAttempts = attempts;
    Q_EMIT failedAttemptsChanged();
}

void ParentalControl::raiseRevision()
{
    ++m_revision;
    Q_EMIT revisionChanged();
}

void ParentalControl::settingsChanged()
{
    QStringList keys = lockedGroups();
    if (keys == m_lockList)
        return;
    m_lockList = std::move(keys);
    raiseRevision();
}

void ParentalControl::loadAttempts()
{
    PINAttempts stored;
    try {
        stored = m_pinStore->attempts();
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("Fehlversuche nicht lesbar: %1").arg(AppError::describe(std::current_exception()));
        return;
    }
    m_storedAttempts = stored;
    // Kept below the maximum, as reaching it would have started a lock-out: a larger stored count
    // becomes maxFailedAttempts - 1, and the next wrong PIN locks. A negative one becomes 0.
    m_failedAttempts = std::clamp<qint64>(stored.failedAttempts, 0, maxFailedAttempts - 1);
    m_lockoutUntil = stored.lockoutUntil;
    if (m_lockoutUntil) {
        // The uptime of the run that began the lock-out is gone; its rest counts from now, at
        // most one whole lock-out, however far the wall clock was put back.
        const double remaining = m_lockoutUntil->secondsSince(m_clock->now());
        // A lock-out that ended 10 s ago gives -10, clamped to 0, so its deadline is the present
        // uptime and remainingLockout finds nothing left.
        m_lockoutUntilUptime = m_clock->uptime() + std::clamp(remaining, 0.0, lockoutDuration);
    }
}

// Writes only a difference from what the store last held. After a failed write m_storedAttempts
// keeps the old value, so the next call that finds a difference tries again.
void ParentalControl::storeAttempts()
{
    const PINAttempts attempts { m_failedAttempts, m_lockoutUntil };
    if (attempts == m_storedAttempts)
        return;
    try {
        m_pinStore->setAttempts(attempts);
    } catch (...) {
        qCCritical(logParental).noquote()
            << QStringLiteral("Fehlversuche nicht gespeichert: %1").arg(AppError::describe(std::current_exception()));
        return;
    }
    m_storedAttempts = attempts;
}
