#include "Data/Library/PersistedVODRepository.h"
#include "tests/support/VODRepositoryCases.h"

#include <QTemporaryDir>
#include <QtTest>

// The shared contract cases against the real library store, once on a file and once in memory.

class LibraryOnFileTest : public VODRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<VODRepository> makeRepository() override
    {
        // A fresh folder per case: every case starts from an empty store.
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("VOD");
        configuration.folder = m_folders.back()->path();
        return std::make_unique<PersistedVODRepository>(PersistedVODRepository::open(configuration));
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

class LibraryInMemoryTest : public VODRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<VODRepository> makeRepository() override
    {
        return std::make_unique<PersistedVODRepository>(PersistedVODRepository::open(true));
    }
};

static int runLibraryContract(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    run(LibraryOnFileTest());
    run(LibraryInMemoryTest());
    return failed;
}
[[maybe_unused]] static const bool libraryContractRegistered
    = TestRegistry::add("LibraryContractTest", &runLibraryContract);

#include "LibraryContractTest.moc"
