#pragma once

#include "Core/Contracts/CredentialStore.h"

#include <QObject>

#include <memory>

// What every CredentialStore must do, as test cases that run against any implementation: derive, make a
// new store in makeStore(), and run the object with QTest::qExec. A real keychain outlives
// the test: every case works on fresh profile ids and deletes what it saved.
class CredentialStoreCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<CredentialStore> makeStore() = 0;

private Q_SLOTS:
    void credentialsPerProfile_data();
    void credentialsPerProfile();
    void credentialsAreReplacedAndDeleted();
};
