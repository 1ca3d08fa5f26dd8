#pragma once

#include "Core/Contracts/SettingsRepository.h"

#include <QObject>

#include <memory>

// What every SettingsRepository must do, as test cases that run against any implementation:
// derive, make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class SettingsRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<SettingsRepository> makeRepository() = 0;

private Q_SLOTS:
    void defaultsUntilSaved();
    void saveReplacesTheRecord();
};
