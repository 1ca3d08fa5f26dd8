/*
 * Loads a small QML view over LiveTVViewModel and takes it through one scenario: bind, load the
 * catalog, play a channel, fail a refresh, dismiss the error. The view's properties are bound to
 * the model's, so what a step changes in the model is read back from the view, which also checks
 * the names, the enum and the argument types as QML sees them. Later steps need the state left by
 * earlier ones, so their order matters. The message recorder is made first and compared last, so a
 * binding warning on the way fails the test.
 */
#include "UI/Live/LiveTVViewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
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

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{0b7e2f4a-3c1d-4e5f-8a9b-6c7d8e9f0a1b}"));

// The Repeater makes one item per group, and its required properties bind the delegate to the
// roles rowID and channelCount by name. group(index) joins the two as in "Sport 2"; it needs the
// delegate at that index to exist already.
const char *const kView = "import QtQuick\n"
                          "import Ondivo.Live\n"
                          "import Ondivo.Shared\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property LiveTVViewModel model\n"
                          "    property bool problem: model.health === LiveTVViewModel.HealthCase.problem\n"
                          "    property string error: model.errorMessage\n"
                          "    property string playing: model.nowPlayingID\n"
                          "    property bool presented: model.isPlayerPresented\n"
                          "    property bool guideUpdating: model.epg.isUpdating\n"
                          "    Repeater {\n"
                          "        id: rows\n"
                          "        model: root.model.groups\n"
                          "        delegate: Item {\n"
                          "            required property string rowID\n"
                          "            required property int channelCount\n"
                          "        }\n"
                          "    }\n"
                          "    function group(index) { return rows.itemAt(index).rowID + ' ' + "
                          "rows.itemAt(index).channelCount }\n"
                          "    function play(id, queue) { model.playChannel(id, queue, true) }\n"
                          "    function refresh() { model.refreshCatalogAndGuide() }\n"
                          "    function dismiss() { model.clearError() }\n"
                          "}\n";

} // namespace

class LiveQmlTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theLiveScreenBindsLoadsPlaysAndShowsAFailedRefresh()
    {
        QtMessageRecorder warnings;
        auto clock = std::make_shared<ManualClock>(at(20));
        auto catalog = std::make_shared<FakeCatalogRepository>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(portal(), kProfileID);
        auto provider = std::make_shared<FakeLiveChannelProvider>();
        auto engine = std::make_shared<FakePlaybackEngine>(clock);
        auto playback
            = std::make_shared<PlaybackController>(engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, clock, 0.4);
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
        // Declared before the view model, which gets its address, so that it is destroyed after
        // it.
        EPGModel epg(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        // The provider factory hands out the same shared object whatever the credentials are, so a
        // failure set on it later reaches the refresh. Both lookups answer nullopt: no step here
        // depends on a time zone or an account.
        LiveTVViewModel model(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [provider](const XtreamCredentials &) { return provider; }, playback, engine, &epg, [] { return false; },
            [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        // One channel in News and two in Sport: the second group, at index 1, therefore reads
        // "Sport 2" below.
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> { channel(QStringLiteral("n1"), QStringLiteral("News"), 1),
                channel(QStringLiteral("s1"), QStringLiteral("Sport"), 2),
                channel(QStringLiteral("s2"), QStringLiteral("Sport"), 3) })));

        QQmlEngine qml;
        QQmlComponent component(&qml);
        component.setData(kView, QUrl());
        // The view's model property is required, so it has to be given at creation; without it no
        // object would come back. The view is declared after the model and the engine and is
        // destroyed before both.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QVERIFY(!view->property("problem").toBool());

        QVERIFY(QMetaObject::invokeMethod(&model, "loadCatalog"));
        QTRY_COMPARE(model.phaseCase(), LoadPhase::ready);
        QVariant group;
        // Untyped QML functions take and return QVariant, so each argument is wrapped as one, even
        // a plain string.
        QVERIFY(QMetaObject::invokeMethod(view.get(), "group", Q_RETURN_ARG(QVariant, group), Q_ARG(QVariant, 1)));
        QCOMPARE(group.toString(), QStringLiteral("Sport 2"));

        QVERIFY(QMetaObject::invokeMethod(view.get(), "play", Q_ARG(QVariant, QStringLiteral("s2")),
            Q_ARG(QVariant, QStringList({ QStringLiteral("s1"), QStringLiteral("s2") }))));
        QTRY_COMPARE(view->property("playing").toString(), QStringLiteral("s2"));
        QVERIFY(view->property("presented").toBool());
        QCOMPARE(model.queue().size(), 2);

        provider->failure = FakeError::make(QStringLiteral("Portal weg"));
        QVERIFY(QMetaObject::invokeMethod(view.get(), "refresh"));
        QTRY_COMPARE(view->property("error").toString(), QStringLiteral("Portal weg"));
        QVERIFY(view->property("problem").toBool());
        // A failed refresh leaves the phase at ready: the error is reported beside the loaded
        // catalog and does not replace it.
        QCOMPARE(model.phaseCase(), LoadPhase::ready);
        QVERIFY(QMetaObject::invokeMethod(view.get(), "dismiss"));
        QCOMPARE(view->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }
};

QTEST_MAIN(LiveQmlTest)
#include "LiveQmlTest.moc"
