/*
 * Drives a sign-in view model through its portal form, its playlist form and its file import, then
 * checks the reported state, the form fields and what both stores hold. For each case init builds
 * a new server, stores and model, and cleanup takes them down again. A case types into the form
 * with one of the fill helpers and runs signIn or importFile to its end with awaitTask. Results
 * are then read from the stores behind the switchable wrappers, so a check still works while a
 * failure is switched on. Profiles reported by the model's success callback collect in m_signedIn,
 * which tells a finished sign-in from a merely stored one.
 */
#include "UI/SignIn/LoginViewModel.h"

#include "Core/Rules/SourceFingerprint.h"
#include "Data/Keychain/KeychainCredentialStore.h"
#include "Data/Keychain/KeychainError.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Network/Http/URLSessionHTTPClient.h"
#include "Network/M3U/M3UPlaylistError.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Network/Xtream/XtreamClient.h"
#include "Network/Xtream/XtreamError.h"
#include "UI/SignIn/PlaylistAddressError.h"
#include "UI/SignIn/PlaylistFileImport.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeXtreamAuthenticator.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/NetworkTestSupport.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/TaskWaiting.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include <memory>

// Runs against a portal and playlists on a loopback server, the Secret Service of the test
// session (a service name of the test's own) and a user-data store in a temporary folder. The
// stores are wrapped only to make them fail where a case needs that.

namespace {

// Shared by all cases and kept outside the temporary folder, so entries last beyond a case unless
// they are deleted one by one, as cleanup does.
const QString kCredentialService = QStringLiteral("ch.zuvo.ondivo.test.signin");
const QString kPassword = QStringLiteral("geheim");
// The valid playlist of these tests, served at /list.m3u and written to disk for imports. The
// refused texts "Hallo Welt" and "Einkaufen" have no #EXTM3U line.
const QByteArray kPlaylist = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Eins\nhttp://127.0.0.1/1.ts\n";

using Response = LoopbackHttpServer::Response;

// Builds a portal's JSON answer around the given user and status. "auth" is 1 even for an expired
// account, so only the status text tells the two outcomes apart.
Response loginAnswer(const QString &user, const QString &status)
{
    QJsonObject info { { QStringLiteral("username"), user }, { QStringLiteral("auth"), 1 },
        { QStringLiteral("status"), status }, { QStringLiteral("exp_date"), QStringLiteral("1797326326") },
        { QStringLiteral("max_connections"), QStringLiteral("1") } };
    QJsonObject answer { { QStringLiteral("user_info"), info },
        { QStringLiteral("server_info"),
            QJsonObject { { QStringLiteral("timezone"), QStringLiteral("Europe/Zurich") } } } };
    return Response { 200, {}, { { "Content-Type", "application/json" } }, QJsonDocument(answer).toJson() };
}

// The portal: "geheim", "neu" and a password of blanks sign in; "abgelaufen" finds an expired
// account, "verboten" is refused with 403 and anything else with 401.
Response portal(const LoopbackHttpServer::Request &request)
{
    // The outcome depends on the password alone; the user name is merely echoed. FullyDecoded
    // undoes all percent-encoding, so three blanks sent as %20%20%20 compare equal to the literal
    // below.
    const QUrlQuery query(request.query);
    const QString user = query.queryItemValue(QStringLiteral("username"), QUrl::FullyDecoded);
    const QString password = query.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded);
    if (password == kPassword || password == QLatin1String("neu") || password == QLatin1String("   "))
        return loginAnswer(user, QStringLiteral("Active"));
    if (password == QLatin1String("abgelaufen"))
        return loginAnswer(user, QStringLiteral("Expired"));
    return Response { password == QLatin1String("verboten") ? 403 : 401 };
}

// Passes every call on to a real keychain store unless the matching switch is on. The wrapped
// store is public so that checks can go around the switches.
class SwitchableCredentialStore : public CredentialStore
{
public:
    KeychainCredentialStore keychain { kCredentialService };
    bool failSave = false;
    bool failDelete = false;
    QUuid lastSaved;

    void saveCredentials(SourceCredentials credentials, QUuid profileID) override
    {
        // Noted before the switch is looked at and kept after the save. When the profile itself is
        // never stored, this is the only way for a test to learn the id its credentials were saved
        // under.
        lastSaved = profileID;
        // Throws before the keychain is touched, so a failed save leaves no entry behind.
        if (failSave)
            throw KeychainError::unexpectedStatus(2);
        keychain.saveCredentials(std::move(credentials), profileID);
    }
    std::optional<SourceCredentials> loadCredentials(QUuid profileID) override
    {
        return keychain.loadCredentials(profileID);
    }
    void deleteCredentials(QUuid profileID) override
    {
        // A failed removal leaves the entry in the keychain, so whoever turns this switch on must
        // turn it off before tidying up.
        if (failDelete)
            throw KeychainError::unexpectedStatus(2);
        keychain.deleteCredentials(profileID);
    }
};

// Passes calls on to the real store in the temporary folder, with switches for the two operations
// whose failure the cases examine: listing and adding.
class SwitchableProfileRepository : public ProfileRepository
{
public:
    explicit SwitchableProfileRepository(PersistedProfileRepository store)
        : stored(std::move(store))
    { }

    PersistedProfileRepository stored;
    bool failList = false;
    bool failAdd = false;
    // Counts attempts, not successes, because it goes up before failAdd is looked at. Zero
    // therefore proves that the model never got as far as storing a profile.
    int adds = 0;

    // Not a coroutine: it hands on the store's own task. With failList on, the exception leaves
    // the call itself, before there is a task to await. addProfile behaves the same way.
    QCoro::Task<QList<Profile>> profiles() override
    {
        if (failList)
            throw FakeError(QStringLiteral("Speicher gesperrt"));
        return stored.profiles();
    }
    QCoro::Task<> addProfile(Profile profile) override
    {
        ++adds;
        if (failAdd)
            throw FakeError(QStringLiteral("Speicher gesperrt"));
        return stored.addProfile(std::move(profile));
    }
    QCoro::Task<> deleteProfile(QUuid profileID) override { return stored.deleteProfile(profileID); }
    QCoro::Task<std::optional<LiveResumeState>> liveResumeState(QUuid profileID) override
    {
        return stored.liveResumeState(profileID);
    }
    QCoro::Task<> saveLiveResumeState(std::optional<LiveResumeState> state, QUuid profileID) override
    {
        return stored.saveLiveResumeState(std::move(state), profileID);
    }
};

// A portal whose answer waits until the test moves the gate's clock.
class WaitingAuthenticator : public XtreamAuthenticating
{
public:
    explicit WaitingAuthenticator(std::shared_ptr<ManualClock> gate)
        : m_gate(std::move(gate))
    { }

    QCoro::Task<XtreamAccountInfo> authenticate() const override
    {
        // Suspends until the test calls advance(1) on the same clock, which keeps a sign-in in its
        // loading state for as long as a case needs.
        co_await m_gate->sleep(1);
        // An empty account info is enough here: the case that uses this portal expects the sign-in
        // to succeed once the gate opens.
        co_return XtreamAccountInfo();
    }

private:
    std::shared_ptr<ManualClock> m_gate;
};

// Gives the model nothing but completion or an exception. The address is taken by value so that it
// lives in the coroutine's own frame while the read is suspended.
QCoro::Task<> readPlaylistHeader(Url address)
{
    co_await M3UPlaylistSource::readHeader(std::move(address));
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, and for slots with a _data function
// around each row, so rows do not see each other's stores. The helpers above the slots section are
// not run as tests.
class LoginViewModelTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    // Owned by this object as its parent, but deleted by hand in cleanup; otherwise the servers of
    // all cases would pile up until the test object goes.
    LoopbackHttpServer *m_server = nullptr;
    std::shared_ptr<SwitchableCredentialStore> m_credentials;
    std::shared_ptr<SwitchableProfileRepository> m_profiles;
    // Shared with every waiting portal client, so advancing it here releases the sign-in that is
    // held there.
    std::shared_ptr<ManualClock> m_gate;
    // Read when a portal client is made, not when the model is, so a case can still set it after
    // init has built the model.
    bool m_waitForPortal = false;
    // The credentials each portal client was made for.
    QList<XtreamCredentials> m_clientsMade;
    // Gets one entry for each call of the success callback. Signing in twice to the same profile
    // therefore lists it twice.
    QList<Profile> m_signedIn;
    std::unique_ptr<LoginViewModel> m_model;

    QString playlistFolder() const { return m_folder->filePath(PlaylistFileImport::folderName()); }

    std::unique_ptr<LoginViewModel> makeModel(bool withImport = true)
    {
        // Left empty, this tells the model that there is no file import, and canImportFile is then
        // false.
        std::optional<LoginViewModel::ImportPlaylistFile> copyFile;
        if (withImport) {
            // Captured by value, so the copy function does not depend on m_folder when it runs.
            const QString folder = playlistFolder();
            copyFile = [folder](Url picked) { return PlaylistFileImport::copy(picked, folder); };
        }
        return std::make_unique<LoginViewModel>(
            [this](XtreamCredentials credentials) -> std::shared_ptr<XtreamAuthenticating> {
                // Noted before a client is chosen, so fake and waiting portals are recorded as
                // well as real ones.
                m_clientsMade.append(credentials);
                // This one host gets a fake in place of a network client, which lets a case use a
                // real-looking name with a port. The comparison needs the host in lower case, and
                // the model delivers it so even when it is typed with capitals.
                if (credentials.serverURL.host() == QLatin1String("portal.example.test"))
                    return std::make_shared<FakeXtreamAuthenticator>();
                if (m_waitForPortal)
                    return std::make_shared<WaitingAuthenticator>(m_gate);
                return std::make_shared<XtreamClient>(credentials, std::make_shared<URLSessionHTTPClient>(20));
            },
            m_credentials, m_profiles, &readPlaylistHeader, copyFile,
            [this](Profile profile) { m_signedIn.append(profile); });
    }

    // Reads the inner store and so works even while failList is on.
    QList<Profile> storedProfiles() { return awaitTask(m_profiles->stored.profiles()); }

    // Goes straight to the keychain, past the wrapper. The result is empty when the profile has no
    // entry.
    std::optional<SourceCredentials> storedCredentials(QUuid id) { return m_credentials->keychain.loadCredentials(id); }

    void fillPortal(const QString &user, const QString &password, const QString &server = QString())
    {
        m_model->setMode(LoginViewModel::Mode::xtream);
        // Only a null server stands for the test's own one. An empty but non-null string is typed
        // into the form as it is.
        m_model->setServer(server.isNull() ? m_server->address() : server);
        m_model->setUsername(user);
        m_model->setPassword(password);
    }

    // Without a name the field is emptied, and the profile is then named after the host of the
    // address.
    void fillPlaylist(const QString &address, const QString &name = QString())
    {
        m_model->setMode(LoginViewModel::Mode::playlist);
        m_model->setPlaylistURL(address);
        m_model->setSourceName(name);
    }

    // Returns a null string on failure, because QVERIFY can't be used in a function that returns a
    // value. The file is closed when the function returns, so its content is complete before an
    // import reads it.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_folder->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // A playlist folder that was never created gives an empty list too, so this also serves cases
    // in which no copy was started.
    QStringList copies() const { return QDir(playlistFolder()).entryList(QDir::Files); }

    // A failing check returns from this helper only. The calling test is marked as failed but goes
    // on with its next line.
    void verifyFailedWithNothingStored(const QString &message)
    {
        QCOMPARE(m_model->state(), LoginViewModel::State::failed(message));
        QVERIFY(m_signedIn.isEmpty());
        QVERIFY(storedProfiles().isEmpty());
    }

private Q_SLOTS:
    void initTestCase() { ONDIVO_REQUIRE_SECRET_SERVICE(); }

    void init()
    {
        // Holds the user-data store, the files written by a test and the playlist copies, so that
        // removing it clears all three.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        m_server = new LoopbackHttpServer(this);
        QVERIFY(m_server->listen());
        m_server->route(QStringLiteral("/player_api.php"), &portal);
        m_server->route(QStringLiteral("/list.m3u"), Response { 200, {}, {}, kPlaylist });
        m_server->route(QStringLiteral("/text.txt"), Response { 200, {}, {}, "Hallo Welt\n" });
        m_credentials = std::make_shared<SwitchableCredentialStore>();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folder->path();
        m_profiles = std::make_shared<SwitchableProfileRepository>(PersistedProfileRepository::open(configuration));
        m_gate = std::make_shared<ManualClock>();
        m_waitForPortal = false;
        m_clientsMade.clear();
        m_signedIn.clear();
        // Comes last because makeModel hands over the stores and the playlist folder set up above.
        m_model = makeModel();
    }

    void cleanup()
    {
        // The model goes first because it shares ownership of both stores; while it lives,
        // resetting the pointers below would not release them.
        m_model.reset();
        // With the switch still on, the deletions below would throw and leave entries in the
        // session's keychain.
        m_credentials->failDelete = false;
        m_profiles->failList = false;
        // Must run while the profile store is still there, since its profiles supply the ids under
        // which credentials were saved.
        for (const Profile &profile : storedProfiles())
            m_credentials->deleteCredentials(profile.id);
        // Covers profiles that were reported but are missing from the store. Most ids occur in
        // both lists and are deleted twice, so deleting an entry that is already gone has to be
        // harmless.
        for (const Profile &profile : std::as_const(m_signedIn))
            m_credentials->deleteCredentials(profile.id);
        // Both stores are let go before the folder is removed, so no store is still open on files
        // that are about to disappear.
        m_profiles.reset();
        m_credentials.reset();
        delete m_server;
        m_server = nullptr;
        m_folder.reset();
    }

    // Blanks count as a password but not as a user, server or playlist address. Two rows also fill
    // in the other form, "no password" with a playlist and "playlist of blanks" with a complete
    // portal, to show that only the fields of the current mode matter.
    void canSubmit_data()
    {
        QTest::addColumn<LoginViewModel::Mode>("mode");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<bool>("canSubmit");
        const auto xtream = LoginViewModel::Mode::xtream;
        const auto playlist = LoginViewModel::Mode::playlist;
        // The plain literals fit the QString columns because QTestData converts them from UTF-8,
        // which the umlauts in later tables rely on.
        QTest::newRow("portal complete") << xtream << "h"
                                         << "u"
                                         << "p"
                                         << "" << true;
        QTest::newRow("password of blanks") << xtream << "h"
                                            << "u"
                                            << "   "
                                            << "" << true;
        QTest::newRow("no password") << xtream << "h"
                                     << "u"
                                     << ""
                                     << "x" << false;
        QTest::newRow("user of blanks") << xtream << "h"
                                        << " \n"
                                        << "p"
                                        << "" << false;
        QTest::newRow("server of blanks") << xtream << "\t "
                                          << "u"
                                          << "p"
                                          << "" << false;
        QTest::newRow("playlist typed") << playlist << ""
                                        << ""
                                        << ""
                                        << " a " << true;
        QTest::newRow("playlist of blanks") << playlist << "h"
                                            << "u"
                                            << "p"
                                            << " \r\n"
                                            << false;
    }

    void canSubmit()
    {
        QFETCH(LoginViewModel::Mode, mode);
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, playlist);
        QFETCH(bool, canSubmit);
        m_model->setMode(mode);
        m_model->setServer(server);
        m_model->setUsername(user);
        m_model->setPassword(password);
        m_model->setPlaylistURL(playlist);
        QCOMPARE(m_model->canSubmit(), canSubmit);
    }

    // An empty address column marks input that must be refused; otherwise the column holds the
    // exact text expected back.
    void playlistAddressCheck_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("address");
        QTest::newRow("no scheme") << "example.com/liste.m3u"
                                   << "http://example.com/liste.m3u";
        // Only the blanks around the address go. Scheme, host and path keep their capitals, unlike
        // a portal address, which is stored in lower case and cut down to scheme, host and port.
        QTest::newRow("kept as typed") << " \nHTTPS://Example.COM:8080/A/Liste.m3u?Typ=m3u_plus \t"
                                       << "HTTPS://Example.COM:8080/A/Liste.m3u?Typ=m3u_plus";
        QTest::newRow("other scheme") << "ftp://example.com/liste.m3u"
                                      << "";
        QTest::newRow("local file") << "file:///tmp/liste.m3u"
                                    << "";
        QTest::newRow("no host") << "http:///liste.m3u"
                                 << "";
        QTest::newRow("scheme only") << "http://"
                                     << "";
        QTest::newRow("no scheme before the separator") << "://example.com/liste.m3u"
                                                        << "";
        QTest::newRow("control character") << "example.com/\x01"
                                           << "";
    }

    // Checks both directions. If an address that should be refused is accepted, its text is
    // compared with an empty string and fails; if a good one is refused, the catch block fails.
    void playlistAddressCheck()
    {
        QFETCH(QString, typed);
        QFETCH(QString, address);
        try {
            const Url url = LoginViewModel::validatedPlaylistURL(typed);
            QCOMPARE(url.text(), address);
        } catch (const PlaylistAddressError &error) {
            QVERIFY2(address.isEmpty(), "refused a valid address");
            QCOMPARE(error.userMessage(), QStringLiteral("Die Playlist-Adresse ist ungültig."));
        }
    }

    void portalSignInStoresCredentialsAndProfile()
    {
        QSignalSpy password(m_model.get(), &LoginViewModel::passwordChanged);
        const QString typedServer = QStringLiteral(" HTTP://127.0.0.1:%1/portal/index.php?x=1 ").arg(m_server->port());
        fillPortal(QStringLiteral("  anna "), QStringLiteral("   "), typedServer);
        awaitTask(m_model->signIn());

        const QList<Profile> profiles = storedProfiles();
        QCOMPARE(profiles.size(), 1);
        const Profile profile = profiles.first();
        QCOMPARE(profile.name, QStringLiteral("127.0.0.1"));
        QCOMPARE(profile.kind, ProfileKind(ProfileKind::xtream));
        const SourceCredentials expected = SourceCredentials::xtream(
            XtreamCredentials { *Url::parse(QStringLiteral("http://127.0.0.1:%1").arg(m_server->port())),
                QStringLiteral("anna"), QStringLiteral("   ") });
        // The fingerprint must come from the tidied credentials, not from the typed text, or
        // another spelling of the same server would not lead back to this profile.
        QCOMPARE(profile.sourceFingerprint, std::optional<QString>(SourceFingerprint::fingerprint(expected)));
        QCOMPARE(storedCredentials(profile.id), std::optional<SourceCredentials>(expected));
        QCOMPARE(m_model->state(), LoginViewModel::State::succeeded(profile));
        QCOMPARE(m_signedIn, QList<Profile> { profile });
        QCOMPARE(m_model->password(), QString());
        // One change comes from fillPortal typing the password and one from the model emptying it
        // after success. The spy has to exist before the form is filled for the first to count.
        QCOMPARE(password.count(), 2);
        QCOMPARE(m_model->server(), typedServer);
        QCOMPARE(m_model->username(), QStringLiteral("  anna "));
    }

    // The port, path and capitals typed here must not show in the profile's name, though the port
    // has to stay in the address the client is made for.
    void aPortalIsNamedAfterItsHostAlone()
    {
        fillPortal(QStringLiteral("anna"), kPassword, QStringLiteral("Portal.EXAMPLE.test:8080/c/index.php?a=b"));
        awaitTask(m_model->signIn());
        QCOMPARE(m_clientsMade.size(), 1);
        QCOMPARE(m_clientsMade.first().serverURL.text(), QStringLiteral("http://portal.example.test:8080"));
        // value(0) gives a default profile for an empty list, so a failed sign-in shows up as a
        // wrong name and not as a crash.
        QCOMPARE(storedProfiles().value(0).name, QStringLiteral("portal.example.test"));
    }

    void portalFailures_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        // Data functions run before init, when this case has no server yet. The placeholder
        // therefore stays in the row and the test fills in the port.
        const QString here = QStringLiteral("127.0.0.1:%1");
        QTest::newRow("401") << here << "falsch"
                             << "Benutzername oder Passwort sind falsch.";
        QTest::newRow("403") << here << "verboten"
                             << "Benutzername oder Passwort sind falsch.";
        // The portal accepts this login, so the refusal rests on the account status, whose text is
        // passed on into the message.
        QTest::newRow("expired") << here << "abgelaufen"
                                 << "Das Konto ist nicht aktiv (Status: Expired).";
        // The closed port is filled in here already, so no placeholder is left and the test uses
        // the address unchanged.
        QTest::newRow("unreachable") << QStringLiteral("127.0.0.1:%1").arg(NetworkTestSupport::closedPort())
                                     << kPassword << "Der Server ist nicht erreichbar.";
        QTest::newRow("no server address") << "ftp://127.0.0.1" << kPassword << "Die Server-Adresse ist ungültig.";
    }

    void portalFailures()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, message);
        // Has to be a named object that exists before the attempt, so that messages written during
        // the sign-in are caught.
        const QtMessageRecorder recorder;
        fillPortal(QStringLiteral("anna"), password, server.contains(u'%') ? server.arg(m_server->port()) : server);
        awaitTask(m_model->signIn());
        verifyFailedWithNothingStored(message);
        // A failed attempt leaves the form as typed.
        QCOMPARE(m_model->password(), password);
        // The portal receives the password in the query of the address, so a log line quoting the
        // full request would give it away. This holds for each kind of failure in the table.
        QVERIFY(!recorder.messages().join(u'\n').contains(password));
    }

    // The second attempt differs in the case of the user name, in the password and in the path,
    // and must still find the first profile. Its credentials are then overwritten, including the
    // new spelling of the name.
    void signingInAgainKeepsTheProfileAndReplacesItsCredentials()
    {
        fillPortal(QStringLiteral("anna"), kPassword);
        awaitTask(m_model->signIn());
        const Profile first = storedProfiles().value(0);

        fillPortal(QStringLiteral("ANNA"), QStringLiteral("neu"),
            QStringLiteral("http://127.0.0.1:%1/other").arg(m_server->port()));
        awaitTask(m_model->signIn());
        QCOMPARE(storedProfiles(), QList<Profile> { first });
        // The extra parentheses are needed because the macro would otherwise split its arguments
        // at the comma inside the braces.
        QCOMPARE(m_signedIn, (QList<Profile> { first, first }));
        QCOMPARE(storedCredentials(first.id)->xtreamCredentials()->password, QStringLiteral("neu"));
        QCOMPARE(storedCredentials(first.id)->xtreamCredentials()->username, QStringLiteral("ANNA"));
    }

    // When the list can't be read, the model can't look for a known profile. It goes on with a new
    // one instead of failing, so the same account ends up stored twice.
    void anUnreadableProfileListMakesANewProfile()
    {
        fillPortal(QStringLiteral("anna"), kPassword);
        awaitTask(m_model->signIn());
        m_profiles->failList = true;
        // Success has emptied the password, so it must be typed again; server and user are still
        // in the form.
        m_model->setPassword(kPassword);
        awaitTask(m_model->signIn());
        m_profiles->failList = false;
        QCOMPARE(storedProfiles().size(), 2);
        QCOMPARE(m_model->stateKind(), LoginViewModel::StateKind::succeeded);
    }

    void playlistSignIn()
    {
        fillPlaylist(QStringLiteral("127.0.0.1:%1/list.m3u").arg(m_server->port()));
        awaitTask(m_model->signIn());
        const QList<Profile> profiles = storedProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().name, QStringLiteral("127.0.0.1"));
        QCOMPARE(profiles.first().kind, ProfileKind(ProfileKind::m3u));
        // The address was typed without a scheme, and the stored credentials must hold the
        // completed form. That is also why typing the full address further down finds the same
        // profile.
        const Url address = *Url::parse(QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(m_server->port()));
        QCOMPARE(storedCredentials(profiles.first().id),
            std::optional<SourceCredentials>(SourceCredentials::m3uURL(address)));
        QCOMPARE(m_signedIn, profiles);
        // The form stays as typed.
        QCOMPARE(m_model->playlistURL(), QStringLiteral("127.0.0.1:%1/list.m3u").arg(m_server->port()));

        // The same address again: the known profile, its name unchanged.
        m_model->setPlaylistURL(address.text());
        m_model->setSourceName(QStringLiteral("Familie"));
        awaitTask(m_model->signIn());
        QCOMPARE(storedProfiles(), profiles);
        QCOMPARE(m_model->state(), LoginViewModel::State::succeeded(profiles.first()));
    }

    // A typed name takes the place of the host that playlistSignIn expects as the default.
    void aTypedNameIsTrimmed()
    {
        fillPlaylist(m_server->address(QStringLiteral("/list.m3u")), QStringLiteral("  Familie \n"));
        awaitTask(m_model->signIn());
        QCOMPARE(storedProfiles().value(0).name, QStringLiteral("Familie"));
    }

    // An address that starts with a slash is a path on the test server, and anything else is typed
    // as it stands. No route exists for /fehlt.m3u, which is what produces the 404.
    void playlistFailures_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a playlist") << "/text.txt"
                                        << "Die Datei ist keine gültige M3U-Playlist.";
        QTest::newRow("missing") << "/fehlt.m3u" << M3UPlaylistError::httpStatus(404).userMessage();
        QTest::newRow("other scheme") << "ftp://127.0.0.1/list.m3u"
                                      << "Die Playlist-Adresse ist ungültig.";
    }

    void playlistFailures()
    {
        QFETCH(QString, address);
        QFETCH(QString, message);
        fillPlaylist(address.startsWith(u'/') ? m_server->address(address) : address);
        awaitTask(m_model->signIn());
        verifyFailedWithNothingStored(message);
    }

    void fileImport_data()
    {
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("name");
        // Only the last extension is dropped: "Meine Sender.2024.m3u" becomes "Meine Sender.2024".
        QTest::newRow("named after the file") << ""
                                              << "Meine Sender.2024";
        QTest::newRow("typed name wins") << " Stube "
                                         << "Stube";
    }

    void fileImport()
    {
        QFETCH(QString, typedName);
        QFETCH(QString, name);
        const QString picked = writeFile(QStringLiteral("Meine Sender.2024.m3u"), kPlaylist);
        // Works in the portal form with nothing typed.
        m_model->setSourceName(typedName);
        QCOMPARE(m_model->mode(), LoginViewModel::Mode::xtream);
        awaitTask(m_model->importFile(*Url::fromLocalFile(picked)));

        const QList<Profile> profiles = storedProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles.first().name, name);
        QCOMPARE(copies().size(), 1);
        const Url copy = *storedCredentials(profiles.first().id)->playlistURL();
        // The stored address points to the copy and not to the picked file, so the profile does
        // not depend on the original staying where it was.
        QCOMPARE(copy.toLocalFile(), QDir(playlistFolder()).filePath(copies().first()));
        QVERIFY(copies().first().endsWith(QLatin1String(".m3u")));
        // The mask keeps just the read bits of group and others, so the comparison with empty
        // flags demands that neither is set. The owner's bits are not looked at.
        QCOMPARE(QFile(copy.toLocalFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());

        // Every import is a new copy and so a new profile.
        awaitTask(m_model->importFile(*Url::fromLocalFile(picked)));
        QCOMPARE(storedProfiles().size(), 2);
        QCOMPARE(copies().size(), 2);
    }

    // The rows fail at different points: the copy is made but is no playlist, there is no file to
    // copy, or the playlist is fine and storing the profile fails.
    void aFailedFileSignInRemovesItsCopy_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("profileFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a playlist") << "notiz.m3u" << false << "Die Datei ist keine gültige M3U-Playlist.";
        QTest::newRow("missing") << "" << false << "Die Datei konnte nicht gelesen werden.";
        QTest::newRow("profile not stored") << "liste.m3u" << true << "Das Profil konnte nicht gespeichert werden.";
    }

    void aFailedFileSignInRemovesItsCopy()
    {
        QFETCH(QString, file);
        QFETCH(bool, profileFails);
        QFETCH(QString, message);
        // This file is never written, so a row with an empty file name imports something that does
        // not exist.
        QString picked = m_folder->filePath(QStringLiteral("fehlt.m3u"));
        if (!file.isEmpty())
            picked = writeFile(file, file == QLatin1String("notiz.m3u") ? QByteArray("Einkaufen\n") : kPlaylist);
        m_profiles->failAdd = profileFails;
        awaitTask(m_model->importFile(*Url::fromLocalFile(picked)));
        m_profiles->failAdd = false;
        verifyFailedWithNothingStored(message);
        QCOMPARE(copies(), QStringList());
    }

    void withoutAnImportOrWhileLoadingNothingHappens()
    {
        const QString picked = writeFile(QStringLiteral("liste.m3u"), kPlaylist);
        // A second model on the same stores; the one from init stays in place for the second half
        // of the case.
        const auto withoutImport = makeModel(false);
        QVERIFY(!withoutImport->canImportFile());
        QSignalSpy quiet(withoutImport.get(), &LoginViewModel::stateChanged);
        awaitTask(withoutImport->importFile(*Url::fromLocalFile(picked)));
        QCOMPARE(quiet.count(), 0);

        m_waitForPortal = true;
        fillPortal(QStringLiteral("anna"), kPassword);
        // The task runs up to the wait on the gate before control comes back, so the loading state
        // is already visible on the next line.
        StartedTask<void> running(m_model->signIn());
        QCOMPARE(m_model->stateKind(), LoginViewModel::StateKind::loading);
        // The form is complete, so it is the running attempt alone that blocks another submit.
        QVERIFY(!m_model->canSubmit());
        // Created after the change to loading, so it counts only what the two calls below cause.
        // Both must return without waiting for the gate, which is still closed.
        QSignalSpy state(m_model.get(), &LoginViewModel::stateChanged);
        awaitTask(m_model->signIn());
        awaitTask(m_model->importFile(*Url::fromLocalFile(picked)));
        QCOMPARE(state.count(), 0);
        QCOMPARE(copies(), QStringList());

        // Matches the sleep(1) of the waiting portal. Only now can the first attempt finish, and
        // result() then waits for its end.
        m_gate->advance(1);
        running.result();
        QCOMPARE(m_model->stateKind(), LoginViewModel::StateKind::succeeded);
        // A single profile shows that the two ignored calls were dropped and not queued for later.
        QCOMPARE(storedProfiles().size(), 1);
    }

    // Credentials are saved before the profile, so when saving them fails no profile is even
    // attempted. The password stays in the form, unlike after a success.
    void credentialsThatCannotBeStoredStoreNothing()
    {
        m_credentials->failSave = true;
        fillPortal(QStringLiteral("anna"), kPassword);
        awaitTask(m_model->signIn());
        verifyFailedWithNothingStored(QStringLiteral("Die Zugangsdaten konnten nicht sicher gespeichert werden."));
        QCOMPARE(m_profiles->adds, 0);
        QCOMPARE(m_model->password(), kPassword);
        QCOMPARE(m_model->username(), QStringLiteral("anna"));
    }

    void aNewProfileThatCannotBeStoredTakesItsCredentialsBack_data()
    {
        QTest::addColumn<bool>("rollbackFails");
        QTest::newRow("removed") << false;
        QTest::newRow("removal fails") << true;
    }

    // Follows the way back for a new profile: its credentials are saved, adding the profile fails,
    // and the credentials are removed again. If that removal fails too, the user sees the same
    // message and only the log tells the difference.
    void aNewProfileThatCannotBeStoredTakesItsCredentialsBack()
    {
        QFETCH(bool, rollbackFails);
        const QtMessageRecorder recorder;
        m_profiles->failAdd = true;
        m_credentials->failDelete = rollbackFails;
        fillPortal(QStringLiteral("anna"), kPassword);
        awaitTask(m_model->signIn());
        verifyFailedWithNothingStored(QStringLiteral("Das Profil konnte nicht gespeichert werden."));
        QCOMPARE(m_profiles->adds, 1);
        const QString log = recorder.messages().join(u'\n');
        // Compares two truth values, so the log line must be there when the removal fails and must
        // be absent when it works.
        QCOMPARE(log.contains(QStringLiteral("Zugangsdaten nicht zurückgenommen")), rollbackFails);
        QVERIFY(!log.contains(kPassword));
        // This profile reached neither the store nor m_signedIn, so cleanup would not find its
        // entry. The test removes it itself, after turning the switch off so that the deletion
        // gets through.
        const QUuid created = m_credentials->lastSaved;
        QCOMPARE(storedCredentials(created).has_value(), rollbackFails);
        m_credentials->failDelete = false;
        m_credentials->deleteCredentials(created);
    }

    // The model adds a known profile again as well, which is how failAdd makes this attempt fail.
    // The save has already replaced the old password, so taking the credentials back would leave a
    // working profile without any.
    void aKnownProfileThatCannotBeStoredKeepsTheNewCredentials()
    {
        fillPortal(QStringLiteral("anna"), kPassword);
        awaitTask(m_model->signIn());
        const Profile known = storedProfiles().value(0);

        m_profiles->failAdd = true;
        fillPortal(QStringLiteral("anna"), QStringLiteral("neu"));
        awaitTask(m_model->signIn());
        m_profiles->failAdd = false;
        QCOMPARE(m_model->state(),
            LoginViewModel::State::failed(QStringLiteral("Das Profil konnte nicht gespeichert werden.")));
        QCOMPARE(storedCredentials(known.id)->xtreamCredentials()->password, QStringLiteral("neu"));
        // The one entry stems from the first sign-in; the failed attempt reported nothing.
        QCOMPARE(m_signedIn.size(), 1);
    }

    void resetEmptiesTheForm()
    {
        // The ftp scheme is refused as a playlist address, which gives a failed state without a
        // request to the server.
        fillPlaylist(QStringLiteral("ftp://x"), QStringLiteral("Name"));
        m_model->setServer(QStringLiteral("s"));
        m_model->setUsername(QStringLiteral("u"));
        m_model->setPassword(QStringLiteral("p"));
        awaitTask(m_model->signIn());
        QCOMPARE(m_model->stateKind(), LoginViewModel::StateKind::failed);
        // Editing does not clear the message; only the next attempt or a reset does.
        m_model->setPlaylistURL(QStringLiteral("ftp://y"));
        QCOMPARE(m_model->errorMessage(), QStringLiteral("Die Playlist-Adresse ist ungültig."));
        m_model->reset();
        QCOMPARE(m_model->mode(), LoginViewModel::Mode::xtream);
        for (const QString &field : { m_model->server(), m_model->username(), m_model->password(),
                 m_model->playlistURL(), m_model->sourceName() })
            QCOMPARE(field, QString());
        QCOMPARE(m_model->state(), LoginViewModel::State::idle());
        // The mode is already back at xtream, so a further reset must not announce a change.
        QSignalSpy quiet(m_model.get(), &LoginViewModel::modeChanged);
        m_model->reset();
        QCOMPARE(quiet.count(), 0);
    }

    // Lists compare element by element, so the order of the modes is checked along with their
    // number.
    void modes()
    {
        QVERIFY(LoginViewModel::modes()
            == (QList<LoginViewModel::Mode> { LoginViewModel::Mode::xtream, LoginViewModel::Mode::playlist }));
        QCOMPARE(LoginViewModel::title(LoginViewModel::Mode::xtream), QStringLiteral("Xtream"));
        QCOMPARE(LoginViewModel::title(LoginViewModel::Mode::playlist), QStringLiteral("M3U-Playlist"));
        QCOMPARE(LoginViewModel::rawValue(LoginViewModel::Mode::playlist), QStringLiteral("playlist"));
    }
};

// Supplies main, which creates the application object and runs the slots. The moc include after it
// is needed because a class with Q_OBJECT is defined in this source file; without it the class's
// meta-object code would be missing when linking.
QTEST_MAIN(LoginViewModelTest)
#include "LoginViewModelTest.moc"
