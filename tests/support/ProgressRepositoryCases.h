#pragma once

#include "Core/Contracts/ProgressRepository.h"

#include <QObject>

#include <memory>

// What every ProgressRepository must do on one device, as test cases that run against any
// implementation: derive, make a new empty repository in makeRepository(), and run the object
// with QTest::qExec.
class ProgressRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<ProgressRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyAtFirst();
    void savedProgressReadsBackByKey();
    void allProgressNewestFirst();
    void continueWatchingLeavesOutFinishedAndBarelyStarted();
    void setWatchedStartsOverAndKeepsDuration();
    void clearProgressForgetsOnlyThatProfile();
};
