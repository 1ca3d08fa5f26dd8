#include "Core/Runtime/Json.h"
#include "Core/Runtime/Text.h"
#include "tests/support/ActiveProfileStoreCases.h"
#include "tests/support/CatalogRepositoryCases.h"
#include "tests/support/ContractCaseSupport.h"
#include "tests/support/CredentialStoreCases.h"
#include "tests/support/EPGRepositoryCases.h"
#include "tests/support/FakeActiveProfileStore.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OrganizationRepositoryCases.h"
#include "tests/support/PINStoreCases.h"
#include "tests/support/ProfileRepositoryCases.h"
#include "tests/support/ProgressRepositoryCases.h"
#include "tests/support/SettingsRepositoryCases.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/VODRepositoryCases.h"
#include "tests/support/runner/TestRegistration.h"

#include <QSignalSpy>
#include <QtTest>

// The in-memory fakes run the same contract cases as the real stores, so that the models tested
// against the fakes meet the behaviour they will get. What only a fake can show (data of other
// devices, broken stored data) is tested beside the cases.

using namespace ContractCaseSupport;

class FakeCatalogRepositoryTest : public CatalogRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<CatalogRepository> makeRepository() override { return std::make_unique<FakeCatalogRepository>(); }

private Q_SLOTS:
    void failingStorageFailsEveryOperation()
    {
        FakeCatalogRepository repository;
        awaitTask(repository.importChannels(
            kProfile, FakeStreams::of<Channel>({ channel(QStringLiteral("a"), QStringLiteral("News")) })));
        repository.failWith(FakeError::make(QStringLiteral("Speicher defekt")));
        QCOMPARE(messageOf(StartedTask<QList<ChannelGroup>>(repository.groups(kProfile)).failure()),
            QStringLiteral("Speicher defekt"));
        QCOMPARE(messageOf(StartedTask<void>(repository.importChannels(kProfile, Stream<Channel>())).failure()),
            QStringLiteral("Speicher defekt"));
        repository.failWith(nullptr);
        QCOMPARE(awaitTask(repository.groups(kProfile)).size(), 1);
    }
};

// A conformer that provides only the required operations gets the number operations' defaults.
class CatalogRepositoryDefaultsTest : public QObject
{
    Q_OBJECT

    class RequiredOnly : public CatalogRepository
    {
    public:
        QCoro::Task<> importChannels(QUuid, Stream<Channel>) override { co_return; }
        QCoro::Task<QList<ChannelGroup>> groups(QUuid) override { co_return {}; }
        QCoro::Task<QList<Channel>> channelsInGroup(QUuid, QString, qint64) override { co_return {}; }
        QCoro::Task<std::optional<Channel>> channel(QString, QUuid) override { co_return std::nullopt; }
        QCoro::Task<> deleteAll(QUuid) override { co_return; }
        QCoro::Task<QSet<QString>> epgChannelIDs(QUuid) override { co_return {}; }
        QCoro::Task<QList<Channel>> searchChannels(QUuid, QString, qint64) override { co_return {}; }
        QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList, QUuid) override { co_return {}; }
        QCoro::Task<std::optional<Instant>> lastUpdated(QUuid) override { co_return std::nullopt; }
    };

private Q_SLOTS:
    void numberOperationsAnswerNothingAndDoNothing()
    {
        RequiredOnly repository;
        QVERIFY(!awaitTask(repository.channelWithNumber(1, kProfile)));
        QVERIFY(!awaitTask(repository.firstNumberedChannel(kProfile)));
        QVERIFY(!StartedTask<void>(repository.setChannelNumber(5, QStringLiteral("a"), kProfile)).failure());
        QVERIFY(!StartedTask<void>(repository.renumberByGroups({ QStringLiteral("News") }, kProfile)).failure());
    }
};

class FakeEPGRepositoryTest : public EPGRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<EPGRepository> makeRepository() override { return std::make_unique<FakeEPGRepository>(); }

private Q_SLOTS:
    void lastUpdatedIsTheClockAtCompletion()
    {
        const auto clock = std::make_shared<ManualClock>(Instant(1'700'000'000));
        FakeEPGRepository repository(clock);
        FakeStreams::Gate<EPGProgramme> gate;
        StartedTask<void> running(repository.importProgrammes(
            kProfile, gate.stream({ programme(QStringLiteral("a"), at(10), at(11), QStringLiteral("t")) })));
        QVERIFY(repository.isImporting(kProfile));
        clock->advance(90);
        gate.open();
        running.result();
        QVERIFY(!repository.isImporting(kProfile));
        QCOMPARE(awaitTask(repository.lastUpdated(kProfile)), std::optional<Instant>(Instant(1'700'000'090)));
    }
};

class FakeVODRepositoryTest : public VODRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<VODRepository> makeRepository() override { return std::make_unique<FakeVODRepository>(); }
};

class FakeProfileRepositoryTest : public ProfileRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<ProfileRepository> makeRepository() override { return std::make_unique<FakeProfileRepository>(); }
};

class FakeOrganizationRepositoryTest : public OrganizationRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<OrganizationRepository> makeRepository() override
    {
        return std::make_unique<FakeOrganizationRepository>();
    }
};

class FakeProgressRepositoryTest : public ProgressRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<ProgressRepository> makeRepository() override { return std::make_unique<FakeProgressRepository>(); }

private:
    static WatchProgress film(double position, double updatedAt)
    {
        PlaybackTarget target;
        target.streamID = 1;
        target.containerExtension = QStringLiteral("mp4");
        target.title = QStringLiteral("Film");
        return WatchProgress(target, position, 5400, false, Instant(updatedAt));
    }

    static double positionOf(FakeProgressRepository &repository)
    {
        return awaitTask(repository.progress(kProfile, { QStringLiteral("movie-1") }))
            .value(QStringLiteral("movie-1"))
            .position;
    }

private Q_SLOTS:
    void devicesMergeNewestFirst()
    {
        FakeProgressRepository repository(std::make_shared<ManualClock>(Instant(5000)), QStringLiteral("mmm"));
        awaitTask(repository.saveProgress(film(100, 1000), kProfile));
        repository.receiveFromDevice(film(200, 2000), kProfile, QStringLiteral("aaa"));
        QCOMPARE(positionOf(repository), 200.0);
        // Equal instants: the device id that sorts last wins.
        repository.receiveFromDevice(film(300, 2000), kProfile, QStringLiteral("zzz"));
        QCOMPARE(positionOf(repository), 300.0);
        QCOMPARE(awaitTask(repository.allProgress(kProfile)).size(), 1);

        // A save on this device wins over every progress known for its key, whatever its date.
        awaitTask(repository.saveProgress(film(400, 1500), kProfile));
        const WatchProgress saved
            = awaitTask(repository.progress(kProfile, { QStringLiteral("movie-1") })).value(QStringLiteral("movie-1"));
        QCOMPARE(saved.position, 400.0);
        QCOMPARE(saved.updatedAt, Instant(2000).addingSeconds(0.001));
    }

    void clearingHidesOlderProgressThatArrivesLater()
    {
        const auto clock = std::make_shared<ManualClock>(Instant(5000));
        FakeProgressRepository repository(clock);
        repository.receiveFromDevice(film(100, 4000), kProfile, QStringLiteral("other"));
        awaitTask(repository.clearProgress(kProfile));
        repository.receiveFromDevice(film(150, 4999), kProfile, QStringLiteral("other"));
        repository.receiveFromDevice(film(160, 5000), kProfile, QStringLiteral("late"));
        QVERIFY(awaitTask(repository.allProgress(kProfile)).isEmpty());
        repository.receiveFromDevice(film(200, 5000.5), kProfile, QStringLiteral("other"));
        QCOMPARE(positionOf(repository), 200.0);
        // Two clearings within one instant still move the mark forward.
        awaitTask(repository.clearProgress(kProfile));
        awaitTask(repository.clearProgress(kProfile));
        repository.receiveFromDevice(film(300, 5000.0015), kProfile, QStringLiteral("other"));
        QVERIFY(awaitTask(repository.allProgress(kProfile)).isEmpty());
    }

    void unusableNumbersAreStoredAsZero()
    {
        FakeProgressRepository repository;
        WatchProgress odd = film(-5, 1000);
        odd.duration = -1;
        awaitTask(repository.saveProgress(odd, kProfile));
        const WatchProgress stored = awaitTask(repository.allProgress(kProfile)).first();
        QCOMPARE(stored.position, 0.0);
        QCOMPARE(stored.duration, 0.0);
    }
};

class FakeSettingsRepositoryTest : public SettingsRepositoryCases
{
    Q_OBJECT

protected:
    std::unique_ptr<SettingsRepository> makeRepository() override { return std::make_unique<FakeSettingsRepository>(); }

private Q_SLOTS:
    void storedRecordIsReadTolerantly()
    {
        FakeSettingsRepository repository;
        repository.storedRecord = QByteArray("{\"autoRefresh\": false, \"tileSize\": 42}");
        AppSettings expected;
        expected.autoRefresh = false;
        QCOMPARE(awaitTask(repository.loadSettings()), expected);

        repository.storedRecord = QByteArray("[1, 2]");
        QVERIFY(StartedTask<AppSettings>(repository.loadSettings()).failure());
        repository.storedRecord = QByteArray("{\"autoRefresh\": \"ja\"}");
        QVERIFY(StartedTask<AppSettings>(repository.loadSettings()).failure());
    }
};

class FakeCredentialStoreTest : public CredentialStoreCases
{
    Q_OBJECT

protected:
    std::unique_ptr<CredentialStore> makeStore() override { return std::make_unique<FakeCredentialStore>(); }

private Q_SLOTS:
    void unreadableItemIsAnError()
    {
        FakeCredentialStore store;
        store.items.insert(kProfile, QByteArray("{\"ftp\": {\"_0\": \"x\"}}"));
        QVERIFY_THROWS_EXCEPTION(std::exception, store.loadCredentials(kProfile));
    }
};

class FakePINStoreTest : public PINStoreCases
{
    Q_OBJECT

protected:
    std::unique_ptr<PINStore> makeStore() override { return std::make_unique<FakePINStore>(); }

private Q_SLOTS:
    void onlyASaltedDigestIsKept()
    {
        FakePINStore first;
        FakePINStore second;
        first.setPIN(QStringLiteral("4711"));
        second.setPIN(QStringLiteral("4711"));
        QVERIFY(!first.storedItem()->contains("4711"));
        QVERIFY(*first.storedItem() != *second.storedItem());
        first.failure = FakeError::make();
        QVERIFY_THROWS_EXCEPTION(FakeError, first.hasPIN());
    }
};

class FakeActiveProfileStoreTest : public ActiveProfileStoreCases
{
    Q_OBJECT

protected:
    std::unique_ptr<ActiveProfileStore> makeStore() override { return std::make_unique<FakeActiveProfileStore>(); }

private Q_SLOTS:
    void storedTextThatIsNoUUIDIsNoValue()
    {
        FakeActiveProfileStore store;
        store.setActiveProfileID(kProfile);
        QCOMPARE(store.storedText, std::optional<QString>(Text::uuidString(kProfile)));
        store.storedText = QStringLiteral("{") + Text::uuidString(kProfile) + QStringLiteral("}");
        QVERIFY(!store.activeProfileID());
    }
};

class FakeSyncMonitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusIsPublishedOnlyWhenItChanges()
    {
        FakeSyncMonitor monitor;
        QSignalSpy changed(&monitor, &SyncMonitoring::statusChanged);
        monitor.setStatus(SyncStatus::checking());
        QCOMPARE(changed.size(), 0);
        monitor.setStatus(SyncStatus::upToDate(Instant(10)));
        monitor.setStatus(SyncStatus::upToDate(Instant(10)));
        QCOMPARE(changed.size(), 1);
        monitor.setStatus(SyncStatus::upToDate(Instant(11)));
        QCOMPARE(changed.size(), 2);

        monitor.statusAfterRefresh = SyncStatus::noAccount();
        awaitTask(monitor.refresh());
        QCOMPARE(monitor.status(), SyncStatus::noAccount());
        QCOMPARE(changed.size(), 3);
        QCOMPARE(monitor.refreshes, 1);
    }

    void everyStreamHearsEveryImport()
    {
        FakeSyncMonitor monitor;
        Stream<SyncMonitoring::Change> first = monitor.changes();
        Stream<SyncMonitoring::Change> second = monitor.changes();
        StartedTask<std::optional<SyncMonitoring::Change>> waiting(first.next());
        QCoreApplication::processEvents();
        QVERIFY(!waiting.isDone());
        monitor.announceChange();
        QVERIFY(waiting.result());
        QVERIFY(awaitTask(second.next()));
    }

    void importsNotYetTakenCollapse()
    {
        FakeSyncMonitor monitor;
        Stream<SyncMonitoring::Change> changes = monitor.changes();
        for (int i = 0; i < 5; ++i)
            monitor.announceChange();
        QVERIFY(awaitTask(changes.next()));
        // Everything announced before that pull went with it.
        StartedTask<std::optional<SyncMonitoring::Change>> waiting(changes.next());
        QCoreApplication::processEvents();
        QVERIFY(!waiting.isDone());

        // Two announced before the waiting pull has gone on: one change.
        monitor.announceChange();
        monitor.announceChange();
        QVERIFY(waiting.result());
        StartedTask<std::optional<SyncMonitoring::Change>> next(changes.next());
        QCoreApplication::processEvents();
        QVERIFY(!next.isDone());

        // Dropping the stream ends the pull that still waits.
        changes = Stream<SyncMonitoring::Change>();
        QVERIFY(errorAs<CancelledError>(next.failure()));
    }
};

class FakeEPGProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void yieldsTheAskedChannelsOverlappingTheInterval()
    {
        FakeEPGProvider provider;
        provider.programmes = { programme(QStringLiteral("a"), at(11), at(12), QStringLiteral("before")),
            programme(QStringLiteral("a"), at(11), at(12, 1), QStringLiteral("into")),
            programme(QStringLiteral("a"), at(17, 59), at(19), QStringLiteral("out of")),
            programme(QStringLiteral("a"), at(18), at(19), QStringLiteral("after")),
            programme(QStringLiteral("A"), at(13), at(14), QStringLiteral("other case")) };
        const DateInterval interval { at(12), 6 * 3600.0 };
        Stream<EPGProgramme> stream = awaitTask(provider.fetchProgrammes({ QStringLiteral("a") }, interval));
        QStringList seen;
        while (const std::optional<EPGProgramme> next = awaitTask(stream.next()))
            seen.append(next->title);
        QCOMPARE(seen, QStringList({ QStringLiteral("into"), QStringLiteral("out of") }));
        QCOMPARE(provider.requests.size(), 1);
        QCOMPARE(provider.requests.first().interval.end(), at(18));

        provider.failure = FakeError::make(QStringLiteral("Kein Guide"));
        QCOMPARE(
            messageOf(StartedTask<Stream<EPGProgramme>>(provider.fetchProgrammes({ QStringLiteral("a") }, interval))
                          .failure()),
            QStringLiteral("Kein Guide"));
    }
};

// One CTest test runs every fake's cases in one application.
static int runContractCases(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
    const auto run = [&](QObject &&test) { failed += QTest::qExec(&test, argc, argv); };
    run(FakeCatalogRepositoryTest());
    run(CatalogRepositoryDefaultsTest());
    run(FakeEPGRepositoryTest());
    run(FakeVODRepositoryTest());
    run(FakeProfileRepositoryTest());
    run(FakeOrganizationRepositoryTest());
    run(FakeProgressRepositoryTest());
    run(FakeSettingsRepositoryTest());
    run(FakeCredentialStoreTest());
    run(FakePINStoreTest());
    run(FakeActiveProfileStoreTest());
    run(FakeSyncMonitorTest());
    run(FakeEPGProviderTest());
    return failed;
}
[[maybe_unused]] static const bool contractCasesRegistered = TestRegistry::add("ContractCasesTest", &runContractCases);

#include "ContractCasesTest.moc"
