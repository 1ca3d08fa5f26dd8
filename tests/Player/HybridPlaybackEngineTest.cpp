/*
 * Checks how HybridPlaybackEngine shares playback between a platform engine and a libvlc fallback:
 * which of them gets an address, when a failure moves an address over, and which events, tracks
 * and settings pass through. Most cases use a Rig, a hybrid over two fakes, where the test plays
 * an address, emits events on a fake as if it were playing, and then reads the counters the fakes
 * keep. Events travel to the test through a stream, so a case waits for them to arrive before it
 * acts on their effect. The later cases use the real engines with a loopback server or a video
 * sink.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"

#include "Player/VLC/VLCEngine.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PlaybackEngineCases.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

// Needed before the type is used as a test data column: skipTarget_data stores optional targets
// and QFETCH reads them back by metatype.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

using Events = std::shared_ptr<QList<PlaybackEvent>>;

// The shared pointers are copied into the coroutine's frame, so reading can go on after
// collectEvents has returned and stops when the stream yields an empty optional.
QCoro::Task<> collect(std::shared_ptr<PlaybackEventStream> stream, Events into)
{
    while (const auto event = co_await stream->next())
        into->append(*event);
}

Events collectEvents(PlaybackEngine &engine)
{
    auto events = std::make_shared<QList<PlaybackEvent>>();
    // The stream is taken here, synchronously, so events emitted after this call are seen. The
    // task runs on detached, and the list fills only when control gets back to the coroutine.
    collect(engine.events(), events);
    return events;
}

// A hybrid over two fakes that the test still reaches.
struct Rig
{
    // Both pointers only observe: the hybrid owns the engines, so they dangle once hybrid is
    // reset. fallback is null when the rig was built without one.
    FakePlaybackEngine *primary;
    FakePlaybackEngine *fallback;
    std::unique_ptr<HybridPlaybackEngine> hybrid;

    explicit Rig(bool withFallback = true)
    {
        auto first = std::make_unique<FakePlaybackEngine>();
        // The raw pointer has to be taken before the move below, which leaves first empty. The
        // same goes for second, where get() gives null if no fallback was made.
        primary = first.get();
        std::unique_ptr<FakePlaybackEngine> second;
        if (withFallback)
            second = std::make_unique<FakePlaybackEngine>();
        fallback = second.get();
        // The last argument is the QMediaPlayer, which a fake does not have, so cases that look at
        // player() build a default hybrid instead.
        hybrid = std::make_unique<HybridPlaybackEngine>(std::move(first), std::move(second), nullptr);
    }
};

// By the extension rule the first address goes to the fallback and the second to the platform
// engine. With fakes neither is ever opened; only the text counts.
const Url kLiveTS = url(QStringLiteral("http://example.test/live/u/p/1.ts"));
const Url kLiveHLS = url(QStringLiteral("http://example.test/live/u/p/2.m3u8"));

} // namespace

class HybridPlaybackEngineTest : public PlaybackEngineCases
{
    Q_OBJECT

protected:
    // The inherited cases run against the hybrid as a whole, with fakes on both sides, so they
    // need neither media nor network.
    std::unique_ptr<PlaybackEngine> makeEngine() override
    {
        return std::make_unique<HybridPlaybackEngine>(
            std::make_unique<FakePlaybackEngine>(), std::make_unique<FakePlaybackEngine>(), nullptr);
    }

private Q_SLOTS:
    // The rows give the order of the rule. Without a fallback the platform player takes
    // everything, even an address it failed on. With one, an earlier failure decides next, and
    // only then the extension: none, or one the platform knows in either case of letters, stays
    // there, and others go to the fallback.
    void backendRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("preferFallback");
        QTest::addColumn<bool>("hasFallback");
        QTest::addColumn<HybridPlaybackEngine::Backend>("backend");
        const auto av = HybridPlaybackEngine::Backend::avPlayer;
        const auto vlc = HybridPlaybackEngine::Backend::fallback;
        QTest::newRow("hls") << "http://h/live/1.m3u8" << false << true << av;
        QTest::newRow("HLS in capitals") << "http://h/live/1.M3U8" << false << true << av;
        QTest::newRow("mp4 movie") << "http://h/movie/u/p/7.mp4" << false << true << av;
        QTest::newRow("every platform extension: caf") << "http://h/a.caf" << false << true << av;
        QTest::newRow("transport stream") << "http://h/live/u/p/1.ts" << false << true << vlc;
        QTest::newRow("matroska") << "http://h/movie/7.mkv" << false << true << vlc;
        QTest::newRow("avi") << "http://h/movie/7.avi" << false << true << vlc;
        QTest::newRow("no extension") << "http://h/live/u/p/1" << false << true << av;
        // The dot belongs to the folder v1.2, while the last path segment is just "1", so this
        // counts as having no extension.
        QTest::newRow("dot in a folder only") << "http://h/v1.2/live/1" << false << true << av;
        // The path is /play, which has no extension. Reading the whole address as text would find
        // ".ts" at its end and choose the wrong engine.
        QTest::newRow("extension is the path's, not the query's") << "http://h/play?file=a.ts" << false << true << av;
        QTest::newRow("ts without a fallback engine") << "http://h/live/1.ts" << false << false << av;
        QTest::newRow("platform failed before") << "http://h/live/1.m3u8" << true << true << vlc;
        QTest::newRow("failed before, no fallback engine") << "http://h/live/1.m3u8" << true << false << av;
    }

    void backendRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, preferFallback);
        QFETCH(bool, hasFallback);
        QFETCH(HybridPlaybackEngine::Backend, backend);
        QCOMPARE(HybridPlaybackEngine::chooseBackend(url(address), preferFallback, hasFallback), backend);
    }

    // Walks one address through the life of its mark: a platform failure sets it, a failure of the
    // fallback leaves it alone, and playing another address clears it for good.
    void platformFailureMovesTheAddressToLibvlcUntilAnotherPlays()
    {
        Rig rig;
        const Events events = collectEvents(*rig.hybrid);
        QSignalSpy backendChanged(rig.hybrid.get(), &HybridPlaybackEngine::backendChanged);

        rig.hybrid->play(kLiveHLS, std::nullopt, 1);
        QCOMPARE(rig.primary->plays().size(), 1);
        rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("Wiedergabefehler (Code 1)")));
        // The wait is needed before the next play(): emitting only puts the event on its way, and
        // the hybrid has to have handled the failure for the address to be marked.
        QTRY_COMPARE(events->size(), 1);
        QCOMPARE(events->first().kind(), PlaybackEvent::Case::failed);

        // The controller's reconnect plays the same address again.
        rig.hybrid->play(kLiveHLS, std::nullopt, 2);
        // The failure alone switches nothing. The backend changes inside this second play(), which
        // also stops the platform engine once so that the two do not run together.
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::fallback);
        QCOMPARE(backendChanged.count(), 1);
        QCOMPARE(rig.primary->stopCount(), 1);
        QCOMPARE(rig.fallback->plays().size(), 1);
        QCOMPARE(rig.fallback->plays().first().url, kLiveHLS);

        // libvlc failing too marks nothing and stays on libvlc.
        rig.fallback->emitEvent(PlaybackEvent::failed(QStringLiteral("x")));
        QTRY_COMPARE(events->size(), 2);
        rig.hybrid->play(kLiveHLS, std::nullopt, 3);
        // The second play on the fallback: the address keeps its mark after failing there too and
        // does not bounce back to the platform engine.
        QCOMPARE(rig.fallback->plays().size(), 2);

        // Another address forgets the mark and goes back to the platform player.
        const Url other = url(QStringLiteral("http://example.test/live/u/p/3.m3u8"));
        rig.hybrid->play(other, std::nullopt, 4);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
        QCOMPARE(rig.fallback->stopCount(), 1);
        QCOMPARE(backendChanged.count(), 2);
        // The first address is tried on the platform again, although it failed there in play 1,
        // because only the address played last can carry a mark.
        rig.hybrid->play(kLiveHLS, std::nullopt, 5);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
    }

    // Both plays use the same address and the same engine, so only the generation tells whose
    // failure it is. The hybrid must compare it with the current play before marking.
    void onlyAFailureOfTheCurrentPlayMarksTheAddress()
    {
        Rig rig;
        const Events events = collectEvents(*rig.hybrid);
        rig.hybrid->play(kLiveHLS, std::nullopt, 1);
        rig.hybrid->play(kLiveHLS, std::nullopt, 2);
        // A late failure of the first play: passed on (the controller drops it), marks nothing.
        rig.primary->emitEventOfPlay(0, PlaybackEvent::failed(QStringLiteral("late")));
        QTRY_COMPARE(events->size(), 1);
        QCOMPARE(events->first().generation(), quint64(1));
        rig.hybrid->play(kLiveHLS, std::nullopt, 3);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
    }

    // Buffering is passed on like other events but sets no mark, so a slow source stays on the
    // platform player when it is played again.
    void aStallIsNoReasonToSwitch()
    {
        Rig rig;
        const Events events = collectEvents(*rig.hybrid);
        rig.hybrid->play(kLiveHLS, std::nullopt, 1);
        rig.primary->emitEvent(PlaybackEvent::buffering());
        QTRY_COMPARE(events->size(), 1);
        rig.hybrid->play(kLiveHLS, std::nullopt, 2);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
    }

    void eventsOfTheEngineNotInUseAreDropped()
    {
        Rig rig;
        const Events events = collectEvents(*rig.hybrid);
        rig.hybrid->play(kLiveTS, std::nullopt, 1);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::fallback);
        // Emitted before the event that should pass. If it were let through, it would be in the
        // list along with the other one.
        rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("stale")));
        rig.fallback->emitEvent(PlaybackEvent::buffering());
        QTRY_COMPARE(events->size(), 1);
        // One more turn of the event loop gives a late event the chance to appear, so that the
        // comparison of the whole list does not succeed just because it looked too early.
        QCoreApplication::processEvents();
        QCOMPARE(*events, QList<PlaybackEvent>({ PlaybackEvent::buffering() }));
    }

    void playingRefreshesTheTracksOnce()
    {
        Rig rig;
        const Events events = collectEvents(*rig.hybrid);
        QSignalSpy audioChanged(rig.hybrid.get(), &PlaybackEngine::audioTracksChanged);
        const QList<MediaTrack> audio { MediaTrack(0, QStringLiteral("Deutsch"), true) };
        const QList<MediaTrack> subtitles { MediaTrack(0, QStringLiteral("Deutsch (SDH)"), false) };
        // Set before play(), so the lists are ready when the hybrid asks for them.
        rig.primary->setMediaTracks(audio, subtitles);
        rig.hybrid->play(kLiveHLS, std::nullopt, 1);
        rig.primary->emitEvent(PlaybackEvent::playing());
        // The test never calls refreshTracks() here. The playing event makes the hybrid do it, and
        // the lists arrive some time after the event, hence the wait.
        QTRY_COMPARE(rig.hybrid->audioTracks(), audio);
        QCOMPARE(rig.hybrid->subtitleTracks(), subtitles);
        QCOMPARE(rig.primary->refreshCount(), 1);
        QCOMPARE(*events, QList<PlaybackEvent>({ PlaybackEvent::playing() }));

        // The same lists again: nobody is told.
        rig.primary->emitEvent(PlaybackEvent::playing());
        // A second playing event does ask the engine again, as tracks may have changed. But the
        // hybrid compares the result with what it has, and the signal count stays at one.
        QTRY_COMPARE(rig.primary->refreshCount(), 2);
        QCOMPARE(audioChanged.count(), 1);

        // Stopping reaches both engines, the idle one included, and clears the lists, so a viewer
        // of the hybrid does not see tracks of an item that is gone.
        rig.hybrid->stop();
        QVERIFY(rig.hybrid->audioTracks().isEmpty());
        QVERIFY(rig.hybrid->subtitleTracks().isEmpty());
        QCOMPARE(rig.primary->stopCount(), 1);
        QCOMPARE(rig.fallback->stopCount(), 1);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
    }

    void selectionGoesToTheEngineInUse()
    {
        Rig rig;
        rig.fallback->setMediaTracks(
            { MediaTrack(0, QStringLiteral("a"), true), MediaTrack(1, QStringLiteral("b"), false) }, {});
        rig.hybrid->play(kLiveTS, std::nullopt, 1);
        // No playing event is emitted in this case, so the refresh has to be asked for before
        // there is a list to select from.
        awaitTask(rig.hybrid->refreshTracks());
        rig.hybrid->selectAudio(1);
        QCOMPARE(rig.hybrid->audioTracks(),
            QList<MediaTrack>({ MediaTrack(0, QStringLiteral("a"), false), MediaTrack(1, QStringLiteral("b"), true) }));
        // The platform engine is not in use for a .ts address and must not even be asked for its
        // tracks.
        QCOMPARE(rig.primary->refreshCount(), 0);
    }

    // Forwarding and signalling are separate: a setter writes to both engines even if the hybrid's
    // own value stays the same, but emits its signal only when that value changes.
    void settingsReachBothEnginesEveryTime()
    {
        Rig rig;
        QSignalSpy muted(rig.hybrid.get(), &PlaybackEngine::mutedChanged);
        QSignalSpy buffer(rig.hybrid.get(), &PlaybackEngine::bufferDurationChanged);
        rig.hybrid->setMuted(true);
        // Something else unmuted an engine; the second write reaches it again.
        rig.primary->setMuted(false);
        rig.hybrid->setMuted(true);
        // Of the two writes only the first changed the hybrid's value, so there is one signal, yet
        // the second still muted the platform engine again.
        QCOMPARE(muted.count(), 1);
        QVERIFY(rig.primary->isMuted());
        QVERIFY(rig.fallback->isMuted());

        rig.hybrid->setBufferDuration(6);
        QCOMPARE(rig.primary->bufferDuration(), 6.0);
        QCOMPARE(rig.fallback->bufferDuration(), 6.0);
        QCOMPARE(buffer.count(), 1);
        // NaN is not equal to itself, so each of these writes counts as a change although the
        // value looks the same: one signal from the 6 and two from here make three.
        rig.hybrid->setBufferDuration(qQNaN());
        rig.hybrid->setBufferDuration(qQNaN());
        QCOMPARE(buffer.count(), 3);

        rig.hybrid->setMaxBitRate(3'000'000);
        QCOMPARE(rig.hybrid->maxBitRate(), 3'000'000.0);
    }

    // The aspect concerns only how the picture is shown, so the hybrid keeps it to itself: one
    // signal for two equal writes and no call to the engine.
    void aspectIsTheSurfacesAlone()
    {
        Rig rig;
        QSignalSpy aspect(rig.hybrid.get(), &HybridPlaybackEngine::aspectChanged);
        rig.hybrid->setAspect(PlayerAspect::fill);
        rig.hybrid->setAspect(PlayerAspect::fill);
        QCOMPARE(aspect.count(), 1);
        QCOMPARE(rig.hybrid->aspect(), PlayerAspect(PlayerAspect::fill));
        QVERIFY(rig.primary->calls().isEmpty());
    }

    // Both reasons to leave the platform player are present, a .ts extension and a failure of this
    // address, and still the second play goes there because there is nothing to switch to.
    void withoutFallbackEverythingPlaysOnThePlatformPlayer()
    {
        Rig rig(false);
        QVERIFY(!rig.hybrid->hasFallback());
        rig.hybrid->play(kLiveTS, std::nullopt, 1);
        rig.primary->emitEvent(PlaybackEvent::failed(QStringLiteral("x")));
        rig.hybrid->play(kLiveTS, std::nullopt, 2);
        QCOMPARE(rig.hybrid->backend(), HybridPlaybackEngine::Backend::avPlayer);
        QCOMPARE(rig.primary->plays().size(), 2);
    }

    // The target is kept between the start of the range and one second before its end. 95 plus 10
    // is 105 and becomes 99, 5 minus 10 is -5 and becomes 0, and 20 plus 10 stays 30. A range of
    // one second or less leaves no room for that, so there is no target.
    void skipTarget_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<double>("rangeEnd");
        QTest::addColumn<std::optional<double>>("target");
        QTest::newRow("forward, held a second before the end") << 95.0 << 10 << 100.0 << std::optional<double>(99);
        QTest::newRow("back past the start") << 5.0 << -10 << 100.0 << std::optional<double>(0);
        QTest::newRow("plain forward") << 20.0 << 10 << 100.0 << std::optional<double>(30);
        QTest::newRow("range under a second") << 0.2 << 10 << 0.8 << std::optional<double>();
        QTest::newRow("range of exactly a second") << 0.0 << 10 << 1.0 << std::optional<double>();
    }

    void skipTarget()
    {
        QFETCH(double, current);
        QFETCH(int, seconds);
        QFETCH(double, rangeEnd);
        QFETCH(std::optional<double>, target);
        // The third argument is the start of the range, 0 in all rows, which is why going back too
        // far ends at 0.
        QCOMPARE(HybridPlaybackEngine::skipTarget(current, seconds, 0, rangeEnd), target);
    }

    // The default constructor makes the real pair and exposes the QMediaPlayer, unlike the
    // constructor the Rig uses, which takes its engines from outside.
    void programsHybridPairsThePlatformPlayerWithLibvlc()
    {
        HybridPlaybackEngine hybrid;
        QVERIFY(hybrid.hasFallback());
        QVERIFY(qobject_cast<VLCEngine *>(hybrid.fallback()));
        QVERIFY(hybrid.player());
    }

    // With both real engines: a source that refuses the platform player (here by its user agent)
    // plays through libvlc on the retry, and the address stays there.
    void addressThePlatformPlayerFailsOnPlaysThroughLibvlc()
    {
        QFile file(TestSupport::dataPath(QStringLiteral("media/live.ts")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray media = file.readAll();
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        // The media is captured by value, since the server calls the handler later and again for
        // each request. Refusing by user agent makes the same address fail for one engine and work
        // for the other.
        server.route(QStringLiteral("/live/u/p/7"), [media](const LoopbackHttpServer::Request &request) {
            if (!request.header("User-Agent").contains("LibVLC"))
                return LoopbackHttpServer::Response { .status = 403 };
            return LoopbackHttpServer::Response { .headers = { { "Content-Type", "video/mp2t" } }, .body = media };
        });
        // The path has no extension, so the rule picks the platform player first. With .ts the
        // fallback would be chosen at once and there would be no failure to recover from.
        const Url address = url(server.address(QStringLiteral("/live/u/p/7")));

        HybridPlaybackEngine hybrid;
        hybrid.setMuted(true);
        const Events events = collectEvents(hybrid);
        const auto has = [&events](PlaybackEvent::Case kind) {
            return std::any_of(
                events->cbegin(), events->cend(), [kind](const PlaybackEvent &e) { return e.kind() == kind; });
        };
        hybrid.play(address, std::nullopt, 1);
        QCOMPARE(hybrid.backend(), HybridPlaybackEngine::Backend::avPlayer);
        // The failure must have reached the hybrid before the address is played again, or the
        // retry would go to the platform player once more.
        QTRY_VERIFY_WITH_TIMEOUT(has(PlaybackEvent::Case::failed), 30000);

        hybrid.play(address, std::nullopt, 2);
        QCOMPARE(hybrid.backend(), HybridPlaybackEngine::Backend::fallback);
        QTRY_VERIFY_WITH_TIMEOUT(has(PlaybackEvent::Case::playing), 30000);
        // The switch also took the source away from the platform player, so it no longer holds on
        // to the address while libvlc plays it.
        QVERIFY(hybrid.player()->source().isEmpty());
        // A successful play on the fallback does not clear the mark: the third play goes straight
        // there, without trying the platform player again.
        hybrid.play(address, std::nullopt, 3);
        QCOMPARE(hybrid.backend(), HybridPlaybackEngine::Backend::fallback);
        hybrid.stop();
    }

    // The one picture outlet follows the backend: libvlc's frames reach the sink while it plays,
    // and the platform player has it again once an address goes there.
    void theSinkGoesToTheEngineThatPlays()
    {
        QFile file(TestSupport::dataPath(QStringLiteral("media/live.ts")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        LoopbackHttpServer server;
        QVERIFY(server.listen());
        server.route(
            QStringLiteral("/live/u/p/1.ts"), LoopbackHttpServer::Response { .body = file.readAll(), .chunked = true });

        HybridPlaybackEngine hybrid;
        hybrid.setMuted(true);
        // Declared after the hybrid and therefore destroyed before it, so the hybrid has to cope
        // with a sink that goes first, which aSinkThatGoesIsLetGo checks by itself.
        QVideoSink sink;
        QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
        hybrid.setVideoSink(&sink);
        // Before the first play() the platform player is the backend, so it is given the sink
        // right away.
        QCOMPARE(hybrid.player()->videoSink(), &sink);

        hybrid.play(url(server.address(QStringLiteral("/live/u/p/1.ts"))), std::nullopt, 1);
        QCOMPARE(hybrid.backend(), HybridPlaybackEngine::Backend::fallback);
        // The sink is taken from the platform player during play() itself. Otherwise two engines
        // could write to the one picture.
        QCOMPARE(hybrid.player()->videoSink(), nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 30000);
        QVERIFY(sink.videoFrame().isValid());
        // The test stream's pictures; the height may still include the decoder's extra lines.
        QCOMPARE(sink.videoFrame().surfaceFormat().viewport().width(), 160);

        // The server has no route for this address, which does not matter: the choice by extension
        // and the handing back of the sink both happen inside play(), before an answer could
        // arrive.
        hybrid.play(url(server.address(QStringLiteral("/movie/u/p/2.mp4"))), std::nullopt, 2);
        QCOMPARE(hybrid.backend(), HybridPlaybackEngine::Backend::avPlayer);
        QCOMPARE(hybrid.player()->videoSink(), &sink);
        hybrid.stop();
    }

    // The hybrid is given a plain pointer and does not own the sink. When the sink is destroyed,
    // both the hybrid's pointer and the player's must become null, or a later frame or switch
    // would use freed memory.
    void aSinkThatGoesIsLetGo()
    {
        HybridPlaybackEngine hybrid;
        auto sink = std::make_unique<QVideoSink>();
        hybrid.setVideoSink(sink.get());
        sink.reset();
        QCOMPARE(hybrid.videoSink(), nullptr);
        QCOMPARE(hybrid.player()->videoSink(), nullptr);
    }

    // Only the hybrid is reset, and with it both fakes, while the stream is kept alive by the
    // test's shared pointer. A reader that asks afterwards must get the empty optional that ends a
    // collect loop, not wait forever.
    void destroyingTheHybridEndsItsStream()
    {
        auto rig = std::make_unique<Rig>();
        const auto stream = rig->hybrid->events();
        rig->hybrid->play(kLiveHLS, std::nullopt, 1);
        rig->hybrid.reset();
        QCOMPARE(awaitTask(stream->next()), std::optional<PlaybackEvent>());
    }
};

// The waits in these cases need the application object that this main() creates. The class is
// declared in this .cpp, so its moc output has to be included here to be compiled.
QTEST_MAIN(HybridPlaybackEngineTest)
#include "HybridPlaybackEngineTest.moc"
