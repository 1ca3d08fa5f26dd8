#pragma once

#include "Core/Contracts/VODRepository.h"

#include <QObject>

#include <memory>

// What every VODRepository must do, as test cases that run against any implementation: derive,
// make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class VODRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<VODRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyBeforeFirstImport();
    void importKeepsStreamOrderGroupsAndEveryField();
    void catalogueOfOneKindLeavesTheOtherAlone();
    void searchIgnoresCaseAndDiacritics();
    void recentlyAddedNewestFirst();
    void failedImportLeavesPreviousCatalogue();
    void importsOfOneCatalogueQueue();
    void deleteAllAndProfilesAreSeparate();
};
