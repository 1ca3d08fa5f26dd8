/*
 * Runs launch, refresh and sign-out as coroutines that keep three things in step: the phase, the
 * profile list and the stored active id. A launch reconciles the stored profiles, loads them and
 * shows the chosen one; a refresh does the same but stays with the shown profile while it is still
 * listed. Switching to a profile ends in show(), and changes of the list end in listProfiles().
 * The model may be destroyed while a coroutine is suspended, so the stores are held in local
 * copies and a QPointer is checked before members are used again.
 */
#include "UI/App/AppModel.h"

#include "Core/Rules/SourceFingerprint.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Text.h"

#include <QPointer>

#include <exception>
#include <utility>

// Looked up as translatable texts whose key is the German text itself.
QString AppModel::loadFailedMessage()
{
    return tr("Die gespeicherten Profile konnten nicht gelesen werden.");
}

QString AppModel::signOutFailedMessage()
{
    return tr("Abmelden ist fehlgeschlagen.");
}

// Starts nothing: the phase stays launching, and refresh() does nothing, until start() has run.
AppModel::AppModel(std::shared_ptr<ProfileRepository> repository, std::shared_ptr<ActiveProfileStore> activeProfile,
    std::shared_ptr<CredentialStore> credentialStore, QList<Cleanup> cleanups, QList<Cleanup> localCleanups,
    std::function<QCoro::Task<>()> prepareData, std::optional<ProfileMerging> merging,
    std::function<void(QUuid)> stopImports, QObject *parent)
    : ScreenModel(parent)
    , m_repository(std::move(repository))
    , m_activeProfile(std::move(activeProfile))
    , m_credentialStore(std::move(credentialStore))
    , m_cleanups(std::move(cleanups))
    , m_localCleanups(std::move(localCleanups))
    , m_prepareData(std::move(prepareData))
    , m_merging(std::move(merging))
    , m_stopImports(std::move(stopImports))
    , m_profileRows(std::make_unique<RowList>())
{ }

AppModel::~AppModel() = default;

void AppModel::setPhase(const Phase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void AppModel::setProfiles(const QList<Profile> &profiles)
{
    if (profiles == m_profiles)
        return;
    m_profiles = profiles;
    listProfiles();
}

// Rebuilds all rows from the list. The signal comes last, so whoever reacts to it already finds
// the new rows.
void AppModel::listProfiles()
{
    QList<RowList::Row> rows;
    rows.reserve(m_profiles.size());
    for (const Profile &profile : std::as_const(m_profiles)) {
        RowList::Row row;
        row.id = Text::uuidString(profile.id);
        row.title = profile.name;
        rows.append(std::move(row));
    }
    m_profileRows->setRows(std::move(rows));
    Q_EMIT profilesChanged();
}

QString AppModel::liveProfileID() const
{
    const std::optional<Profile> &profile = m_phase.profile();
    return profile ? Text::uuidString(profile->id) : QString();
}

// Text that is no UUID and an id that is not listed give the same result: none.
std::optional<Profile> AppModel::listedProfile(const QString &profileID) const
{
    const std::optional<QUuid> id = Text::uuidFromString(profileID);
    if (!id)
        return std::nullopt;
    for (const Profile &profile : m_profiles) {
        if (profile.id == *id)
            return profile;
    }
    return std::nullopt;
}

// There is one slot, so a new link replaces one not taken yet. The same link arriving twice
// signals once, until clearDeepLink() has emptied the slot in between.
void AppModel::setPendingDeepLink(const std::optional<Url> &link)
{
    if (link == m_pendingDeepLink)
        return;
    m_pendingDeepLink = link;
    Q_EMIT pendingDeepLinkChanged();
}

std::optional<Profile> AppModel::chosenProfile() const
{
    if (m_profiles.isEmpty())
        return std::nullopt;
    // A stored id that is no longer listed falls through to the first profile: with A and B listed
    // and C stored, A is chosen.
    if (const std::optional<QUuid> stored = m_activeProfile->activeProfileID()) {
        for (const Profile &profile : m_profiles) {
            if (profile.id == *stored)
                return profile;
        }
    }
    return m_profiles.first();
}

void AppModel::show(const Profile &profile)
{
    // Stored before the phase changes, so that whoever reacts to phaseChanged already reads the
    // new id.
    m_activeProfile->setActiveProfileID(profile.id);
    setPhase(Phase::live(profile));
}

void AppModel::showChosenProfile()
{
    if (const std::optional<Profile> chosen = chosenProfile())
        show(*chosen);
    else
        setPhase(Phase::needsLogin());
}

QCoro::Task<> AppModel::start()
{
    QPointer<AppModel> self(this);
    if (m_prepareData)
        co_await m_prepareData();
    if (!self)
        co_return;
    co_await reconcileProfiles();
    if (!self)
        co_return;

    // The local copy keeps the repository alive while the load is suspended, even if the model
    // goes in the meantime.
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    QList<Profile> loaded;
    bool readable = true;
    try {
        loaded = co_await repository->profiles();
    } catch (...) {
        // Only noted here; the phase may be set only after the check that the model still exists.
        readable = false;
    }
    if (!self)
        co_return;
    if (!readable) {
        setPhase(Phase::failed(loadFailedMessage()));
        co_return;
    }
    setProfiles(loaded);
    showChosenProfile();
}

QCoro::Task<> AppModel::refresh()
{
    // The launch reconciles and loads on its own; a refresh now would run a second reconciling
    // beside it.
    if (m_phase.phaseCase() == Phase::Case::launching)
        co_return;
    QPointer<AppModel> self(this);
    co_await reconcileProfiles();
    if (!self)
        co_return;

    const std::shared_ptr<ProfileRepository> repository = m_repository;
    QList<Profile> loaded;
    try {
        loaded = co_await repository->profiles();
    } catch (...) {
        // A failed reload leaves the list and the phase as they were, unlike in start(), which
        // shows the failure.
        co_return;
    }
    if (!self)
        co_return;
    setProfiles(loaded);

    // Without a shown profile, as on the sign-in screen, the new list is enough and the phase
    // stays.
    const std::optional<Profile> current = m_phase.profile();
    if (!current)
        co_return;
    for (const Profile &profile : std::as_const(m_profiles)) {
        if (profile.id != current->id)
            continue;
        // A new name or fingerprint from another device; the session keyed by the id goes on.
        if (profile != *current)
            setPhase(Phase::live(profile));
        co_return;
    }
    // The shown profile is gone from the store. If it was merged into another one, reconciling has
    // already moved the active id to the survivor, so the survivor is shown next.
    showChosenProfile();
}

QCoro::Task<> AppModel::reconcileProfiles()
{
    QPointer<AppModel> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    const std::shared_ptr<ActiveProfileStore> activeProfile = m_activeProfile;
    const std::shared_ptr<CredentialStore> credentials = m_credentialStore;
    const std::optional<ProfileMerging> merging = m_merging;
    const QList<Cleanup> localCleanups = m_localCleanups;

    // A profile whose credentials cannot be read is treated as one without: it keeps its gap and
    // takes no part in merging, and the launch goes on.
    const auto readableCredentials = [&](const QUuid &profileID) -> std::optional<SourceCredentials> {
        try {
            return credentials->loadCredentials(profileID);
        } catch (...) {
            return std::nullopt;
        }
    };

    try {
        const QList<Profile> stored = co_await repository->profiles();
        for (Profile profile : stored) {
            if (profile.sourceFingerprint)
                continue;
            const std::optional<SourceCredentials> found = readableCredentials(profile.id);
            if (!found)
                continue;
            // Profiles that already have a fingerprint were skipped above, so a later run works
            // only on the remaining gaps.
            profile.sourceFingerprint = SourceFingerprint::fingerprint(*found);
            co_await repository->addProfile(profile);
        }
        if (!merging)
            co_return;

        // Credentials are copied before merge() runs, because the duplicate's are deleted after
        // it. For a plan of B to A with B active, B's credentials overwrite A's, then the active
        // id moves from B to A and B's are deleted.
        const QHash<QUuid, QUuid> plan = co_await merging->planned();
        for (auto pair = plan.cbegin(); pair != plan.cend(); ++pair) {
            const QUuid &duplicate = pair.key();
            const QUuid &survivor = pair.value();
            // The survivor keeps its own credentials unless the duplicate was the profile in use
            // or the survivor has none it can read.
            if (activeProfile->activeProfileID() != duplicate && readableCredentials(survivor))
                continue;
            // Not caught one by one: a failure here or while saving ends the reconciling before
            // anything is merged, so no duplicate goes while its credentials are still needed.
            const std::optional<SourceCredentials> taken = credentials->loadCredentials(duplicate);
            if (taken)
                credentials->saveCredentials(*taken, survivor);
        }

        const QHash<QUuid, QUuid> merged = co_await merging->merge();
        for (auto pair = merged.cbegin(); pair != merged.cend(); ++pair) {
            const QUuid &removed = pair.key();
            if (activeProfile->activeProfileID() == removed)
                activeProfile->setActiveProfileID(pair.value());
            // Each failure is swallowed on its own, so one leftover does not keep the other
            // cleanups or the remaining merged profiles from their turn.
            try {
                credentials->deleteCredentials(removed);
            } catch (...) { }
            for (const Cleanup &cleanup : localCleanups) {
                try {
                    co_await cleanup(removed);
                } catch (...) { }
            }
        }
    } catch (...) {
        qCCritical(logProfiles).noquote()
            << QStringLiteral("Profile nicht abgeglichen: %1").arg(AppError::describe(std::current_exception()));
    }
}

void AppModel::activate(const Profile &profile)
{
    bool replaced = false;
    for (Profile &listed : m_profiles) {
        if (listed.id == profile.id) {
            listed = profile;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        m_profiles.append(profile);
    // The list was changed in place, past the comparison in setProfiles(), so the rows are rebuilt
    // here.
    listProfiles();
    show(profile);
}

void AppModel::selectProfile(const QUuid &profileID)
{
    for (const Profile &profile : std::as_const(m_profiles)) {
        if (profile.id == profileID) {
            show(profile);
            return;
        }
    }
}

void AppModel::selectProfile(const QString &profileID)
{
    if (const std::optional<Profile> profile = listedProfile(profileID))
        show(*profile);
}

// The list and the stored active id stay, which is how resumeActiveProfile() finds its way back.
void AppModel::requestLogin()
{
    setPhase(Phase::needsLogin());
}

void AppModel::resumeActiveProfile()
{
    if (const std::optional<Profile> chosen = chosenProfile())
        show(*chosen);
}

// Takes the profile by value: the coroutine needs its own copy, since the caller's may be gone
// after the first suspension.
QCoro::Task<> AppModel::signOut(Profile profile)
{
    QPointer<AppModel> self(this);
    const std::shared_ptr<ProfileRepository> repository = m_repository;
    const std::shared_ptr<CredentialStore> credentials = m_credentialStore;
    const QList<Cleanup> cleanups = m_cleanups;

    if (m_stopImports)
        m_stopImports(profile.id);
    bool succeeded = true;
    try {
        // One after the other, with the record last: a failure on the way leaves the profile
        // stored and listed, so sign-out can be tried again.
        for (const Cleanup &cleanup : cleanups)
            co_await cleanup(profile.id);
        credentials->deleteCredentials(profile.id);
        co_await repository->deleteProfile(profile.id);
    } catch (...) {
        succeeded = false;
    }
    if (!self)
        co_return;
    if (!succeeded) {
        setErrorMessage(signOutFailedMessage());
        co_return;
    }

    m_profiles.removeIf([&](const Profile &listed) { return listed.id == profile.id; });
    listProfiles();
    // Signing out a profile that is not shown changes only the list.
    if (!m_phase.isLive(profile.id))
        co_return;
    if (m_profiles.isEmpty()) {
        m_activeProfile->setActiveProfileID(std::nullopt);
        setPhase(Phase::needsLogin());
    } else {
        // With A, B and C listed and B shown, signing out B shows A and stores its id as active.
        show(m_profiles.first());
    }
}

void AppModel::openDeepLink(const Url &link)
{
    setPendingDeepLink(link);
}

void AppModel::signOut(const QString &profileID)
{
    if (const std::optional<Profile> profile = listedProfile(profileID))
        launch(signOut(*profile));
}

void AppModel::openDeepLink(const QString &link)
{
    if (const std::optional<Url> parsed = Url::parse(link))
        openDeepLink(*parsed);
}

void AppModel::clearDeepLink()
{
    setPendingDeepLink(std::nullopt);
}

void AppModel::retry()
{
    launch(start());
}

void AppModel::refreshProfiles()
{
    launch(refresh());
}
