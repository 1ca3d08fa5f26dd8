#pragma once

#include "Core/Contracts/ActiveProfileStore.h"
#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Records/Profile.h"
#include "Core/Runtime/Url.h"
#include "UI/App/AppPhase.h"
#include "UI/App/ProfileMerging.h"
#include "UI/Shared/RowList.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// Decides what the window shows and which source profile is in use: runs the launch (data
// preparation, reconciling the stored profiles, choosing the active one), keeps the profile list
// in step with the store, and adds, switches and signs out profiles. One instance per process,
// on the main thread.
//
// Reconciling fills missing source fingerprints from the keychain and merges profiles of one
// source; it never fails outward, so a keychain or store problem there costs a log line and the
// launch still loads the profiles.
//
// Assigning a value equal to the current one notifies nobody; changes of the list in place
// (activate, sign-out) always notify. A failed sign-out shows in errorMessage.
class AppModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one application model.")
    Q_PROPERTY(AppPhase::Case phaseCase READ phaseCase NOTIFY phaseChanged)
    // The failed launch's text; empty in every other phase.
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
    // The shown profile while live; empty otherwise.
    Q_PROPERTY(QString liveProfileID READ liveProfileID NOTIFY phaseChanged)
    Q_PROPERTY(bool hasProfiles READ hasProfiles NOTIFY profilesChanged)
    // One row per profile in list order: its id and name.
    Q_PROPERTY(RowList *profileRows READ profileRows CONSTANT)
    Q_PROPERTY(QString pendingDeepLink READ pendingDeepLinkText NOTIFY pendingDeepLinkChanged)

public:
    using Phase = AppPhase;
    // Deletes one kind of a profile's data; may fail.
    using Cleanup = std::function<QCoro::Task<>(QUuid)>;

    static QString loadFailedMessage();
    static QString signOutFailedMessage();

    // stopImports, when given, ends the profile's running imports at once; sign-out calls it
    // before any data goes, so that no import writes rows for a profile that is gone.
    AppModel(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<ActiveProfileStore> activeProfile,
        std::shared_ptr<CredentialStore> credentialStore, QList<Cleanup> cleanups, QList<Cleanup> localCleanups,
        std::function<QCoro::Task<>()> prepareData, std::optional<ProfileMerging> merging,
        std::function<void(QUuid)> stopImports = {}, QObject *parent = nullptr);
    ~AppModel() override;

    const Phase &phase() const { return m_phase; }
    // The settings screens write needsLogin here to add another source.
    void setPhase(const Phase &phase);
    Phase::Case phaseCase() const { return m_phase.phaseCase(); }
    QString failureMessage() const { return m_phase.message(); }
    QString liveProfileID() const;

    // As last loaded, oldest first, with profiles added by activate() at the end.
    const QList<Profile> &profiles() const { return m_profiles; }
    void setProfiles(const QList<Profile> &profiles);
    bool hasProfiles() const { return !m_profiles.isEmpty(); }
    RowList *profileRows() const { return m_profileRows.get(); }

    // A link opened from outside that the profile session has not taken yet.
    const std::optional<Url> &pendingDeepLink() const { return m_pendingDeepLink; }
    QString pendingDeepLinkText() const { return m_pendingDeepLink ? m_pendingDeepLink->text() : QString(); }
    void setPendingDeepLink(const std::optional<Url> &link);

    // The launch; run again after a failure, it keeps the failed phase until its new result.
    QCoro::Task<> start();
    // Reconciles again, reloads the list and follows a shown profile that changed or vanished.
    // Does nothing while launching.
    QCoro::Task<> refresh();
    // A sign-in of this profile completed: it replaces the listed one of its id in place, or
    // comes last, and is shown.
    void activate(const Profile &profile);
    // Shows the listed profile of this id; an unknown id does nothing.
    void selectProfile(const QUuid &profileID);
    Q_INVOKABLE void selectProfile(const QString &profileID);
    // Opens the sign-in screen to add another source; nothing is deleted.
    Q_INVOKABLE void requestLogin();
    // Leaves the sign-in screen for the stored or first profile; without any nothing changes.
    Q_INVOKABLE void resumeActiveProfile();
    // Deletes the profile's data, credentials and record. A failure ends it at once with
    // errorMessage set: the profile stays listed and whatever was deleted stays deleted.
    QCoro::Task<> signOut(Profile profile);
    // The listed profile of this id; an unknown id does nothing.
    Q_INVOKABLE void signOut(const QString &profileID);
    void openDeepLink(const Url &link);
    // Any link the system hands over, recorded as it comes; text that is no address is dropped.
    Q_INVOKABLE void openDeepLink(const QString &link);
    Q_INVOKABLE void clearDeepLink();

    // The launch again, after a failed one.
    Q_INVOKABLE void retry();
    // refresh(), as the window asks for it when it becomes active again.
    Q_INVOKABLE void refreshProfiles();

Q_SIGNALS:
    void phaseChanged();
    void profilesChanged();
    void pendingDeepLinkChanged();

private:
    QCoro::Task<> reconcileProfiles();
    // The listed profile of the stored active id, else the first listed one.
    std::optional<Profile> chosenProfile() const;
    // Shows the chosen profile and stores its id, or the sign-in screen when none is listed.
    void showChosenProfile();
    void show(const Profile &profile);
    void listProfiles();
    std::optional<Profile> listedProfile(const QString &profileID) const;

    const std::shared_ptr<ProfileRepository> m_repository;
    const std::shared_ptr<ActiveProfileStore> m_activeProfile;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const QList<Cleanup> m_cleanups;
    const QList<Cleanup> m_localCleanups;
    const std::function<QCoro::Task<>()> m_prepareData;
    const std::optional<ProfileMerging> m_merging;
    const std::function<void(QUuid)> m_stopImports;

    Phase m_phase = Phase::launching();
    QList<Profile> m_profiles;
    const std::unique_ptr<RowList> m_profileRows;
    std::optional<Url> m_pendingDeepLink;
};
