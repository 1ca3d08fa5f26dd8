/*
 * Checks what an engine promises before any media plays: one event stream that ends with the
 * engine, silent play and stop calls, settings that read back, and no position. Each case makes a
 * fresh engine, and the addresses passed to play() name files that do not exist.
 */
#include "tests/support/PlaybackEngineCases.h"

#include "tests/support/TaskWaiting.h"

#include <QSignalSpy>
#include <QtTest>

void PlaybackEngineCases::eventsAreOneStream()
{
    const auto engine = makeEngine();
    QVERIFY(engine->events());
    QCOMPARE(engine->events().get(), engine->events().get());
}

void PlaybackEngineCases::streamEndsWithTheEngine()
{
    auto engine = makeEngine();
    const auto events = engine->events();
    StartedTask<std::optional<PlaybackEvent>> waiting(events->next());
    // The wait is begun before the engine is destroyed, so a pending next() must finish with an
    // empty result rather than hang.
    engine.reset();
    QCOMPARE(waiting.result(), std::nullopt);
}

void PlaybackEngineCases::playAndStopReportNothingThemselves()
{
    const auto engine = makeEngine();
    const auto events = engine->events();
    engine->play(*Url::parse(QStringLiteral("file:///nonexistent/ondivo/stream.ts")), 12.5, 1);
    // Looked at directly after the call, so this covers events queued by play() itself, not ones
    // that arrive later.
    QCOMPARE(events->pending(), std::size_t(0));
    engine->stop();
    QCOMPARE(events->pending(), std::size_t(0));
}

void PlaybackEngineCases::settingsReadBackAndNotifyRealChanges()
{
    const auto engine = makeEngine();
    QSignalSpy muted(engine.get(), &PlaybackEngine::mutedChanged);
    QSignalSpy buffer(engine.get(), &PlaybackEngine::bufferDurationChanged);

    // Flips whatever the initial state is. Setting the same value again must not signal, hence a
    // count of 1.
    engine->setMuted(!engine->isMuted());
    const bool nowMuted = engine->isMuted();
    engine->setMuted(nowMuted);
    QCOMPARE(muted.count(), 1);
    QCOMPARE(engine->property("muted").toBool(), nowMuted);

    engine->setBufferDuration(4);
    engine->setBufferDuration(4);
    QCOMPARE(engine->bufferDuration(), 4.0);
    QCOMPARE(buffer.count(), 1);
}

void PlaybackEngineCases::bitRateCapIsHonouredOrReadsZero()
{
    const auto engine = makeEngine();
    engine->setMaxBitRate(2'500'000);
    QVERIFY2(engine->maxBitRate() == 2'500'000 || engine->maxBitRate() == 0,
        qPrintable(QString::number(engine->maxBitRate())));
}

void PlaybackEngineCases::noPositionWithoutMedia()
{
    const auto engine = makeEngine();
    QVERIFY(!engine->currentPosition());
    engine->play(*Url::parse(QStringLiteral("file:///nonexistent/ondivo/film.mp4")), 12.5, 1);
    // The 12.5 passed to play() must not be reported as a position.
    QVERIFY(!engine->currentPosition());
    engine->stop();
    QVERIFY(!engine->currentPosition());
}
