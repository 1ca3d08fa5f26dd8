/*
 * Runs the real LoginView in a ScreenScene and operates it by keys, clicks and calls on the model.
 * SignIn builds the model over fakes and records what was signed in; each test loads the view with
 * that model and then compares what is visible with what the model holds. Sign-in and import end
 * asynchronously, so their results are polled for. The model has to outlive the scene, and
 * therefore SignIn is created first.
 */
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeXtreamAuthenticator.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/screens/ScreenScene.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Finishes without an error, which the model takes as a readable playlist.
QCoro::Task<> readablePlaylist(Url)
{
    co_return;
}

// The sign-in model over fakes: a portal that answers as `portal` says, a playlist check that
// accepts every address and, when `withFileImport`, a file import that keeps the picked file.
struct SignIn
{
    // Shared with the model's factory, so a test can set a failure or read the number of calls at
    // any time.
    std::shared_ptr<FakeXtreamAuthenticator> portal = std::make_shared<FakeXtreamAuthenticator>();
    std::shared_ptr<FakeProfileRepository> profiles = std::make_shared<FakeProfileRepository>();
    // Filled by the model's callback, and declared before the model so that it is still there when
    // the model is destroyed.
    QList<Profile> signedIn;
    std::unique_ptr<LoginViewModel> model;

    explicit SignIn(bool withFileImport = false)
    {
        // Left empty unless asked for, and the model then has no file import.
        std::optional<LoginViewModel::ImportPlaylistFile> import;
        if (withFileImport)
            import = [](Url picked) { return picked;
    };
    // The portal is captured as a shared pointer of its own, but the last callback captures
    // `this`. A SignIn must therefore stay where it was built and not be moved.
    model = std::make_unique<LoginViewModel>(
        [portal = portal](XtreamCredentials) -> std::shared_ptr<XtreamAuthenticating> { return portal; },
        std::make_shared<FakeCredentialStore>(), profiles, &readablePlaylist, import,
        [this](Profile profile) { signedIn.append(profile); });
}
};

// The item has to exist, as the result of the search is used directly.
QString textOf(ScreenScene &scene, const QString &name)
{
    return scene.find(name)->property("text").toString();
}

// An absent item counts as not shown, just like a hidden one. A negated check therefore passes for
// a misspelt name too, so each name should also be expected visible or used somewhere.
bool shown(ScreenScene &scene, const QString &name)
{
    // Visibility in Qt Quick includes the parents: an item inside a hidden form is not visible
    // either.
    const QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

} // namespace

class SignInScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signsInToAPortalByKeyboardAlone()
    {
        QtMessageRecorder warnings;
        SignIn signIn;
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.SignIn"), QStringLiteral("LoginView"),
                     { { QStringLiteral("model"), QVariant::fromValue<QObject *>(signIn.model.get()) } }),
            qPrintable(scene.errors()));
        // Neither was asked for here: `cancellable` is not set and the model has no file import.
        QVERIFY(!shown(scene, QStringLiteral("signInCancel")));
        QVERIFY(!shown(scene, QStringLiteral("fileButton")));
        QVERIFY(!scene.find(QStringLiteral("submitButton"))->isEnabled());

        // Listed in the order in which Tab has to reach them, as the loop below relies on it.
        const QList<std::pair<QString, QString>> fields {
            { QStringLiteral("serverField"), QStringLiteral("http://portal.example.test:8080") },
            { QStringLiteral("usernameField"), QStringLiteral("anna") },
            { QStringLiteral("passwordField"), QStringLiteral("geheim") },
        };
        // The first Tab lands on the mode choice, ahead of the fields.
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), QStringLiteral("modeChoice"));
        for (const auto &[field, typed] : fields) {
            scene.press(Qt::Key_Tab);
            QCOMPARE(scene.focusName(), field);
            // Goes to whichever item has the focus, which the line before has just confirmed.
            scene.type(typed);
        }
        QCOMPARE(signIn.model->server(), fields[0].second);
        QCOMPARE(signIn.model->username(), fields[1].second);
        QCOMPARE(signIn.model->password(), fields[2].second);

        // Return in a field submits nothing.
        scene.press(Qt::Key_Return);
        QCOMPARE(signIn.model->stateKind(), LoginViewModel::StateKind::idle);
        // The state alone could miss an attempt that had already ended; the call count would not.
        QCOMPARE(signIn.portal->calls, 0);

        // The focus is still in the password field, and the button has become reachable because
        // all three fields are filled.
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), QStringLiteral("submitButton"));
        scene.press(Qt::Key_Space);
        QTRY_COMPARE(signIn.signedIn.size(), 1);
        QCOMPARE(signIn.model->stateKind(), LoginViewModel::StateKind::succeeded);
        // After success the form gives way to the spinner.
        QVERIFY(!shown(scene, QStringLiteral("loginForm")));
        QVERIFY(shown(scene, QStringLiteral("signedInSpinner")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void showsTheFailureUntilTheNextAttemptAndOffersCancelOnlyWhenAsked()
    {
        SignIn signIn;
        // Set before submitting, so that the first attempt fails.
        signIn.portal->failure = FakeError::make();
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.SignIn"), QStringLiteral("LoginView"),
                     { { QStringLiteral("model"), QVariant::fromValue<QObject *>(signIn.model.get()) },
                         { QStringLiteral("cancellable"), true } }),
            qPrintable(scene.errors()));
        // The signal is declared in QML and has no C++ member to point to, so it is looked up by
        // its text.
        QSignalSpy cancelled(scene.root(), SIGNAL(cancelled()));
        signIn.model->setServer(QStringLiteral("http://portal.example.test:8080"));
        signIn.model->setUsername(QStringLiteral("anna"));
        signIn.model->setPassword(QStringLiteral("falsch"));

        scene.click(scene.find(QStringLiteral("submitButton")));
        QTRY_COMPARE(signIn.model->stateKind(), LoginViewModel::StateKind::failed);
        QVERIFY(shown(scene, QStringLiteral("failureMessage")));
        QCOMPARE(textOf(scene, QStringLiteral("failureMessage")), signIn.model->state().message);
        // The form stays after a failure, so that the entries can be corrected.
        QVERIFY(shown(scene, QStringLiteral("loginForm")));

        // Editing keeps the message; switching the mode keeps what was typed.
        scene.find(QStringLiteral("usernameField"))->forceActiveFocus();
        // Goes to the end of the name set above, turning "anna" into "annax", the value expected
        // after both mode switches.
        scene.type(QStringLiteral("x"));
        QVERIFY(shown(scene, QStringLiteral("failureMessage")));
        signIn.model->setMode(LoginViewModel::Mode::playlist);
        QVERIFY(!shown(scene, QStringLiteral("serverField")));
        QVERIFY(shown(scene, QStringLiteral("playlistField")));
        signIn.model->setMode(LoginViewModel::Mode::xtream);
        QCOMPARE(textOf(scene, QStringLiteral("usernameField")), QStringLiteral("annax"));

        scene.click(scene.find(QStringLiteral("signInCancel")));
        // Cancelling is only a signal to the owner of the view: the model keeps its entries and
        // signs nobody in.
        QCOMPARE(cancelled.size(), 1);
        QCOMPARE(signIn.model->username(), QStringLiteral("annax"));
        QCOMPARE(signIn.signedIn.size(), 0);
    }

    void signsInWithAPlaylistFileThroughTheModelsImport()
    {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("sender.m3u")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#EXTM3U\n#EXTINF:-1,Eins\nhttp://stream.example.test/1.ts\n");
        // Closing writes the buffered text to disk, so the import finds a complete file.
        file.close();

        SignIn signIn(true);
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.SignIn"), QStringLiteral("LoginView"),
                     { { QStringLiteral("model"), QVariant::fromValue<QObject *>(signIn.model.get()) } }),
            qPrintable(scene.errors()));
        // The import is available, but the form starts in portal mode, which does not offer it.
        QVERIFY(!shown(scene, QStringLiteral("fileButton")));
        signIn.model->setMode(LoginViewModel::Mode::playlist);
        // Offered even while the address field is empty.
        QVERIFY(shown(scene, QStringLiteral("fileButton")));
        QVERIFY(!scene.find(QStringLiteral("submitButton"))->isEnabled());

        // Calls the model directly with a file URL, as a picker would hand over, so no dialog has
        // to open.
        signIn.model->importFile(QUrl::fromLocalFile(file.fileName()).toString());
        QTRY_COMPARE(signIn.signedIn.size(), 1);
        // A picked file must give a playlist profile, not a portal one.
        QCOMPARE(signIn.signedIn.first().kind, ProfileKind::m3u);
        QVERIFY(!shown(scene, QStringLiteral("loginForm")));
    }

    void leavesNoPasswordBehindWhenTheScreenGoes()
    {
        SignIn signIn;
        {
            // Lives in a block of its own, so the view is destroyed while the model stays to be
            // examined.
            ScreenScene scene;
            QVERIFY(scene.load(QStringLiteral("Ondivo.SignIn"), QStringLiteral("LoginView"),
                { { QStringLiteral("model"), QVariant::fromValue<QObject *>(signIn.model.get()) } }));
            scene.find(QStringLiteral("passwordField"))->forceActiveFocus();
            scene.type(QStringLiteral("geheim"));
            // Shows that the password did reach the model; otherwise the empty value at the end
            // would prove nothing.
            QCOMPARE(signIn.model->password(), QStringLiteral("geheim"));
            // The field has to mask its text, so the first letter typed may not appear in it.
            QCOMPARE(
                scene.find(QStringLiteral("passwordField"))->property("displayText").toString().contains(u'g'), false);
        }
        // The model itself still exists, so only the view's going can have emptied the password.
        QCOMPARE(signIn.model->password(), QString());
    }
};

QTEST_MAIN(SignInScreenTest)
#include "SignInScreenTest.moc"
