/*
 * Opens persisted user-data stores and puts the shared repository cases through them. Each test
 * class inherits its cases and overrides one factory method, which takes a store from
 * UserDataStores and wraps it in the repository under test. The active-profile class stands apart:
 * it works on an ini file and runs a single time. The runner adds up the failures of these runs,
 * and a static initializer registers it with the test registry.
 */
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"
#include "tests/support/ActiveProfileStoreCases.h"
#include "tests/support/OrganizationRepositoryCases.h"
#include "tests/support/ProfileRepositoryCases.h"
#include "tests/support/ProgressRepositoryCases.h"
#include "tests/support/SettingsRepositoryCases.h"

#include <QTemporaryDir>
#include <QtTest>

// The shared contract cases against the real user-data stores, each once on a file and once in
// memory.

namespace {

// A fresh store per case, in a folder of its own or in memory.
class UserDataStores
{
public:
    explicit UserDataStores(bool inMemory)
        : m_inMemory(inMemory)
    { }

    // On file, each call gets a new folder, so two stores opened by one test object share no rows
    // although both are named "UserData". The in-memory branch returns before a folder is made.
    PersistedProfileRepository open()
    {
        if (m_inMemory)
            return PersistedProfileRepository::open(true, PersistedProfileRepository::cloudContainerIdentifier());
        m_folders.push_back(std::make_unique<QTemporaryDir>());
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = m_folders.back()->path();
        return PersistedProfileRepository::open(configuration);
    }

private:
    bool m_inMemory;
    // QTemporaryDir deletes its directory when destroyed, so the folders are held here until the
    // test object goes. Stores opened earlier thus keep their files while later ones are opened.
    std::vector<std::unique_ptr<QTemporaryDir>> m_folders;
};

} // namespace

class ProfilesContractTest : public ProfileRepositoryCases
{
    Q_OBJECT

public:
    explicit ProfilesContractTest(bool inMemory)
        : m_stores(inMemory)
    { }

protected:
    std::unique_ptr<ProfileRepository> makeRepository() override
    {
        return std::make_unique<PersistedProfileRepository>(m_stores.open());
    }

private:
    UserDataStores m_stores;
};

class OrganizationContractTest : public OrganizationRepositoryCases
{
    Q_OBJECT

public:
    explicit OrganizationContractTest(bool inMemory)
        : m_stores(inMemory)
    { }

protected:
    std::unique_ptr<OrganizationRepository> makeRepository() override
    {
        return std::make_unique<PersistedOrganizationRepository>(m_stores.open());
    }

private:
    UserDataStores m_stores;
};

class SettingsContractTest : public SettingsRepositoryCases
{
    Q_OBJECT

public:
    explicit SettingsContractTest(bool inMemory)
        : m_stores(inMemory)
    { }

protected:
    std::unique_ptr<SettingsRepository> makeRepository() override
    {
        return std::make_unique<PersistedSettingsRepository>(m_stores.open());
    }

private:
    UserDataStores m_stores;
};

class ProgressContractTest : public ProgressRepositoryCases
{
    Q_OBJECT

public:
    explicit ProgressContractTest(bool inMemory)
        : m_stores(inMemory)
    { }

protected:
    std::unique_ptr<ProgressRepository> makeRepository() override
    {
        // The device id is fixed, so two repositories made in one case count as the same device.
        return std::make_unique<PersistedProgressRepository>(m_stores.open(), QStringLiteral("DEVICE-A"));
    }

private:
    UserDataStores m_stores;
};

class ActiveProfileContractTest : public ActiveProfileStoreCases
{
    Q_OBJECT

protected:
    std::unique_ptr<ActiveProfileStore> makeStore() override
    {
        // The file name is the same on each call, so a second store made by this object opens the
        // file the first one used. The repository factories above start from a new store instead.
        return std::make_unique<UserDefaultsActiveProfileStore>(
            UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults.ini"))));
    }

private:
    QTemporaryDir m_folder;
};

static int runUserDataContract(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    // qExec returns non-zero for failed tests, so the sum is zero only when each run passed. The
    // rvalue parameter accepts temporaries, which are destroyed, folders included, before the next
    // run starts.
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    for (const bool inMemory : { false, true }) {
        run(ProfilesContractTest(inMemory));
        run(OrganizationContractTest(inMemory));
        run(SettingsContractTest(inMemory));
        run(ProgressContractTest(inMemory));
    }
    run(ActiveProfileContractTest());
    return failed;
}
// The initializer registers the runner during static initialization. Nothing reads the flag, hence
// the attribute.
[[maybe_unused]] static const bool userDataContractRegistered
    = TestRegistry::add("UserDataContractTest", &runUserDataContract);

#include "UserDataContractTest.moc"
