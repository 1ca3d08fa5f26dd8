#pragma once

#include "Core/Contracts/PINStore.h"
#include "Core/Records/GroupArea.h"
#include "Core/Records/PINAttempts.h"
#include "Core/Runtime/CancellationToken.h"
#include "Core/Runtime/Clock.h"
#include "Core/Runtime/Instant.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

// The PIN lock of one profile session: which groups are locked, the PIN check with its
// lock-out, and the timed unlock window after a right PIN. The lock list lives in the settings
// (per profile), the PIN and the count of wrong entries in the PIN store (one for the device);
// the window lives only here, so a new session starts locked.
//
// It starts closed: until the store has answered, and whenever it cannot answer, a PIN counts as
// set, so that listed groups stay locked. Deadlines are compared with both the wall clock and
// the uptime when they matter: moving the wall clock neither lengthens a window nor shortens a
// lock-out, and time asleep ends a window (the wall clock moves on while the uptime stands).
//
// Lives on the main thread; every PIN store call is synchronous. No operation throws: failures
// end in errorMessage and a log line. Views that bind to isLocked pass revision along.
class ParentalControl : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Each profile session makes its own parental control.")
    Q_PROPERTY(bool hasPIN READ hasPIN NOTIFY hasPINChanged)
    Q_PROPERTY(QDateTime unlockedUntil READ unlockedUntilTime NOTIFY unlockedUntilChanged)
    Q_PROPERTY(QDateTime lockoutUntil READ lockoutUntilTime NOTIFY lockoutUntilChanged)
    Q_PROPERTY(bool isPromptingPIN READ isPromptingPIN WRITE setPromptingPIN NOTIFY isPromptingPINChanged)
    Q_PROPERTY(qint64 failedAttempts READ failedAttempts NOTIFY failedAttemptsChanged)
    // Rises on every change that isLocked and isGroupInLockList depend on: hasPIN, the window and
    // the profile's lock list.
    Q_PROPERTY(quint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(QStringList lockedGroups READ lockedGroups NOTIFY revisionChanged)

public:
    // Ten minutes.
    static constexpr double unlockDuration = 600;
    static constexpr qint64 maxFailedAttempts = 5;
    static constexpr double lockoutDuration = 60;
    static constexpr qsizetype minPINLength = 4;
    static constexpr qsizetype maxPINLength = 6;

    static QString tooManyAttemptsMessage();
    static QString checkFailedMessage();
    static QString wrongPINMessage();
    static QString invalidPINMessage();
    static QString saveFailedMessage();
    static QString removeFailedMessage();

    ParentalControl(QUuid profileID, SettingsModel *settings, std::shared_ptr<PINStore> pinStore,
        std::shared_ptr<Clock> clock, QObject *parent = nullptr);
    ~ParentalControl() override;

    const QUuid &profileID() const { return m_profileID; }
    bool hasPIN() const { return m_hasPIN; }
    const std::optional<Instant> &unlockedUntil() const { return m_unlockedUntil; }
    QDateTime unlockedUntilTime() const;
    const std::optional<Instant> &lockoutUntil() const { return m_lockoutUntil; }
    QDateTime lockoutUntilTime() const;
    bool isPromptingPIN() const { return m_isPromptingPIN; }
    void setPromptingPIN(bool prompting);
    qint64 failedAttempts() const { return m_failedAttempts; }
    quint64 revision() const { return m_revision; }

    // Not locked without a PIN, while the window is open, and for a row without a group name;
    // otherwise locked exactly when the group's key is listed for this profile.
    bool isLocked(GroupArea area, const std::optional<QString> &groupName) const;
    // As above; the empty name stands for a row without a group.
    Q_INVOKABLE bool isLocked(GroupArea::Value area, const QString &groupName) const;
    // Whether the group's key is listed, whatever the PIN and the window say.
    bool isGroupInLockList(GroupArea area, const QString &groupName) const;
    Q_INVOKABLE bool isGroupInLockList(GroupArea::Value area, const QString &groupName) const
    {
        return isGroupInLockList(GroupArea(area), groupName);
    }
    // The profile's group keys as the settings hold them.
    QStringList lockedGroups() const;
    Q_INVOKABLE bool isUnlocked() const;
    // Seconds until the running lock-out ends; none when none runs.
    std::optional<double> remainingLockout() const;
    // Asked when a view draws its PIN buttons, since the lock-out ends without a signal.
    Q_INVOKABLE bool isLockedOut() const { return remainingLockout().has_value(); }

    Q_INVOKABLE void requestUnlock();
    // A PIN check that counts wrong entries; the fifth wrong one in a row starts a lock-out, and
    // entries during a lock-out are refused without counting.
    Q_INVOKABLE bool verify(const QString &pin);
    // verify, then opens (or restarts) the unlock window and ends the prompt.
    Q_INVOKABLE bool unlock(const QString &pin);
    Q_INVOKABLE void lockNow();
    // Stores a PIN of the valid form, replacing any other; asks for no current PIN.
    Q_INVOKABLE bool setPIN(const QString &pin);
    Q_INVOKABLE bool change(const QString &currentPIN, const QString &newPIN);
    Q_INVOKABLE bool removePIN(const QString &currentPIN);
    void setLocked(bool locked, GroupArea area, const QString &groupName);
    Q_INVOKABLE void setLocked(bool locked, GroupArea::Value area, const QString &groupName)
    {
        setLocked(locked, GroupArea(area), groupName);
    }
    // Reads from the store whether a PIN is set; a store that cannot answer counts as a PIN.
    void refreshHasPIN();
    // Closes a window whose time is up; the relock task cannot be trusted with it alone, as its
    // timer stands while the computer sleeps. Runs whenever the program becomes active.
    Q_INVOKABLE void checkUnlockWindow();

    // Four to six ASCII digits, nothing else.
    static bool isValidPIN(const QString &pin);

Q_SIGNALS:
    void hasPINChanged();
    void unlockedUntilChanged();
    void lockoutUntilChanged();
    void isPromptingPINChanged();
    void failedAttemptsChanged();
    void revisionChanged();

private:
    void setHasPIN(bool hasPIN);
    void setUnlockedUntil(const std::optional<Instant> &until);
    void setLockoutUntil(const std::optional<Instant> &until);
    void setFailedAttempts(qint64 attempts);
    void raiseRevision();
    void settingsChanged();

    void loadAttempts();
    void storeAttempts();
    void cancelRelock();
    static QCoro::Task<> relockAfter(
        QPointer<ParentalControl> self, std::shared_ptr<Clock> clock, double seconds, CancellationSource relock);

    const QUuid m_profileID;
    const QString m_profileKey;
    const QPointer<SettingsModel> m_settings;
    const std::shared_ptr<PINStore> m_pinStore;
    const std::shared_ptr<Clock> m_clock;

    bool m_hasPIN = true;
    std::optional<Instant> m_unlockedUntil;
    std::optional<Instant> m_lockoutUntil;
    bool m_isPromptingPIN = false;
    qint64 m_failedAttempts = 0;
    std::optional<CancellationSource> m_relock;
    quint64 m_revision = 0;

    // The same deadlines on the uptime.
    double m_unlockedUntilUptime = 0;
    double m_lockoutUntilUptime = 0;
    // What the store holds, so that only changes are written.
    PINAttempts m_storedAttempts;
    // The profile's lock list as last seen, to tell its changes from other settings' changes.
    QStringList m_lockList;
    // A lock query found the window over; the close is queued once.
    mutable bool m_closeQueued = false;
};
