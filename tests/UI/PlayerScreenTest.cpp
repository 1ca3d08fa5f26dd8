#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a98}"));

// A live model over fakes whose engine is a hybrid over a fake engine, and the channels
// News 1, Sport 2 and Sport 3 in two groups.
struct LiveRig
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(20));
    ViewClock viewClock { clock };
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    FakePlaybackEngine *primary = nullptr;
    std::shared_ptr<HybridPlaybackEngine> engine;
    std::shared_ptr<PlaybackController> playback;
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> model;

    LiveRig()
    {
        credentials->saveCredentials(portal(), kProfileID);
        auto first = std::make_unique<FakePlaybackEngine>(clock);
        primary = first.get();
        // Without a fallback every address plays on the primary, which the test drives.
        engine = std::make_shared<HybridPlaybackEngine>(std::move(first), nullptr, nullptr);
        playback
            = std::make_shared<PlaybackController>(engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, clock, 0.4);
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
        epg = std::make_unique<EPGModel>(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        model = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, playback, engine,
            epg.get(), [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> {
                channel(QStringLiteral("n1"), QStringLiteral("News"), 1, {}, QStringLiteral("Nachrichten")),
                channel(QStringLiteral("s1"), QStringLiteral("Sport"), 2, {}, QStringLiteral("Sport Eins")),
                channel(QStringLiteral("s2"), QStringLiteral("Sport"), 3, {}, QStringLiteral("Sport Zwei")) })));
        awaitTask(model->load());
    }

    // Plays the channel with the whole catalog as its queue and lets the zap debounce pass.
    bool play(const QString &id)
    {
        model->playChannel(id, { QStringLiteral("n1"), QStringLiteral("s1"), QStringLiteral("s2") }, true);
        return ScreenScene::waitFor([&] { return model->nowPlayingID() == id; });
    }

    QQuickItem *load(ScreenScene &scene)
    {
        return scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlayerScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(model.get()) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
    }
};

// Whether a banner or badge is on (it fades, so it may still be drawn for a moment).
bool shown(ScreenScene &scene, const char *name)
{
    const QQuickItem *item = scene.find(QString::fromUtf8(name));
    return item && item->property("shown").toBool();
}

QString textOf(ScreenScene &scene, const char *name)
{
    const QObject *item = scene.findObject(QString::fromUtf8(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromUtf8(name));
}

} // namespace

// The live player screen over a live model on fake engines: its keys, the number pad, the
// channel list, the status overlay and the timers of its overlays on a manual clock.
class PlayerScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barBannerAndControlsHideOnTheirOwnDelays()
    {
        QtMessageRecorder warnings;
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *topBar = scene.find(QStringLiteral("topBar"));
        QQuickItem *controls = scene.find(QStringLiteral("bottomBar"));
        QVERIFY(topBar && controls);
        QVERIFY(topBar->isEnabled());
        QVERIFY(shown(scene, "channelBanner"));
        QVERIFY(controls->isVisible());

        rig.clock->advance(3.9);
        QVERIFY(topBar->isEnabled());
        QVERIFY(shown(scene, "channelBanner"));
        rig.clock->advance(0.1);
        QVERIFY(!topBar->isEnabled());
        QVERIFY(!shown(scene, "channelBanner"));
        QVERIFY(controls->isVisible());
        rig.clock->advance(0.9);
        QVERIFY(controls->isVisible());
        rig.clock->advance(0.1);
        QVERIFY(!controls->isVisible());

        // Movement over the picture brings back both the bar and the controls, each with a fresh
        // delay; the banner comes back only for a play or an info request.
        scene.hover(scene.find(QStringLiteral("surface")));
        QVERIFY(topBar->isEnabled());
        QVERIFY(controls->isVisible());
        QVERIFY(!shown(scene, "channelBanner"));
        scene.press(Qt::Key_Space);
        QVERIFY(shown(scene, "channelBanner"));
        rig.clock->advance(3);
        scene.press(Qt::Key_Space);
        rig.clock->advance(3);
        QVERIFY2(shown(scene, "channelBanner"), "a second request restarts the full 4 s");
        rig.clock->advance(1);
        QVERIFY(!shown(scene, "channelBanner"));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void clickingThePictureTogglesTheControls()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *controls = scene.find(QStringLiteral("bottomBar"));
        QQuickItem *toggle = scene.find(QStringLiteral("controlsToggle"));
        QVERIFY(controls->isVisible());
        scene.click(toggle);
        QVERIFY(!controls->isVisible());
        scene.click(toggle);
        QVERIFY(controls->isVisible());
    }

    void keysZapTypeNumbersAndClose()
    {
        QtMessageRecorder warnings;
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QQuickItem *screen = rig.load(scene);
        QVERIFY2(screen, qPrintable(scene.errors()));
        QSignalSpy closing(screen, SIGNAL(closeRequested()));
        QCOMPARE(scene.focusName(), QStringLiteral("playerScreen"));
        QCOMPARE(textOf(scene, "bannerName"), QStringLiteral("Nachrichten"));
        QCOMPARE(textOf(scene, "titleName"), QStringLiteral("Nachrichten"));

        scene.press(Qt::Key_Down);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s1"); }));
        QCOMPARE(textOf(scene, "bannerName"), QStringLiteral("Sport Eins"));
        QVERIFY(shown(scene, "channelBanner"));
        scene.press(Qt::Key_Up);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));

        scene.press(Qt::Key_3);
        QCOMPARE(rig.model->numberEntry(), QStringLiteral("3"));
        QVERIFY(shown(scene, "numberEntryBadge"));
        rig.clock->advance(LiveTVViewModel::kDigitCommitSeconds);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s2"); }));
        QVERIFY(!shown(scene, "numberEntryBadge"));

        // Return commits at once; a number that no channel has leaves its message.
        scene.press(Qt::Key_9);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, "numberMessageBadge"); }));
        QCOMPARE(textOf(scene, "numberMessage"), QStringLiteral("Kanal 9 nicht vorhanden"));
        scene.press(Qt::Key_1);
        QVERIFY2(shown(scene, "numberEntryBadge") && !shown(scene, "numberMessageBadge"), "the entry wins");

        scene.press(Qt::Key_Escape);
        QCOMPARE(rig.model->numberEntry(), QString());
        QVERIFY(rig.model->isPlayerPresented());
        QCOMPARE(closing.count(), 0);
        scene.press(Qt::Key_Z);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));
        scene.press(Qt::Key_Escape);
        QVERIFY(!rig.model->isPlayerPresented());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theNumberPadTypesCancelsAndConfirms()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *pad = scene.find(QStringLiteral("numberPad"));
        QVERIFY(!pad->isVisible());
        scene.click(scene.find(QStringLiteral("numberPadButton")));
        QVERIFY(pad->isVisible());
        QCOMPARE(textOf(scene, "padDisplay"), QStringLiteral("–"));

        scene.click(scene.find(QStringLiteral("padDigit4")));
        scene.click(scene.find(QStringLiteral("padDigit2")));
        QCOMPARE(textOf(scene, "padDisplay"), QStringLiteral("42"));
        QVERIFY(pad->isVisible());
        scene.click(scene.find(QStringLiteral("padCancel")));
        QCOMPARE(rig.model->numberEntry(), QString());
        QVERIFY(!pad->isVisible());

        scene.click(scene.find(QStringLiteral("numberPadButton")));
        scene.click(scene.find(QStringLiteral("padDigit2")));
        scene.click(scene.find(QStringLiteral("padConfirm")));
        QVERIFY(!pad->isVisible());
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s1"); }));
    }

    void theChannelListPlaysWithinTheQueueAndOpensOnThePlayingChannel()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("s1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *panel = scene.find(QStringLiteral("channelListPanel"));
        QVERIFY(!panel->isVisible());
        scene.press(Qt::Key_L);
        QVERIFY(panel->isVisible());
        QQuickItem *list = scene.find(QStringLiteral("channelList"));
        QCOMPARE(list->property("count").toInt(), 3);
        QCOMPARE(list->property("currentIndex").toInt(), 1);

        // By keyboard: down to the next row, Return plays it and closes the list.
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s2"); }));
        QVERIFY(!panel->isVisible());
        QCOMPARE(rig.model->queue().size(), 3);
        QCOMPARE(scene.focusName(), QStringLiteral("playerScreen"));

        scene.click(scene.find(QStringLiteral("channelListButton")));
        QVERIFY(panel->isVisible());
        QCOMPARE(list->property("currentIndex").toInt(), 2);
        scene.click(scene.find(QStringLiteral("channelRow-n1")));
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));
        QVERIFY(!panel->isVisible());
    }

    void theTrackMenusListTheEnginesTracksAndChoose()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        rig.primary->setMediaTracks(
            { MediaTrack(1, QStringLiteral("Deutsch"), true), MediaTrack(2, QStringLiteral("English"), false) },
            { MediaTrack(-1, QStringLiteral("Deaktivieren"), true), MediaTrack(0, QStringLiteral("Deutsch"), false) });
        awaitTask(rig.engine->refreshTracks());
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        scene.press(Qt::Key_L);

        QQuickItem *audio = scene.find(QStringLiteral("listMenus.audio"));
        QQuickItem *subtitles = scene.find(QStringLiteral("listMenus.subtitles"));
        QVERIFY(audio && subtitles);
        QVERIFY(audio->isVisible() && subtitles->isVisible());
        QCOMPARE(audio->property("label").toString(), QStringLiteral("Audiospur"));
        const QVariantList subtitleEntries = subtitles->property("entries").toList();
        QCOMPARE(subtitleEntries.size(), 2);
        QCOMPARE(subtitleEntries.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Aus"));

        scene.click(audio);
        QQuickItem *english = scene.find(QStringLiteral("listMenus.audio.entry1"));
        QVERIFY(english);
        QVERIFY(ScreenScene::waitFor([&] { return english->isVisible(); }));
        scene.click(english);
        QCOMPARE(rig.engine->audioTracks().at(1).isSelected(), true);

        // One audio track: no audio menu.
        rig.primary->setMediaTracks({ MediaTrack(1, QStringLiteral("Deutsch"), true) }, {});
        awaitTask(rig.engine->refreshTracks());
        QVERIFY(!audio->isVisible());
        QVERIFY(!subtitles->isVisible());
    }

    void theStatusOverlayShowsWhatTheControllerSays_data()
    {
        QTest::addColumn<PlaybackControllerStatus>("status");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        QTest::newRow("buffering") << PlaybackControllerStatus::buffering() << QStringLiteral("bufferingSpinner")
                                   << QString();
        QTest::newRow("reconnecting") << PlaybackControllerStatus::reconnecting(3) << QStringLiteral("reconnectPanel")
                                      << QStringLiteral("Verbindung wird neu aufgebaut (Versuch 3)");
        QTest::newRow("failed") << PlaybackControllerStatus::failed(QStringLiteral("Der Sender ist nicht erreichbar."))
                                << QStringLiteral("failedPanel") << QStringLiteral("Der Sender ist nicht erreichbar.");
        QTest::newRow("playing") << PlaybackControllerStatus::playing() << QString() << QString();
        QTest::newRow("idle") << PlaybackControllerStatus::idle() << QString() << QString();
    }

    void theStatusOverlayShowsWhatTheControllerSays()
    {
        QFETCH(PlaybackControllerStatus, status);
        QFETCH(QString, panel);
        QFETCH(QString, text);
        ScreenScene scene;
        QQuickItem *overlay = scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("StatusOverlay"),
            { { QStringLiteral("status"), QVariant::fromValue(status) } });
        QVERIFY2(overlay, qPrintable(scene.errors()));
        for (const char *name : { "bufferingSpinner", "reconnectPanel", "failedPanel" })
            QCOMPARE(scene.find(QString::fromUtf8(name))->isVisible(), panel == QString::fromUtf8(name));
        if (panel == QStringLiteral("reconnectPanel"))
            QCOMPARE(textOf(scene, "reconnectText"), text);
        if (panel == QStringLiteral("failedPanel")) {
            QCOMPARE(textOf(scene, "failedMessage"), text);
            QSignalSpy retry(overlay, SIGNAL(retry()));
            QSignalSpy close(overlay, SIGNAL(close()));
            scene.click(scene.find(QStringLiteral("retryButton")));
            scene.click(scene.find(QStringLiteral("failedClose")));
            QCOMPARE(retry.count(), 1);
            QCOMPARE(close.count(), 1);
        }
    }

    // The spinner and the typed number share the middle of the picture: the number wins.
    void aTypedNumberHidesTheSpinner()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return rig.primary->current().has_value(); }));
        const QQuickItem *spinner = scene.find(QStringLiteral("bufferingSpinner"));
        rig.primary->emitEvent(PlaybackEvent::buffering());
        QVERIFY(ScreenScene::waitFor([&] { return spinner->isVisible(); }));
        scene.press(Qt::Key_9);
        QVERIFY(shown(scene, "numberEntryBadge"));
        QVERIFY(!spinner->isVisible());
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, "numberMessageBadge"); }));
        QVERIFY(!spinner->isVisible());
        rig.clock->advance(LiveTVViewModel::kNumberMessageSeconds);
        QVERIFY(ScreenScene::waitFor([&] { return !shown(scene, "numberMessageBadge"); }));
        QVERIFY(spinner->isVisible());
    }

    void aFailureOffersARetryThatBuffersAgain()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return rig.primary->current().has_value(); }));
        // The first play and its two reconnects fail.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const qsizetype plays = rig.primary->plays().size();
            rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
            const QString text = QStringLiteral("Verbindung wird neu aufgebaut (Versuch %1)").arg(attempt);
            QVERIFY(ScreenScene::waitFor([&] { return textOf(scene, "reconnectText") == text; }));
            QVERIFY(scene.find(QStringLiteral("reconnectPanel"))->isVisible());
            rig.clock->advance(12);
            QVERIFY(ScreenScene::waitFor([&] { return rig.primary->plays().size() > plays; }));
        }
        rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("failedPanel"))->isVisible(); }));
        QCOMPARE(textOf(scene, "failedMessage"), QStringLiteral("Der Sender ist nicht erreichbar."));
        const qsizetype plays = rig.primary->plays().size();
        scene.click(scene.find(QStringLiteral("retryButton")));
        QVERIFY(ScreenScene::waitFor([&] {
            rig.clock->advance(0.5);
            return rig.primary->plays().size() > plays;
        }));
        rig.primary->emitEvent(PlaybackEvent::buffering());
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("bufferingSpinner"))->isVisible(); }));
    }
};

QTEST_MAIN(PlayerScreenTest)
#include "PlayerScreenTest.moc"
