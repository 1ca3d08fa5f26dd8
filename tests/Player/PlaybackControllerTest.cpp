#include "Player/Controller/PlaybackController.h"

#include "Core/Runtime/Redaction.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/ManualClock.h"

#include <QMetaEnum>
#include <QSignalSpy>
#include <QtTest>

#include <stdexcept>

namespace {

// Credentials in every address: nothing of them may reach the playback log.
const QString kSecret = QStringLiteral("Geheim4711");
const QString kChannelPattern = QStringLiteral("http://anna:Geheim4711@tv.example:8080/live/anna/Geheim4711/%1.ts");
const QString kEngineFailure = QStringLiteral("Stream beendet");

Url channelUrl(int number)
{
    return *Url::parse(kChannelPattern.arg(number));
}

QString describe(const PlaybackController::Status &status)
{
    QString text
        = QString::fromLatin1(QMetaEnum::fromType<PlaybackController::Status::Case>().valueToKey(int(status.kind())));
    if (status.kind() == PlaybackController::Status::Case::reconnecting)
        text += QStringLiteral("(%1)").arg(status.attempt());
    else if (status.kind() == PlaybackController::Status::Case::failed)
        text += QStringLiteral("(%1)").arg(status.message());
    return text;
}

QString seconds(double value)
{
    return QString::number(value, 'g', 6);
}

// A controller over the fake engine on a manual clock, with its own log. Times in what it
// reports count from the harness's start.
struct Harness
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>(clock);
    std::shared_ptr<PlaybackDiagnostics> diagnostics = std::make_shared<PlaybackDiagnostics>(clock);
    const double origin = clock->uptime();
    const Instant wallOrigin = clock->now();
    std::unique_ptr<PlaybackController> controller;
    int channels = 0;

    explicit Harness(double zapDebounce = 0.4, ReconnectPolicy policy = ReconnectPolicy::standard())
        : controller(std::make_unique<PlaybackController>(engine, policy, clock, zapDebounce, diagnostics))
    { }

    // The controller reads its events on the event loop, as on the main thread of the program.
    static void settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    void advance(double seconds)
    {
        clock->advance(seconds);
        settle();
    }

    void report(const PlaybackEvent &event)
    {
        engine->emitEvent(event);
        settle();
    }

    void playNextChannel()
    {
        const Url url = channelUrl(++channels);
        controller->playURL([url] { return url; });
        settle();
    }

    // "6 play ch1", "18 stop".
    QStringList engineCalls() const
    {
        QStringList calls;
        for (const auto &call : engine->calls()) {
            QString what = call.what;
            for (int number = channels; number > 0; --number)
                what.replace(kChannelPattern.arg(number), QStringLiteral("ch%1").arg(number));
            calls.append(seconds(call.uptime - origin) + QLatin1Char(' ') + what);
        }
        return calls;
    }

    // "20 stall": whole seconds since the start, as the log's time has them.
    QStringList logLines() const
    {
        QStringList lines;
        for (const QString &entry : diagnostics->entries()) {
            const qsizetype space = entry.indexOf(QLatin1Char(' '));
            const auto time = Instant::fromIso8601(entry.left(space));
            lines.append(seconds(time->secondsSince(wallOrigin)) + entry.mid(space));
        }
        return lines;
    }

    QString joinedLog() const { return diagnostics->entries().join(QLatin1Char('\n')); }
};

void verifyNoAddressInLog(const Harness &harness)
{
    const QString log = harness.joinedLog();
    QVERIFY2(!log.contains(kSecret), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("tv.example")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("anna")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("4711")), qPrintable(log));
}

} // namespace

class PlaybackControllerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A dropped engine ends its event stream; the controller's consumer goes on from the event
    // loop to see that end, and would otherwise stay suspended, with the stream, after the last
    // case.
    void cleanup() { QCoreApplication::processEvents(); }

    // Each step: "play" (the next channel through playURL), "wait <seconds>", an engine event
    // of the stream that plays now ("failed", "buffering", "playing", "finished"), "old <event>"
    // (a late report of the first stream) or "stop".
    void timing_data()
    {
        QTest::addColumn<double>("zapDebounce");
        QTest::addColumn<bool>("stalls");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("engine");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("status");

        const auto list = [](std::initializer_list<const char *> items) {
            QStringList result;
            for (const char *item : items)
                result.append(QString::fromUtf8(item));
            return result;
        };
        const QString gaveUp = QStringLiteral("failed(Der Sender ist nicht erreichbar.)");

        QTest::newRow("first play starts at once despite the debounce")
            << 0.4 << true << list({ "play" }) << list({ "0 play ch1" }) << list({ "0 select" })
            << QStringLiteral("buffering");
        QTest::newRow("zap burst starts the first and the last only")
            << 0.4 << true << list({ "play", "wait 1", "play", "wait 0.3", "play", "wait 0.4" })
            << list({ "0 play ch1", "1.7 play ch3" }) << list({ "0 select", "1 select zapping", "1 select zapping" })
            << QStringLiteral("buffering");
        QTest::newRow("zap 1.2 s later starts 0.4 s after it")
            << 0.4 << true << list({ "play", "wait 1.2", "play", "wait 0.3", "wait 0.2" })
            << list({ "0 play ch1", "1.6 play ch2" }) << list({ "0 select", "1 select zapping" })
            << QStringLiteral("buffering");
        QTest::newRow("play exactly 1.5 s later is no zap")
            << 0.4 << true << list({ "play", "wait 1.5", "play" }) << list({ "0 play ch1", "1.5 play ch2" })
            << list({ "0 select", "1 select" }) << QStringLiteral("buffering");
        QTest::newRow("without debounce a quick play starts at once")
            << 0.0 << true << list({ "play", "wait 0.5", "play" }) << list({ "0 play ch1", "0.5 play ch2" })
            << list({ "0 select", "0 select zapping" }) << QStringLiteral("buffering");
        QTest::newRow("stall after 20 s without playback")
            << 0.4 << true << list({ "play", "wait 19.5", "wait 0.5", "wait 6" })
            << list({ "0 play ch1", "26 play ch1" }) << list({ "0 select", "20 stall", "20 retry attempt=1 wait=6s" })
            << QStringLiteral("reconnecting(1)");
        QTest::newRow("buffering pushes the stall back")
            << 0.4 << true << list({ "play", "wait 15", "buffering", "wait 19", "wait 1" }) << list({ "0 play ch1" })
            << list({ "0 select", "35 stall", "35 retry attempt=1 wait=6s" }) << QStringLiteral("reconnecting(1)");
        QTest::newRow("no stall detection without a timeout")
            << 0.4 << false << list({ "play", "wait 100" }) << list({ "0 play ch1" }) << list({ "0 select" })
            << QStringLiteral("buffering");
        QTest::newRow("back-off of 6 s and 12 s, then give up")
            << 0.4 << true << list({ "play", "playing", "failed", "wait 6", "failed", "wait 12", "failed" })
            << list({ "0 play ch1", "6 play ch1", "18 play ch1", "18 stop" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s",
                   "6 error code=?", "6 retry attempt=2 wait=12s", "18 error code=?", "18 giveup attempts=2" })
            << gaveUp;
        QTest::newRow("failure during the reconnect wait changes nothing")
            << 0.4 << true << list({ "play", "playing", "failed", "wait 3", "failed", "wait 3" })
            << list({ "0 play ch1", "6 play ch1" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s" })
            << QStringLiteral("reconnecting(1)");
        QTest::newRow("buffering while reconnecting restarts no stall countdown")
            << 0.4 << true << list({ "play", "failed", "wait 6", "wait 10", "buffering", "wait 10" })
            << list({ "0 play ch1", "6 play ch1" })
            << list({ "0 select", "0 error code=?", "0 retry attempt=1 wait=6s", "26 stall",
                   "26 retry attempt=2 wait=12s" })
            << QStringLiteral("reconnecting(2)");
        QTest::newRow("30 s of playback after a reconnect reset the count")
            << 0.4 << true << list({ "play", "playing", "failed", "wait 6", "playing", "wait 30", "failed" })
            << list({ "0 play ch1", "6 play ch1" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s",
                   "6 playing attempt=1", "36 stable afterAttempts=1", "36 error code=?",
                   "36 retry attempt=1 wait=6s" })
            << QStringLiteral("reconnecting(1)");
        QTest::newRow("buffering starts the stable wait afresh")
            << 0.4 << true
            << list({ "play", "playing", "failed", "wait 6", "playing", "wait 20", "buffering", "wait 5", "playing",
                   "wait 29", "wait 1" })
            << list({ "0 play ch1", "6 play ch1" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s",
                   "6 playing attempt=1", "26 buffering", "31 playing attempt=1", "61 stable afterAttempts=1" })
            << QStringLiteral("playing");
        QTest::newRow("no stable wait after a clean start")
            << 0.4 << true << list({ "play", "playing", "wait 60" }) << list({ "0 play ch1" })
            << list({ "0 select", "0 playing attempt=0" }) << QStringLiteral("playing");
        QTest::newRow("stop during a pending reconnect")
            << 0.4 << true << list({ "play", "playing", "failed", "wait 2", "stop", "wait 10", "failed" })
            << list({ "0 play ch1", "2 stop" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s" })
            << QStringLiteral("idle");
        QTest::newRow("zap during a reconnect")
            << 0.4 << true
            << list({ "play", "playing", "failed", "wait 1", "play", "old failed", "wait 0.4", "old playing", "wait 10",
                   "playing" })
            << list({ "0 play ch1", "1.4 play ch2" })
            << list({ "0 select", "0 playing attempt=0", "0 error code=?", "0 retry attempt=1 wait=6s",
                   "1 select zapping", "11 playing attempt=0" })
            << QStringLiteral("playing");
        QTest::newRow("late reports of the previous channel are dropped")
            << 0.4 << true << list({ "play", "playing", "wait 3", "play", "old failed", "old playing" })
            << list({ "0 play ch1", "3 play ch2" }) << list({ "0 select", "0 playing attempt=0", "3 select" })
            << QStringLiteral("buffering");
        QTest::newRow("nothing is handled after the end")
            << 0.4 << true << list({ "play", "playing", "finished", "playing", "failed", "wait 60" })
            << list({ "0 play ch1" }) << list({ "0 select", "0 playing attempt=0" }) << QStringLiteral("finished");
    }

    void timing()
    {
        QFETCH(double, zapDebounce);
        QFETCH(bool, stalls);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, engine);
        QFETCH(QStringList, log);
        QFETCH(QString, status);

        ReconnectPolicy policy = ReconnectPolicy::standard();
        if (!stalls)
            policy.stallTimeout.reset();
        Harness harness(zapDebounce, policy);
        const auto eventNamed = [](const QString &name) {
            if (name == QLatin1String("failed"))
                return PlaybackEvent::failed(kEngineFailure);
            if (name == QLatin1String("buffering"))
                return PlaybackEvent::buffering();
            if (name == QLatin1String("playing"))
                return PlaybackEvent::playing();
            if (name == QLatin1String("finished"))
                return PlaybackEvent::finished();
            qFatal("unknown event %s", qPrintable(name));
        };
        for (const QString &step : steps) {
            const QStringList words = step.split(QLatin1Char(' '));
            if (step == QLatin1String("play")) {
                harness.playNextChannel();
            } else if (step == QLatin1String("stop")) {
                harness.controller->stop();
                Harness::settle();
            } else if (words.first() == QLatin1String("wait")) {
                harness.advance(words.at(1).toDouble());
            } else if (words.first() == QLatin1String("old")) {
                harness.engine->emitEventOfPlay(0, eventNamed(words.at(1)));
                Harness::settle();
            } else {
                harness.report(eventNamed(step));
            }
        }

        QCOMPARE(harness.engineCalls(), engine);
        QCOMPARE(harness.logLines(), log);
        QCOMPARE(describe(harness.controller->status()), status);
        verifyNoAddressInLog(harness);
    }

    void statusNotifiesRealChangesOnly()
    {
        Harness harness;
        QSignalSpy changed(harness.controller.get(), &PlaybackController::statusChanged);
        harness.playNextChannel();
        harness.report(PlaybackEvent::buffering());
        QCOMPARE(changed.count(), 1);
        harness.report(PlaybackEvent::playing());
        harness.report(PlaybackEvent::playing());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(harness.controller->property("status").value<PlaybackController::Status>(),
            PlaybackController::Status::playing());
    }

    // The resolver's own text, never its address, or the fixed text when it has none.
    void resolverFailure_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("onReconnect");
        QTest::addColumn<QString>("message");

        const QString withAddress = QStringLiteral("Keine Adresse für %1 gefunden.").arg(kChannelPattern.arg(7));
        QTest::newRow("own message, address redacted") << withAddress << false << Redaction::redact(withAddress);
        QTest::newRow("generic app error")
            << QStringLiteral("generic") << false << PlaybackController::unresolvedMessage();
        QTest::newRow("library error") << QStringLiteral("std") << false << PlaybackController::unresolvedMessage();
        QTest::newRow("on the reconnect's start")
            << QStringLiteral("std") << true << PlaybackController::unresolvedMessage();
    }

    void resolverFailure()
    {
        QFETCH(QString, failure);
        QFETCH(bool, onReconnect);
        QFETCH(QString, message);

        Harness harness;
        int calls = 0;
        harness.controller->play(QStringLiteral("Film nicht verfügbar."), [&](std::optional<double>) {
            if (++calls == 1 && onReconnect) {
                PlaybackRequest request;
                request.url = channelUrl(1);
                return request;
            }
            if (failure == QLatin1String("generic"))
                throw AppError();
            if (failure == QLatin1String("std"))
                throw std::runtime_error("resolver failed at http://anna:Geheim4711@tv.example/");
            throw FakeError(failure);
        });
        if (onReconnect) {
            harness.report(PlaybackEvent::failed(kEngineFailure));
            harness.advance(6);
        }

        QCOMPARE(harness.controller->status(), PlaybackController::Status::failed(message));
        QVERIFY(!message.contains(kSecret));
        QCOMPARE(harness.engine->calls().last().what, QStringLiteral("stop"));
        // Nothing logged for the failure itself, and no timer left to fire.
        QCOMPARE(harness.logLines().last(),
            onReconnect ? QStringLiteral("0 retry attempt=1 wait=6s") : QStringLiteral("0 select"));
        QCOMPARE(harness.clock->pendingSleeps(), 0);
        verifyNoAddressInLog(harness);
    }

    void reconnectGoesOnFromTheLastPosition()
    {
        Harness harness(0);
        QList<std::optional<double>> asked;
        using Positions = QList<QPair<double, double>>;
        Positions progress;
        Positions checkpoints;
        harness.controller->setOnProgress([&](double position, double duration) {
            progress.append({ position, duration });
        });
        harness.controller->setOnCheckpoint([&](double position, double duration) {
            checkpoints.append({ position, duration });
        });
        const auto resolve = [&](std::optional<double> startPosition) {
            asked.append(startPosition);
            PlaybackRequest request;
            request.url = *Url::parse(QStringLiteral("http://tv.example/movie/anna/Geheim4711/9.mkv"));
            request.startPosition = startPosition;
            return request;
        };
        harness.controller->play(QStringLiteral("Film nicht verfügbar."), resolve);
        harness.report(PlaybackEvent::playing());
        harness.report(PlaybackEvent::progress(1200, 5400));
        harness.report(PlaybackEvent::checkpoint(1234.5, 5400));
        harness.report(PlaybackEvent::failed(kEngineFailure));
        harness.advance(6);

        QCOMPARE(asked, QList<std::optional<double>>({ std::nullopt, 1234.5 }));
        QCOMPARE(harness.engine->plays().last().startPosition, std::optional<double>(1234.5));
        QCOMPARE(progress, Positions({ { 1200, 5400 } }));
        QCOMPARE(checkpoints, Positions({ { 1234.5, 5400 } }));

        // A new play forgets the position, and its own message is the one given up with.
        harness.controller->play(QStringLiteral("Film nicht verfügbar."), resolve);
        QCOMPARE(asked.last(), std::nullopt);
        for (int i = 0; i < 3; ++i) {
            harness.report(PlaybackEvent::failed(kEngineFailure));
            harness.advance(12);
        }
        QCOMPARE(
            harness.controller->status(), PlaybackController::Status::failed(QStringLiteral("Film nicht verfügbar.")));
    }

    void liveStreamsRestartAtTheLiveEdge()
    {
        Harness harness;
        harness.playNextChannel();
        harness.report(PlaybackEvent::progress(1234.5, 7200));
        harness.report(PlaybackEvent::failed(kEngineFailure));
        harness.advance(6);
        QCOMPARE(harness.engine->plays().size(), 2);
        QCOMPARE(harness.engine->plays().last().startPosition, std::nullopt);
    }

    void finishedCallsBackOnce()
    {
        Harness harness;
        int finished = 0;
        harness.controller->setOnFinished([&finished] { ++finished; });
        harness.playNextChannel();
        harness.report(PlaybackEvent::finished());
        harness.report(PlaybackEvent::finished());
        harness.report(PlaybackEvent::playing());
        QCOMPARE(finished, 1);
        QCOMPARE(harness.controller->status(), PlaybackController::Status::finished());

        // A retry is a new play.
        harness.advance(5);
        harness.playNextChannel();
        harness.report(PlaybackEvent::playing());
        QCOMPARE(harness.controller->status(), PlaybackController::Status::playing());
    }

    void errorDetailIsTheCodeOnly_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no number") << QStringLiteral("Wiedergabefehler (VLC)") << QStringLiteral("code=?");
        QTest::newRow("negative code") << QStringLiteral("Wiedergabefehler (Code -1008)")
                                       << QStringLiteral("code=-1008");
        QTest::newRow("first number") << QStringLiteral("Fehler 12 von 400") << QStringLiteral("code=12");
        // Digits of a password are no error number.
        QTest::newRow("address with credentials")
            << QStringLiteral("Wiedergabefehler: ") + kChannelPattern.arg(3) << QStringLiteral("code=8080");
    }

    void errorDetailIsTheCodeOnly()
    {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        Harness harness;
        harness.playNextChannel();
        harness.report(PlaybackEvent::failed(message));
        QCOMPARE(harness.logLines().at(1), QStringLiteral("0 error ") + detail);
        verifyNoAddressInLog(harness);
    }

    void eventsAfterTheControllerAreDropped()
    {
        Harness harness;
        harness.playNextChannel();
        harness.report(PlaybackEvent::failed(kEngineFailure));
        harness.controller.reset();
        harness.advance(60);
        harness.report(PlaybackEvent::playing());
        QCOMPARE(harness.engine->plays().size(), 1);
        QCOMPARE(harness.clock->pendingSleeps(), 0);
    }
};

QTEST_GUILESS_MAIN(PlaybackControllerTest)
#include "PlaybackControllerTest.moc"
