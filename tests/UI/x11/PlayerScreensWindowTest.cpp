/*
 * Drives the multiview and the movie player through clicks and keys, and judges the result by
 * grabbed pixels, delivered frames and the engines' state. Each test serves local media over a
 * loopback server, builds the models on fakes, then loads the QML screen with pointers to those
 * models. Two kinds of time run side by side: real engines play in real time, so the tests poll
 * for them, while the manual clock moves only when a test advances it. Locals are declared in the
 * order of their dependence, so the scene is destroyed before the models it shows.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Player/PlayerTransport.h"
#include "UI/Player/VODPlayerModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/UI/x11/RealPlayback.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// The same id goes into the profile, the stored credentials and the imported channels or the
// progress record, so that the models look under the key the test wrote to.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{4b3a2918-0f7e-4d6c-8b5a-493827161504}"));

// Whether the part of the window under the item shows a picture (more than one colour).
bool showsPicture(ScreenScene &scene, QQuickItem *item)
{
    // A missing item counts as no picture, so callers can poll while the screen is still creating
    // it.
    if (!item)
        return false;
    // Item coordinates are relative to the item itself; the grab covers the whole window, so the
    // rectangle is first mapped to the scene.
    const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QImage window = scene.grab();
    // The grab is measured in device pixels. At a ratio of 2, an item at x 100 with width 50 takes
    // the pixels from 200 to 299.
    const qreal ratio = window.devicePixelRatio();
    const QRect pixels(
        int(area.x() * ratio), int(area.y() * ratio), int(area.width() * ratio), int(area.height() * ratio));
    // A plain area has next to no spread of colour; the threshold of 60 keeps slight shading from
    // passing as a picture.
    return ScreenScene::middleSpread(window.copy(pixels)) > 60;
}

// Looks the tile up by its index each time it is called, so a caller gets the tile that bears that
// number now, also after a picture was removed.
QQuickItem *tile(ScreenScene &scene, int index)
{
    return scene.find(QStringLiteral("multiviewTile%1").arg(index));
}

// Asks for nearly full opacity, so a border that is still fading in or out doesn't count as
// present. The tile must not be null.
bool hasBorder(QQuickItem *tile)
{
    auto *border = tile->findChild<QQuickItem *>(QStringLiteral("soundBorder"));
    return border && border->isVisible() && border->opacity() > 0.99;
}

// The cast isn't checked at run time: it holds only for slots whose engine has a VLCEngine as its
// fallback, as the slots here get from realEngine.
VLCEngine *vlcOf(const MultiviewModel::Slot &slot)
{
    return static_cast<VLCEngine *>(slot.engine->fallback());
}

} // namespace

// The multiview and the movie player in a real window on a real X server, through the real
// engines: pictures of local streams reach the tiles and the movie screen, the sound and the
// seek keys act on the running engines.
class PlayerScreensWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Drawn by the graphics driver: the offscreen renderer draws no textured outline.
    void aRoundedLayerLeavesItsCornersToWhatLiesBelow()
    {
        // A blue picture with a green top edge, through the effect, on red.
        ScreenScene scene(QSize(200, 200));
        // The layer spans x 40 to 159 and y 40 to 119, with the green band on y 40 to 49. The
        // probes below are placed by these numbers.
        QQuickItem *root = scene.loadQml("import QtQuick\nimport Ondivo.Multiview\n"
                                         "Rectangle { color: 'red'\n"
                                         "  Item { x: 40; y: 40; width: 120; height: 80\n"
                                         "    layer.enabled: true\n"
                                         "    layer.effect: RoundedLayerEffect { radius: 20 }\n"
                                         "    Rectangle { anchors.fill: parent; color: 'blue' }\n"
                                         "    Rectangle { width: parent.width; height: 10; color: 'lime' } } }\n");
        QVERIFY2(root, qPrintable(scene.errors()));
        QImage shown;
        // The first frames may come before the effect is drawn, so this polls the centre. The last
        // grab stays in shown, and the checks below all read that one image.
        QVERIFY(ScreenScene::waitFor([&] {
            shown = scene.grab();
            return shown.pixelColor(100, 100) == QColor(Qt::blue);
        }));
        // The corner's arc has its centre at (60, 60). This point lies 18 away on both axes, about
        // 25 in a straight line, so it is beyond the radius of 20 and must show the red below.
        QCOMPARE(shown.pixelColor(42, 42), QColor(Qt::red));
        // The opposite corner: from the arc's centre at (140, 100) the point is 17 away on both
        // axes, about 24, again outside the radius.
        QCOMPARE(shown.pixelColor(157, 117), QColor(Qt::red));
        // Qt::green is pure green, the same colour that QML calls lime. Finding it near the top
        // also shows that the effect doesn't turn the picture upside down.
        QCOMPARE(shown.pixelColor(100, 44), QColor(Qt::green));
        // One pixel inside the left edge at half height: the straight sides must stay whole, and
        // only the corners may be cut.
        QCOMPARE(shown.pixelColor(41, 80), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(100, 118), QColor(Qt::blue));
    }

    // Qt Test calls this before the first test wherever it stands in the class, and a failure here
    // keeps the tests from running.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QFAIL("runs on an X server: ctest starts it under xvfb-run");
    }

    void fourPicturesFromThePickerWithOneSound()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray stream = testMedia(QStringLiteral("live.ts"));
        QList<Channel> channels;
        // Five channels for four places: the fifth is there to be refused. The number runs through
        // path, id and name, so "live-3" is "Programm 3" at /live/3.ts.
        for (int number = 1; number <= 5; ++number) {
            const QString path = QStringLiteral("/live/%1.ts").arg(number);
            server.route(path, LoopbackHttpServer::Response { .body = stream, .chunked = true });
            Channel channel = playlistChannel(server.address(path));
            channel.id = QStringLiteral("live-%1").arg(number);
            channel.name = QStringLiteral("Programm %1").arg(number);
            channel.groupName = QStringLiteral("Test");
            channel.sourceNumber = number;
            channels << channel;
        }
        // Serves the view models and the QML clock. It is never advanced in this test, so nothing
        // that waits on it falls due.
        auto clock = std::make_shared<ManualClock>(at(20));
        ViewClock viewClock(clock);
        auto catalog = std::make_shared<FakeCatalogRepository>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(remotePlaylist(), kProfileID);
        const Profile profile { kProfileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        // The live view needs an engine but isn't meant to play here, so it gets a fake one
        // without a fallback; real playback is left to the multiview.
        auto liveEngine
            = std::make_shared<HybridPlaybackEngine>(std::make_unique<FakePlaybackEngine>(clock), nullptr, nullptr);
        EPGModel epg(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        // Gets a pointer to the guide model above, which therefore has to be declared earlier and
        // live longer.
        LiveTVViewModel live(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); },
            std::make_shared<PlaybackController>(liveEngine, ReconnectPolicy::standard(), clock, 0.4), liveEngine, &epg,
            [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        // The import has to finish before the load, which otherwise would find no channels for the
        // picker to offer.
        awaitTask(catalog->importChannels(kProfileID, FakeStreams::of(channels)));
        awaitTask(live.load());
        // Declared before the multiview, so the directory with its defaults file is removed only
        // after the model is gone.
        QTemporaryDir folder;
        // Runs on the system clock, unlike the other models, because its engines play real streams
        // in real time.
        MultiviewModel multiview(profile, credentials, catalog, &realEngine, Clock::system(),
            UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));
        OrganizationModel organization(profile, std::make_shared<FakeOrganizationRepository>(), catalog);
        awaitTask(organization.reload());
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        ParentalControl parental(kProfileID, &settings, std::make_shared<FakePINStore>(), clock);

        // Presented without a channel, so the screen starts with its empty state, where the first
        // pick has a button of its own.
        multiview.presentEmpty();
        ScreenScene scene(QSize(1920, 1080));
        // The models are handed over as plain QObject pointers; they remain locals of this test,
        // and the scene must not delete them.
        QQuickItem *screen = scene.load(QStringLiteral("Ondivo.Multiview"), QStringLiteral("MultiviewScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&multiview) },
                { QStringLiteral("live"), QVariant::fromValue<QObject *>(&live) },
                { QStringLiteral("organization"), QVariant::fromValue<QObject *>(&organization) },
                { QStringLiteral("parental"), QVariant::fromValue<QObject *>(&parental) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
        QVERIFY2(screen, qPrintable(scene.errors()));

        // Four picks through the picker, each from the add button of the moment.
        for (int number = 1; number <= 4; ++number) {
            // Looked up anew in each round: the empty state's button serves the first pick, the
            // ordinary one the other three.
            scene.click(scene.find(number == 1 ? QStringLiteral("emptyAddButton") : QStringLiteral("addButton")));
            QVERIFY(multiview.isPickingChannel());
            const QString id = QStringLiteral("channel:live-%1").arg(number);
            // The list fills after the picker opens, so the cell may be null, hidden or disabled
            // at first; a click sent too early would miss it.
            QVERIFY(ScreenScene::waitFor([&] {
                QQuickItem *cell = scene.find(id);
                return cell && cell->isVisible() && cell->isEnabled();
            }));
            scene.click(scene.find(id));
            // Each pick must have reached the model before the next begins, or the next round
            // would look for the wrong button.
            QVERIFY(ScreenScene::waitFor([&] { return multiview.slotCount() == number; }));
        }
        // Still found with four pictures, but disabled, which is why the fifth pick further down
        // opens the picker through the model.
        QVERIFY(!scene.find(QStringLiteral("addButton"))->isEnabled());

        // The status alone could say playing before pictures arrive, so each slot must also have
        // delivered at least five frames.
        auto allPlaying = [&] {
            for (const MultiviewModel::Slot &slot : multiview.slotList()) {
                if (slot.playback->status().kind() != PlaybackControllerStatus::Case::playing
                    || vlcOf(slot)->deliveredFrames() < 5)
                    return false;
            }
            return true;
        };
        QVERIFY(ScreenScene::waitFor(allPlaying, 30000));
        // Frames counted by the engine don't show that they were drawn, so each tile's own pixels
        // are looked at as well.
        for (int index = 0; index < 4; ++index)
            QVERIFY2(ScreenScene::waitFor([&] { return showsPicture(scene, tile(scene, index)); }, 10000),
                qPrintable(QStringLiteral("tile %1 shows no picture").arg(index)));
        // One comparison covers both cases: the slot with the sound must not be muted, and the
        // others must be.
        for (const MultiviewModel::Slot &slot : multiview.slotList())
            QCOMPARE(slot.engine->isMuted(), multiview.audioSlotID() != slot.id);
        QVERIFY(hasBorder(tile(scene, 0)));

        // The sound moves to the third picture, and the border with it.
        scene.click(tile(scene, 2));
        // Checked without waiting, so the model has to move the sound within the click itself.
        QCOMPARE(multiview.audioSlotID(), std::optional(multiview.slotList().at(2).id));
        for (const MultiviewModel::Slot &slot : multiview.slotList())
            QCOMPARE(slot.engine->isMuted(), multiview.audioSlotID() != slot.id);
        QVERIFY(!hasBorder(tile(scene, 0)));
        QVERIFY(hasBorder(tile(scene, 2)));

        // A fifth pick is refused with the model's message.
        multiview.setPickingChannel(true);
        QVERIFY(ScreenScene::waitFor([&] {
            QQuickItem *cell = scene.find(QStringLiteral("channel:live-5"));
            return cell && cell->isVisible();
        }));
        scene.click(scene.find(QStringLiteral("channel:live-5")));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("messageLabel"))->isVisible(); }));
        // Compared with the model's own text, so a change of the wording needs no change here.
        QCOMPARE(
            scene.find(QStringLiteral("messageText"))->property("text").toString(), MultiviewModel::limitMessage());
        QCOMPARE(multiview.slotCount(), 4);

        // Closing a picture leaves the others playing.
        QVERIFY(ScreenScene::waitFor([&] { return !screen->property("glides").toBool(); }));
        scene.click(tile(scene, 0), Qt::RightButton);
        // Searched within the tile, since each tile can have a menu entry of this name, and a
        // search of the whole scene might find another tile's.
        QQuickItem *remove = tile(scene, 0)->findChild<QQuickItem *>(QStringLiteral("menuRemove"));
        QVERIFY(ScreenScene::waitFor([&] { return remove->isVisible(); }));
        scene.click(remove);
        QCOMPARE(multiview.slotCount(), 3);
        // Taken after the removal, so its entries match the three slots left, index by index. The
        // slots must not change while the wait below compares them.
        QList<quint64> frames;
        for (const MultiviewModel::Slot &slot : multiview.slotList())
            frames << vlcOf(slot)->deliveredFrames();
        QVERIFY(ScreenScene::waitFor(
            [&] {
                for (qsizetype index = 0; index < frames.size(); ++index) {
                    // Asks for five new frames, not a total: a slot that stood at 120 must reach
                    // 125, so an engine that stopped at the removal fails.
                    if (vlcOf(multiview.slotList().at(index))->deliveredFrames() < frames.at(index) + 5)
                        return false;
                }
                return true;
            },
            20000));
        for (int index = 0; index < 3; ++index)
            QVERIFY(ScreenScene::waitFor([&] { return showsPicture(scene, tile(scene, index)); }, 10000));

        // Closing must clear the slots as well as hide the screen, and at once, since neither
        // check waits.
        scene.click(scene.find(QStringLiteral("closeButton")));
        QVERIFY(!multiview.isPresented());
        QCOMPARE(multiview.slotCount(), 0);
    }

    void aMovieResumesSeeksAndGoesOnToTheNextEpisode()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // Both episodes use the same recording under different paths; they are told apart by
        // stream id and title, not by the picture.
        server.route(QStringLiteral("/vod/1.mp4"),
            LoopbackHttpServer::Response { .body = testMedia(QStringLiteral("movie.mp4")) });
        server.route(QStringLiteral("/vod/2.mp4"),
            LoopbackHttpServer::Response { .body = testMedia(QStringLiteral("movie.mp4")) });
        auto clock = std::make_shared<ManualClock>(at(20));
        ViewClock viewClock(clock);
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(remotePlaylist(), kProfileID);
        auto progress = std::make_shared<FakeProgressRepository>(clock);
        // Held here as a shared pointer because the controller, the player model and the transport
        // all use this one engine.
        const std::shared_ptr<HybridPlaybackEngine> engine = realEngine();
        engine->setMuted(true);
        auto playback = std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), clock, 0);
        // Builds the target for an id, with an address on the loopback server: episode(2) has
        // stream id 2, the title "Folge 2" and the path /vod/2.mp4.
        auto episode = [&](qint64 id) {
            PlaybackTarget target;
            target.kind = PlaybackTargetKind::episode;
            target.streamID = id;
            target.containerExtension = QStringLiteral("mp4");
            target.title = QStringLiteral("Folge %1").arg(id);
            target.seriesID = 3;
            target.directURL = Url::parse(server.address(QStringLiteral("/vod/%1.mp4").arg(id)));
            return target;
        };
        VODPlayerModel model(
            Profile { kProfileID, QStringLiteral("Liste"), ProfileKind::m3u, {} }, credentials, progress, playback,
            engine, [] { return true; }, VODPlayerModel::kCountdown, clock,
            [](PlaybackTarget) -> QCoro::Task<std::optional<Url>> { co_return std::nullopt; });
        // Answers with the following id, so the end of episode 1 offers episode 2. It captures
        // locals by reference, which is sound because they are declared before the model and
        // outlive it.
        model.setNextEpisodeProvider([&](PlaybackTarget ended) -> QCoro::Task<std::optional<PlaybackTarget>> {
            co_return episode(ended.streamID + 1);
        });
        // Saved before play is called, so the model finds a position of 11 to resume from.
        awaitTask(progress->saveProgress(WatchProgress { episode(1), 11, 16, false, clock->now() }, kProfileID));
        // The test's own view of the engine's position, separate from the screen, so the checks
        // don't depend on what the controls display.
        PlayerTransport transport;
        transport.setEngine(engine.get());

        awaitTask(model.play(episode(1)));
        ScreenScene scene(QSize(1920, 1080));
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Player"), QStringLiteral("VODPlayerScreen"),
                     { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) },
                         { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } }),
            qPrintable(scene.errors()));
        // The bound is 10, not 11, as a seek may land slightly before the stored position.
        QVERIFY(ScreenScene::waitFor(
            [&] {
                return playback->status().kind() == PlaybackControllerStatus::Case::playing
                    && transport.positionSeconds() >= 10;
            },
            30000));
        QVERIFY(ScreenScene::waitFor([&] { return ScreenScene::middleSpread(scene.grab()) > 60; }, 10000));
        // Leaves room for the time that passed while waiting for a picture, but not for a start
        // well past the stored position.
        QVERIFY2(transport.positionSeconds() < 13, qPrintable(QString::number(transport.positionSeconds())));

        scene.press(Qt::Key_Left);
        // Playback on its own only moves forward, so a fall from at least 10 to below 5 has to
        // come from the key.
        QVERIFY2(ScreenScene::waitFor([&] { return transport.positionSeconds() < 5; }, 10000),
            qPrintable(QString::number(transport.positionSeconds())));
        // Read again after the seek, because the place where it lands isn't exact. With 2 here,
        // the right key has to bring the position to 11 or more.
        const double back = transport.positionSeconds();
        scene.press(Qt::Key_Right);
        QVERIFY2(ScreenScene::waitFor([&] { return transport.positionSeconds() >= back + 9; }, 10000),
            qPrintable(QString::number(transport.positionSeconds())));

        // The episode runs out; the next one is offered and starts when the countdown ends.
        QVERIFY(ScreenScene::waitFor([&] { return model.hasUpNext(); }, 30000));
        QQuickItem *card = scene.find(QStringLiteral("upNextCard"));
        // The card fades in, so it is waited for until it is nearly opaque before its title is
        // read.
        QVERIFY(ScreenScene::waitFor([&] { return card->isVisible() && card->opacity() > 0.99; }));
        QCOMPARE(scene.find(QStringLiteral("upNextTitle"))->property("text").toString(), QStringLiteral("Folge 2"));
        // Stops one second short of the end to show that the offer isn't taken early; the second
        // advance completes the countdown. No real time is needed for either.
        clock->advance(VODPlayerModel::kCountdown - 1);
        QVERIFY(model.hasUpNext());
        clock->advance(1);
        // The next episode comes from a coroutine and still has to be opened, so the title is
        // polled, not read straight after the clock moves.
        QVERIFY(ScreenScene::waitFor([&] { return model.nowPlayingTitle() == QStringLiteral("Folge 2"); }));
        QVERIFY(ScreenScene::waitFor(
            [&] { return playback->status().kind() == PlaybackControllerStatus::Case::playing; }, 30000));
        QVERIFY(ScreenScene::waitFor([&] { return !card->isVisible(); }));
        QCOMPARE(scene.find(QStringLiteral("title"))->property("text").toString(), QStringLiteral("Folge 2"));
        // Ends playback while the engine, the scene and the server still exist, before the locals
        // are destroyed.
        model.closePlayer();
    }
};

QTEST_MAIN(PlayerScreensWindowTest)
#include "PlayerScreensWindowTest.moc"
