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
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{7d6c5b4a-3928-4716-a5f4-e3d2c1b0a9f8}"));

} // namespace

// The live player in a real window on a real X server, through the real libvlc engine: frames
// of a local live stream reach the window, and keys zap, type a number and close.
class PlayerWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QFAIL("runs on an X server: ctest starts it under xvfb-run");
    }

    void aLiveStreamShowsZapsTakesANumberAndCloses()
    {
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        const QByteArray live = testMedia(QStringLiteral("live.ts"));
        QList<Channel> channels;
        const QStringList names { QStringLiteral("Erstes Programm"), QStringLiteral("Zweites Programm") };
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
        const auto playsWithFrames = [&](const QString &id, quint64 framesBefore) {
            return ScreenScene::waitFor(
                [&] {
                    clock->advance(0.1);
                    return model.nowPlayingID() == id
                        && playback->status().kind() == PlaybackControllerStatus::Case::playing
                        && vlc->deliveredFrames() > framesBefore + 3;
                },
                30000);
        };

        model.playChannel(QStringLiteral("live-1"), { QStringLiteral("live-1"), QStringLiteral("live-2") }, true);
        QVERIFY(ScreenScene::waitFor([&] { return model.nowPlayingID() == QStringLiteral("live-1"); }));
        ScreenScene scene;
        QQuickItem *screen = scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlayerScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&model) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
        QVERIFY2(screen, qPrintable(scene.errors()));
        QSignalSpy closing(screen, SIGNAL(closeRequested()));
        QVERIFY(playsWithFrames(QStringLiteral("live-1"), 0));
        QCOMPARE(engine->backend(), HybridPlaybackEngine::Backend::fallback);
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
        scene.press(Qt::Key_2);
        QCOMPARE(model.numberEntry(), QStringLiteral("2"));
        clock->advance(LiveTVViewModel::kDigitCommitSeconds);
        frames = vlc->deliveredFrames();
        QVERIFY(playsWithFrames(QStringLiteral("live-2"), frames));
        QCOMPARE(scene.findObject(QStringLiteral("bannerName"))->property("text").toString(), names.at(1));

        scene.press(Qt::Key_Escape);
        QVERIFY(!model.isPlayerPresented());
        QCOMPARE(closing.count(), 1);
        QCOMPARE(playback->status().kind(), PlaybackControllerStatus::Case::idle);
    }
};

QTEST_MAIN(PlayerWindowTest)
#include "PlayerWindowTest.moc"
