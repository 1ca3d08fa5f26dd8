#include "Core/Records/PreferenceKey.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "UI/Organization/OrganizationModel.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QCoreApplication>

#include <algorithm>
#include <benchmark/benchmark.h>

// The organization model of a heavy user: 2,000 preferences (500 favourites, 500 channel
// positions, 1,000 groups with positions, every tenth hidden) and 100 folders of 20 channels,
// over a catalog of 100,000 channels, with the real stores in memory.

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c02"));
constexpr int kChannels = 100'000;
constexpr int kGroups = 1000;
constexpr int kFavourites = 500;

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "organization_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

QString channelID(int i)
{
    return QStringLiteral("ch%1").arg(i);
}

QString groupName(int i)
{
    return QStringLiteral("Gruppe %1").arg(i);
}

struct Fixture
{
    std::optional<PersistedProfileRepository> profiles;
    std::shared_ptr<PersistedOrganizationRepository> store;
    std::shared_ptr<PersistedCatalogRepository> catalog;
    std::unique_ptr<OrganizationModel> model;
    QList<ChannelGroup> groups;

    Fixture()
    {
        application();
        profiles = PersistedProfileRepository::open(true, std::nullopt);
        store = std::make_shared<PersistedOrganizationRepository>(*profiles);
        catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(true));
        QList<Channel> channels;
        channels.reserve(kChannels);
        for (int i = 0; i < kChannels; ++i)
            channels.append(RecordBuilders::channel(channelID(i), groupName(i % kGroups)));
        awaitTask(catalog->importChannels(kProfile, FakeStreams::of(std::move(channels))));

        for (int i = 0; i < kFavourites; ++i) {
            Preference favourite;
            favourite.key = PreferenceKey::channel(channelID(i * 7));
            favourite.isFavorite = true;
            favourite.favoriteOrder = i;
            awaitTask(store->savePreference(favourite, kProfile));
            Preference positioned;
            positioned.key = PreferenceKey::channel(channelID(i * 7 + 1));
            positioned.sortIndex = i;
            awaitTask(store->savePreference(positioned, kProfile));
        }
        for (int i = 0; i < kGroups; ++i) {
            Preference group;
            group.key = PreferenceKey::group(GroupArea::live, groupName(i));
            group.sortIndex = kGroups - i;
            group.isHidden = i % 10 == 0;
            awaitTask(store->savePreference(group, kProfile));
            groups.append(ChannelGroup { groupName(i), kChannels / kGroups });
        }
        for (int f = 0; f < 100; ++f) {
            ChannelFolder folder { QUuid::createUuid(), QStringLiteral("Ordner %1").arg(f), {} };
            for (int i = 0; i < 20; ++i)
                folder.channelIDs.append(channelID(f * 20 + i + 50'000));
            awaitTask(store->saveFolder(folder, kProfile));
        }
        Profile profile;
        profile.id = kProfile;
        model = std::make_unique<OrganizationModel>(profile, store, catalog);
        awaitTask(model->reload());
    }
};

Fixture &fixture()
{
    static Fixture made;
    return made;
}

void BM_VisibleGroups(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.model->visibleGroups(f.groups, GroupArea::live));
}
BENCHMARK(BM_VisibleGroups)->Unit(benchmark::kMillisecond);

void BM_OrderedGroups(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.model->orderedGroups(f.groups, GroupArea::live));
}
BENCHMARK(BM_OrderedGroups)->Unit(benchmark::kMillisecond);

// The last favourite to the front: the store writes 500 orders, then the model reloads, which
// looks up every favourite and folder channel in the catalog again.
void BM_ReorderFavourites(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        awaitTask(f.model->moveFavorites({ kFavourites - 1 }, 0));
}
BENCHMARK(BM_ReorderFavourites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The store's part of it alone.
void BM_StoreFavouriteOrder(benchmark::State &state)
{
    Fixture &f = fixture();
    QStringList ids;
    for (const Channel &channel : f.model->favorites())
        ids.append(channel.id);
    for (auto _ : state) {
        std::rotate(ids.begin(), ids.end() - 1, ids.end());
        awaitTask(f.store->reorderFavorites(ids, kProfile));
    }
}
BENCHMARK(BM_StoreFavouriteOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
