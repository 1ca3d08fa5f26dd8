#pragma once

#include "Core/Contracts/OrganizationRepository.h"

#include <QObject>

#include <memory>

// What every OrganizationRepository must do, as test cases that run against any implementation:
// derive, make a new empty repository in makeRepository(), and run the object with QTest::qExec.
class OrganizationRepositoryCases : public QObject
{
    Q_OBJECT

protected:
    virtual std::unique_ptr<OrganizationRepository> makeRepository() = 0;

private Q_SLOTS:
    void emptyAtFirst();
    void savePreferenceKeepsOnlyWhatSaysSomething();
    void reorderFavoritesTouchesOnlyListedFavourites();
    void foldersKeepTheirPlaces();
    void deleteAllAndProfilesAreSeparate();
};
