/*
 * Times how the organization model orders and filters groups and how it moves a favourite, over
 * one large set of records built once. The first benchmark to ask for the fixture builds it: the
 * catalog and the preferences go into the stores, then two models load from them, one straight
 * from the catalog and one through a wrapper that has no batch lookup. The benchmarks that reorder
 * favourites write to the store both models share, so the order one of them leaves is what the
 * next finds there.
 */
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
    // Qt refers to argc and argv for as long as the application object lives, so they are static
    // like the object itself.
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

// The catalog as it answered before it could look up many channels at once: every lookup of
// the model goes to the store one channel at a time.
class OneByOneCatalog : public CatalogRepository
{
public:
    explicit OneByOneCatalog(std::shared_ptr<CatalogRepository> store)
        : m_store(std::move(store))
    { }

    // The forwarding methods hand back the store's own task and are no coroutines themselves, so
    // the wrapper adds next to nothing to the time. A lookup of many channels by channel id must
    // stay without an override here: forwarded, it would reach the store's batch lookup and both
    // models would do the same work.
    QCoro::Task<> importChannels(QUuid profileID, Stream<Channel> channels) override
    {
        return m_store->importChannels(profileID, std::move(channels));
    }
    QCoro::Task<QList<ChannelGroup>> groups(QUuid profileID) override { return m_store->groups(profileID); }
    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override
    {
        return m_store->channelsInGroup(profileID, std::move(groupName), limit);
    }
    QCoro::Task<std::optional<Channel>> channel(QString channelID, QUuid profileID) override
    {
        return m_store->channel(std::move(channelID), profileID);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override { return m_store->deleteAll(profileID); }
    QCoro::Task<QSet<QString>> epgChannelIDs(QUuid profileID) override { return m_store->epgChannelIDs(profileID); }
    QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) override
    {
        return m_store->searchChannels(profileID, std::move(query), limit);
    }
    QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList epgChannelIDs, QUuid profileID) override
    {
        return m_store->channelsWithIDs(std::move(epgChannelIDs), profileID);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override
    {
        return m_store->lastUpdated(profileID);
    }

private:
    std::shared_ptr<CatalogRepository> m_store;
};

struct Fixture
{
    // Members are destroyed from the last to the first: the models go before the stores, and the
    // profile repository, from which the organization store is made, goes last. It is an optional
    // because it is opened in the constructor's body, once the application exists.
    std::optional<PersistedProfileRepository> profiles;
    std::shared_ptr<PersistedOrganizationRepository> store;
    std::shared_ptr<PersistedCatalogRepository> catalog;
    std::unique_ptr<OrganizationModel> model;
    std::unique_ptr<OrganizationModel> oneByOne;
    QList<ChannelGroup> groups;

    Fixture()
    {
        // Comes first so that the application exists before a store is opened or a task awaited.
        // Its static is also complete before the fixture's, so at exit it is destroyed after the
        // fixture.
        application();
        profiles = PersistedProfileRepository::open(true, std::nullopt);
        store = std::make_shared<PersistedOrganizationRepository>(*profiles);
        catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(true));
        QList<Channel> channels;
        channels.reserve(kChannels);
        // The remainder deals the channels out in turn: channel 1,234 lands in group 234, and each
        // group gets 100 channels.
        for (int i = 0; i < kChannels; ++i)
            channels.append(RecordBuilders::channel(channelID(i), groupName(i % kGroups)));
        awaitTask(catalog->importChannels(kProfile, FakeStreams::of(std::move(channels))));

        // Favourites take every seventh channel (0, 7, up to 3,493) and positions the one after it
        // (1, 8, up to 3,494). The two series never meet, so no channel gets both preferences.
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
            // The saved positions are the exact reverse of the order in which the benchmarks pass
            // the groups in: group 0 gets 1,000 and group 999 gets 1.
            group.sortIndex = kGroups - i;
            group.isHidden = i % 10 == 0;
            awaitTask(store->savePreference(group, kProfile));
            groups.append(ChannelGroup { groupName(i), kChannels / kGroups });
        }
        for (int f = 0; f < 100; ++f) {
            ChannelFolder folder { QUuid::createUuid(), QStringLiteral("Ordner %1").arg(f), {} };
            // Folder 3 holds channels 50,060 to 50,079. No channel is in two folders or among the
            // favourites, so the folders add 2,000 different channels to look up.
            for (int i = 0; i < 20; ++i)
                folder.channelIDs.append(channelID(f * 20 + i + 50'000));
            awaitTask(store->saveFolder(folder, kProfile));
        }
        Profile profile;
        profile.id = kProfile;
        model = std::make_unique<OrganizationModel>(profile, store, catalog);
        // Awaited here so that the benchmarks start from a loaded model and the first load is in
        // none of their times.
        awaitTask(model->reload());
        oneByOne = std::make_unique<OrganizationModel>(profile, store, std::make_shared<OneByOneCatalog>(catalog));
        awaitTask(oneByOne->reload());
    }
};

Fixture &fixture()
{
    // Built at the first call, which each benchmark makes before its loop, where the clock is not
    // running yet.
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
// Real time is reported because the calling thread may sit idle while it waits for the store,
// which processor time would leave out.
BENCHMARK(BM_ReorderFavourites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The same over a catalog that looks up one channel at a time, for comparison.
void BM_ReorderFavouritesOneByOne(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        awaitTask(f.oneByOne->moveFavorites({ kFavourites - 1 }, 0));
}
BENCHMARK(BM_ReorderFavouritesOneByOne)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The store's part of it alone.
void BM_StoreFavouriteOrder(benchmark::State &state)
{
    Fixture &f = fixture();
    QStringList ids;
    for (const Channel &channel : f.model->favorites())
        ids.append(channel.id);
    for (auto _ : state) {
        // Moves the last id to the front, a b c becoming c a b, so every pass hands the store an
        // order in which each favourite has a new position. The model is not reloaded here, so its
        // own list stays as it was.
        std::rotate(ids.begin(), ids.end() - 1, ids.end());
        awaitTask(f.store->reorderFavorites(ids, kProfile));
    }
}
BENCHMARK(BM_StoreFavouriteOrder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
