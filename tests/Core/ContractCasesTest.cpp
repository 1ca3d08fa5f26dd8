#include "tests/support/CatalogRepositoryCases.h"
#include "tests/support/EPGRepositoryCases.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeEPGRepository.h"

#include <QtTest>

// The in-memory fakes run the same contract cases as the real stores, so that the models tested
// against the fakes meet the behaviour they will get.

class FakeCatalogRepositoryTest : public CatalogRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<CatalogRepository> makeRepository() override { return std::make_unique<FakeCatalogRepository>(); }
};

class FakeEPGRepositoryTest : public EPGRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<EPGRepository> makeRepository() override { return std::make_unique<FakeEPGRepository>(); }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    {
        FakeCatalogRepositoryTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        FakeEPGRepositoryTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "ContractCasesTest.moc"
