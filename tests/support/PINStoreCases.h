#pragma once

#include "Core/Contracts/PINStore.h"

#include <QObject>

#include <memory>

// What every PINStore must do, as test cases that run against any implementation: derive, make a
// new store in makeStore(), and run the object with QTest::qExec. A real keychain outlives the
// test: the case starts by removing the PIN.
class PINStoreCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<PINStore> makeStore() = 0;

private Q_SLOTS:
    void pinIsSetVerifiedAndRemoved();
    void attemptsAreKeptApartFromThePIN();
};
