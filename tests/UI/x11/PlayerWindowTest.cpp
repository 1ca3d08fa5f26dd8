/*
 * Plays local HTTP streams through the real hybrid engine into QML scenes on an X server and
 * checks what reaches the window. One test compares grabbed pixels with ffmpeg's own decoding of
 * the same stream, first in the full player screen and then in a bare video surface; the other
 * drives the player by key presses. Both chain a loopback server, fake repositories, a
 * PlaybackController and a LiveTVViewModel, and the catalog must be imported and the model loaded
 * before a channel is played. Controller and models read a ManualClock, while waits for frames run
 * in real time.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "Player/VLC/VLCEngine.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/UI/x11/RealPlayback.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// The saved credentials, the profile and the imported catalog are all filed under this one id,
// which is how the model finds the channels a test imports.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{7d6c5b4a-3928-4716-a5f4-e3d2c1b0a9f8}"));

// Blocks for up to 60 seconds and gives false when ffmpeg cannot start, runs out of time, crashes
// or ends with a non-zero code. The -y option lets it overwrite an output file without asking,
// since nobody could answer the question.
bool runFFmpeg(const QStringList &arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
        QStringList { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y") } + arguments);
    // The exit code means something only after a normal exit, so the exit status is tested before
    // it.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

// A still pattern of colour bars as a 720p transport stream, and its first picture as ffmpeg
// decodes it (BT.709, as high definition is taken).
struct Bars
{
    QByteArray stream;
    // Stays null when any step of makeBars() fails, so callers need to test only this field.
    QImage reference;
};

// Encodes 20 seconds at 10 pictures a second, so 200 frames, and reads both results into memory,
// so they outlast the temporary folder. With -qp 0 the encoder adds no loss of its own, which
// keeps the difference measured later down to decoding, scaling and display.
Bars makeBars(const QTemporaryDir &folder)
{
    const QString stream = folder.filePath(QStringLiteral("bars.ts"));
    const QString picture = folder.filePath(QStringLiteral("bars.rgb"));
    Bars bars;
    // The second run decodes the file that the first one writes; the short-circuit keeps it from
    // starting when the encoding failed.
    if (!runFFmpeg({ QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("smptebars=size=1280x720:rate=10:duration=20"), QStringLiteral("-c:v"),
            QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-qp"),
            QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), stream })
        || !runFFmpeg({ QStringLiteral("-i"), stream, QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-vf"), QStringLiteral("scale=in_color_matrix=bt709"), QStringLiteral("-f"),
            QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), picture }))
        return bars;
    QFile streamFile(stream);
    QFile pictureFile(picture);
    if (!streamFile.open(QIODevice::ReadOnly) || !pictureFile.open(QIODevice::ReadOnly))
        return bars;
    bars.stream = streamFile.readAll();
    const QByteArray rgb = pictureFile.readAll();
    // One RGB picture has 1280 * 720 * 3 = 2764800 bytes, and any other size leaves the reference
    // null. QImage only wraps the buffer it is given, so copy() is needed before rgb is destroyed
    // at the end of this function.
    if (rgb.size() == 1280 * 720 * 3)
        bars.reference
            = QImage(reinterpret_cast<const uchar *>(rgb.constData()), 1280, 720, 1280 * 3, QImage::Format_RGB888)
                  .copy();
    return bars;
}

// The mean absolute difference per colour channel between the window's pixels in `shown` (where
// the picture lies) and the reference scaled to it, within the band of the bars that no overlay
// covers. A misread chroma plane differs by tens; scaling and colour filters by a few.
double pictureError(const QImage &window, QRect shown, const QImage &reference)
{
    // Both pictures get the same size and three bytes per pixel, so bytes at the same index belong
    // to the same channel of the same pixel.
    const QImage picture = window.copy(shown).convertToFormat(QImage::Format_RGB888);
    const QImage expected = reference.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB888);
    // For a shown picture of 1278x718 the band starts at (63, 179) and measures 1150x251, so it
    // ends at about three fifths of the height.
    const QRect band(picture.width() / 20, picture.height() / 4, picture.width() * 9 / 10, picture.height() * 7 / 20);
    double sum = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence the <=
    // here and the + 1 below. The inner loop counts bytes, not pixels, and so never reads the
    // padding at the end of a scan line.
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const uchar *line = picture.constScanLine(y);
        const uchar *wanted = expected.constScanLine(y);
        for (int x = band.left() * 3; x < (band.right() + 1) * 3; ++x)
            sum += std::abs(int(line[x]) - int(wanted[x]));
    }
    return sum / (double(band.width()) * band.height() * 3);
}

// Where the window shows the picture: the video item's fitted rectangle, in window pixels.
QRect shownPicture(ScreenScene &scene)
{
    // The player screen and the tile surface are both searched for an item of this name, so one
    // helper serves both halves of the test.
    const QQuickItem *output = scene.find(QStringLiteral("picture"));
    if (!output)
        return {};
    // contentRect is relative to the item and leaves out the bars beside a fitted picture. After
    // mapping it to the scene, one pixel is trimmed on each side, because edge pixels can be
    // blended with the background: a full 1280x720 picture is reported as 1278x718.
    const QRectF content = output->property("contentRect").toRectF();
    return output->mapRectToScene(content).toAlignedRect().adjusted(1, 1, -1, -1);
}

} // namespace

// The live player in a real window on a real X server, through the real libvlc engine: frames
// of a local live stream reach the window, and keys zap, type a number and close.
class PlayerWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other slots and skips them if it fails, so a run on another
    // platform plugin ends here with a clear message.
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QFAIL("runs on an X server: ctest starts it under xvfb-run");
    }

    // The picture as the window shows it, through the live player's screen and through a
    // multiview tile's picture, held to the source's first picture as ffmpeg decodes it.
    void theWindowShowsTheSourcesPicture()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is missing (scripts/setup installs it)");
        QTemporaryDir folder;
        const Bars bars = makeBars(folder);
        QVERIFY(!bars.reference.isNull());
        // Declared before the engines and the model, so it is destroyed after them and no player
        // loses its server while still reading.
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(
            QStringLiteral("/live/bars.ts"), LoopbackHttpServer::Response { .body = bars.stream, .chunked = true });
        Channel channel = playlistChannel(server.address(QStringLiteral("/live/bars.ts")));
        channel.id = QStringLiteral("bars");
        channel.name = QStringLiteral("Farbbalken");
        channel.groupName = QStringLiteral("Test");
        channel.sourceNumber = 1;

        // This test never advances the clock; its waits depend on frames and pixels alone.
        auto clock = std::make_shared<ManualClock>(at(20));
        ViewClock viewClock(clock);
        auto catalog = std::make_shared<FakeCatalogRepository>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(remotePlaylist(), kProfileID);
        const std::shared_ptr<HybridPlaybackEngine> engine = realEngine();
        engine->setMuted(true);
        auto playback = std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), clock, 0);
        const Profile profile { kProfileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        // The lambda owns one fake guide provider and returns that same object on each call. The
        // model below receives a plain pointer to epg, so epg has to be declared first in order to
        // outlive it.
        EPGModel epg(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        // The channel provider factory returns a null pointer and the time zone and account
        // lookups finish at once without a value, so the channels come from the catalog import
        // below.
        LiveTVViewModel model(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, playback, engine, &epg,
            [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        awaitTask(catalog->importChannels(kProfileID, FakeStreams::of(QList<Channel> { channel })));
        awaitTask(model.load());
        model.playChannel(channel.id, { channel.id }, true);
        QVERIFY(ScreenScene::waitFor([&] { return model.nowPlayingID() == channel.id; }));

        // The cast holds because realEngine() passes a VLCEngine as the second engine of the pair.
        // Its frame counter is needed here, and the hybrid engine's pointer type does not offer
        // it.
        auto *vlc = static_cast<VLCEngine *>(engine->fallback());
        double liveError = 0;
        {
            // The inner block closes this window before the player is closed and the tile's scene
            // opens. liveError lives outside it so that it can still be logged afterwards.
            ScreenScene scene(QSize(1280, 720));
            QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlayerScreen"),
                         { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) },
                             { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } }),
                qPrintable(scene.errors()));
            // Decoding must have begun before pixels are worth comparing; starting the stream may
            // take far longer than painting it, hence the separate and longer limit.
            QVERIFY(ScreenScene::waitFor([&] { return vlc->deliveredFrames() > 5; }, 30000));
            QVERIFY(ScreenScene::waitFor(
                [&] { return (liveError = pictureError(scene.grab(), shownPicture(scene), bars.reference)) < 8; },
                10000));
            // A 16:9 source in a 16:9 window fills it: no band beside the picture.
            const QRect shown = shownPicture(scene);
            // shownPicture() already trims two pixels from each dimension, so a limit of 1276x716
            // leaves two more for rounding.
            QVERIFY2(shown.width() >= 1280 - 4 && shown.height() >= 720 - 4,
                qPrintable(QStringLiteral("picture shown at %1x%2").arg(shown.width()).arg(shown.height())));
        }
        qInfo("live player window: %.2f", liveError);
        // Ends the first playback before the tile's engine starts, so the second half measures a
        // single stream.
        model.closePlayer();

        // A tile's picture: fitted into a quarter of the window.
        const std::shared_ptr<HybridPlaybackEngine> tileEngine = realEngine();
        tileEngine->setMuted(true);
        // The scene holds only a plain pointer to the tile's engine, so it is declared after the
        // engine and destroyed before it.
        ScreenScene scene(QSize(1280, 720));
        // The surface sits in the lower right quarter, not at the origin, so a wrong mapping from
        // item to window would compare black background with the bars and fail.
        QVERIFY2(
            scene.loadQml("import QtQuick\nimport Ondivo.Player\n"
                          "Rectangle { color: 'black'\n"
                          "    property PlaybackEngine engine\n"
                          "    VideoOnlySurface { x: 640; y: 360; width: 640; height: 360; engine: parent.engine } }\n",
                { { QStringLiteral("engine"), QVariant::fromValue<QObject *>(tileEngine.get()) } }),
            qPrintable(scene.errors()));
        // Here the surface exists before playback starts, whereas the live half starts the channel
        // first and loads the screen afterwards, so both orders are covered. The engine is driven
        // directly, without controller or model.
        tileEngine->play(*Url::parse(server.address(QStringLiteral("/live/bars.ts"))), std::nullopt, 1);
        auto *tileVlc = static_cast<VLCEngine *>(tileEngine->fallback());
        QVERIFY(ScreenScene::waitFor([&] { return tileVlc->deliveredFrames() > 5; }, 30000));
        double tileError = 0;
        // The same limit of 8 applies although the picture is halved in size, because
        // pictureError() scales the reference to the shown rectangle first.
        QVERIFY(ScreenScene::waitFor(
            [&] { return (tileError = pictureError(scene.grab(), shownPicture(scene), bars.reference)) < 8; }, 10000));
        const QRect shown = shownPicture(scene);
        QVERIFY2(shown.width() >= 640 - 4 && shown.height() >= 360 - 4,
            qPrintable(QStringLiteral("tile picture shown at %1x%2").arg(shown.width()).arg(shown.height())));
        qInfo("multiview tile: %.2f", tileError);
        tileEngine->stop();
    }

    // Walks through one session: channel 1, Down to 2, Up to 1, digit 2 back to 2, then Escape.
    // Each step starts from the state the previous one left, so they cannot be reordered alone.
    void aLiveStreamShowsZapsTakesANumberAndCloses()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray live = testMedia(QStringLiteral("live.ts"));
        QList<Channel> channels;
        const QStringList names { QStringLiteral("Erstes Programm"), QStringLiteral("Zweites Programm") };
        // Both channels serve the same media, so the picture cannot tell them apart; the test
        // relies on the playing id, the banner's name and fresh frames instead.
        for (int number = 1; number <= 2; ++number) {
            const QString path = QStringLiteral("/live/%1.ts").arg(number);
            server.route(path, LoopbackHttpServer::Response { .body = live, .chunked = true });
            Channel channel = playlistChannel(server.address(path));
            channel.id = QStringLiteral("live-%1").arg(number);
            channel.name = names.at(number - 1);
            channel.groupName = QStringLiteral("Test");
            channel.sourceNumber = number;
            channels << channel;
        }

        auto clock = std::make_shared<ManualClock>(at(20));
        ViewClock viewClock(clock);
        auto catalog = std::make_shared<FakeCatalogRepository>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        credentials->saveCredentials(remotePlaylist(), kProfileID);
        const std::shared_ptr<HybridPlaybackEngine> engine = realEngine();
        engine->setMuted(true);
        auto playback = std::make_shared<PlaybackController>(engine, ReconnectPolicy::standard(), clock, 0.4);
        const Profile profile { kProfileID, QStringLiteral("Liste"), ProfileKind::m3u, {} };
        EPGModel epg(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        LiveTVViewModel model(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, playback, engine, &epg,
            [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        awaitTask(catalog->importChannels(kProfileID, FakeStreams::of(channels)));
        awaitTask(model.load());

        auto *vlc = static_cast<VLCEngine *>(engine->fallback());
        // True once the wanted channel is current, the controller reports playing and more than
        // three further frames have arrived. With framesBefore at 40, for instance, the counter
        // has to reach 44.
        const auto playsWithFrames = [&](const QString &id, quint64 framesBefore) {
            return ScreenScene::waitFor(
                [&] {
                    // Each poll moves the manual clock by a tenth of a second, so whatever the
                    // controller and model time by it can come due while the test waits for real
                    // frames.
                    clock->advance(0.1);
                    return model.nowPlayingID() == id
                        && playback->status().kind() == PlaybackControllerStatus::Case::playing
                        && vlc->deliveredFrames() > framesBefore + 3;
                },
                30000);
        };

        // The second argument is the order for zapping: Down leads from live-1 to live-2 and Up
        // leads back.
        model.playChannel(QStringLiteral("live-1"), { QStringLiteral("live-1"), QStringLiteral("live-2") }, true);
        QVERIFY(ScreenScene::waitFor([&] { return model.nowPlayingID() == QStringLiteral("live-1"); }));
        ScreenScene scene;
        QQuickItem *screen = scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlayerScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
        QVERIFY2(screen, qPrintable(scene.errors()));
        // The screen is known here only as a QQuickItem, so the signal has to be named by its
        // string signature.
        QSignalSpy closing(screen, SIGNAL(closeRequested()));
        QVERIFY(playsWithFrames(QStringLiteral("live-1"), 0));
        // The frame counter belongs to the libvlc engine, so the test makes sure that this engine
        // is the one playing.
        QCOMPARE(engine->backend(), HybridPlaybackEngine::Backend::fallback);
        // A delivered frame does not prove that the window painted it, so the grabbed window is
        // examined too.
        QVERIFY(ScreenScene::waitFor([&] { return ScreenScene::middleSpread(scene.grab()) > 60; }, 10000));
        QCOMPARE(scene.findObject(QStringLiteral("bannerName"))->property("text").toString(), names.at(0));

        quint64 frames = vlc->deliveredFrames();
        scene.press(Qt::Key_Down);
        QVERIFY(playsWithFrames(QStringLiteral("live-2"), frames));
        QCOMPARE(scene.findObject(QStringLiteral("bannerName"))->property("text").toString(), names.at(1));
        QVERIFY(ScreenScene::waitFor([&] { return ScreenScene::middleSpread(scene.grab()) > 60; }, 10000));

        scene.press(Qt::Key_Up);
        frames = vlc->deliveredFrames();
        QVERIFY(playsWithFrames(QStringLiteral("live-1"), frames));
        // A digit is only collected at first. The channel changes once kDigitCommitSeconds have
        // passed on the manual clock, so the entry can be read here with no race against real
        // time.
        scene.press(Qt::Key_2);
        QCOMPARE(model.numberEntry(), QStringLiteral("2"));
        clock->advance(LiveTVViewModel::kDigitCommitSeconds);
        frames = vlc->deliveredFrames();
        QVERIFY(playsWithFrames(QStringLiteral("live-2"), frames));
        QCOMPARE(scene.findObject(QStringLiteral("bannerName"))->property("text").toString(), names.at(1));

        // Closing is checked without waiting: by the time the key press returns, the model has
        // dismissed the player, the screen has asked to close exactly once and the controller is
        // idle.
        scene.press(Qt::Key_Escape);
        QVERIFY(!model.isPlayerPresented());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(playback->status().kind(), PlaybackControllerStatus::Case::idle);
    }
};

// The test class is declared in this source file, so the code moc generates for it has to be
// included here.
QTEST_MAIN(PlayerWindowTest)
#include "PlayerWindowTest.moc"
