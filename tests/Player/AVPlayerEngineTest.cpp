/*
 * Runs the inherited playback cases and its own against AVPlayerEngine with a real QMediaPlayer,
 * using small media files served by a loopback server or opened from disk. A typical case builds
 * an engine, lets collectEvents gather its event stream into a shared list, calls play() with a
 * start position and a generation number, and then waits in the event loop until the list holds
 * the kind it needs. Several cases also reach through player() to pause, mute or inspect the
 * QMediaPlayer, which shows that the engine follows its player's state and not just its own calls.
 * The server and its routes are shared by the whole run and must be set up by initTestCase before
 * an address is asked for.
 */
#include "Player/Platform/AVPlayerEngine.h"

#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PlaybackEngineCases.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestSupport.h"
#include "tests/support/TestUrl.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>
#include <QSignalSpy>
#include <QtTest>

#include <chrono>
#include <dlfcn.h>

using namespace std::chrono_literals;

namespace {

using Events = std::shared_ptr<QList<PlaybackEvent>>;

// Takes both arguments by value on purpose: a coroutine keeps its parameters in its own frame, so
// the stream and the list stay alive across each suspension even after the caller has returned.
QCoro::Task<> collect(std::shared_ptr<PlaybackEventStream> stream, Events into)
{
    // An empty optional ends the loop. That is what the stream yields once its engine is
    // destroyed, so the coroutine finishes by itself then.
    while (const auto event = co_await stream->next())
        into->append(*event);
}

// Every event the engine reports from now on, as it comes.
Events collectEvents(PlaybackEngine &engine)
{
    auto events = std::make_shared<QList<PlaybackEvent>>();
    // The returned task is dropped deliberately. A QCoro task starts running at once and carries
    // on when its handle is gone, so events are appended whenever the test lets the event loop
    // run. Call this before play(), or early events could be missed.
    collect(engine.events(), events);
    return events;
}

// Gives -1 when the kind does not occur. With from, a search can begin at an earlier hit:
// pauseAndEndSaveThePosition looks for a checkpoint only from the finished event on, which skips
// the checkpoints before it.
qsizetype indexOf(const QList<PlaybackEvent> &events, PlaybackEvent::Case kind, qsizetype from = 0)
{
    for (qsizetype i = from; i < events.size(); ++i) {
        if (events.at(i).kind() == kind)
            return i;
    }
    return -1;
}

QList<PlaybackEvent> ofKind(const QList<PlaybackEvent> &events, PlaybackEvent::Case kind)
{
    QList<PlaybackEvent> found;
    for (const PlaybackEvent &event : events) {
        if (event.kind() == kind)
            found.append(event);
    }
    return found;
}

// Thirty seconds is an upper bound, not a delay: the QTRY macros poll and go on as soon as their
// condition holds.
constexpr int kMediaTimeoutMs = 30000;

// Turns the list into one line for failure messages, each event as its kind's number, an @ and its
// position. The QTRY macros build the message after the waiting is over, so it shows what had
// arrived by then.
QString describe(const QList<PlaybackEvent> &events)
{
    QStringList kinds;
    for (const PlaybackEvent &event : events)
        kinds.append(QString::number(int(event.kind())) + QLatin1Char('@') + QString::number(event.position()));
    return kinds.join(QLatin1Char(' '));
}
// In seconds, the unit of the engine's events. QMediaPlayer counts in milliseconds, so both units
// appear in the cases below.
constexpr double kMediaDuration = 6;

} // namespace

// The engine on the real platform player, playing a small file from the loopback server.
class AVPlayerEngineTest : public PlaybackEngineCases
{
    Q_OBJECT

protected:
    std::unique_ptr<PlaybackEngine> makeEngine() override { return std::make_unique<AVPlayerEngine>(); }

private:
    LoopbackHttpServer m_server;

    // The path holds the word "secret" so that failureCarriesTheCodeNeverTheAddress can check that
    // no part of the address gets into a message.
    Url mediaURL() const { return url(m_server.address(QStringLiteral("/movie/user/secret/1.mkv"))); }
    // Seeking needs the file itself: over HTTP the platform player drops a seek into this
    // Matroska file (it never asks the server for a range).
    static Url localMediaURL()
    {
        return url(QUrl::fromLocalFile(TestSupport::dataPath(QStringLiteral("media/two-audio.mkv"))).toString());
    }

private Q_SLOTS:
    // Qt Test calls this once before the other test functions and skips them if a check in here
    // fails, so the cases may rely on the routes being there.
    void initTestCase()
    {
        QFile file(TestSupport::dataPath(QStringLiteral("media/two-audio.mkv")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Has to come before the routes, because the playlist's body below contains the server's
        // own address for the segment.
        QVERIFY(m_server.listen());
        m_server.route(QStringLiteral("/movie/user/secret/1.mkv"),
            { .headers = { { "Content-Type", "video/x-matroska" }, { "Accept-Ranges", "bytes" } },
                .body = file.readAll() });
        m_server.route(QStringLiteral("/movie/user/secret/missing.mkv"), { .status = 404 });
        // A live list of one 8 s segment that never grows: it plays, then runs dry.
        QFile live(TestSupport::dataPath(QStringLiteral("media/live.ts")));
        QVERIFY(live.open(QIODevice::ReadOnly));
        m_server.route(QStringLiteral("/hls/segment.ts"),
            { .headers = { { "Content-Type", "video/mp2t" } }, .body = live.readAll() });
        // The playlist has no end marker, which makes it a live one in HLS: the player keeps
        // asking for more after the single segment and does not treat its end as the end of the
        // item.
        m_server.route(QStringLiteral("/live/user/secret/1.m3u8"),
            { .headers = { { "Content-Type", "application/vnd.apple.mpegurl" } },
                .body = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:8\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:8.0,\n"
                    + m_server.address(QStringLiteral("/hls/segment.ts")).toUtf8() + "\n" });
    }

    // Follows one item from the first wait to a changed audio track. The order matters: the tracks
    // are read only after playing has been reported, and the selection needs the list that the
    // refresh filled.
    void startWaitsThenPlaysAndListsTheTracks()
    {
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        engine.play(mediaURL(), std::nullopt, 7);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        QCOMPARE(events->first(), PlaybackEvent::buffering());
        // The number given to play() comes back on each event, so a receiver can tell the events
        // of this play from those of another.
        for (const PlaybackEvent &event : *events)
            QCOMPARE(event.generation(), quint64(7));

        // Created only now, so the count of one below belongs to the refresh alone.
        QSignalSpy audioChanged(&engine, &PlaybackEngine::audioTracksChanged);
        awaitTask(engine.refreshTracks());
        // The first track is named by its language; the second's is Matroska's implicit English,
        // which the platform player does not report, so its title names it.
        QCOMPARE(engine.audioTracks(),
            QList<MediaTrack>(
                { MediaTrack(0, QStringLiteral("Deutsch"), true), MediaTrack(1, QStringLiteral("English"), false) }));
        QVERIFY(engine.subtitleTracks().isEmpty());
        QCOMPARE(audioChanged.count(), 1);

        // The selection is exclusive: choosing track 1 must also clear the flag on track 0, and
        // the engine's own list shows it right away, without another refresh.
        engine.selectAudio(1);
        QCOMPARE(engine.audioTracks(),
            QList<MediaTrack>(
                { MediaTrack(0, QStringLiteral("Deutsch"), false), MediaTrack(1, QStringLiteral("English"), true) }));
        // Ids outside the list change nothing; without subtitle tracks nothing can be selected.
        engine.selectAudio(-1);
        engine.selectAudio(2);
        engine.selectSubtitle(0);
        QCOMPARE(engine.audioTracks().at(1).isSelected(), true);
        QVERIFY(engine.subtitleTracks().isEmpty());
    }

    // The player says it buffers as soon as its buffer is below full, while the picture goes on
    // from what is left: the engine reports playing as long as the position runs, and a wait
    // once it stops.
    void aRunningPictureIsPlayingWhateverThePlayerSaysOfItsBuffer()
    {
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        // The player's position in milliseconds at its latest change to BufferingMedia after
        // playing was first reported. It stays empty before that, so the ordinary buffering at the
        // start does not count.
        std::optional<qint64> bufferingAt;
        connect(engine.player(), &QMediaPlayer::mediaStatusChanged, this, [&](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::BufferingMedia && indexOf(*events, PlaybackEvent::Case::playing) >= 0)
                bufferingAt = engine.player()->position();
        });
        engine.play(url(m_server.address(QStringLiteral("/live/user/secret/1.m3u8"))), std::nullopt, 3);
        // The position has to move 1500 ms past the one noted. If buffering was announced at 2000,
        // the wait ends once the player is beyond 3500, which proves that the picture kept
        // running.
        QTRY_VERIFY2_WITH_TIMEOUT(bufferingAt && engine.player()->position() > *bufferingAt + 1500,
            qPrintable(describe(*events)), kMediaTimeoutMs);
        // The player must still say that it buffers at this point. Otherwise the playing event
        // checked next would prove nothing about ignoring that status.
        QCOMPARE(engine.player()->mediaStatus(), QMediaPlayer::BufferingMedia);
        QVERIFY2(events->last().kind() == PlaybackEvent::Case::playing, qPrintable(describe(*events)));
        // The segment ends and no other comes.
        QTRY_VERIFY2_WITH_TIMEOUT(
            events->last().kind() == PlaybackEvent::Case::buffering, qPrintable(describe(*events)), kMediaTimeoutMs);
    }

    // The framework's assertions and log lines reach the program's log, a repeated one counted.
    void theFrameworksLinesGoToTheLogCounted()
    {
        AVPlayerEngine engine;
        // With RTLD_NOLOAD, dlopen returns a handle only for a library that is already in the
        // process, and null otherwise. The lines logged below therefore go through the very copies
        // the player uses.
        void *glib = dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        void *gst = dlopen("libgstreamer-1.0.so.0", RTLD_NOW | RTLD_NOLOAD);
        QVERIFY(glib && gst);
        // No GLib or GStreamer header is included, so the signatures are written out by hand, with
        // int in place of the enum parameters. They must match the C functions, since nothing
        // checks the cast.
        auto glibLog = reinterpret_cast<void (*)(const char *, int, const char *, ...)>(dlsym(glib, "g_log"));
        auto gstLog
            = reinterpret_cast<void (*)(void *, int, const char *, const char *, int, void *, const char *, ...)>(
                dlsym(gst, "gst_debug_log"));
        // The symbol is a variable that holds the category pointer, so dlsym gives the address of
        // that variable. It takes one dereference to get the category that gst_debug_log expects.
        auto *defaultCategory = static_cast<void **>(dlsym(gst, "GST_CAT_DEFAULT"));
        QVERIFY(glibLog && gstLog && defaultCategory);
        // Starts recording after the engine exists, so that messages from its construction are not
        // in the list compared at the end.
        QtMessageRecorder warnings;
        constexpr int critical = 1 << 3;
        constexpr int info = 1 << 6;
        // Twelve equal lines must give two entries: the first one in full and, at the tenth, the
        // same text with "(10 times so far)". The second to ninth, the eleventh and the twelfth
        // stay silent.
        for (int i = 0; i < 12; ++i)
            glibLog("GStreamer", critical, "%s", "gst_mini_object_unref: assertion 'mini_object != NULL' failed");
        // The two lines differ only in the number after "sink", and just the first is expected in
        // the log, so such a number does not make a line new. The line breaks inside become spaces
        // and the leading one disappears.
        for (int i = 1; i <= 2; ++i)
            glibLog(
                "GStreamer", critical, "\nTrying to dispose element sink%d, but it is in READY.\nYou need to.\n", i);
        // A line of this level must leave no trace in the log, like the debug line sent through
        // GStreamer below.
        glibLog("GStreamer-Video", info, "%s", "a note");
        constexpr int gstError = 1;
        constexpr int gstDebug = 5;
        gstLog(*defaultCategory, gstError, "gstsomething.c", "do_it", 42, nullptr, "%s", "cannot go on");
        gstLog(*defaultCategory, gstDebug, "gstsomething.c", "do_it", 43, nullptr, "%s", "detail");
        // Compares the complete list in order, so an extra line, a missing one or a wrong count
        // fails alike.
        QCOMPARE(warnings.messages(),
            QStringList({ QStringLiteral("GStreamer: gst_mini_object_unref: assertion 'mini_object != NULL' failed"),
                QStringLiteral(
                    "GStreamer: gst_mini_object_unref: assertion 'mini_object != NULL' failed (10 times so far)"),
                QStringLiteral("GStreamer: Trying to dispose element sink1, but it is in READY. You need to."),
                QStringLiteral("default (do_it): cannot go on") }));
    }

    // The rows mark the threshold: a start of up to and including 1.0 second is treated as the
    // beginning and causes no seek, while 3.5 is sought.
    void startPosition_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("applied");
        QTest::newRow("half a second is the start") << 0.5 << false;
        QTest::newRow("one second is the start") << 1.0 << false;
        QTest::newRow("further in") << 3.5 << true;
    }

    void startPosition()
    {
        QFETCH(double, start);
        QFETCH(bool, applied);
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        engine.play(localMediaURL(), start, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        if (applied) {
            // The seek to the start position is a jump, reported at once.
            QTRY_VERIFY2_WITH_TIMEOUT(
                indexOf(*events, PlaybackEvent::Case::checkpoint) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
            const PlaybackEvent checkpoint = ofKind(*events, PlaybackEvent::Case::checkpoint).first();
            // The seek need not land exactly. For a start of 3.5, positions between 3.0 and 4.0
            // pass.
            QVERIFY2(qAbs(checkpoint.position() - start) < 0.5, qPrintable(QString::number(checkpoint.position())));
            QVERIFY(qAbs(checkpoint.duration() - kMediaDuration) < 0.1);
        } else {
            // Milliseconds here: playback began at the front of the file. Together with the
            // missing checkpoint this shows that the small start was ignored, not merely left
            // unreported.
            QVERIFY(engine.player()->position() < 1000);
            QCOMPARE(indexOf(*events, PlaybackEvent::Case::checkpoint), -1);
        }
    }

    void progressComesWhileTheDurationIsKnown()
    {
        AVPlayerEngine engine(200ms);
        const Events events = collectEvents(engine);
        engine.play(mediaURL(), std::nullopt, 3);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::progress) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        const PlaybackEvent progress = ofKind(*events, PlaybackEvent::Case::progress).first();
        // The duration may be off by a tenth of a second, so between 5.9 and 6.1 passes.
        QVERIFY(qAbs(progress.duration() - kMediaDuration) < 0.1);
        QCOMPARE(progress.generation(), quint64(3));
    }

    // Starts at 4.5 of 6 seconds, which leaves about a second and a half to reach the end by
    // itself after the pause.
    void pauseAndEndSaveThePosition()
    {
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        engine.play(localMediaURL(), 4.5, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        // Waits for the start's own seek as well. Its checkpoint has to be in the list before the
        // list is cleared, or it would be taken for the one the pause saves.
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::checkpoint) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        events->clear();

        // Pauses the QMediaPlayer directly and not through the engine, so the checkpoint can come
        // only from the engine watching its player.
        engine.player()->pause();
        QTRY_COMPARE_WITH_TIMEOUT(ofKind(*events, PlaybackEvent::Case::checkpoint).size(), 1, kMediaTimeoutMs);
        // Paused, the engine stands where the pause saved it.
        const PlaybackEvent pausedAt = ofKind(*events, PlaybackEvent::Case::checkpoint).first();
        const std::optional<PlaybackPosition> now = engine.currentPosition();
        QVERIFY(now);
        QVERIFY2(qAbs(now->position - pausedAt.position()) < 0.3, qPrintable(QString::number(now->position)));
        QCOMPARE(now->duration, pausedAt.duration());
        engine.player()->play();

        // The end is reported, and the pause at the end saves the position once more.
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::finished) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        const qsizetype finished = indexOf(*events, PlaybackEvent::Case::finished);
        QTRY_VERIFY_WITH_TIMEOUT(indexOf(*events, PlaybackEvent::Case::checkpoint, finished) >= 0, kMediaTimeoutMs);
        const PlaybackEvent last = events->at(indexOf(*events, PlaybackEvent::Case::checkpoint, finished));
        // Later than 5 of 6 seconds, so it is the position at the end and not the one saved by the
        // pause near 4.5.
        QVERIFY2(last.position() > 5, qPrintable(QString::number(last.position())));
        engine.stop();
        // After stop() there is no item, and so no position at all: the optional is empty, not
        // zero.
        QVERIFY(!engine.currentPosition());
    }

    void failureCarriesTheCodeNeverTheAddress()
    {
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        engine.play(url(m_server.address(QStringLiteral("/movie/user/secret/missing.mkv"))), std::nullopt, 9);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::failed) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        // The player follows its first error with more; the item failed once.
        QTest::qWait(300);
        const QList<PlaybackEvent> failures = ofKind(*events, PlaybackEvent::Case::failed);
        QCOMPARE(failures.size(), 1);
        // The text is built from the player's error code alone. ResourceError is 1, so the message
        // reads "Wiedergabefehler (Code 1)".
        QCOMPARE(failures.first().message(), AVPlayerEngine::failureText(int(QMediaPlayer::ResourceError)));
        QCOMPARE(failures.first().generation(), quint64(9));
        QVERIFY(!failures.first().message().contains(QStringLiteral("secret")));
    }

    // The number is printed as it is, with zero and negative values getting no special text.
    void failureText_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << QStringLiteral("Wiedergabefehler (Code 0)");
        QTest::newRow("network") << 3 << QStringLiteral("Wiedergabefehler (Code 3)");
        QTest::newRow("negative") << -11800 << QStringLiteral("Wiedergabefehler (Code -11800)");
    }

    void failureText()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(AVPlayerEngine::failureText(code), text);
    }

    // The second play() is stopped before the event loop has run again, so its start of 3.5 is
    // still pending at that moment. Neither that seek nor an event of the dropped item may show up
    // later.
    void stopBeforeReadyForgetsTheStartAndTheTracks()
    {
        AVPlayerEngine engine;
        const Events events = collectEvents(engine);
        engine.play(mediaURL(), std::nullopt, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        awaitTask(engine.refreshTracks());
        QCOMPARE(engine.audioTracks().size(), 2);

        engine.play(mediaURL(), 3.5, 2);
        // Until the next refresh the lists are the previous item's.
        QCOMPARE(engine.audioTracks().size(), 2);
        engine.stop();
        QVERIFY(engine.audioTracks().isEmpty());
        QVERIFY(engine.subtitleTracks().isEmpty());
        QVERIFY(engine.player()->source().isEmpty());
        // Cleared after stop(), so whatever arrived during the half second that follows would
        // belong to an item already given up.
        events->clear();
        QTest::qWait(500);
        QVERIFY(events->isEmpty());
        QCOMPARE(engine.player()->position(), qint64(0));

        // The engine plays again at once.
        engine.play(mediaURL(), std::nullopt, 3);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
    }

    // Checks both directions: muting the audio output shows in the engine and is signalled once,
    // and unmuting through the engine reaches the output.
    void muteIsThePlayersOwnFlag()
    {
        AVPlayerEngine engine;
        QSignalSpy changed(&engine, &PlaybackEngine::mutedChanged);
        engine.player()->audioOutput()->setMuted(true);
        QVERIFY(engine.isMuted());
        QCOMPARE(changed.count(), 1);
        engine.setMuted(false);
        QVERIFY(!engine.player()->audioOutput()->isMuted());
    }

    // The getters must return what was set even though the player makes no use of it, so callers
    // can read their settings back.
    void settingsThePlayerCannotHonourAreKept()
    {
        AVPlayerEngine engine;
        engine.setMaxBitRate(2'000'000);
        engine.setBufferDuration(8);
        QCOMPARE(engine.maxBitRate(), 2'000'000.0);
        QCOMPARE(engine.bufferDuration(), 8.0);
    }

    void destroyingWhileTheTracksAreAwaitedEndsTheWait()
    {
        // The hybrid engine waits for the platform player's tracks; an engine that goes while they
        // are unknown must not leave either wait suspended for good.
        for (bool hybrid : { false, true }) {
            std::unique_ptr<PlaybackEngine> engine;
            if (hybrid) {
                auto platform = std::make_unique<AVPlayerEngine>();
                // Fetched before the engine is moved into the hybrid, because platform is null
                // afterwards. The pointer stays valid, as the player still belongs to the same
                // engine. The null fallback keeps this .mkv address on the platform player.
                QMediaPlayer *player = platform->player();
                engine = std::make_unique<HybridPlaybackEngine>(std::move(platform), nullptr, player);
            } else
                engine = std::make_unique<AVPlayerEngine>();
            engine->play(mediaURL(), std::nullopt, 1);
            // The task starts at once and suspends, since the event loop has not run since play()
            // and the tracks cannot be known yet. It is held here so that it outlives the engine.
            QCoro::Task<> refresh = engine->refreshTracks();
            QVERIFY2(!refresh.isReady(), hybrid ? "hybrid" : "platform");
            engine.reset();
            // Checked without running the event loop in between: the destructor itself has to
            // resume the waiting coroutine, not some later event.
            QVERIFY2(refresh.isReady(), hybrid ? "hybrid" : "platform");
        }
    }

    // The stream is a shared pointer taken beforehand, so it can still be asked after the engine
    // is gone. It must then answer with an empty optional at once and not leave the reader
    // waiting.
    void destroyingWhilePlayingEndsTheStream()
    {
        auto engine = std::make_unique<AVPlayerEngine>();
        const auto stream = engine->events();
        const Events events = collectEvents(*engine);
        engine->play(mediaURL(), std::nullopt, 1);
        QTRY_VERIFY2_WITH_TIMEOUT(
            indexOf(*events, PlaybackEvent::Case::playing) >= 0, qPrintable(describe(*events)), kMediaTimeoutMs);
        engine.reset();
        QCOMPARE(awaitTask(stream->next()), std::optional<PlaybackEvent>());
    }
};

// Supplies main() with an application object, whose event loop the waits above depend on. The moc
// output is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AVPlayerEngineTest)
#include "AVPlayerEngineTest.moc"
