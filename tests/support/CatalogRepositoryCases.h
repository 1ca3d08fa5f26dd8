#pragma once

#include "Core/Contracts/CatalogRepository.h"

#include <QObject>

#include <memory>

// What every CatalogRepository must do, as test cases that run against any implementation: derive,
// make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class CatalogRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<CatalogRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyBeforeFirstImport();
    void importKeepsStreamOrderAndGroupOrder();
    void emptyStreamGivesEmptyCatalog();
    void channelsInGroupCutsBeforeOrderingByNumber_data();
    void channelsInGroupCutsBeforeOrderingByNumber();
    void importNumbersFromStoredThenSourceThenFree();
    void setChannelNumber_data();
    void setChannelNumber();
    void renumberByGroups_data();
    void renumberByGroups();
    void lookUpByNumber();
    void searchIgnoresCaseAndDiacritics_data();
    void searchIgnoresCaseAndDiacritics();
    void guideIDsAndFirstChannelPerGuideID();
    void failedImportLeavesPreviousCatalog();
    void queryDuringImportAnswersFromPreviousImport();
    void numberSetDuringImportCarriesOver();
    void secondImportWaitsForFirst();
    void deleteAllForgetsCatalogAndNumbers();
    void profilesAreSeparate();
};
