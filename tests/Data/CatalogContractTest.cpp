#include "Data/Catalog/PersistedCatalogRepository.h"
#include "tests/support/CatalogRepositoryCases.h"

#include <QTemporaryDir>
#include <QtTest>

// The shared contract cases against the real store, once on a file and once in memory.

class CatalogOnFileTest : public CatalogRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<CatalogRepository> makeRepository() override
    {
        // A fresh folder per case: every case starts from an empty store.
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("Catalog");
        configuration.folder = m_folders.back()->path();
        return std::make_unique<PersistedCatalogRepository>(PersistedCatalogRepository::open(configuration));
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

class CatalogInMemoryTest : public CatalogRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<CatalogRepository> makeRepository() override
    {
        return std::make_unique<PersistedCatalogRepository>(PersistedCatalogRepository::open(true));
    }
};

static int runCatalogContract(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    run(CatalogOnFileTest());
    run(CatalogInMemoryTest());
    return failed;
}
[[maybe_unused]] static const bool catalogContractRegistered
    = TestRegistry::add("CatalogContractTest", &runCatalogContract);

#include "CatalogContractTest.moc"
