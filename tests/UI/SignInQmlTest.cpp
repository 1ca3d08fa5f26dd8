/*
 * Drives LoginViewModel from a small QML item, with fakes for the portal, the credentials and the
 * profiles. The item's bindings mirror the model and its functions write to it, while the test
 * calls those functions by name and reads the bindings back. One test goes from the empty form
 * through a failed sign-in to a successful one on the same model.
 */
#include "UI/SignIn/LoginViewModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeXtreamAuthenticator.h"
#include "tests/support/QtMessageRecorder.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the playlist check and fails for every address.
QCoro::Task<> noPlaylist(Url)
{
    throw FakeError();
    // Never reached, but it makes the function a coroutine: the exception is then kept in the task
    // and comes out where the task is awaited, not at the call.
    co_return;
}

} // namespace

class SignInQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFormSignsInAndShowsWhyItFailed()
    {
        QtMessageRecorder warnings;
        auto portal = std::make_shared<FakeXtreamAuthenticator>();
        // The portal fails until this is reset further down.
        portal->failure = FakeError::make();
        // Declared before the model, whose callback holds a reference to it.
        QList<Profile> signedIn;
        // The factory ignores the credentials and hands out the same portal each time, so a change
        // to `failure` also reaches later attempts. The nullopt leaves out the file import, which
        // is why `canImport` is expected to be false.
        LoginViewModel model([portal](XtreamCredentials) -> std::shared_ptr<XtreamAuthenticating> { return portal; },
            std::make_shared<FakeCredentialStore>(), std::make_shared<FakeProfileRepository>(), &noPlaylist,
            std::nullopt, [&signedIn](Profile profile) { signedIn.append(profile); });

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\n"
            "import Ondivo.SignIn\n"
            "import Ondivo.Shared\n"
            "Item {\n"
            "    required property LoginViewModel model\n"
            "    readonly property bool portal: model.mode === LoginViewModel.Mode.xtream\n"
            "    readonly property bool canSubmit: model.canSubmit\n"
            "    readonly property bool canImport: model.canImportFile\n"
            "    readonly property bool failed: model.stateKind === LoginViewModel.StateKind.failed\n"
            "    readonly property bool succeeded: model.stateKind === LoginViewModel.StateKind.succeeded\n"
            "    readonly property string error: model.errorMessage\n"
            "    function fill() {\n"
            "        model.server = \"http://portal.example.test:8080\"\n"
            "        model.username = \"anna\"\n"
            "        model.password = \"geheim\"\n"
            "    }\n"
            "    function submit() { model.submit() }\n"
            "    function clear() { model.clearError() }\n"
            "}\n",
            QUrl());
        const std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        // A null view means the text did not compile or a required property was missing; the error
        // string then says which.
        QVERIFY2(view, qPrintable(component.errorString()));

        QVERIFY(view->property("portal").toBool());
        QVERIFY(!view->property("canSubmit").toBool());
        QVERIFY(!view->property("canImport").toBool());
        // Writes through QML, so the checks below cover both directions: the model has the text
        // and the `canSubmit` binding has followed.
        QMetaObject::invokeMethod(view.get(), "fill");
        QCOMPARE(model.username(), QStringLiteral("anna"));
        QVERIFY(view->property("canSubmit").toBool());

        QMetaObject::invokeMethod(view.get(), "submit");
        // Signing in ends asynchronously, so the check is repeated while events run.
        QTRY_VERIFY(view->property("failed").toBool());
        QCOMPARE(view->property("error").toString(), model.state().message);
        // Without this, two empty texts would pass the comparison above.
        QVERIFY(!model.state().message.isEmpty());
        QMetaObject::invokeMethod(view.get(), "clear");
        QCOMPARE(view->property("error").toString(), QString());

        // Only the portal changes; the typed fields are still in the model for the second attempt.
        portal->failure = nullptr;
        QMetaObject::invokeMethod(view.get(), "submit");
        QTRY_VERIFY(view->property("succeeded").toBool());
        // One entry after two attempts also shows that the failed one did not report a profile.
        QCOMPARE(signedIn.size(), 1);
        QCOMPARE(view->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(SignInQmlTest)
#include "SignInQmlTest.moc"
