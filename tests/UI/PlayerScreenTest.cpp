/*
 * Loads the QML player screen into a scene, sends it keys, clicks and hovers, and checks the
 * model, item properties and grabbed pixels. LiveRig supplies the model: a test plays a channel,
 * may report a picture, and then loads the screen over it. Engine events enter through the fake
 * primary engine and pass through the controller to the screen. Delays run on a manual clock, so
 * they end when a test advances it, while waitFor covers results that arrive asynchronously. The
 * status overlay is also tested alone, with a status handed in directly.
 */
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

#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Credentials, channels, programmes and the profile all use this one id; data stored under another
// id would belong to a different profile.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{3c2b1a09-8f7e-4d6c-9b5a-4e3d2c1b0a98}"));

// A live model over fakes whose engine is a hybrid over a fake engine, and the channels
// News 1, Sport 2 and Sport 3 in two groups.
struct LiveRig
{
    // Starts at 20:00, inside the 19:50 to 20:15 programme, so there is both a current and a next
    // one. It is declared first because viewClock and the later members are built from it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(20));
    ViewClock viewClock { clock };
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeEPGRepository> guide = std::make_shared<FakeEPGRepository>();
    // Does not own the fake: the hybrid engine does. It is the tests' handle for sending engine
    // events, setting tracks and counting plays.
    FakePlaybackEngine *primary = nullptr;
    std::shared_ptr<HybridPlaybackEngine> engine;
    std::shared_ptr<PlaybackController> playback;
    // The model receives this object as a plain pointer. Members are destroyed in reverse order,
    // so declaring it before the model keeps it alive for as long as the model exists.
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> model;

    LiveRig()
    {
        credentials->saveCredentials(portal(), kProfileID);
        auto first = std::make_unique<FakePlaybackEngine>(clock);
        primary = first.get();
        // Without a fallback every address plays on the primary, which the test drives.
        engine = std::make_shared<HybridPlaybackEngine>(std::move(first), nullptr, nullptr);
        // With this policy the controller makes two reconnects before it gives up, and advancing
        // the clock by 12 is enough to start each one. giveUp() and the failure tests depend on
        // both, so change them together.
        playback
            = std::make_shared<PlaybackController>(engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, clock, 0.4);
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
        // The capture named guide hides the rig's member of the same name: it is a single fake
        // provider, created once and returned for every request.
        epg = std::make_unique<EPGModel>(
            profile, guide, catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        // The channel provider factory returns a null pointer and both account lookups return no
        // value, so the rig works from the channels imported below.
        model = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, playback, engine,
            epg.get(), [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        // The numbers 1, 2 and 3 are the ones the key and number pad tests type, and 9 is used
        // there as a number nobody has. Adding channels here changes those tests and the expected
        // list size of 3.
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> { channel(QStringLiteral("n1"), QStringLiteral("News"), 1,
                                                 QStringLiteral("n1"), QStringLiteral("Nachrichten")),
                channel(QStringLiteral("s1"), QStringLiteral("Sport"), 2, {}, QStringLiteral("Sport Eins")),
                channel(QStringLiteral("s2"), QStringLiteral("Sport"), 3, {}, QStringLiteral("Sport Zwei")) })));
        // News has its evening news on air and the weather after it.
        awaitTask(guide->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("n1"), at(19, 50), at(20, 15), QStringLiteral("Tagesschau")),
                programme(QStringLiteral("n1"), at(20, 15), at(20, 20), QStringLiteral("Wetter")) })));
        // Runs last, so that the channels and programmes are already in the repositories when the
        // model reads them.
        awaitTask(model->load());
    }

    // Plays the channel with the whole catalog as its queue and lets the zap debounce pass.
    bool play(const QString &id)
    {
        // The order of this queue matters: zapping down from n1 must give s1, and the channel list
        // expects s1 at index 1 and s2 at index 2.
        model->playChannel(id, { QStringLiteral("n1"), QStringLiteral("s1"), QStringLiteral("s2") }, true);
        return ScreenScene::waitFor([&] { return model->nowPlayingID() == id; });
    }

    // The engine reports the picture: the controller's status is playing.
    bool picture()
    {
        // The model can name the channel before the engine has been given anything to play, so the
        // event is held back until the engine has a current item.
        if (!ScreenScene::waitFor([&] { return primary->current().has_value(); }))
            return false;
        primary->emitEvent(PlaybackEvent::playing());
        return ScreenScene::waitFor(
            [&] { return playback->status().kind() == PlaybackControllerStatus::Case::playing; });
    }

    // The play and both its reconnects fail: the controller gives up.
    bool giveUp()
    {
        if (!ScreenScene::waitFor([&] { return primary->current().has_value(); }))
            return false;
        // If one play has run so far, the first failure leads to attempt 1 and a second play, the
        // next to attempt 2 and a third play. The failure after the loop finds no reconnect left
        // and ends in the failed status.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Counted before the failure is sent, so that the wait below recognises the new play
            // by a larger count.
            const qsizetype plays = primary->plays().size();
            primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
            if (!ScreenScene::waitFor([&] {
                    return playback->status().kind() == PlaybackControllerStatus::Case::reconnecting
                        && playback->status().attempt() == attempt;
                }))
                return false;
            // The clock moves only after the reconnecting status has been seen, so that the
            // advance counts towards this attempt's delay and is not spent before the delay
            // begins.
            clock->advance(12);
            if (!ScreenScene::waitFor([&] { return primary->plays().size() > plays; }))
                return false;
        }
        primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
        return ScreenScene::waitFor(
            [&] { return playback->status().kind() == PlaybackControllerStatus::Case::failed; });
    }

    // The screen gets plain pointers to the model and the view clock, both owned by the rig. Tests
    // therefore declare the rig before the scene, which makes the scene go first at the end. A
    // null result means the load failed, and scene.errors() holds the reason.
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
    // Reads the item's own shown property, which flips at once, where visibility would lag behind
    // the fade. An item that cannot be found counts as not shown.
    const QQuickItem *item = scene.find(QString::fromUtf8(name));
    return item && item->property("shown").toBool();
}

QString textOf(ScreenScene &scene, const char *name)
{
    // A missing object yields a marker with its name instead of an empty text, so a failed
    // comparison says which object was absent.
    const QObject *item = scene.findObject(QString::fromUtf8(name));
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(QString::fromUtf8(name));
}

QRectF sceneRect(const QQuickItem *item)
{
    // Gives the item's area in scene coordinates. The pixel checks use the same numbers as
    // positions in the grabbed image, so they rely on one image pixel per scene unit.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The contrast of the brightest pixel inside `mark` against the pixel at `beside`.
double contrastOf(const QImage &image, const QRect &mark, QPoint beside)
{
    // Both the mark and the point beside it must lie inside the image, because a pixel outside it
    // has no valid colour.
    const QColor background = image.pixelColor(beside);
    double most = 1;
    // The highest ratio counts, since smoothed edges and gaps between letters naturally score low.
    // The search starts at 1, the ratio of two equal colours. The loops include the last row and
    // column because QRect's bottom() and right() are themselves inside the rectangle.
    for (int y = mark.top(); y <= mark.bottom(); ++y)
        for (int x = mark.left(); x <= mark.right(); ++x)
            most = std::max(most, ScreenScene::contrast(image.pixelColor(x, y), background));
    return most;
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
        // The bottom bar appears only while the stream plays, so the picture has to be reported
        // before its delay can be tested.
        QVERIFY(rig.picture());
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *topBar = scene.find(QStringLiteral("topBar"));
        QQuickItem *controls = scene.find(QStringLiteral("bottomBar"));
        QVERIFY(topBar && controls);
        QVERIFY(topBar->isEnabled());
        QVERIFY(shown(scene, "channelBanner"));
        QVERIFY(controls->isVisible());

        // Each limit is checked just before and at its end: 3.9 + 0.1 = 4 s hides the bar and the
        // banner, and a further 0.9 + 0.1 brings it to 5 s, which hides the controls.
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
        // With the first request at 0 s and the second at 3 s, the check at 6 s would find the
        // banner gone if the first delay still ran. It ends at 3 + 4 = 7 s.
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
        QVERIFY(rig.picture());
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQuickItem *controls = scene.find(QStringLiteral("bottomBar"));
        QQuickItem *toggle = scene.find(QStringLiteral("controlsToggle"));
        QVERIFY(controls->isVisible());
        // The clock stands still in this test, so the controls vanish because of the click and not
        // because their delay ran out.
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
        // The signal is declared in QML and has no C++ member to point to, so the spy has to use
        // the string form.
        QSignalSpy closing(screen, SIGNAL(closeRequested()));
        QCOMPARE(scene.focusName(), QStringLiteral("playerScreen"));
        QCOMPARE(textOf(scene, "bannerName"), QStringLiteral("Nachrichten"));
        QCOMPARE(textOf(scene, "titleName"), QStringLiteral("Nachrichten"));

        // Down moves to the next channel of the queue and Up to the one before. The wait is needed
        // because a zap takes effect after a short debounce, and the banner must then carry the
        // new name.
        scene.press(Qt::Key_Down);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s1"); }));
        QCOMPARE(textOf(scene, "bannerName"), QStringLiteral("Sport Eins"));
        QVERIFY(shown(scene, "channelBanner"));
        scene.press(Qt::Key_Up);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));

        // A digit does not switch at once. It stays pending, with its badge on, until the commit
        // delay has passed on the manual clock; then channel 3, which is s2, plays.
        scene.press(Qt::Key_3);
        QCOMPARE(rig.model->numberEntry(), QStringLiteral("3"));
        QVERIFY(shown(scene, "numberEntryBadge"));
        rig.clock->advance(LiveTVViewModel::kDigitCommitSeconds);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s2"); }));
        QVERIFY(!shown(scene, "numberEntryBadge"));

        // Return commits at once; a number that no channel has leaves its message.
        scene.press(Qt::Key_9);
        // The numbers end at 3, so 9 matches no channel and s2 goes on playing.
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, "numberMessageBadge"); }));
        QCOMPARE(textOf(scene, "numberMessage"), QStringLiteral("Kanal 9 nicht vorhanden"));
        scene.press(Qt::Key_1);
        QVERIFY2(shown(scene, "numberEntryBadge") && !shown(scene, "numberMessageBadge"), "the entry wins");

        // Escape works in two steps. While a number is pending it discards just the number and
        // leaves the player open; without this order a mistyped digit would cost the user the
        // player.
        scene.press(Qt::Key_Escape);
        QCOMPARE(rig.model->numberEntry(), QString());
        QVERIFY(rig.model->isPlayerPresented());
        QCOMPARE(closing.count(), 0);
        scene.press(Qt::Key_Z);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));
        // No number is pending any more, so this Escape closes the player and the screen asks to
        // be closed exactly once.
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
        // The dash stands in for an empty entry.
        QCOMPARE(textOf(scene, "padDisplay"), QStringLiteral("–"));

        // Digits are appended, so 4 and then 2 read as 42. The clock is not advanced, which keeps
        // the entry pending until the pad's cancel button clears it.
        scene.click(scene.find(QStringLiteral("padDigit4")));
        scene.click(scene.find(QStringLiteral("padDigit2")));
        QCOMPARE(textOf(scene, "padDisplay"), QStringLiteral("42"));
        QVERIFY(pad->isVisible());
        scene.click(scene.find(QStringLiteral("padCancel")));
        QCOMPARE(rig.model->numberEntry(), QString());
        QVERIFY(!pad->isVisible());

        // Confirming commits without waiting for the delay: the pad closes and number 2 plays s1.
        // Starting again from an empty entry also shows that the cancelled 42 left nothing behind.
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
        // The list opens on the row of the playing channel: s1 is second in the queue, so its
        // index is 1.
        QCOMPARE(list->property("currentIndex").toInt(), 1);

        // By keyboard: down to the next row, Return plays it and closes the list.
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("s2"); }));
        QVERIFY(!panel->isVisible());
        // Choosing from the list must keep the whole queue, or later zaps and the list itself
        // would shrink to the chosen channel.
        QCOMPARE(rig.model->queue().size(), 3);
        // Focus has to return from the closed list to the screen, which is where the zap, digit
        // and close keys are handled.
        QCOMPARE(scene.focusName(), QStringLiteral("playerScreen"));

        scene.click(scene.find(QStringLiteral("channelListButton")));
        QVERIFY(panel->isVisible());
        // The position follows what is playing now: s2 was chosen above, so the reopened list
        // stands on index 2.
        QCOMPARE(list->property("currentIndex").toInt(), 2);
        scene.click(scene.find(QStringLiteral("channelRow-n1")));
        QVERIFY(ScreenScene::waitFor([&] { return rig.model->nowPlayingID() == QStringLiteral("n1"); }));
        QVERIFY(!panel->isVisible());
    }

    void whatLiesOverThePictureKeepsClearOfTheOpenChannelList_data()
    {
        // Each row runs the test below with a rig and scene of its own. The smallest window leaves
        // the least room beside the panel.
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280") << QSize(1280, 720);
        QTest::newRow("1920") << QSize(1920, 1080);
        QTest::newRow("1024") << QSize(1024, 640);
    }

    void whatLiesOverThePictureKeepsClearOfTheOpenChannelList()
    {
        QFETCH(QSize, size);
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        QVERIFY(rig.picture());
        // Two audio tracks are needed because a single one gives no audio menu, and the menus are
        // among the items measured below.
        rig.primary->setMediaTracks(
            { MediaTrack(1, QStringLiteral("Deutsch"), true), MediaTrack(2, QStringLiteral("English"), false) },
            { MediaTrack(-1, QStringLiteral("Deaktivieren"), true), MediaTrack(0, QStringLiteral("Deutsch"), false) });
        awaitTask(rig.engine->refreshTracks());
        ScreenScene scene(size);
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        // The guide lines must be in place before anything is measured, since nextLine is itself
        // one of the checked items.
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("nextLine"))->isVisible(); }));
        // The pad is opened first and has to stay open when the list appears, so that both compete
        // for the same room.
        scene.click(scene.find(QStringLiteral("numberPadButton")));
        scene.press(Qt::Key_L);
        QQuickItem *panel = scene.find(QStringLiteral("channelListPanel"));
        QVERIFY(panel->isVisible());
        QVERIFY(scene.find(QStringLiteral("numberPad"))->isVisible());
        QVERIFY(shown(scene, "channelBanner"));
        scene.grab(); // the bar's row lays itself out before a frame
        const QRectF panelRect = sceneRect(panel);
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(size)).contains(panelRect));

        // The bar's buttons and texts, the banner and the pad stay in the room left of the panel,
        // which is translucent.
        for (const char *name : { "closeButton", "titleName", "nowLine", "nextLine", "numberPadButton",
                 "channelListButton", "channelBanner", "numberPad" }) {
            const QQuickItem *item = scene.find(QString::fromUtf8(name));
            QVERIFY2(item && item->isVisible(), name);
            // Rectangles that merely touch do not intersect, so an item may end exactly where the
            // panel begins. The message gives both positions to show how far an item overshoots.
            QVERIFY2(!sceneRect(item).intersects(panelRect),
                qPrintable(QStringLiteral("%1 reaches x %2, the panel starts at %3")
                               .arg(QString::fromUtf8(name))
                               .arg(sceneRect(item).right())
                               .arg(panelRect.left())));
            // Keeps an item from passing by sliding out of the window on the left.
            QVERIFY2(sceneRect(item).left() >= 0, name);
        }
        // The panel's own pieces lie inside it, clear of its rounded edge.
        const QQuickItem *playingRow = scene.find(QStringLiteral("channelRow-n1"));
        QVERIFY(playingRow);
        // The mark is looked up inside the playing row, so that one belonging to another row
        // cannot be taken for it. Each piece must keep 12 units from all four sides of the panel.
        for (const QQuickItem *item :
            { scene.find(QStringLiteral("listMenus.audio")), scene.find(QStringLiteral("listMenus.subtitles")),
                playingRow->findChild<QQuickItem *>(QStringLiteral("playingMark")) }) {
            QVERIFY(item && item->isVisible());
            QVERIFY2(panelRect.adjusted(12, 12, -12, -12).contains(sceneRect(item)), qPrintable(item->objectName()));
        }
        // The panel carries the track menus: the picture's own controls give way to it.
        const QQuickItem *controls = scene.find(QStringLiteral("surfaceControls"));
        // Controls that do not exist count as hidden, so either way of giving way to the panel is
        // accepted.
        QVERIFY(!controls || !controls->isVisible());

        scene.press(Qt::Key_L);
        QVERIFY(!panel->isVisible());
        QVERIFY(ScreenScene::waitFor([&] {
            const QQuickItem *bottomBar = scene.find(QStringLiteral("bottomBar"));
            return bottomBar && bottomBar->isVisible();
        }));
        scene.grab();
        const QRectF listButton = sceneRect(scene.find(QStringLiteral("channelListButton")));
        // With the list closed the buttons move back to the window's edge, less a margin of 16: in
        // the 1280 wide window the button ends at 1264. The grab before it makes the row lay
        // itself out again.
        QCOMPARE(listButton.right(), size.width() - 16.0);
    }

    void aStreamThatDoesNotPlayShowsOnlyItsStatus()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return rig.primary->current().has_value(); }));
        // Looks the bar up afresh on each call, so that a bar that does not exist yet simply
        // counts as not shown.
        const auto controlsShown = [&scene] {
            const QQuickItem *bottomBar = scene.find(QStringLiteral("bottomBar"));
            return bottomBar && bottomBar->isVisible();
        };
        // Waits for the named item to appear and then requires the controls to be hidden at that
        // moment. The item itself has to exist in the scene.
        const auto showsOnly = [&](const char *name) {
            return ScreenScene::waitFor([&] { return scene.find(QString::fromUtf8(name))->isVisible(); })
                && !controlsShown();
        };

        // A play starts buffering.
        QVERIFY(showsOnly("bufferingSpinner"));
        // The first play and its two reconnects fail.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Walks the same failures as the rig's giveUp(), but step by step, because the screen
            // has to be checked between them.
            const qsizetype plays = rig.primary->plays().size();
            rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
            const QString text = QStringLiteral("Verbindung wird neu aufgebaut (Versuch %1)").arg(attempt);
            QVERIFY(ScreenScene::waitFor([&] { return textOf(scene, "reconnectText") == text; }));
            QVERIFY(showsOnly("reconnectPanel"));
            rig.clock->advance(12);
            QVERIFY(ScreenScene::waitFor([&] { return rig.primary->plays().size() > plays; }));
        }
        rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("kaputt")));
        QVERIFY(showsOnly("failedPanel"));

        // A retry buffers again; once the picture comes, so do the controls.
        const qsizetype plays = rig.primary->plays().size();
        scene.click(scene.find(QStringLiteral("retryButton")));
        QVERIFY(ScreenScene::waitFor([&] {
            // The retry may start its own delay at some point after the click, so a single advance
            // could come too early. Moving the clock by 0.5 on each poll gets there whenever the
            // delay begins.
            rig.clock->advance(0.5);
            return rig.primary->plays().size() > plays;
        }));
        QVERIFY(showsOnly("bufferingSpinner"));
        QVERIFY(rig.picture());
        QVERIFY(ScreenScene::waitFor(controlsShown));
        QVERIFY(!scene.find(QStringLiteral("failedPanel"))->isVisible());
    }

    // Over a white picture, the bar's lines and buttons still read (4.5:1 against the scrim
    // beside them): the scrim holds down to the bar's last line, the dimmed "Danach" included.
    void theBarReadsOnABrightPicture()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QQmlComponent white(&scene.engine());
        white.setData("import QtQuick\nRectangle { anchors.fill: parent; color: \"white\" }", QUrl());
        auto *picture = qobject_cast<QQuickItem *>(white.create());
        QVERIFY2(picture, qPrintable(white.errorString()));
        // Two parents are set for two reasons: the QObject parent takes ownership of the created
        // item, and the visual parent puts it into the picture, where its anchors give it a size.
        picture->setParent(scene.root());
        picture->setParentItem(scene.find(QStringLiteral("surface")));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("nextLine"))->isVisible(); }));
        // At 20:00 the evening news is running until 20:15, so the weather is the next programme.
        QCOMPARE(textOf(scene, "nextLine"), QStringLiteral("Danach: Wetter"));
        const QImage image = scene.grab();

        for (const char *name : { "titleName", "nowLine", "nextLine" }) {
            const QQuickItem *line = scene.find(QString::fromUtf8(name));
            const QRectF rect = sceneRect(line);
            // A text item can be wider than its text, so the area is cut to the painted width.
            // That keeps the comparison point close to the letters, and the intersection keeps the
            // reads inside the image.
            const QRect painted = QRectF(rect.topLeft(), QSizeF(line->property("paintedWidth").toReal(), rect.height()))
                                      .toAlignedRect()
                                      .intersected(image.rect());
            // The background is taken 8 pixels past the text, at half its height: text painted
            // from x 100 with a width of 200 ends at 299 and is compared with the pixel at 307.
            const double contrast = contrastOf(image, painted, QPoint(painted.right() + 8, int(rect.center().y())));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(name)).arg(contrast)));
        }
        for (const char *name : { "closeButton", "numberPadButton", "channelListButton" }) {
            const QRectF rect = sceneRect(scene.find(QString::fromUtf8(name)));
            // The buttons are compared with a point 8 pixels to their left, which belongs to the
            // bar and not to the button.
            const double contrast
                = contrastOf(image, rect.toAlignedRect(), QPoint(int(rect.left()) - 8, int(rect.center().y())));
            QVERIFY2(contrast >= 4.5, qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(name)).arg(contrast)));
        }
    }

    // The failure panel and the number pad are dark in either appearance: their main button is
    // the dark scheme's light capsule, which stands out on the panel, and the other one stands
    // back.
    void darkPanelsDrawTheirButtonsInTheDarkSchemeInEitherAppearance_data()
    {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("light");
        // Two appearances times two panels make four rows. The expected colours are the same in
        // all of them, which is the point of the test.
        for (const bool light : { true, false }) {
            const QByteArray name = light ? " light" : " dark";
            QTest::newRow("failure" + name) << QStringLiteral("failedPanel") << QStringLiteral("retryButton")
                                            << QStringLiteral("failedClose") << light;
            QTest::newRow("number pad" + name)
                << QStringLiteral("numberPad") << QStringLiteral("padConfirm") << QStringLiteral("padCancel") << light;
        }
    }

    void darkPanelsDrawTheirButtonsInTheDarkSchemeInEitherAppearance()
    {
        QFETCH(QString, panel);
        QFETCH(QString, main);
        QFETCH(QString, other);
        QFETCH(bool, light);
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        ScreenScene scene;
        // Set before the screen loads, so that its items are created in the chosen appearance.
        scene.setAppearance(light ? AppearanceMode::light : AppearanceMode::dark);
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        if (panel == QStringLiteral("numberPad")) {
            scene.click(scene.find(QStringLiteral("numberPadButton")));
        } else {
            // The failure panel has no button that opens it; the controller has to use up its
            // reconnects first.
            QVERIFY(rig.giveUp());
        }
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(panel)->isVisible(); }));
        const QImage image = scene.grab();
        const QRectF panelRect = scene.find(panel)->mapRectToScene(QRectF(0, 0, 1, 1));
        // Only the panel's top left corner is needed: a panel at (100, 200) is sampled at (104,
        // 240), near its left edge.
        const QColor glass = image.pixelColor(QPointF(panelRect.left() + 4, panelRect.top() + 40).toPoint());
        const QColor mainFill = ScreenScene::capsuleFill(image, scene.find(main));
        const QColor otherFill = ScreenScene::capsuleFill(image, scene.find(other));
        // The dark scheme's foreground and surface (a card still fading in may be a shade off).
        QVERIFY2(ScreenScene::contrast(mainFill, QColor(0xFD, 0xFD, 0xFC)) < 1.1, qPrintable(mainFill.name()));
        QVERIFY2(ScreenScene::contrast(otherFill, QColor(0x2A, 0x2C, 0x2C)) < 1.1, qPrintable(otherFill.name()));
        QVERIFY2(ScreenScene::contrast(mainFill, glass) >= 3, qPrintable(glass.name()));
        // The main button must stand out more than three times as strongly as the other: if it
        // reaches 12 against the panel, the other has to stay below 4.
        QVERIFY(ScreenScene::contrast(mainFill, glass) > 3 * ScreenScene::contrast(otherFill, glass));
    }

    void theTrackMenusListTheEnginesTracksAndChoose()
    {
        LiveRig rig;
        QVERIFY(rig.play(QStringLiteral("n1")));
        rig.primary->setMediaTracks(
            { MediaTrack(1, QStringLiteral("Deutsch"), true), MediaTrack(2, QStringLiteral("English"), false) },
            { MediaTrack(-1, QStringLiteral("Deaktivieren"), true), MediaTrack(0, QStringLiteral("Deutsch"), false) });
        // The engine's track lists are read through the hybrid, which takes over the fake's new
        // tracks on a refresh.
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
        // The engine's own entry for no subtitles, "Deaktivieren", is shown under the app's
        // wording.
        QCOMPARE(subtitleEntries.first().toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Aus"));

        scene.click(audio);
        // Entries are counted from 0, so entry1 is the second audio track, English. The click has
        // to wait until the opened menu has made it visible.
        QQuickItem *english = scene.find(QStringLiteral("listMenus.audio.entry1"));
        QVERIFY(english);
        QVERIFY(ScreenScene::waitFor([&] { return english->isVisible(); }));
        scene.click(english);
        // Asks the engine and not the menu, which shows that the choice went all the way through.
        QCOMPARE(rig.engine->audioTracks().at(1).isSelected(), true);

        // One audio track: no audio menu.
        rig.primary->setMediaTracks({ MediaTrack(1, QStringLiteral("Deutsch"), true) }, {});
        // The menus are hidden rather than destroyed, so the pointers found earlier can still be
        // asked. An empty subtitle list hides its menu as well.
        awaitTask(rig.engine->refreshTracks());
        QVERIFY(!audio->isVisible());
        QVERIFY(!subtitles->isVisible());
    }

    void theStatusOverlayShowsWhatTheControllerSays_data()
    {
        QTest::addColumn<PlaybackControllerStatus>("status");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        // The panel column names the one item that may be visible. The playing and idle rows name
        // none, so all three have to be hidden there.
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
        // The overlay is loaded alone with a fixed status, so no rig, engine or clock is involved
        // and each status can be shown directly.
        QQuickItem *overlay = scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("StatusOverlay"),
            { { QStringLiteral("status"), QVariant::fromValue(status) } });
        QVERIFY2(overlay, qPrintable(scene.errors()));
        for (const char *name : { "bufferingSpinner", "reconnectPanel", "failedPanel" })
            QCOMPARE(scene.find(QString::fromUtf8(name))->isVisible(), panel == QString::fromUtf8(name));
        if (panel == QStringLiteral("reconnectPanel"))
            QCOMPARE(textOf(scene, "reconnectText"), text);
        if (panel == QStringLiteral("failedPanel")) {
            QCOMPARE(textOf(scene, "failedMessage"), text);
            // Both spies listen before either button is clicked, so a button that sent both
            // signals would raise a count to 2.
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
        // The status stays buffering from here on, so each change of the spinner below comes from
        // the number entry or its message.
        rig.primary->emitEvent(PlaybackEvent::buffering());
        QVERIFY(ScreenScene::waitFor([&] { return spinner->isVisible(); }));
        scene.press(Qt::Key_9);
        QVERIFY(shown(scene, "numberEntryBadge"));
        QVERIFY(!spinner->isVisible());
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, "numberMessageBadge"); }));
        QVERIFY(!spinner->isVisible());
        // The message holds the middle of the picture until its time is up. Then the spinner
        // returns without a new event, because the stream is still buffering.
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
            // The count before the failure is what tells the reconnect's play from the earlier
            // ones.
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
        // The panel shows the controller's message for the user and not the engine's raw "kaputt".
        QCOMPARE(textOf(scene, "failedMessage"), QStringLiteral("Der Sender ist nicht erreichbar."));
        const qsizetype plays = rig.primary->plays().size();
        scene.click(scene.find(QStringLiteral("retryButton")));
        // Polls and advances the clock together, since the retried play may wait for a delay that
        // starts after the click.
        QVERIFY(ScreenScene::waitFor([&] {
            rig.clock->advance(0.5);
            return rig.primary->plays().size() > plays;
        }));
        // Sent once the new play has been counted, so the event belongs to the retry and not to
        // the failed stream.
        rig.primary->emitEvent(PlaybackEvent::buffering());
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("bufferingSpinner"))->isVisible(); }));
    }
};

// The test class is declared in a .cpp file, so its generated meta-object code has to be included
// after it; without that the slots could not be found and run.
QTEST_MAIN(PlayerScreenTest)
#include "PlayerScreenTest.moc"
