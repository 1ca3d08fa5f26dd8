#pragma once

#include "Core/Contracts/ActiveProfileStore.h"

#include <QObject>

#include <memory>

// What every ActiveProfileStore must do, as test cases that run against any implementation: derive, make a
// new store in makeStore(), and run the object with QTest::qExec. Stored values outlive the
// test: the case starts by clearing the value.
class ActiveProfileStoreCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<ActiveProfileStore> makeStore() = 0;

private Q_SLOTS:
    void activeProfileIsSetAndCleared();
};
