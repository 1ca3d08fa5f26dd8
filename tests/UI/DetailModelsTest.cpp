/*
 * Checks what the movie and series detail pages derive from a title's details and its stored
 * progress. The details come from a fake provider through a VODCatalogModel, the progress from a
 * real store in a temporary folder through StorePlayer, which stands between page and store. A
 * test usually puts details into the provider and progress into the store, lets the page load, and
 * then compares its state. init() builds this chain anew for each test and each data row, and
 * cleanup() takes it down again.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedProgressRepository.h"
#include "UI/Library/MovieDetailModel.h"
#include "UI/Library/SeriesDetailModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Credentials, catalogue and progress all use this one id. Progress saved under another id would
// not be found by StorePlayer.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{a3c7e1f0-4b2d-4e6a-8c9f-1d2e3f4a5b6c}"));

// The movie player as the detail pages see it, over the real progress store; failures are
// absorbed as the player absorbs them.
class StorePlayer : public VODPlayerControl
{
public:
    // Set by init() and used without a null check, so it must be in place before a page reads or
    // writes progress.
    std::shared_ptr<ProgressRepository> store;
    QList<PlaybackTarget> played;
    // Counts the requests, including those that fail, so that a test can show that none was made.
    int progressReads = 0;

    // Nothing is played. The target is only recorded, and tests read from it what the page would
    // have handed to the player.
    QCoro::Task<> play(PlaybackTarget target) override
    {
        played.append(target);
        co_return;
    }

    QCoro::Task<QHash<QString, WatchProgress>> fetchProgress(QList<PlaybackTarget> targets) override
    {
        ++progressReads;
        QStringList keys;
        for (const PlaybackTarget &target : targets)
            keys.append(target.key());
        // The local copy keeps the store alive while the coroutine is suspended, even if the
        // player lets go of it in the meantime.
        const std::shared_ptr<ProgressRepository> progress = store;
        try {
            // On an exception control falls through to the empty result below, which a page cannot
            // tell from a title without progress.
            co_return co_await progress->progress(kProfileID, keys);
        } catch (...) { }
        co_return {};
    }

    QCoro::Task<> setWatched(bool watched, PlaybackTarget target) override
    {
        const std::shared_ptr<ProgressRepository> progress = store;
        try {
            // A failed write ends like a successful one; only the next read of the progress shows
            // what was stored.
            co_await progress->setWatched(watched, target, kProfileID);
        } catch (...) { }
    }
};

// episode(21, 2, 1) gives id 21, season 2, number 1 and the title "Folge 1". Tests build the same
// episode again to ask a page about it, instead of keeping the loaded object.
Episode episode(qint64 id, qint64 season, qint64 number)
{
    Episode e;
    e.id = id;
    e.seasonNumber = season;
    e.episodeNumber = number;
    e.title = QStringLiteral("Folge %1").arg(number);
    e.containerExtension = QStringLiteral("mp4");
    return e;
}

// The season's number and the seasonNumber of its episodes are set independently, so the caller
// has to keep them in step.
Season season(qint64 number, QList<Episode> episodes)
{
    Season s;
    s.number = number;
    s.episodes = std::move(episodes);
    return s;
}

}

class DetailModelsTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    // Optional so that init() can open a store for each test and cleanup() can close it.
    std::optional<PersistedProfileRepository> m_profiles;
    std::shared_ptr<PersistedProgressRepository> m_progress;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::shared_ptr<FakeVODProvider> m_provider;
    std::shared_ptr<StorePlayer> m_player;
    std::unique_ptr<VODCatalogModel> m_movies;
    std::unique_ptr<VODCatalogModel> m_series;
    // Gives each store its own name in the shared folder: "UserData1" for the first test or data
    // row, "UserData2" for the next. Without it, progress saved by one test could turn up in
    // another.
    int m_storeCount = 0;

    // Takes the clock and the credentials as they are at the time of the call, so init() must have
    // set them before. The provider is fetched through this when it is needed, whatever
    // credentials are passed, so both catalogues answer from the same fake.
    std::unique_ptr<VODCatalogModel> catalog(VODKind kind)
    {
        Profile profile;
        profile.id = kProfileID;
        StoreConfiguration configuration;
        configuration.inMemory = true;
        configuration.name = QStringLiteral("VOD");
        auto store = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration, m_clock));
        return std::make_unique<VODCatalogModel>(
            kind, profile, store, m_credentials,
            [this](XtreamCredentials) -> std::shared_ptr<VODProviding> { return m_provider; }, [] { return false; },
            m_clock, VODCatalogModel::PlaylistProviderFactory());
    }

    // Writes to the store directly, past page and player, and waits for the end of it. A page sees
    // the value only after it reads its progress. The time of the entry comes from the manual
    // clock.
    void saveProgress(const PlaybackTarget &target, double position, double duration, bool watched)
    {
        awaitTask(
            m_progress->saveProgress(WatchProgress(target, position, duration, watched, m_clock->now()), kProfileID));
    }

    // Number 42 is the key under which tests put this movie's details into the provider, and it
    // returns in the target's key "movie-42". By default the item names no container, which is the
    // case where the page has to choose one.
    static VODItem movie(std::optional<QString> extension = std::nullopt)
    {
        VODItem item = vodItem(VODKind::movie, 42, QStringLiteral("Krimi"), std::nullopt, QStringLiteral("Tatort"));
        item.containerExtension = std::move(extension);
        return item;
    }

    // Number 7 is the key of this title in the provider's seriesDetails.
    static VODItem series()
    {
        return vodItem(VODKind::series, 7, QStringLiteral("Heimat"), std::nullopt, QStringLiteral("Bergdoktor"));
    }

private Q_SLOTS:
    // The order follows the dependencies: the progress store is built from the opened profile
    // store, the player receives the progress store, and the catalogues come last because they
    // take clock and credentials. The credentials must be saved too, since a page without them
    // fails to load.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_clock = std::make_shared<ManualClock>();
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("UserData%1").arg(++m_storeCount);
        configuration.folder = m_folder.path();
        m_profiles = PersistedProfileRepository::open(configuration, m_clock);
        m_progress = std::make_shared<PersistedProgressRepository>(*m_profiles, QStringLiteral("DEVICE-A"), m_clock);
        m_credentials = std::make_shared<FakeCredentialStore>();
        m_credentials->saveCredentials(portal(), kProfileID);
        m_provider = std::make_shared<FakeVODProvider>();
        m_player = std::make_shared<StorePlayer>();
        m_player->store = m_progress;
        m_movies = catalog(VODKind::movie);
        m_series = catalog(VODKind::series);
    }

    // Releases the users before what they use: catalogues and player first, then the progress
    // store, and the profile store it was built from at the end. Clock, credentials and provider
    // are simply replaced by the next init().
    void cleanup()
    {
        m_movies.reset();
        m_series.reset();
        m_player.reset();
        m_progress.reset();
        m_profiles.reset();
    }

    // The limit of ten seconds is exclusive: 10 gives no resume point, 10.5 gives 10.5. A watched
    // movie has none either.
    void movieResumePoint_data()
    {
        QTest::addColumn<std::optional<double>>("position");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<std::optional<double>>("resume");
        QTest::newRow("no progress") << std::optional<double>() << false << std::optional<double>();
        QTest::newRow("ten seconds") << std::optional<double>(10) << false << std::optional<double>();
        QTest::newRow("past ten seconds") << std::optional<double>(10.5) << false << std::optional<double>(10.5);
        QTest::newRow("watched") << std::optional<double>(0) << true << std::optional<double>();
    }

    void movieResumePoint()
    {
        QFETCH(std::optional<double>, position);
        QFETCH(bool, watched);
        QFETCH(std::optional<double>, resume);
        MovieDetailModel page(movie(), m_movies.get(), m_player);
        // Without a position nothing is written, so the first row tests a store that has no entry
        // at all. The watched mark is set in a second step, on top of the entry just saved.
        if (position) {
            saveProgress(page.target(), *position, 3600, false);
            if (watched)
                awaitTask(m_progress->setWatched(true, page.target(), kProfileID));
        }
        awaitTask(page.loadProgress());
        QCOMPARE(page.resumePosition(), resume);
        QCOMPARE(page.isWatched(), watched);
    }

    // "before" is the container played from the item alone, "after" the one played once the
    // details are loaded. The details win if they name one, as in avi to mkv; otherwise the item's
    // stays, and if the item has none either, it is mp4.
    void movieTargetTakesTheDetailsContainer_data()
    {
        QTest::addColumn<std::optional<QString>>("itemExtension");
        QTest::addColumn<std::optional<QString>>("detailExtension");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("detail differs") << std::optional<QString>("avi") << std::optional<QString>("mkv") << "avi"
                                        << "mkv";
        QTest::newRow("item has none") << std::optional<QString>() << std::optional<QString>("mkv") << "mp4"
                                       << "mkv";
        QTest::newRow("detail has none") << std::optional<QString>("avi") << std::optional<QString>() << "avi"
                                         << "avi";
    }

    void movieTargetTakesTheDetailsContainer()
    {
        QFETCH(std::optional<QString>, itemExtension);
        QFETCH(std::optional<QString>, detailExtension);
        QFETCH(QString, before);
        QFETCH(QString, after);
        MovieDetail detail;
        detail.plot = QStringLiteral("Ein Fall.");
        detail.containerExtension = detailExtension;
        m_provider->movieDetails.insert(42, detail);
        MovieDetailModel page(movie(itemExtension), m_movies.get(), m_player);
        // Played before load() on purpose, so that the first recorded target cannot know the
        // details yet. The second play() below shows what they change, while key and group stay
        // those of the item.
        awaitTask(page.play());
        awaitTask(page.load());
        QCOMPARE(page.phase(), LoadPhase::readyPhase());
        QCOMPARE(page.detail(), std::optional(detail));
        awaitTask(page.play());
        QCOMPARE(m_player->played.size(), 2);
        QCOMPARE(m_player->played.at(0).containerExtension, before);
        QCOMPARE(m_player->played.at(1).containerExtension, after);
        QCOMPARE(m_player->played.at(1).key(), QStringLiteral("movie-42"));
        QCOMPARE(m_player->played.at(1).groupName, std::optional(QStringLiteral("Krimi")));
    }

    // The movie page takes the series' number 7 as stream number and falls back to mp4. The group
    // is dropped: "Krimi" arrives in the target of a movie, but "Heimat" does not arrive here.
    void aSeriesItemPlaysAsAMovieOfItsOwnNumber()
    {
        MovieDetailModel page(series(), m_movies.get(), m_player);
        const PlaybackTarget target = page.target();
        QCOMPARE(target.kind, PlaybackTarget::Kind::movie);
        QCOMPARE(target.streamID, 7);
        QCOMPARE(target.containerExtension, QStringLiteral("mp4"));
        QCOMPARE(target.title, QStringLiteral("Bergdoktor"));
        QCOMPARE(target.groupName, std::nullopt);
    }

    void movieWatchedToggles()
    {
        MovieDetailModel page(movie(), m_movies.get(), m_player);
        awaitTask(page.toggleWatched());
        QVERIFY(page.isWatched());
        awaitTask(page.toggleWatched());
        QVERIFY(!page.isWatched());
        // Taking the mark back does not remove the entry; it stays in place with position 0.
        QVERIFY(page.progress());
        QCOMPARE(page.progress()->position, 0.0);
    }

    // The failing details must not cost the viewer the resume point: the phase carries the
    // provider's message, and the 600 seconds are still read. The same page then recovers with a
    // second load() once the failure is cleared.
    void failedDetailStillReadsProgress()
    {
        MovieDetailModel page(movie(), m_movies.get(), m_player);
        saveProgress(page.target(), 600, 3600, false);
        m_provider->failure = FakeError::make(QStringLiteral("Der Server ist nicht erreichbar."));
        awaitTask(page.load());
        QCOMPARE(page.phase(), LoadPhase::failure(QStringLiteral("Der Server ist nicht erreichbar.")));
        QCOMPARE(page.resumePosition(), std::optional(600.0));

        m_provider->failure = nullptr;
        m_provider->movieDetails.insert(42, MovieDetail());
        awaitTask(page.load());
        QCOMPARE(page.phase(), LoadPhase::readyPhase());

        // Without credentials the page says so.
        m_credentials->deleteCredentials(kProfileID);
        // The provider no longer fails at this point, so the message can only come from the
        // missing credentials.
        SeriesDetailModel seriesPage(series(), m_series.get(), m_player);
        awaitTask(seriesPage.load());
        QCOMPARE(seriesPage.phase(),
            LoadPhase::failure(QStringLiteral("Die Zugangsdaten wurden nicht gefunden. Bitte neu anmelden.")));
    }

    void seriesSeasonsAndEpisodes()
    {
        SeriesDetail detail;
        // Season 2 is listed before season 1 on purpose. The page keeps the provider's order and
        // selects the first season listed, not the lowest number.
        detail.seasons = { season(2, { episode(21, 2, 1), episode(22, 2, 2) }),
            season(1, { episode(11, 1, 1), episode(12, 1, 2) }) };
        m_provider->seriesDetails.insert(7, detail);
        SeriesDetailModel page(series(), m_series.get(), m_player);
        // Attached before the first load, so it watches the list through every reload and season
        // change below and reports broken model signals as test failures.
        QAbstractItemModelTester tester(page.episodeList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // 900 of 1800 seconds gives the fraction 0.5 that both the page and the list's row must
        // show.
        saveProgress(page.target(episode(21, 2, 1)), 900, 1800, false);
        awaitTask(page.load());

        QCOMPARE(page.phase(), LoadPhase::readyPhase());
        QCOMPARE(page.selectedSeason(), std::optional<qint64>(2));
        QCOMPARE(page.seasonNumbers(), (QVariantList { 2, 1 }));
        QCOMPARE(page.episodes().size(), 2);
        QCOMPARE(page.episodes().first().id, 21);
        QCOMPARE(page.fraction(episode(21, 2, 1)), 0.5);
        QCOMPARE(page.episodeList()->index(0).data(EpisodeList::FractionRole).toDouble(), 0.5);
        QCOMPARE(page.target(episode(21, 2, 1)).subtitle, std::optional(QStringLiteral("Bergdoktor · S2 E1")));

        page.setSelectedSeason(1);
        // Row 1 now belongs to season 1 and is episode 12; with season 2 it was episode 22.
        QCOMPARE(page.episodeList()->index(1).data(EpisodeList::IdRole).toLongLong(), 12);
        awaitTask(page.toggleWatched(episode(12, 1, 2)));
        QVERIFY(page.isWatched(episode(12, 1, 2)));
        // The row has to follow the toggle without another load.
        QCOMPARE(page.episodeList()->index(1).data(EpisodeList::WatchedRole).toBool(), true);
        awaitTask(page.playEpisode(episode(12, 1, 2)));
        QCOMPARE(m_player->played.last().key(), QStringLiteral("episode-12"));
        QCOMPARE(m_player->played.last().seriesID, std::optional<qint64>(7));

        // A reload without the chosen season falls back to the first one listed; one that still
        // lists it keeps it.
        detail.seasons = { season(3, { episode(31, 3, 1) }), season(2, { episode(21, 2, 1) }) };
        // Replaces the details under the same key. Season 1, selected until now, is missing from
        // them, so the selection moves to 3, the first in the new list.
        m_provider->seriesDetails.insert(7, detail);
        awaitTask(page.load());
        QCOMPARE(page.selectedSeason(), std::optional<qint64>(3));
        page.setSelectedSeason(2);
        awaitTask(page.load());
        QCOMPARE(page.selectedSeason(), std::optional<qint64>(2));
        QCOMPARE(page.episodeList()->rowCount(), 1);
    }

    // A series without episodes still counts as loaded. With nothing to ask for, the page must not
    // send the player an empty request, hence the zero reads.
    void seriesWithoutSeasons()
    {
        m_provider->seriesDetails.insert(7, SeriesDetail());
        SeriesDetailModel page(series(), m_series.get(), m_player);
        awaitTask(page.load());
        QCOMPARE(page.phase(), LoadPhase::readyPhase());
        QCOMPARE(page.selectedSeason(), std::nullopt);
        QVERIFY(page.episodes().isEmpty());
        QVERIFY(page.progress().isEmpty());
        QCOMPARE(m_player->progressReads, 0);
    }

    // The fraction is position by duration, kept within 0 and 1: 900 / 3600 gives 0.25, and 4000 /
    // 3600 is cut to 1. A duration of 0 gives 0 instead of a division, but a watched episode
    // counts as 1 even then.
    void episodeFraction_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("fraction");
        QTest::newRow("no duration") << 30.0 << 0.0 << false << 0.0;
        QTest::newRow("past the end") << 4000.0 << 3600.0 << false << 1.0;
        QTest::newRow("watched") << 0.0 << 0.0 << true << 1.0;
        QTest::newRow("a quarter") << 900.0 << 3600.0 << false << 0.25;
    }

    void episodeFraction()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, watched);
        QFETCH(double, fraction);
        SeriesDetail detail;
        detail.seasons = { season(1, { episode(11, 1, 1) }) };
        m_provider->seriesDetails.insert(7, detail);
        SeriesDetailModel page(series(), m_series.get(), m_player);
        saveProgress(page.target(episode(11, 1, 1)), position, duration, watched);
        awaitTask(page.load());
        QCOMPARE(page.fraction(episode(11, 1, 1)), fraction);
        // Episode 99 is neither in the details nor in the store, and an episode without progress
        // counts as 0.
        QCOMPARE(page.fraction(episode(99, 1, 2)), 0.0);
    }
};

QTEST_MAIN(DetailModelsTest)
#include "DetailModelsTest.moc"
