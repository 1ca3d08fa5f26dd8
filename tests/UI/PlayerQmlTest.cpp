/*
 * Checks that a small QML view can bind to the on-demand player model, with the real controller
 * and hybrid engine running over fakes. The view repeats model, controller and engine values as
 * its own properties, which the test reads by name, and its two functions carry calls back to the
 * model. The path is one failed start, a retry that reaches the engine, and a close.
 */
#include "UI/Player/VODPlayerModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// The model's profile carries this id and the credentials are later saved under it, so both must
// stay the same.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d}"));

// The root item copies nested values into plain properties so that C++ can read them with
// property(). A type or enum that is not registered with QML shows up here as a load error or a
// warning.
const char *const kView = "import QtQuick\n"
                          "import Ondivo.Player\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    required property VODPlayerModel model\n"
                          "    property bool shown: model.isPresented\n"
                          "    property string title: model.nowPlayingTitle\n"
                          "    property string failure: model.playback.status.message\n"
                          "    property bool platform: model.engine.backend === HybridPlaybackEngine.Backend.avPlayer\n"
                          "    property string error: model.errorMessage\n"
                          "    function retry() { model.retryItem() }\n"
                          "    function close() { model.closePlayer() }\n"
                          "}\n";

} // namespace

class PlayerQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thePlayerScreenBindsTheItemAndTheControllersStatus()
    {
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        auto primary = std::make_unique<FakePlaybackEngine>(clock);
        // Ownership moves into the hybrid below, so this plain pointer is kept to inspect the
        // fake's plays.
        FakePlaybackEngine *engine = primary.get();
        auto hybrid = std::make_shared<HybridPlaybackEngine>(
            std::move(primary), std::make_unique<FakePlaybackEngine>(clock), nullptr);
        auto controller = std::make_shared<PlaybackController>(hybrid, ReconnectPolicy::standard(), clock, 0);
        // Declared before the QML engine and the view, so the view that points to it is destroyed
        // first.
        VODPlayerModel model(
            Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt }, credentials,
            std::make_shared<FakeProgressRepository>(), controller, hybrid, [] { return false; },
            VODPlayerModel::kCountdown, clock,
            [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; });

        QQmlEngine qml;
        QQmlComponent component(&qml);
        component.setData(kView, QUrl());
        // The view declares model as a required property, so it has to be supplied at creation.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(!view->property("shown").toBool());
        QVERIFY(view->property("platform").toBool());

        // Without the portal's credentials the start fails in the controller, not in the model.
        PlaybackTarget movie;
        movie.kind = PlaybackTargetKind::movie;
        movie.streamID = 12;
        movie.containerExtension = QStringLiteral("mp4");
        movie.title = QStringLiteral("Der Film");
        awaitTask(model.play(movie));
        QTRY_COMPARE(controller->status().kind(), PlaybackControllerStatus::Case::failed);
        QVERIFY(view->property("shown").toBool());
        QCOMPARE(view->property("title").toString(), QStringLiteral("Der Film"));
        // Compared with the controller's own text, so the wording can change without touching this
        // test.
        QCOMPARE(view->property("failure").toString(), controller->status().message());
        QCOMPARE(view->property("error").toString(), QString());

        credentials->saveCredentials(portal(), kProfileID);
        QVERIFY(QMetaObject::invokeMethod(view.get(), "retry"));
        QTRY_COMPARE(view->property("failure").toString(), QString());
        // A count of one after the retry shows that the failed start never reached the engine.
        QCOMPARE(engine->plays().size(), 1);

        QVERIFY(QMetaObject::invokeMethod(view.get(), "close"));
        QVERIFY(!view->property("shown").toBool());
        // QML reports a broken binding as a message and carries on, so an empty list is part of
        // the result.
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(PlayerQmlTest)
#include "PlayerQmlTest.moc"
