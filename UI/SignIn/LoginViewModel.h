#pragma once

#include "Core/Contracts/CredentialStore.h"
#include "Core/Contracts/ProfileRepository.h"
#include "Core/Contracts/XtreamAuthenticating.h"
#include "Core/Records/Profile.h"
#include "Core/Records/ProfileKind.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Records/XtreamCredentials.h"
#include "Core/Runtime/Url.h"
#include "UI/Shared/ScreenModel.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The model behind the sign-in screen: it checks the source the user typed (a portal by signing
// in, a playlist by reading its header), finds the profile that already stands for that source or
// makes a new one, stores the credentials and then the profile, and hands the profile on. One for
// the whole run of the program.
//
// Credentials are stored before the profile, so no profile ever lacks them because of a sign-in;
// when the profile cannot be stored, the credentials of a new profile are removed again, while a
// known profile keeps the credentials that were just checked. A playlist file copied for a
// sign-in that then fails is removed again.
//
// Lives on the main thread. The only guard against overlapping attempts is the loading state.
// Failures never reach the caller: every outcome ends in state, and every message is one of the
// program's own texts (a library's error text may quote the address with the password). The
// failed state's message is errorMessage, until the next attempt or a reset.
class LoginViewModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The program makes the one sign-in model.")
    Q_PROPERTY(Mode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY serverChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString playlistURL READ playlistURL WRITE setPlaylistURL NOTIFY playlistURLChanged)
    Q_PROPERTY(QString sourceName READ sourceName WRITE setSourceName NOTIFY sourceNameChanged)
    Q_PROPERTY(StateKind stateKind READ stateKind NOTIFY stateChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    Q_PROPERTY(bool canImportFile READ canImportFile CONSTANT)
    // The titles of modes(), in their order, for the mode choice.
    Q_PROPERTY(QStringList modeTitles READ modeTitles CONSTANT)
    // Where the file chooser opens: the user's home, not the folder the program was started in.
    Q_PROPERTY(QUrl chooserFolder READ chooserFolder CONSTANT)

public:
    enum class Mode { xtream, playlist };
    Q_ENUM(Mode)
    enum class StateKind { idle, loading, succeeded, failed };
    Q_ENUM(StateKind)

    // Progress and outcome of the last attempt.
    struct State
    {
        StateKind kind = StateKind::idle;
        // The profile handed on, for succeeded.
        std::optional<Profile> profile;
        // The message shown, for failed.
        QString message;

        static State idle() { return State(); }
        static State loading() { return State { StateKind::loading, std::nullopt, QString() }; }
        static State succeeded(Profile profile)
        {
            return State { StateKind::succeeded, std::move(profile), QString() };
        }
        static State failed(QString message) { return State { StateKind::failed, std::nullopt, std::move(message) }; }

        friend bool operator==(const State &, const State &) = default;
    };

    using MakeClient = std::function<std::shared_ptr<XtreamAuthenticating>(XtreamCredentials)>;
    // Succeeds only when the address leads to a readable M3U playlist.
    using ValidatePlaylist = std::function<QCoro::Task<>(Url)>;
    // Copies a picked file into the program's own storage and gives the copy's address.
    using ImportPlaylistFile = std::function<Url(Url)>;
    using OnSignedIn = std::function<void(Profile)>;

    // In the order of modes(); shown untranslated.
    static QString rawValue(Mode mode);
    Q_INVOKABLE static QString title(LoginViewModel::Mode mode);
    static QList<Mode> modes();
    static QStringList modeTitles();
    static QUrl chooserFolder();

    static QString signInFailedMessage();
    static QString fileFailedMessage();
    static QString credentialsFailedMessage();
    static QString profileFailedMessage();

    // The trimmed text, with "http://" in front when it holds no "://", as an address; throws
    // PlaylistAddressError::invalid unless it is an http or https address with a host. The
    // address keeps its path, query and letter case.
    static Url validatedPlaylistURL(const QString &text);

    // Without importPlaylistFile the screen offers no file import.
    LoginViewModel(MakeClient makeClient, std::shared_ptr<CredentialStore> credentialStore,
        std::shared_ptr<ProfileRepository> profileRepository, ValidatePlaylist validatePlaylist,
        std::optional<ImportPlaylistFile> importPlaylistFile, OnSignedIn onSignedIn, QObject *parent = nullptr);
    ~LoginViewModel() override;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const QString &server() const { return m_server; }
    void setServer(const QString &server);
    const QString &username() const { return m_username; }
    void setUsername(const QString &username);
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    const QString &playlistURL() const { return m_playlistURL; }
    void setPlaylistURL(const QString &playlistURL);
    const QString &sourceName() const { return m_sourceName; }
    void setSourceName(const QString &sourceName);
    const State &state() const { return m_state; }
    StateKind stateKind() const { return m_state.kind; }

    // Whether the submit button may be used: not while loading, and with the fields the mode
    // needs filled in (the password is not trimmed: blanks count as a password).
    bool canSubmit() const;
    bool canImportFile() const { return m_importPlaylistFile.has_value(); }

    // Signs in with the form of the current mode; does nothing unless canSubmit.
    QCoro::Task<> signIn();
    // signIn(), from the submit button.
    Q_INVOKABLE void submit();
    // Signs in with a picked playlist file, in either mode; does nothing while loading or
    // without a file import.
    QCoro::Task<> importFile(Url picked);
    // The address a file chooser gives; text that is no address is ignored.
    Q_INVOKABLE void importFile(const QString &picked);
    // Back to the empty portal form.
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void modeChanged();
    void serverChanged();
    void usernameChanged();
    void passwordChanged();
    void playlistURLChanged();
    void sourceNameChanged();
    void stateChanged();
    void canSubmitChanged();

private:
    struct ResolvedProfile
    {
        Profile profile;
        // Made by this sign-in, not found among the stored ones.
        bool isNew = false;
    };

    void setState(const State &state);
    // Runs a change of the form or the state and tells whether canSubmit changed with it.
    template <class Change> void changingSubmit(Change change);

    QCoro::Task<> signInXtream();
    // False when the attempt ended in a failure that already set the state.
    QCoro::Task<bool> signInPlaylist(Url address, std::optional<QString> fallbackName);
    QCoro::Task<ResolvedProfile> resolveProfile(SourceCredentials credentials, QString name, ProfileKind kind);
    QCoro::Task<bool> persist(SourceCredentials credentials, ResolvedProfile resolved);
    void succeed(const Profile &profile);
    // The failure's own user message when it carries one, else the fallback.
    static QString messageFor(const std::exception_ptr &failure, const QString &fallback);
    static void removeCopy(const Url &copy);

    const MakeClient m_makeClient;
    const std::shared_ptr<CredentialStore> m_credentialStore;
    const std::shared_ptr<ProfileRepository> m_profileRepository;
    const ValidatePlaylist m_validatePlaylist;
    const std::optional<ImportPlaylistFile> m_importPlaylistFile;
    const OnSignedIn m_onSignedIn;

    Mode m_mode = Mode::xtream;
    QString m_server;
    QString m_username;
    QString m_password;
    QString m_playlistURL;
    QString m_sourceName;
    State m_state;
};
