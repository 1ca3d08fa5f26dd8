#include "Player/Contract/PlaybackEngine.h"

#include "Core/Runtime/SettlingScope.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/PlaybackEngineCases.h"
#include "tests/support/TaskWaiting.h"

#include <QSignalSpy>
#include <QtTest>

#include <thread>

namespace {

QList<PlaybackEvent> drain(PlaybackEventStream &stream)
{
    QList<PlaybackEvent> events;
    while (stream.pending() > 0)
        events.append(*awaitTask(stream.next()));
    return events;
}

} // namespace

// The fake that models are tested against runs the contract cases of every engine; what needs
// reports of media (which only the fake makes on demand) is tested beside them.
class PlaybackEngineTest : public PlaybackEngineCases
{
    Q_OBJECT

protected:
    std::unique_ptr<PlaybackEngine> makeEngine() override { return std::make_unique<FakePlaybackEngine>(); }

private Q_SLOTS:
    void streamKeepsTheNewestAndNeverWaits()
    {
        FakePlaybackEngine engine;
        const auto stream = engine.events();
        // A media player's own thread reports far more than the consumer takes.
        std::thread producer([&engine] {
            for (int i = 0; i < 40; ++i)
                engine.emitEvent(PlaybackEvent::progress(i, 100));
        });
        producer.join();

        QList<PlaybackEvent> expected;
        for (int i = 40 - int(PlaybackEventStream::kCapacity); i < 40; ++i)
            expected.append(PlaybackEvent::progress(i, 100));
        QCOMPARE(drain(*stream), expected);
    }

    void waitingConsumerGoesOnWithTheNextEvent()
    {
        FakePlaybackEngine engine;
        const auto stream = engine.events();
        StartedTask<std::optional<PlaybackEvent>> next(stream->next());
        QVERIFY(!next.isDone());
        engine.emitEvent(PlaybackEvent::playing());
        QCOMPARE(next.result(), std::optional<PlaybackEvent>(PlaybackEvent::playing()));
    }

    void streamEndsWithTheEngineAfterItsEvents()
    {
        auto engine = std::make_unique<FakePlaybackEngine>();
        const auto stream = engine->events();
        StartedTask<std::optional<PlaybackEvent>> waiting(stream->next());
        engine->emitEvent(PlaybackEvent::buffering());
        engine->emitEvent(PlaybackEvent::finished());
        engine.reset();

        QCOMPARE(waiting.result(), std::optional<PlaybackEvent>(PlaybackEvent::buffering()));
        QCOMPARE(awaitTask(stream->next()), std::optional<PlaybackEvent>(PlaybackEvent::finished()));
        QCOMPARE(awaitTask(stream->next()), std::nullopt);
        // Nothing gets in after the end.
        stream->push(PlaybackEvent::playing());
        QCOMPARE(awaitTask(stream->next()), std::nullopt);
    }

    // The consumer that goes closes the stream: what waits is dropped, its own wait ends with
    // nothing, also when the wake of an event is already on its way, and the engine's later
    // reports are ignored. Inside a SettlingScope the wait has ended when the scope ends.
    void aConsumerThatGoesClosesTheStream_data()
    {
        QTest::addColumn<bool>("eventOnItsWay");
        QTest::newRow("waiting") << false;
        QTest::newRow("woken, not yet gone on") << true;
    }

    void aConsumerThatGoesClosesTheStream()
    {
        QFETCH(bool, eventOnItsWay);
        FakePlaybackEngine engine;
        const auto stream = engine.events();
        StartedTask<std::optional<PlaybackEvent>> waiting(stream->next());
        if (eventOnItsWay) {
            engine.emitEvent(PlaybackEvent::buffering());
            engine.emitEvent(PlaybackEvent::playing());
        }
        {
            SettlingScope settling;
            stream->close();
        }
        QVERIFY(waiting.isDone());
        QCOMPARE(waiting.result(), std::nullopt);
        engine.emitEvent(PlaybackEvent::finished());
        QCOMPARE(stream->pending(), std::size_t(0));
        QCOMPARE(awaitTask(stream->next()), std::nullopt);
    }

    void eventsNameTheirPlay()
    {
        FakePlaybackEngine engine;
        engine.play(*Url::parse(QStringLiteral("http://tv.example/1.ts")), std::nullopt, 4);
        engine.play(*Url::parse(QStringLiteral("http://tv.example/2.ts")), std::nullopt, 9);
        engine.emitEvent(PlaybackEvent::playing());
        engine.emitEventOfPlay(0, PlaybackEvent::failed(QStringLiteral("Stream beendet")));
        const QList<PlaybackEvent> events = drain(*engine.events());
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].generation(), quint64(9));
        QCOMPARE(events[1].generation(), quint64(4));
    }

    void startPositionAboveOneSecondOnly_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<bool>("applied");
        QTest::newRow("exactly one second") << 1.0 << false;
        QTest::newRow("one and a half") << 1.5 << true;
        QTest::newRow("zero") << 0.0 << false;
    }

    void startPositionAboveOneSecondOnly()
    {
        QFETCH(double, requested);
        QFETCH(bool, applied);
        FakePlaybackEngine engine;
        engine.play(*Url::parse(QStringLiteral("http://tv.example/movie/1.mp4")), requested, 1);
        QCOMPARE(engine.current()->appliedStartPosition(),
            applied ? std::optional<double>(requested) : std::optional<double>());
    }

    void bitRateCapThatCannotBeHonouredReadsZero()
    {
        FakePlaybackEngine engine;
        QSignalSpy changed(&engine, &PlaybackEngine::maxBitRateChanged);
        engine.setMaxBitRate(2'500'000);
        QCOMPARE(engine.maxBitRate(), 0.0);
        QCOMPARE(changed.count(), 0);

        engine.setCanCapBitRate(true);
        engine.setMaxBitRate(2'500'000);
        QCOMPARE(engine.property("maxBitRate").toDouble(), 2'500'000.0);
        QCOMPARE(changed.count(), 1);
    }

    void selectionMovesAndNotifies()
    {
        FakePlaybackEngine engine;
        QSignalSpy audioChanged(&engine, &PlaybackEngine::audioTracksChanged);
        QSignalSpy subtitlesChanged(&engine, &PlaybackEngine::subtitleTracksChanged);
        engine.setMediaTracks(
            { MediaTrack(0, QStringLiteral("Deutsch"), true), MediaTrack(1, QStringLiteral("English"), false) },
            { MediaTrack(3, QStringLiteral("Deutsch (SDH)"), false) });
        QVERIFY(engine.audioTracks().isEmpty());
        awaitTask(engine.refreshTracks());
        QCOMPARE(audioChanged.count(), 1);
        QCOMPARE(subtitlesChanged.count(), 1);

        engine.selectAudio(1);
        QCOMPARE(engine.audioTracks(),
            QList<MediaTrack>(
                { MediaTrack(0, QStringLiteral("Deutsch"), false), MediaTrack(1, QStringLiteral("English"), true) }));
        QCOMPARE(audioChanged.count(), 2);
        engine.selectAudio(7);
        QCOMPARE(audioChanged.count(), 2);

        engine.selectSubtitle(3);
        QVERIFY(engine.subtitleTracks().first().isSelected());
        engine.selectSubtitle(std::nullopt);
        QVERIFY(!engine.subtitleTracks().first().isSelected());
        QCOMPARE(subtitlesChanged.count(), 3);
    }
};

QTEST_GUILESS_MAIN(PlaybackEngineTest)
#include "PlaybackEngineTest.moc"
