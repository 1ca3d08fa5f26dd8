#include "Data/Guide/PersistedEPGRepository.h"
#include "tests/support/EPGRepositoryCases.h"

#include <QTemporaryDir>
#include <QtTest>

// The shared contract cases against the real guide store, once on a file and once in memory.

class GuideOnFileTest : public EPGRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<EPGRepository> makeRepository() override
    {
        // A fresh folder per case: every case starts from an empty store.
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("EPG");
        configuration.folder = m_folders.back()->path();
        return std::make_unique<PersistedEPGRepository>(PersistedEPGRepository::open(configuration));
    }

private:
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

class GuideInMemoryTest : public EPGRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<EPGRepository> makeRepository() override
    {
        return std::make_unique<PersistedEPGRepository>(PersistedEPGRepository::open(true));
    }
};

static int runGuideContract(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    run(GuideOnFileTest());
    run(GuideInMemoryTest());
    return failed;
}
[[maybe_unused]] static const bool guideContractRegistered = TestRegistry::add("GuideContractTest", &runGuideContract);

#include "GuideContractTest.moc"
