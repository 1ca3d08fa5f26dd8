#pragma once

#include "Core/Contracts/ProfileRepository.h"

#include <QObject>

#include <memory>

// What every ProfileRepository must do, as test cases that run against any implementation: derive,
// make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class ProfileRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<ProfileRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyAtFirst();
    void addKeepsOrderAndUpdatesInPlace();
    void deleteRemovesOnlyThatProfile();
    void resumeStateIsReplacedAndMigrated();
};
