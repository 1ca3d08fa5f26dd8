#pragma once

#include "Core/Contracts/EPGRepository.h"

#include <QObject>

#include <memory>

// What every EPGRepository must do, as test cases that run against any implementation: derive,
// make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class EPGRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<EPGRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyBeforeFirstImport();
    void programmesOverlapTheWindow_data();
    void programmesOverlapTheWindow();
    void programmesOfTheGivenIDsByStart();
    void nowNext_data();
    void nowNext();
    void nowNextOfSeveralChannels();
    void searchTitlesWithinWindow_data();
    void searchTitlesWithinWindow();
    void failedImportLeavesPreviousGuide();
    void emptyImportLeavesPreviousGuide();
    void queryDuringImportAnswersFromPreviousImport();
    void secondImportWaitsForFirst();
    void deleteAllAndProfilesAreSeparate();
};
