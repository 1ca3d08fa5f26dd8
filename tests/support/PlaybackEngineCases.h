#pragma once

#include "Player/Contract/PlaybackEngine.h"

#include <QObject>

#include <memory>

// What every PlaybackEngine must do without media, as test cases that run against any engine:
// derive, make a new engine in makeEngine(), and run the object with QTest::qExec.
class PlaybackEngineCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<PlaybackEngine> makeEngine() = 0;

private Q_SLOTS:
    void eventsAreOneStream();
    void streamEndsWithTheEngine();
    void playAndStopReportNothingThemselves();
    void settingsReadBackAndNotifyRealChanges();
    void bitRateCapIsHonouredOrReadsZero();
    void noPositionWithoutMedia();
};
