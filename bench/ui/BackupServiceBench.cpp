/*
 * Times a backup's export, its restore and the mere parsing of its bytes, against one store that
 * all three share. The first benchmark to run builds the Fixture through fixture() before its
 * timed loop, and the later ones reuse it. Restore and decode take their input from an export made
 * outside the loop. Since the calls are coroutines, awaitTask makes each one count until its
 * result is there.
 */
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "UI/App/BackupService.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The backup of a heavy user: three profiles, each with 2,000 preferences, 100 folders of 20
// channels and 1,000 watch-progress entries, in the real user-data store in memory.

namespace {

constexpr int kProfiles = 3;
constexpr int kPreferences = 2000;
constexpr int kFolders = 100;
constexpr int kProgress = 1000;

// Made on the first call and shared afterwards. QCoreApplication keeps referring to argc and argv
// for as long as it lives, so these are statics too and not locals.
QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "backup_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

// The service holds the settings model as a raw pointer, so settings is declared before service:
// members are destroyed in reverse order and the service goes first.
struct Fixture
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(Instant(1'769'882'700));
    std::shared_ptr<PersistedProfileRepository> profiles;
    std::shared_ptr<PersistedOrganizationRepository> organization;
    std::shared_ptr<PersistedProgressRepository> progress;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<BackupService> service;

    Fixture()
    {
        // The application is a static completed before the fixture's own, so at exit it is
        // destroyed after the stores.
        application();
        profiles = std::make_shared<PersistedProfileRepository>(PersistedProfileRepository::open(true, std::nullopt));
        // The other repositories are built on the profile repository, which must therefore be
        // opened first.
        organization = std::make_shared<PersistedOrganizationRepository>(*profiles, clock);
        progress = std::make_shared<PersistedProgressRepository>(*profiles, QStringLiteral("DEVICE"), clock);
        settings = std::make_unique<SettingsModel>(
            std::make_shared<PersistedSettingsRepository>(*profiles, clock), clock, 0.4);
        service = std::make_unique<BackupService>(settings.get(), profiles, organization, progress, clock);

        for (int p = 0; p < kProfiles; ++p) {
            const QUuid id = QUuid::createUuid();
            awaitTask(profiles->addProfile(
                Profile { id, QStringLiteral("Profil %1").arg(p), ProfileKind::xtream, std::nullopt }));
            for (int i = 0; i < kPreferences; ++i) {
                Preference preference;
                preference.key = QStringLiteral("channel:xtream-%1").arg(i);
                // Every fourth preference is a favorite, 500 of the 2,000 in each profile.
                preference.isFavorite = i % 4 == 0;
                preference.favoriteOrder = i;
                preference.sortIndex = i;
                awaitTask(organization->savePreference(preference, id));
            }
            for (int f = 0; f < kFolders; ++f) {
                QStringList channels;
                // Folder f takes channels f * 20 to f * 20 + 19, so folder 99 ends at 1999:
                // together the folders name each channel of the preferences exactly once.
                for (int c = 0; c < 20; ++c)
                    channels.append(QStringLiteral("xtream-%1").arg(f * 20 + c));
                awaitTask(organization->saveFolder(
                    ChannelFolder { QUuid::createUuid(), QStringLiteral("Ordner %1").arg(f), channels }, id));
            }
            for (int i = 0; i < kProgress; ++i) {
                PlaybackTarget target;
                target.kind = PlaybackTarget::Kind::movie;
                target.streamID = i;
                target.containerExtension = QStringLiteral("mkv");
                target.title = QStringLiteral("Film %1").arg(i);
                target.posterURL = Url::parse(QStringLiteral("http://img.example.test/p/%1.jpg").arg(i));
                // The entries lie one second apart, the last at 1'769'000'999, and so all before
                // the fixture's clock.
                awaitTask(
                    progress->saveProgress(WatchProgress(target, 600, 5400, false, Instant(1'769'000'000 + i)), id));
            }
        }
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_ExportBackup(benchmark::State &state)
{
    Fixture &f = fixture();
    qsizetype bytes = 0;
    for (auto _ : state)
        bytes = awaitTask(f.service->exportBackup()).size();
    state.counters["bytes"] = double(bytes);
}
// The export is waited for, so wall time is the measure, not the processor time of this thread.
BENCHMARK(BM_ExportBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Every preference and folder is written again; the progress of the file is as old as the
// store's and is skipped after one read.
void BM_RestoreBackup(benchmark::State &state)
{
    Fixture &f = fixture();
    // The file comes from the very store it is restored into, so repeated restores do not add
    // content.
    const QByteArray file = awaitTask(f.service->exportBackup());
    for (auto _ : state)
        awaitTask(f.service->restore(file));
}
BENCHMARK(BM_RestoreBackup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The parsing alone, without the store: set against the restore, it shows how much of that is
// spent on reading the file format.
void BM_DecodeBackupFile(benchmark::State &state)
{
    Fixture &f = fixture();
    const QByteArray file = awaitTask(f.service->exportBackup());
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupDocument::fromFileData(file));
}
// Decoding is a plain call on this thread, so processor time is enough and the library picks the
// number of iterations.
BENCHMARK(BM_DecodeBackupFile)->Unit(benchmark::kMillisecond);

} // namespace
