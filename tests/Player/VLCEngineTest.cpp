#include "Player/VLC/VLCEngine.h"

#include "Player/VLC/VLCCommandThread.h"
#include "Player/VLC/VLCInstance.h"
#include "Player/VLC/VLCLogFilter.h"
#include "Player/VLC/VLCVideoBridge.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QSignalSpy>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtTest>

#include <deque>
#include <vlc/vlc.h>

namespace {

// Real media on a machine shared with other builds: a wait for libvlc may take long.
constexpr int kMediaTimeout = 30000;

// libvlc with a silent audio output; the picture goes through the video callbacks anyway.
std::shared_ptr<VLCInstance> testInstance()
{
    static std::shared_ptr<VLCInstance> instance
        = std::make_shared<VLCInstance>(VLCInstance::defaultArguments() << QStringLiteral("--aout=adummy"));
    return instance;
}

QByteArray media(const QString &name)
{
    QFile file(QStringLiteral(ONDIVO_TEST_DATA "/media/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing test media %s", qPrintable(name));
    return file.readAll();
}

Url url(const QString &text)
{
    return *Url::parse(text);
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Everything an engine reported so far, taken from its stream without a consumer coroutine of
// its own, so that nothing is left suspended on the stream when a test ends.
class EventLog
{
public:
    explicit EventLog(const PlaybackEngine &engine)
        : m_stream(engine.events())
    { }

    const QList<PlaybackEvent> &events()
    {
        while (m_stream->pending() > 0)
            m_events.append(*awaitTask(m_stream->next()));
        return m_events;
    }

    qsizetype count(PlaybackEvent::Case kind)
    {
        return std::count_if(
            events().cbegin(), events().cend(), [kind](const PlaybackEvent &event) { return event.kind() == kind; });
    }
    bool has(PlaybackEvent::Case kind) { return count(kind) > 0; }

    std::optional<PlaybackEvent> first(PlaybackEvent::Case kind)
    {
        for (const PlaybackEvent &event : events())
            if (event.kind() == kind)
                return event;
        return std::nullopt;
    }

    void clear()
    {
        events();
        m_events.clear();
    }

private:
    std::shared_ptr<PlaybackEventStream> m_stream;
    QList<PlaybackEvent> m_events;
};

QStringList names(const QList<MediaTrack> &tracks)
{
    QStringList result;
    for (const MediaTrack &track : tracks)
        result.append(track.name());
    return result;
}

QMutex capturedMutex;
QStringList captured;
QtMessageHandler previousHandler = nullptr;

void captureVlcLines(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category).startsWith("ch.zuvo.ondivo.playback.vlc")) {
        QMutexLocker lock(&capturedMutex);
        captured.append(message);
        return;
    }
    previousHandler(type, context, message);
}

} // namespace

// The engine against real libvlc and real media from the loopback server. The media files and
// how they were made are in tests/data/media.
class VLCEngineTest : public QObject
{
    Q_OBJECT

private:
    LoopbackHttpServer m_server;
    std::shared_ptr<ManualClock> m_clock;

    std::unique_ptr<VLCEngine> makeEngine()
    {
        m_clock = std::make_shared<ManualClock>();
        return std::make_unique<VLCEngine>(testInstance(), m_clock);
    }

    static VLCEngine &refreshed(VLCEngine &engine)
    {
        awaitTask(engine.refreshTracks());
        return engine;
    }

    static bool waitPlaying(EventLog &log, VLCEngine &engine)
    {
        return QTest::qWaitFor(
            [&] {
                return log.has(PlaybackEvent::Case::playing) && engine.durationSeconds() > 0 && engine.isSeekable();
            },
            20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(testInstance()->handle());
        QVERIFY(m_server.listen());
        m_server.route(
            QStringLiteral("/movie.mp4"), LoopbackHttpServer::Response { .body = media(QStringLiteral("movie.mp4")) });
        // 160×120 against the film's 160×96: the frame's size tells the two apart.
        m_server.route(QStringLiteral("/odd-height.mkv"),
            LoopbackHttpServer::Response { .body = media(QStringLiteral("odd-height.mkv")) });
        m_server.route(QStringLiteral("/other.mkv"),
            LoopbackHttpServer::Response { .body = media(QStringLiteral("two-audio.mkv")) });
        m_server.route(
            QStringLiteral("/missing.mp4"), LoopbackHttpServer::Response { .status = 404, .body = "nicht da" });
        // The first 40 % of the film: its index promises 16 s, the data ends after about 6.
        QByteArray film = media(QStringLiteral("movie.mp4"));
        m_server.route(
            QStringLiteral("/cut.mp4"), LoopbackHttpServer::Response { .body = film.left(film.size() * 4 / 10) });
        // A live stream: no length announced, and it ends after a few seconds.
        const QByteArray live = media(QStringLiteral("live.ts"));
        m_server.route(QStringLiteral("/live.ts"),
            LoopbackHttpServer::Response { .body = live.left(live.size() / 4 / 188 * 188), .chunked = true });
    }

    void mediaOptions_data()
    {
        QTest::addColumn<double>("bufferDuration");
        QTest::addColumn<QString>("caching");
        QTest::newRow("default") << 0.0 << QStringLiteral(":network-caching=3000");
        QTest::newRow("seconds") << 2.5 << QStringLiteral(":network-caching=2500");
        QTest::newRow("truncated") << 0.0004 << QStringLiteral(":network-caching=0");
        QTest::newRow("negative") << -1.0 << QStringLiteral(":network-caching=3000");
    }
    void mediaOptions()
    {
        QFETCH(double, bufferDuration);
        QFETCH(QString, caching);
        QCOMPARE(VLCEngine::mediaOptions(bufferDuration), QStringList({ caching, QStringLiteral(":http-reconnect") }));
    }

    void cropGeometry_data()
    {
        QTest::addColumn<PlayerAspect>("aspect");
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QString>("geometry");
        QTest::newRow("fill") << PlayerAspect(PlayerAspect::fill) << QSizeF(1920, 1080) << QStringLiteral("1920:1080");
        QTest::newRow("fill truncates") << PlayerAspect(PlayerAspect::fill) << QSizeF(1280.0, 720.6)
                                        << QStringLiteral("1280:720");
        QTest::newRow("fit") << PlayerAspect(PlayerAspect::fit) << QSizeF(1920, 1080) << QString();
    }
    void cropGeometry()
    {
        QFETCH(PlayerAspect, aspect);
        QFETCH(QSizeF, size);
        QFETCH(QString, geometry);
        QCOMPARE(VLCEngine::cropGeometry(aspect, size), geometry);
    }

    void onlyStreamAddressesReachLibvlc_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("http") << QStringLiteral("http://host/live/1.ts") << true;
        QTest::newRow("upper case") << QStringLiteral("HTTPS://host/a.m3u8") << true;
        QTest::newRow("rtmp") << QStringLiteral("rtmp://host/app") << true;
        QTest::newRow("file") << QStringLiteral("file:///tmp/a.ts") << true;
        QTest::newRow("vlc control") << QStringLiteral("vlc://quit") << false;
        QTest::newRow("screen capture") << QStringLiteral("screen://") << false;
        QTest::newRow("no scheme") << QStringLiteral("/tmp/a.ts") << false;
    }
    void onlyStreamAddressesReachLibvlc()
    {
        QFETCH(QString, address);
        QFETCH(bool, accepted);
        const auto parsed = Url::parse(address);
        QVERIFY(parsed);
        QCOMPARE(VLCEngine::isAcceptedAddress(*parsed), accepted);
    }

    void refusedAddressFailsWithoutOpening()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(QStringLiteral("vlc://quit")), std::nullopt, 3);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::failed), kMediaTimeout);
        QCOMPARE(
            log.events(), QList<PlaybackEvent>({ PlaybackEvent::failed(QStringLiteral("Wiedergabefehler (VLC)")) }));
        QCOMPARE(log.events().first().generation(), quint64(3));
    }

    void playsAMovieWithItsTracksIntoASink()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        QVideoSink sink;
        QSignalSpy frames(&sink, &QVideoSink::videoFrameChanged);
        engine->attach(&sink);
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 7);
        QVERIFY(waitPlaying(log, *engine));

        QCOMPARE(log.events().first(), PlaybackEvent::buffering());
        for (const PlaybackEvent &event : log.events())
            QCOMPARE(event.generation(), quint64(7));
        QVERIFY(!log.has(PlaybackEvent::Case::failed));
        QVERIFY(qAbs(engine->durationSeconds() - 16) < 0.5);
        // The first time change came long after the distant past: one progress at once, then
        // none while the clock stands still, and the next once 5 s have passed on it.
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::progress), kMediaTimeout);
        const double position = engine->positionSeconds();
        QTRY_VERIFY_WITH_TIMEOUT(engine->positionSeconds() > position + 1, kMediaTimeout);
        QCOMPARE(log.count(PlaybackEvent::Case::progress), 1);
        m_clock->advance(5);
        QTRY_COMPARE_WITH_TIMEOUT(log.count(PlaybackEvent::Case::progress), 2, kMediaTimeout);
        QCOMPARE(log.count(PlaybackEvent::Case::checkpoint), 0);

        // Two audio tracks and a subtitle track; libvlc's own "off" entries are in its lists but
        // no track of the menus, which name each by its language in German.
        QTRY_COMPARE_WITH_TIMEOUT(engine->audioList().size(), 3, kMediaTimeout);
        QCOMPARE(engine->audioList().first().index, -1);
        QCOMPARE(names(engine->audioTracks()), (QStringList { QStringLiteral("Deutsch"), QStringLiteral("Englisch") }));
        QTRY_VERIFY_WITH_TIMEOUT(engine->subtitleList().size() >= 2, kMediaTimeout);
        QCOMPARE(engine->subtitleTracks().size(), 1);
        QCOMPARE(engine->subtitleTracks().first().name(), QStringLiteral("Deutsch"));
        QVERIFY(engine->selectedAudioIndex() >= 0);
        const QList<MediaTrack> audio = engine->audioTracks();
        QCOMPARE(
            std::count_if(audio.cbegin(), audio.cend(), [](const MediaTrack &track) { return track.isSelected(); }), 1);

        // The picture arrives as Qt video frames of the film's size, with its content.
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, kMediaTimeout);
        QVideoFrame frame = sink.videoFrame();
        // The buffer may be taller than the picture; the viewport is the picture.
        QCOMPARE(frame.surfaceFormat().viewport(), QRect(0, 0, 160, 96));
        QCOMPARE(frame.pixelFormat(), QVideoFrameFormat::Format_YUV420P);
        QVERIFY(frame.map(QVideoFrame::ReadOnly));
        const uchar *luma = frame.bits(0);
        bool varied = false;
        for (int x = 1; x < 160 && !varied; ++x)
            varied = luma[x] != luma[0];
        frame.unmap();
        QVERIFY(varied);

        // Fill crops the picture to the view's shape, centred, without copying a pixel: the
        // frames show only their middle square.
        engine->applyAspect(PlayerAspect::fill, QSizeF(300, 300));
        QTRY_COMPARE_WITH_TIMEOUT(sink.videoFrame().surfaceFormat().viewport(), QRect(32, 0, 96, 96), kMediaTimeout);
        engine->applyAspect(PlayerAspect::fit, QSizeF(300, 300));
        QTRY_COMPARE_WITH_TIMEOUT(sink.videoFrame().surfaceFormat().viewport(), QRect(0, 0, 160, 96), kMediaTimeout);
        engine->stop();
        QVERIFY(!engine->isPaused());
        // A refresh runs behind the stop on the engine's command thread: once it is back, the
        // player has stopped and no picture follows.
        awaitTask(engine->refreshTracks());
        const auto delivered = engine->deliveredFrames();
        awaitTask(engine->refreshTracks());
        QCOMPARE(engine->deliveredFrames(), delivered);
        QVERIFY(!log.has(PlaybackEvent::Case::failed));
    }

    void selectsTracks()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
        QVERIFY(waitPlaying(log, *engine));
        QTRY_COMPARE_WITH_TIMEOUT(engine->audioList().size(), 3, kMediaTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(engine->subtitleList().size() >= 2, kMediaTimeout);

        const int other = engine->audioList().last().index == engine->selectedAudioIndex()
            ? engine->audioList().at(1).index
            : engine->audioList().last().index;
        QSignalSpy changed(engine.get(), &PlaybackEngine::audioTracksChanged);
        engine->selectAudio(other);
        QCOMPARE(engine->selectedAudioIndex(), other);
        QVERIFY(changed.count() >= 1);
        // libvlc switches on its input thread: what it reports follows a moment later.
        QTRY_VERIFY_WITH_TIMEOUT(refreshed(*engine).selectedAudioIndex() == other, kMediaTimeout);

        const int subtitle = engine->subtitleList().last().index;
        QVERIFY(subtitle >= 0);
        engine->selectSubtitle(subtitle);
        QTRY_VERIFY_WITH_TIMEOUT(refreshed(*engine).selectedSubtitleIndex() == subtitle, kMediaTimeout);
        engine->selectSubtitle(std::nullopt);
        QCOMPARE(engine->selectedSubtitleIndex(), -1);
        QTRY_VERIFY_WITH_TIMEOUT(refreshed(*engine).selectedSubtitleIndex() == -1, kMediaTimeout);
        for (const MediaTrack &track : engine->subtitleTracks())
            QCOMPARE(track.isSelected(), track.id() == -1);
    }

    void notFoundFailsWithoutTheAddress()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/missing.mp4"))), std::nullopt, 2);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::failed), kMediaTimeout);
        const auto failure = *log.first(PlaybackEvent::Case::failed);
        QCOMPARE(failure.message(), QStringLiteral("Wiedergabefehler (VLC)"));
        QCOMPARE(failure.generation(), quint64(2));
        QVERIFY(!log.has(PlaybackEvent::Case::playing));
    }

    void reportsOfAnEarlierRequestAreDropped()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/missing.mp4"))), std::nullopt, 1);
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 2);
        QVERIFY(waitPlaying(log, *engine));
        QVERIFY(!log.has(PlaybackEvent::Case::failed));
        for (const PlaybackEvent &event : log.events())
            QCOMPARE(event.generation(), quint64(2));
    }

    void bridgeFramesHavePlanesWhereLibvlcWrites_data()
    {
        QTest::addColumn<QSize>("picture");
        // The sizes libvlc hands the bridge for 720p, 480p (854 wide), PAL, 1366x768 and 1080p
        // H.264, and an odd height from a container that says the picture's own size.
        for (const QSize size : { QSize(1280, 738), QSize(864, 482), QSize(720, 578), QSize(1376, 770),
                 QSize(1920, 1090), QSize(640, 361), QSize(854, 480) })
            QTest::newRow(qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()))) << size;
    }

    void bridgeFramesHavePlanesWhereLibvlcWrites()
    {
        QFETCH(QSize, picture);
        const QVideoFrameFormat format = VLCVideoBridge::frameFormat(picture);
        QCOMPARE(format.viewport(), QRect(QPoint(0, 0), picture));
        QVideoFrame frame(format);
        QVERIFY(frame.map(QVideoFrame::ReadOnly));
        QCOMPARE(frame.planeCount(), 3);
        const int luma = frame.bytesPerLine(0);
        // Each chroma line half a luma line, and a multiple of four bytes, as a GPU upload reads it.
        QCOMPARE(frame.bytesPerLine(1) * 2, luma);
        QCOMPARE(frame.bytesPerLine(2), frame.bytesPerLine(1));
        QCOMPARE(frame.bytesPerLine(1) % 4, 0);
        QVERIFY(luma >= picture.width());
        // The planes follow each other, each holding at least the picture's lines.
        QCOMPARE(frame.bits(1) - frame.bits(0), qsizetype(luma) * format.frameHeight());
        QCOMPARE(frame.bits(2) - frame.bits(1), qsizetype(frame.bytesPerLine(1)) * (format.frameHeight() / 2));
        QVERIFY(format.frameHeight() >= picture.height());
        QVERIFY(format.frameHeight() / 2 >= (picture.height() + 1) / 2);
        frame.unmap();
    }

    void repeatedLinesAreCountedNotRepeated()
    {
        VLCLogFilter filter;
        QList<quint64> written;
        for (int i = 0; i < 2500; ++i) {
            const VLCLogFilter::Verdict verdict = filter.admit(QStringLiteral("main\x1f"
                                                                              "Audio output failed"));
            if (verdict.write)
                written.append(verdict.count);
        }
        QCOMPARE(written, (QList<quint64> { 1, 10, 100, 1000 }));
        // Another line is its own, and is written the first time it comes.
        QVERIFY(filter
                    .admit(QStringLiteral("chain\x1f"
                                          "Too high level of recursion (%d)"))
                    .write);
        QCOMPARE(filter
                     .admit(QStringLiteral("main\x1f"
                                           "Audio output failed"))
                     .count,
            quint64(2501));
    }

    void refusedOutputsAreExpected()
    {
        const QStringList refusalLines { QStringLiteral("vmem\x1fvideo format setup failure (no pictures)"),
            QStringLiteral("main\x1fvideo output creation failed"),
            QStringLiteral("main\x1f"
                           "failed to create video output") };
        const auto taken = [](const QString &key) {
            int count = 0;
            while (VLCLogFilter::takeExpected(key))
                ++count;
            return count;
        };
        for (const QString &key : refusalLines)
            taken(key);
        // Each refusal expects one line of each kind; another line is never expected.
        VLCLogFilter::expectRefusedOutput();
        VLCLogFilter::expectRefusedOutput();
        for (const QString &key : refusalLines)
            QCOMPARE(taken(key), 2);
        VLCLogFilter::expectRefusedOutput();
        QVERIFY(!VLCLogFilter::takeExpected(QStringLiteral("main\x1f"
                                                           "Audio output failed")));
        QVERIFY(!VLCLogFilter::takeExpected(QStringLiteral("vmem\x1fvideo format setup failure")));
        // Should libvlc stop writing them, a real failure later is still written soon.
        for (int i = 0; i < 100; ++i)
            VLCLogFilter::expectRefusedOutput();
        for (const QString &key : refusalLines)
            QCOMPARE(taken(key), VLCLogFilter::kExpectedAtMost);
    }

    // A transport stream starts with the decoder offering hardware surfaces that the bridge
    // refuses: libvlc's lines about those outputs are no warnings.
    void aRefusedHardwareOutputWritesNoWarning()
    {
        {
            QMutexLocker lock(&capturedMutex);
            captured.clear();
        }
        previousHandler = qInstallMessageHandler(&captureVlcLines);
        {
            auto engine = makeEngine();
            QVideoSink sink;
            engine->attach(&sink);
            engine->play(url(m_server.address(QStringLiteral("/live.ts"))), std::nullopt, 1);
            QTRY_VERIFY_WITH_TIMEOUT(engine->deliveredFrames() > 0, kMediaTimeout);
        }
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
        qInstallMessageHandler(previousHandler);
        QMutexLocker lock(&capturedMutex);
        for (const QString &line : std::as_const(captured))
            QVERIFY2(!line.contains(QStringLiteral("video format setup failure"))
                    && !line.contains(QStringLiteral("video output")),
                qPrintable(line));
    }

    void soundlessMachineIsToldBySocketOrCard()
    {
        // Whatever this machine has, the answer agrees with what is there.
        const bool server = qEnvironmentVariableIsSet("PULSE_SERVER")
            || QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse/native"));
        const bool card = !QDir(QStringLiteral("/dev/snd"))
                               .entryList({ QStringLiteral("pcmC*") }, QDir::System | QDir::Files)
                               .isEmpty();
        QCOMPARE(VLCInstance::soundOutputExists(), server || card);
        const QByteArray before = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nowhere");
        QVERIFY(VLCInstance::soundOutputExists());
        if (before.isEmpty())
            qunsetenv("PULSE_SERVER");
        else
            qputenv("PULSE_SERVER", before);
    }

    void credentialsNeverReachTheLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("ch.zuvo.ondivo.playback.vlc.debug=true"));
        {
            QMutexLocker lock(&capturedMutex);
            captured.clear();
        }
        previousHandler = qInstallMessageHandler(&captureVlcLines);
        {
            auto engine = makeEngine();
            EventLog log(*engine);
            m_server.route(QStringLiteral("/live/anna/Geheim42/7.ts"),
                LoopbackHttpServer::Response { .body = media(QStringLiteral("live.ts")) });
            const QString address
                = QStringLiteral("http://anna:Geheim42@127.0.0.1:%1/live/anna/Geheim42/7.ts?token=Zeichen99")
                      .arg(m_server.port());
            engine->play(url(address), std::nullopt, 1);
            QTRY_VERIFY_WITH_TIMEOUT(
                log.has(PlaybackEvent::Case::playing) || log.has(PlaybackEvent::Case::failed), 20000);
            engine->stop();
        }
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
        qInstallMessageHandler(previousHandler);
        QLoggingCategory::setFilterRules(QString());

        QMutexLocker lock(&capturedMutex);
        // libvlc did talk about the address: the test saw its lines, with the secrets masked.
        QVERIFY(captured.filter(QStringLiteral("127.0.0.1")).size() > 0);
        for (const QString &line : std::as_const(captured)) {
            QVERIFY2(!line.contains(QStringLiteral("Geheim42")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("Zeichen99")), qPrintable(line));
        }
    }

    void muteCarriesOverToTheNextMedia()
    {
        // The player's sound goes to our own output here, which sees what mute reaches it.
        static std::atomic<int> outputMuted { -1 };
        outputMuted = -1;
        {
            auto engine = makeEngine();
            EventLog log(*engine);
            libvlc_audio_set_callbacks(
                engine->player()->handle(), [](void *, const void *, unsigned, int64_t) {}, nullptr, nullptr, nullptr,
                nullptr, nullptr);
            libvlc_audio_set_volume_callback(
                engine->player()->handle(), [](void *, float, bool mute) { outputMuted = mute ? 1 : 0; });

            QSignalSpy muted(engine.get(), &PlaybackEngine::mutedChanged);
            engine->setMuted(true);
            engine->setMuted(true);
            QCOMPARE(muted.count(), 1);
            engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
            QVERIFY(waitPlaying(log, *engine));
            QTRY_COMPARE_WITH_TIMEOUT(outputMuted.load(), 1, kMediaTimeout);
            engine->setMuted(false);
            QTRY_COMPARE_WITH_TIMEOUT(outputMuted.load(), 0, kMediaTimeout);
        }
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
    }

    void appliesTheCropForFill()
    {
        auto engine = makeEngine();
        engine->applyAspect(PlayerAspect::fill, QSizeF(0, 720));
        QCOMPARE(engine->desiredAspect(), PlayerAspect(PlayerAspect::fill));
        QCOMPARE(engine->viewSize(), QSizeF(0, 720));
        engine->applyAspect(PlayerAspect::fill, QSizeF(1920, 1080));
        QTRY_COMPARE_WITH_TIMEOUT(engine->player()->cropGeometry(), QStringLiteral("1920:1080"), kMediaTimeout);
        engine->applyAspect(PlayerAspect::fit, QSizeF(1920, 1080));
        QTRY_COMPARE_WITH_TIMEOUT(engine->player()->cropGeometry(), QString(), kMediaTimeout);
    }

    void startPositionJumpsAndTheEnd()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), 6.5, 1);
        // Until the start position is reached, the position is the beginning, not the user's.
        QVERIFY(!engine->currentPosition());
        QVERIFY(waitPlaying(log, *engine));
        QTRY_VERIFY_WITH_TIMEOUT(engine->positionSeconds() >= 6.5, kMediaTimeout);
        // Nothing reported the start of the film as a position worth saving.
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::progress), kMediaTimeout);
        for (const PlaybackEvent &event : log.events())
            QVERIFY2(event.kind() != PlaybackEvent::Case::progress
                    || event.position() >= 6.5 - VLCEngine::kStartPositionSlack,
                qPrintable(QString::number(event.position())));

        // Two jumps before the next time change: one checkpoint.
        log.clear();
        engine->jump(-2);
        engine->jump(-2);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::checkpoint), kMediaTimeout);
        const double after = engine->positionSeconds();
        QTRY_VERIFY_WITH_TIMEOUT(engine->positionSeconds() > after + 0.5, kMediaTimeout);
        QCOMPARE(log.count(PlaybackEvent::Case::checkpoint), 1);
        QVERIFY(log.first(PlaybackEvent::Case::checkpoint)->position() < 6.5);

        // Pausing saves the position; resuming plays on.
        engine->togglePause();
        QVERIFY(engine->isPaused());
        QTRY_COMPARE_WITH_TIMEOUT(log.count(PlaybackEvent::Case::checkpoint), 2, kMediaTimeout);
        // Paused, the engine stands where the pause saved it.
        std::optional<PlaybackEvent> pausedAt;
        for (const PlaybackEvent &event : log.events()) {
            if (event.kind() == PlaybackEvent::Case::checkpoint)
                pausedAt = event;
        }
        const std::optional<PlaybackPosition> now = engine->currentPosition();
        QVERIFY(now && pausedAt);
        QVERIFY2(qAbs(now->position - pausedAt->position()) < 0.3, qPrintable(QString::number(now->position)));
        QCOMPARE(now->duration, pausedAt->duration());
        engine->togglePause();
        QVERIFY(!engine->isPaused());

        // Beyond the end is the end: the film is finished, not failed.
        engine->seek(1.7);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::finished), kMediaTimeout);
        QVERIFY(!log.has(PlaybackEvent::Case::failed));
        engine->stop();
        QVERIFY(!engine->currentPosition());
    }

    void aCutOffFilmFails()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/cut.mp4"))), std::nullopt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::failed), kMediaTimeout);
        QVERIFY(!log.has(PlaybackEvent::Case::finished));
        QVERIFY(engine->durationSeconds() > 10);
    }

    void aDroppedConnectionFails()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        int requests = 0;
        const QByteArray film = media(QStringLiteral("movie.mp4"));
        m_server.route(QStringLiteral("/dropped.mp4"), [&requests, film](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Response response;
            if (requests++ == 0) {
                response.body = film;
                response.truncateAfter = film.size() / 3;
            } else {
                response.closeWithoutAnswer = true;
            }
            return response;
        });
        engine->play(url(m_server.address(QStringLiteral("/dropped.mp4"))), std::nullopt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::failed), kMediaTimeout);
        QVERIFY(!log.has(PlaybackEvent::Case::finished));
    }

    void aLiveStreamThatEndsFails()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        engine->play(url(m_server.address(QStringLiteral("/live.ts"))), std::nullopt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::failed), kMediaTimeout);
        QVERIFY(log.has(PlaybackEvent::Case::playing));
        QCOMPARE(log.first(PlaybackEvent::Case::failed)->message(), QStringLiteral("Stream beendet"));
        QVERIFY(!log.has(PlaybackEvent::Case::progress));
        QVERIFY(!log.has(PlaybackEvent::Case::checkpoint));
        // Not seekable: a jump changes nothing.
        engine->jump(10);
        QCOMPARE(log.count(PlaybackEvent::Case::checkpoint), 0);
    }

    void aDestroyedSinkIsLetGo()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        auto sink = std::make_unique<QVideoSink>();
        engine->attach(sink.get());
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
        QVERIFY(waitPlaying(log, *engine));
        QTRY_VERIFY_WITH_TIMEOUT(engine->deliveredFrames() > 2, kMediaTimeout);
        sink.reset();
        const auto delivered = engine->deliveredFrames();
        const double position = engine->positionSeconds();
        QTRY_VERIFY_WITH_TIMEOUT(engine->positionSeconds() > position + 1, kMediaTimeout);
        QCOMPARE(engine->deliveredFrames(), delivered);

        QVideoSink next;
        QSignalSpy frames(&next, &QVideoSink::videoFrameChanged);
        engine->attach(&next);
        QTRY_VERIFY_WITH_TIMEOUT(frames.count() > 0, kMediaTimeout);
    }

    // A 90-line picture lies in a frame of 92 lines (Qt's planes are exact for heights that are
    // multiples of four): the two lines below the picture repeat its last one, so that no seam
    // shows when it is scaled.
    void theLinesBelowThePictureRepeatItsLastLine()
    {
        auto engine = makeEngine();
        EventLog log(*engine);
        QVideoSink sink;
        QVideoFrame taken;
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
            if (!taken.isValid())
                taken = frame;
        });
        engine->attach(&sink);
        engine->play(url(m_server.address(QStringLiteral("/odd-height.mkv"))), std::nullopt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(taken.isValid(), kMediaTimeout);
        const int pictureHeight = taken.surfaceFormat().viewport().height();
        const int frameHeight = taken.surfaceFormat().frameHeight();
        QVERIFY2(
            frameHeight > pictureHeight, qPrintable(QStringLiteral("%1 in %2").arg(pictureHeight).arg(frameHeight)));
        QVERIFY(taken.map(QVideoFrame::ReadOnly));
        for (int plane = 0; plane < 3; ++plane) {
            const int last = plane == 0 ? pictureHeight - 1 : (pictureHeight + 1) / 2 - 1;
            const int end = plane == 0 ? frameHeight : frameHeight / 2;
            const qsizetype length = taken.bytesPerLine(plane);
            const QByteArray lastLine(reinterpret_cast<const char *>(taken.bits(plane)) + last * length, length);
            for (int line = last + 1; line < end; ++line)
                QCOMPARE(
                    QByteArray(reinterpret_cast<const char *>(taken.bits(plane)) + line * length, length), lastLine);
        }
        taken.unmap();
    }

    // The renderer maps frames for reading on its own thread and a slow one can still read a
    // frame shown long ago: libvlc never writes into a frame that is mapped elsewhere, and the
    // reader's mapping stays its own.
    void aFrameStillBeingReadIsNeverWrittenInto()
    {
        struct Held
        {
            QVideoFrame frame;
            QByteArray luma;
        };
        auto engine = makeEngine();
        EventLog log(*engine);
        QVideoSink sink;
        std::deque<Held> held;
        int received = 0;
        int changed = 0;
        int unmapped = 0;
        const auto lumaOf = [](const QVideoFrame &frame) {
            return QByteArray(reinterpret_cast<const char *>(frame.bits(0)), frame.bytesPerLine(0) * frame.height());
        };
        const auto release = [&](Held &oldest) {
            if (!oldest.frame.isMapped())
                ++unmapped;
            else if (lumaOf(oldest.frame) != oldest.luma)
                ++changed;
            oldest.frame.unmap();
        };
        connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
            QVideoFrame reading = frame;
            if (!reading.map(QVideoFrame::ReadOnly))
                return;
            ++received;
            held.push_back({ reading, lumaOf(reading) });
            // More frames than the bridge keeps at all, so that every one of its frames is read.
            if (held.size() > std::size_t(VLCVideoBridge::kPoolSize * 2 + 2)) {
                release(held.front());
                held.pop_front();
            }
        });
        engine->attach(&sink);
        engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(received >= 40, kMediaTimeout);
        engine->stop();
        for (Held &frame : held)
            release(frame);
        QCOMPARE(changed, 0);
        QCOMPARE(unmapped, 0);
    }

    // A zap hands the old player over to be stopped beside the new stream. A fast series of zaps
    // ends on the last channel's picture; nothing of an earlier stream reaches the sink after the
    // switch, not even a picture already on its way; the players let go stop a few at a time and
    // are all released (a player counts as stopping until its release has returned).
    void fastZappingEndsOnTheLastChannelsPicture()
    {
        {
            auto engine = makeEngine();
            EventLog log(*engine);
            QVideoSink sink;
            engine->attach(&sink);
            bool switched = false;
            QList<int> before;
            QList<int> after;
            connect(&sink, &QVideoSink::videoFrameChanged, this, [&](const QVideoFrame &frame) {
                (switched ? after : before).append(frame.surfaceFormat().viewport().height());
            });
            const Url film = url(m_server.address(QStringLiteral("/movie.mp4")));
            const Url other = url(m_server.address(QStringLiteral("/other.mkv")));
            int mostStopping = 0;
            for (int zap = 0; zap < 7; ++zap) {
                engine->play(zap % 2 == 0 ? film : other, std::nullopt, quint64(zap + 1));
                QTest::qWait(30);
                mostStopping = std::max(mostStopping, VLCEngine::stoppingPlayers());
            }
            QVERIFY2(mostStopping <= VLCEngine::kStoppingAtOnce, qPrintable(QString::number(mostStopping)));
            QTRY_VERIFY_WITH_TIMEOUT(!before.isEmpty() && before.last() == 96, kMediaTimeout);
            // The film's pictures pile up for the sink while its thread is busy elsewhere.
            QThread::msleep(400);
            switched = true;
            engine->play(other, std::nullopt, 99);
            QTRY_VERIFY_WITH_TIMEOUT(after.size() >= 5, kMediaTimeout);
            QVERIFY2(!after.contains(96),
                qPrintable(QStringLiteral("%1 pictures of the film after the switch").arg(after.count(96))));
            QCOMPARE(after.last(), 120);
            QTRY_VERIFY_WITH_TIMEOUT(log.has(PlaybackEvent::Case::playing), kMediaTimeout);
            for (const PlaybackEvent &event : log.events())
                QVERIFY(event.kind() != PlaybackEvent::Case::failed);
            QCOMPARE(log.events().last().generation(), quint64(99));
        }
        QTRY_COMPARE_WITH_TIMEOUT(VLCEngine::stoppingPlayers(), 0, kMediaTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
    }

    void destroyingWhilePlayingLeavesNoThread()
    {
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
        const int before = threadCount();
        {
            auto engine = makeEngine();
            EventLog log(*engine);
            QVideoSink sink;
            engine->attach(&sink);
            engine->play(url(m_server.address(QStringLiteral("/movie.mp4"))), std::nullopt, 1);
            QVERIFY(waitPlaying(log, *engine));
        }
        QTRY_COMPARE_WITH_TIMEOUT(VLCCommandThread::running(), 0, kMediaTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= before, kMediaTimeout);
    }
};

QTEST_GUILESS_MAIN(VLCEngineTest)
#include "VLCEngineTest.moc"
