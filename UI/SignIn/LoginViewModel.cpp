/*
 * Runs a sign-in from the form or from a picked file to a stored profile. signIn() and
 * importFile() set the loading state and pass through signInXtream() or signInPlaylist(), which
 * check the source and then use resolveProfile(), persist() and succeed(). Errors from checking
 * travel up as exceptions to those two entry points, which turn them into the failed state;
 * persist() sets that state itself and returns false. The model can go away during a wait, so code
 * that uses members afterwards goes through a QPointer first.
 */
#include "UI/SignIn/LoginViewModel.h"

#include "Core/Rules/SourceFingerprint.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Text.h"
#include "Network/Xtream/XtreamServerURL.h"
#include "UI/SignIn/PlaylistAddressError.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>

QString LoginViewModel::rawValue(Mode mode)
{
    switch (mode) {
    case Mode::xtream:
        return QStringLiteral("xtream");
    case Mode::playlist:
        return QStringLiteral("playlist");
    }
    // Reached only by a value outside the enum.
    return QString();
}

QUrl LoginViewModel::chooserFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

QString LoginViewModel::title(LoginViewModel::Mode mode)
{
    switch (mode) {
    case Mode::xtream:
        return QStringLiteral("Xtream");
    case Mode::playlist:
        return QStringLiteral("M3U-Playlist");
    }
    return QString();
}

QList<LoginViewModel::Mode> LoginViewModel::modes()
{
    return { Mode::xtream, Mode::playlist };
}

QStringList LoginViewModel::modeTitles()
{
    QStringList titles;
    for (const Mode mode : modes())
        titles.append(title(mode));
    return titles;
}

// Looked up as translatable texts whose key is the German text itself, when the failure happens.
QString LoginViewModel::signInFailedMessage()
{
    return tr("Anmeldung fehlgeschlagen.");
}

QString LoginViewModel::fileFailedMessage()
{
    return tr("Die Datei konnte nicht gelesen werden.");
}

QString LoginViewModel::credentialsFailedMessage()
{
    return tr("Die Zugangsdaten konnten nicht sicher gespeichert werden.");
}

QString LoginViewModel::profileFailedMessage()
{
    return tr("Das Profil konnte nicht gespeichert werden.");
}

Url LoginViewModel::validatedPlaylistURL(const QString &text)
{
    QString trimmed = Text::trimmedWhitespaceAndNewlines(text);
    if (!trimmed.contains(QStringLiteral("://")))
        trimmed.prepend(QStringLiteral("http://"));
    const std::optional<Url> url = Url::parse(trimmed);
    if (!url)
        throw PlaylistAddressError::invalid();
    // Lower case serves the comparison only; the address returned is the one parsed. A missing
    // scheme becomes an empty text and is refused too.
    const QString scheme = url->scheme().value_or(QString()).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        throw PlaylistAddressError::invalid();
    if (url->host().value_or(QString()).isEmpty())
        throw PlaylistAddressError::invalid();
    return *url;
}

LoginViewModel::LoginViewModel(MakeClient makeClient, std::shared_ptr<CredentialStore> credentialStore,
    std::shared_ptr<ProfileRepository> profileRepository, ValidatePlaylist validatePlaylist,
    std::optional<ImportPlaylistFile> importPlaylistFile, OnSignedIn onSignedIn, QObject *parent)
    : ScreenModel(parent)
    , m_makeClient(std::move(makeClient))
    , m_credentialStore(std::move(credentialStore))
    , m_profileRepository(std::move(profileRepository))
    , m_validatePlaylist(std::move(validatePlaylist))
    , m_importPlaylistFile(std::move(importPlaylistFile))
    , m_onSignedIn(std::move(onSignedIn))
{ }

LoginViewModel::~LoginViewModel() = default;

// canSubmit is computed, not stored, so it is compared before and after the change. With server
// and password filled in, the first letter of the user name turns it from false to true and
// signals; the second letter does not.
template <class Change> void LoginViewModel::changingSubmit(Change change)
{
    const bool before = canSubmit();
    change();
    if (canSubmit() != before)
        Q_EMIT canSubmitChanged();
}

void LoginViewModel::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    changingSubmit([&] { m_mode = mode; });
    Q_EMIT modeChanged();
}

void LoginViewModel::setServer(const QString &server)
{
    if (server == m_server)
        return;
    changingSubmit([&] { m_server = server; });
    Q_EMIT serverChanged();
}

void LoginViewModel::setUsername(const QString &username)
{
    if (username == m_username)
        return;
    changingSubmit([&] { m_username = username; });
    Q_EMIT usernameChanged();
}

void LoginViewModel::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    changingSubmit([&] { m_password = password; });
    Q_EMIT passwordChanged();
}

void LoginViewModel::setPlaylistURL(const QString &playlistURL)
{
    if (playlistURL == m_playlistURL)
        return;
    changingSubmit([&] { m_playlistURL = playlistURL; });
    Q_EMIT playlistURLChanged();
}

void LoginViewModel::setSourceName(const QString &sourceName)
{
    if (sourceName == m_sourceName)
        return;
    // Set without changingSubmit, because canSubmit does not read the name.
    m_sourceName = sourceName;
    Q_EMIT sourceNameChanged();
}

void LoginViewModel::setState(const State &state)
{
    if (state == m_state)
        return;
    changingSubmit([&] { m_state = state; });
    Q_EMIT stateChanged();
    // Any state but failed passes an empty text, which is how the loading state of a new attempt
    // drops the earlier message.
    setErrorMessage(m_state.kind == StateKind::failed ? m_state.message : QString());
}

void LoginViewModel::submit()
{
    // signIn() tests canSubmit itself, so a second press while loading ends at once.
    launch(signIn());
}

void LoginViewModel::importFile(const QString &picked)
{
    // Hands over to the overload that takes a Url, which does the work.
    if (const std::optional<Url> address = Url::parse(picked))
        launch(importFile(*address));
}

bool LoginViewModel::canSubmit() const
{
    if (m_state.kind == StateKind::loading)
        return false;
    switch (m_mode) {
    case Mode::playlist:
        return !Text::trimmedWhitespaceAndNewlines(m_playlistURL).isEmpty();
    case Mode::xtream:
        return !Text::trimmedWhitespaceAndNewlines(m_server).isEmpty()
            && !Text::trimmedWhitespaceAndNewlines(m_username).isEmpty() && !m_password.isEmpty();
    }
    return false;
}

void LoginViewModel::reset()
{
    setMode(Mode::xtream);
    setServer(QString());
    setUsername(QString());
    setPassword(QString());
    setPlaylistURL(QString());
    setSourceName(QString());
    setState(State::idle());
}

// Rethrows the stored exception to get its type back. The pointer must not be null, which both
// callers test first.
QString LoginViewModel::messageFor(const std::exception_ptr &failure, const QString &fallback)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        // An error without a text of its own answers the generic one; the fallback says more.
        const QString message = error.userMessage();
        if (message != AppError::genericMessage())
            return message;
    } catch (...) { }
    return fallback;
}

QCoro::Task<> LoginViewModel::signIn()
{
    if (!canSubmit())
        co_return;
    QPointer<LoginViewModel> self(this);
    // Set before the first wait, so no other attempt can pass the canSubmit test in between.
    setState(State::loading());
    std::exception_ptr failure;
    try {
        if (m_mode == Mode::xtream) {
            co_await signInXtream();
        } else {
            // Inside the try, because a bad address throws and should end in the failed state like
            // any other error.
            const Url address = validatedPlaylistURL(m_playlistURL);
            co_await signInPlaylist(address, std::nullopt);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Without an exception there is nothing left to do: the steps below have already set succeeded
    // or, in persist(), failed.
    if (failure && self)
        self->setState(State::failed(messageFor(failure, signInFailedMessage())));
}

QCoro::Task<> LoginViewModel::signInXtream()
{
    QPointer<LoginViewModel> self(this);
    // The form is read in full before the first wait, so the credentials stored later are the ones
    // that were checked, even if the user edits the fields meanwhile.
    const Url server = XtreamServerURL::normalize(m_server);
    XtreamCredentials credentials;
    credentials.serverURL = server;
    credentials.username = Text::trimmedWhitespaceAndNewlines(m_username);
    credentials.password = m_password;
    const std::shared_ptr<XtreamAuthenticating> client = m_makeClient(credentials);
    co_await client->authenticate();
    if (!self)
        co_return;

    const QString host = server.host().value_or(QString());
    // Names a new profile only; a profile found by resolveProfile() keeps its own name.
    const QString name = host.isEmpty() ? QStringLiteral("Xtream") : host;
    const SourceCredentials source = SourceCredentials::xtream(credentials);
    const ResolvedProfile resolved = co_await resolveProfile(source, name, ProfileKind::xtream);
    if (!self)
        co_return;
    const bool stored = co_await persist(source, resolved);
    if (!self || !stored)
        co_return;
    // Cleared only after both stores succeeded, so a failed attempt leaves the password for
    // another try. The state is still loading here, so canSubmit stays false and sends no signal.
    setPassword(QString());
    succeed(resolved.profile);
}

// The parameters are taken by value: they then live in the coroutine's frame and stay valid across
// its waits.
QCoro::Task<bool> LoginViewModel::signInPlaylist(Url address, std::optional<QString> fallbackName)
{
    QPointer<LoginViewModel> self(this);
    co_await m_validatePlaylist(address);
    if (!self)
        co_return false;

    // Read only now: the user may have typed a name while the playlist was checked.
    QString name = Text::trimmedWhitespaceAndNewlines(m_sourceName);
    // A typed name wins, then the fallback, then the host, then a fixed word. A file news.m3u with
    // no typed name becomes "news", while a typed address is named after its host.
    if (name.isEmpty()) {
        const QString host = address.host().value_or(QString());
        if (fallbackName)
            name = *fallbackName;
        else if (!host.isEmpty())
            name = host;
        else
            name = QStringLiteral("Playlist");
    }
    const SourceCredentials source = SourceCredentials::m3uURL(address);
    const ResolvedProfile resolved = co_await resolveProfile(source, name, ProfileKind::m3u);
    if (!self)
        co_return false;
    const bool stored = co_await persist(source, resolved);
    if (!self || !stored)
        co_return false;
    succeed(resolved.profile);
    co_return true;
}

QCoro::Task<LoginViewModel::ResolvedProfile> LoginViewModel::resolveProfile(
    SourceCredentials credentials, QString name, ProfileKind kind)
{
    const QString fingerprint = SourceFingerprint::fingerprint(credentials);
    // The local pointer keeps the repository alive during the wait. Nothing after it touches a
    // member, so this coroutine needs no check of self.
    const std::shared_ptr<ProfileRepository> repository = m_profileRepository;
    QList<Profile> profiles;
    try {
        profiles = co_await repository->profiles();
    } catch (...) {
        // Without the list the source counts as new; a duplicate is merged at the next launch.
        profiles.clear();
    }
    for (const Profile &profile : std::as_const(profiles)) {
        // A match returns the stored profile with its id, so persist() saves the new credentials
        // under that same id. The kind has to agree as well as the fingerprint.
        if (profile.sourceFingerprint == fingerprint && profile.kind == kind)
            co_return ResolvedProfile { profile, false };
    }
    Profile created;
    created.id = QUuid::createUuid();
    created.name = std::move(name);
    created.kind = kind;
    created.sourceFingerprint = fingerprint;
    co_return ResolvedProfile { created, true };
}

QCoro::Task<bool> LoginViewModel::persist(SourceCredentials credentials, ResolvedProfile resolved)
{
    QPointer<LoginViewModel> self(this);
    const std::shared_ptr<CredentialStore> credentialStore = m_credentialStore;
    const std::shared_ptr<ProfileRepository> repository = m_profileRepository;
    try {
        // Runs before any wait, so the handler below can still use the model directly.
        credentialStore->saveCredentials(credentials, resolved.profile.id);
    } catch (...) {
        setState(State::failed(credentialsFailedMessage()));
        co_return false;
    }

    bool stored = true;
    try {
        // Called for a known profile too, with the record as it was read.
        co_await repository->addProfile(resolved.profile);
    } catch (...) {
        stored = false;
    }
    if (stored)
        co_return true;

    // A known profile keeps the credentials just checked: taking them away would leave it with
    // none, and restoring the earlier ones would bring back what the user has just replaced.
    if (resolved.isNew) {
        // A failed removal is only logged; the user still sees that the profile could not be
        // stored.
        try {
            credentialStore->deleteCredentials(resolved.profile.id);
        } catch (...) {
            qCWarning(logProfiles).noquote() << QStringLiteral("Zugangsdaten nicht zurückgenommen: %1")
                                                    .arg(AppError::describe(std::current_exception()));
        }
    }
    if (self)
        self->setState(State::failed(profileFailedMessage()));
    co_return false;
}

void LoginViewModel::succeed(const Profile &profile)
{
    // The state comes first, so the callback already finds the model in succeeded.
    setState(State::succeeded(profile));
    if (m_onSignedIn)
        m_onSignedIn(profile);
}

QCoro::Task<> LoginViewModel::importFile(Url picked)
{
    // Tested here instead of through canSubmit(), because a picked file needs none of the form's
    // fields.
    if (m_state.kind == StateKind::loading || !m_importPlaylistFile)
        co_return;
    QPointer<LoginViewModel> self(this);
    setState(State::loading());
    // Declared outside the try, so that the copy can still be removed when the sign-in throws.
    std::optional<Url> copy;
    bool signedIn = false;
    std::exception_ptr failure;
    try {
        copy = (*m_importPlaylistFile)(picked);
        QString fallbackName = picked.lastPathComponent();
        const qsizetype dot = fallbackName.lastIndexOf(u'.');
        // "list.de.m3u" becomes "list.de". A name without a dot gives -1 and one whose only dot is
        // in front gives 0; both stay whole instead of being cut wrongly or to nothing.
        if (dot > 0)
            fallbackName.truncate(dot);
        signedIn = co_await signInPlaylist(*copy, fallbackName);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // An exception is reported here. A plain false means persist() has already set its own
    // message, so only the copy is left to remove. After a success the copy stays, since the
    // stored credentials hold its address.
    if (failure)
        self->setState(State::failed(messageFor(failure, fileFailedMessage())));
    // No profile refers to the copy of a failed sign-in.
    if (!signedIn && copy)
        removeCopy(*copy);
}

void LoginViewModel::removeCopy(const Url &copy)
{
    if (!copy.isLocalFile())
        return;
    QFile file(copy.toLocalFile());
    // A file that is already gone counts as removed; the log line leaves out the path.
    if (file.exists() && !file.remove())
        qCWarning(logProfiles).noquote() << QStringLiteral("Playlist-Kopie nicht entfernt.");
}
