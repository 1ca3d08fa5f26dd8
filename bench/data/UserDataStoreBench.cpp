/*
 * Times four reads of a filled user-data store: all progress, continue watching, preferences and
 * folders. The first benchmark to call store() builds the one Store, which opens the repositories
 * in a temporary folder and fills them with blocking writes; later benchmarks read the same rows.
 * Each iteration hands one read to the actor's serial executor and blocks for the result, so that
 * hand-over is part of the time. The benchmarks themselves write nothing, which keeps the expected
 * row counts valid for every iteration.
 */
#include "Data/UserData/OrganizationActor.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "Data/UserData/ProgressActor.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The user-data store at the size of a heavy user: 5,000 progress rows of one profile written by
// two devices, and 1,000 preferences with 100 folders. The reads run on the store's executor, as
// the repositories run them.

namespace {

// The fill and the reads must use the same id: rows are saved and asked for per profile.
const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c01"));

QCoreApplication &application()
{
    // Qt refers to argc and argv for as long as the application object lives, so they are static
    // like the object itself.
    static int argc = 1;
    static char name[] = "userdata_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

struct Store
{
    // Declared first and so destroyed last: the directory is removed after the actors and the
    // profiles have been let go.
    QTemporaryDir folder;
    std::optional<PersistedProfileRepository> profiles;
    std::shared_ptr<ProgressActor> progress;
    std::shared_ptr<OrganizationActor> organization;

    Store()
    {
        // Finishing this static before the Store's own construction ends also makes it outlive the
        // Store at exit.
        application();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData");
        configuration.folder = folder.path();
        profiles = PersistedProfileRepository::open(configuration);
        // The progress and organization repositories are temporaries; the shared pointer keeps
        // each actor alive after them.
        progress = PersistedProgressRepository(*profiles, QStringLiteral("A")).actor();
        organization = PersistedOrganizationRepository(*profiles).actor();
        fillProgress();
        fillOrganization();
    }

    // 2,500 targets, each with a row of each device; a third are episodes of 100 series.
    void fillProgress()
    {
        progress->executor().writeBlocking([&](StoreConnection &) {
            for (int i = 0; i < 2500; ++i) {
                PlaybackTarget target;
                target.kind = i % 3 == 0 ? PlaybackTarget::Kind::episode : PlaybackTarget::Kind::movie;
                target.streamID = 10'000 + i;
                target.containerExtension = QStringLiteral("mkv");
                target.title = QStringLiteral("Titel %1").arg(i);
                target.posterURL = Url::parse(QStringLiteral("https://img.example.test/%1.jpg").arg(i));
                target.groupName = QStringLiteral("Gruppe %1").arg(i % 40);
                if (i % 3 == 0) {
                    // 3 and 100 share no factor, so the episodes reach all 100 series: series 0
                    // gets i = 0, 300, ... 2400, nine episodes, each with its own number.
                    target.seriesID = i % 100;
                    target.seriesName = QStringLiteral("Serie %1").arg(i % 100);
                    target.seasonNumber = 1;
                    target.episodeNumber = i;
                }
                for (const QString &device : { QStringLiteral("A"), QStringLiteral("B") }) {
                    // B's row is half a second newer than A's for the same target, and targets are
                    // a second apart, so no two rows tie: i = 1 gives 1.0 and 1.5 past the base, i
                    // = 2 starts at 2.0.
                    const WatchProgress entry(target, 60.0 + i, 5400, i % 7 == 0,
                        Instant(1'750'000'000.0 + i + (device == QLatin1String("B") ? 0.5 : 0)));
                    progress->saveProgress(entry, kProfile, device);
                }
            }
        });
    }

    void fillOrganization()
    {
        organization->executor().writeBlocking([&](StoreConnection &) {
            for (int i = 0; i < 1000; ++i) {
                Preference preference;
                // The number is in base 36, padded with spaces to six places: 999 becomes four
                // spaces and "rr". The folders build their channel ids with the same format.
                preference.key = QStringLiteral("channel:m3u-%1").arg(i, 6, 36);
                preference.isFavorite = i % 2 == 0;
                preference.favoriteOrder = i;
                preference.customName = QStringLiteral("Sender %1").arg(i);
                organization->savePreference(preference, kProfile);
            }
            for (int i = 0; i < 100; ++i) {
                QStringList channels;
                // Folder i takes the numbers 30i to 30i + 29, so the folders name 3,000 different
                // channels, of which the first 1,000 have a preference.
                for (int c = 0; c < 30; ++c)
                    channels.append(QStringLiteral("m3u-%1").arg(i * 30 + c, 6, 36));
                organization->saveFolder(
                    ChannelFolder { QUuid::createUuid(), QStringLiteral("Ordner %1").arg(i), channels }, kProfile);
            }
        });
    }
};

Store &store()
{
    // Each benchmark calls this ahead of its loop, which keeps the fill out of the measured time.
    static Store instance;
    return instance;
}

void userDataAllProgress(benchmark::State &state)
{
    ProgressActor &actor = *store().progress;
    for (auto _ : state) {
        const QList<WatchProgress> entries
            = actor.executor().serial().runBlocking([&] { return actor.allProgress(kProfile); });
        benchmark::DoNotOptimize(entries.size());
        // Each target was saved for A and for B, so the 5,000 rows must come back merged into one
        // entry per target.
        if (entries.size() != 2500)
            state.SkipWithError("not every target came back");
    }
}

void userDataContinueWatching(benchmark::State &state)
{
    ProgressActor &actor = *store().progress;
    for (auto _ : state) {
        const QList<WatchProgress> entries
            = actor.executor().serial().runBlocking([&] { return actor.continueWatching(kProfile, 20); });
        benchmark::DoNotOptimize(entries.size());
    }
}

void userDataPreferences(benchmark::State &state)
{
    OrganizationActor &actor = *store().organization;
    for (auto _ : state) {
        const QHash<QString, Preference> entries
            = actor.executor().serial().runBlocking([&] { return actor.preferences(kProfile); });
        benchmark::DoNotOptimize(entries.size());
        if (entries.size() != 1000)
            state.SkipWithError("not every preference came back");
    }
}

void userDataFolders(benchmark::State &state)
{
    OrganizationActor &actor = *store().organization;
    for (auto _ : state) {
        const QList<ChannelFolder> entries
            = actor.executor().serial().runBlocking([&] { return actor.folders(kProfile); });
        benchmark::DoNotOptimize(entries.size());
        if (entries.size() != 100)
            state.SkipWithError("not every folder came back");
    }
}

} // namespace

// Wall time is reported because the main thread's CPU time could miss work done on the executor.
BENCHMARK(userDataAllProgress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(userDataContinueWatching)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(userDataPreferences)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(userDataFolders)->Unit(benchmark::kMillisecond)->UseRealTime();
