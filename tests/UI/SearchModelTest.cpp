/*
 * Drives SearchModel against catalog, library and guide stores and checks what it finds, shows,
 * warns about and remembers. The usual path is that fill() imports one small set of records under
 * kProfileID, model() wires the stores to the shared manual clock, setQuery() and search() run,
 * and the assertions read the results, the row lists, the state and the error message. Many
 * expected counts follow directly from the records in fill(), so a record added there shifts
 * numbers in several tests. Time stands still unless a test advances the clock, which lets
 * overlapping searches finish in a chosen order. Locks and hidden entries are changed after a
 * search to show that they filter what was found without asking the stores again.
 */
#include "UI/Search/SearchModel.h"

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODRepository.h"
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

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{6f1c2b7a-93d4-4e21-8a55-0c3e9b7d1f42}"));

// Carries the id that the imports of these tests use, so the model searches the same profile the
// records were stored under.
Profile profile()
{
    Profile p;
    p.id = kProfileID;
    p.name = QStringLiteral("Zuhause");
    return p;
}

// Catalog, library and guide stores that can each fail on their own; each answer waits for the
// gate's next delay when one is queued.
class CountingCatalog : public FakeCatalogRepository
{
public:
    // Not owned: the clock has to outlive any search still waiting on it. While it is null, queued
    // delays are ignored.
    ManualClock *gate = nullptr;
    // Taken from the front, one per search, in the order in which the searches start.
    QList<double> delays;
    int searches = 0;
    std::exception_ptr searchFailure;
    std::exception_ptr lookupFailure;

    QCoro::Task<QList<Channel>> searchChannels(QUuid profileID, QString query, qint64 limit) override
    {
        // Counted before any waiting or failing, so a search that is later superseded, cancelled
        // or failed still counts.
        ++searches;
        // Read before the wait, so a search ends the way it was set up when it began, even if the
        // test changes searchFailure in the meantime.
        const std::exception_ptr failing = searchFailure;
        if (gate && !delays.isEmpty())
            co_await gate->sleep(delays.takeFirst());
        if (failing)
            std::rethrow_exception(failing);
        co_return co_await FakeCatalogRepository::searchChannels(profileID, query, limit);
    }

    // Kept separate from searchChannels() because guide hits need this lookup to find their
    // channels. Failing it alone empties the programmes while the channel results stay.
    QCoro::Task<QHash<QString, Channel>> channelsWithIDs(QStringList ids, QUuid profileID) override
    {
        if (lookupFailure)
            std::rethrow_exception(lookupFailure);
        co_return co_await FakeCatalogRepository::channelsWithIDs(ids, profileID);
    }
};

// The members have the fake types rather than the repository interfaces, so a test can reach the
// failure switches and the search counter after the model has been built.
struct Stores
{
    std::shared_ptr<CountingCatalog> catalog = std::make_shared<CountingCatalog>();
    std::shared_ptr<FakeVODRepository> vod = std::make_shared<FakeVODRepository>();
    std::shared_ptr<FakeEPGRepository> epg = std::make_shared<FakeEPGRepository>();
};

// Adds the two fields that the subtitle of a film row is made from; the item is taken by value and
// handed back changed.
VODItem rated(VODItem item, std::optional<QString> year, std::optional<double> rating)
{
    item.year = std::move(year);
    item.rating = rating;
    return item;
}

}

// Qt Test runs each private slot as a test and calls a slot named with the suffix _data first to
// get its rows. init() runs again before each row, so rows do not share clock or locks.
class SearchModelTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    std::shared_ptr<ManualClock> m_clock;
    QSet<QString> m_locked;

    // The returned function reads m_locked through this at each call, so a test can change the set
    // after building the model. The model learns of the change only when locksChanged() is called.
    // Keys are the area's raw value, a colon and the group, such as "live:News"; an entry without
    // a group is never locked.
    SearchModel::LockQuery lockQuery()
    {
        return [this](GroupArea area, const std::optional<QString> &group) {
            return group && m_locked.contains(area.rawValue() + u':' + *group);
        };
    }

    // Uses the lock function rather than a ParentalControl. Without a history the model gets no
    // place to store recent queries, and without an organization nothing is hidden. The
    // organization is a plain pointer, so the caller must keep it alive longer than the model.
    std::unique_ptr<SearchModel> model(std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<VODRepository> vod,
        std::shared_ptr<EPGRepository> epg, double offset = 0, std::optional<UserDefaults> history = std::nullopt,
        OrganizationModel *organization = nullptr)
    {
        return std::make_unique<SearchModel>(
            profile(), std::move(catalog), std::move(vod), std::move(epg), m_clock, [offset] { return offset; },
            lockQuery(), std::move(history), organization);
    }

    // Shares the stores instead of copying them, so a failure switched on later affects the model
    // that is already built.
    std::unique_ptr<SearchModel> model(const Stores &stores) { return model(stores.catalog, stores.vod, stores.epg); }

    // Channels in two groups, two of them carrying the same guide id.
    static QList<Channel> channels()
    {
        // For the query "Zürich" only c4 matches by name. It has no guide id, so it can never
        // carry a programme, which keeps the channel hits and the programme hits apart.
        return {
            channel(
                QStringLiteral("c1"), QStringLiteral("News"), 1, QStringLiteral("srf1.ch"), QStringLiteral("SRF 1")),
            channel(
                QStringLiteral("c2"), QStringLiteral("Kinder"), 2, QStringLiteral("kika.de"), QStringLiteral("KiKA")),
            channel(
                QStringLiteral("c3"), QStringLiteral("News"), 3, QStringLiteral("srf1.ch"), QStringLiteral("SRF 1 HD")),
            channel(QStringLiteral("c4"), QStringLiteral("Sport"), 4, std::nullopt, QStringLiteral("Sport Zürich")),
        };
    }

    // For "Zürich" this yields one channel (c4), two films, one series and two programmes. "Zurich
    // von oben" matches despite its plain u, "Bern" is there to be left out, and "Tatort" matches
    // a single film and nothing else.
    void fill(CatalogRepository &catalog, VODRepository &vod, EPGRepository &epg)
    {
        // Read once, so the programme times below stand in a fixed relation to each other and to
        // the model's clock.
        const Instant now = m_clock->now();
        awaitTask(catalog.importChannels(kProfileID, FakeStreams::of(channels())));
        awaitTask(vod.importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> {
                rated(vodItem(VODKind::movie, 1, QStringLiteral("Drama"), std::nullopt, QStringLiteral("Zürich Nacht")),
                    QStringLiteral("2021"), 7.25),
                vodItem(VODKind::movie, 2, QStringLiteral("Krimi"), std::nullopt, QStringLiteral("Tatort Zürich")),
                vodItem(VODKind::movie, 3, QStringLiteral("Krimi"), std::nullopt, QStringLiteral("Bern")),
            })));
        awaitTask(vod.importItems(kProfileID, VODKind::series,
            FakeStreams::of(QList<VODItem> {
                vodItem(VODKind::series, 9, QStringLiteral("Doku"), std::nullopt, QStringLiteral("Zurich von oben")),
            })));
        // The KiKA programme began 600 seconds ago and runs for another 600, so it shows that a
        // programme already on air is still found. The third one names a guide id that no channel
        // has.
        awaitTask(epg.importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("srf1.ch"), now.addingSeconds(3600), now.addingSeconds(7200),
                    QStringLiteral("Zürich heute")),
                programme(QStringLiteral("kika.de"), now.addingSeconds(-600), now.addingSeconds(600),
                    QStringLiteral("Zürich für Kinder")),
                programme(QStringLiteral("nowhere"), now, now.addingSeconds(600), QStringLiteral("Zürich ohne Sender")),
            })));
    }

private Q_SLOTS:
    // The folder is not emptied between tests. That works because the persisted stores and the
    // defaults file use different names in it.
    void init()
    {
        QVERIFY(m_folder.isValid());
        m_clock = std::make_shared<ManualClock>();
        m_locked.clear();
    }

    void searchesEveryAreaOfTheRealStores()
    {
        // The one configuration is reused with a new name before each open(), which keeps the
        // three stores apart within the same folder.
        StoreConfiguration configuration;
        configuration.folder = m_folder.path();
        configuration.name = QStringLiteral("Catalog");
        auto catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(configuration));
        configuration.name = QStringLiteral("VOD");
        auto vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(configuration));
        configuration.name = QStringLiteral("EPG");
        auto epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(configuration));
        fill(*catalog, *vod, *epg);

        auto search = model(catalog, vod, epg);
        // Blanks around the word, a small z and a plain u at once: the query has to be trimmed and
        // compared without regard to case or diacritics to match "Zürich".
        search->setQuery(QStringLiteral("  zurich \n"));
        awaitTask(search->search());

        QCOMPARE(search->state(), SearchModel::State::done);
        QCOMPARE(search->errorMessage(), QString());
        const SearchModel::Results &results = search->results();
        // The names "SRF 1" and "KiKA" do not contain the query; those channels turn up only
        // through their programmes.
        QCOMPARE(results.channels.size(), 1);
        QCOMPARE(results.channels.first().id, QStringLiteral("c4"));
        QCOMPARE(results.movies.size(), 2);
        QCOMPARE(results.movies.at(0).name, QStringLiteral("Zürich Nacht"));
        QCOMPARE(results.movies.at(1).name, QStringLiteral("Tatort Zürich"));
        QCOMPARE(results.series.size(), 1);
        // By start; the programme without a channel is left out; the shared guide id goes to the
        // channel that comes first.
        QCOMPARE(results.programmes.size(), 2);
        // The KiKA programme started at now - 600 and the one on SRF 1 starts at now + 3600, so c2
        // comes before c1. c3 has the same guide id as c1 but comes later in the catalog and gets
        // no row of its own.
        QCOMPARE(results.programmes.at(0).channel.id, QStringLiteral("c2"));
        QCOMPARE(results.programmes.at(1).channel.id, QStringLiteral("c1"));
        // The clock starts at 1700000000, and 600 seconds earlier is 1699999400. The id joins the
        // channel id and the start, written with at least one decimal.
        QCOMPARE(results.programmes.at(0).id(), QStringLiteral("c2@1699999400.0"));
        QVERIFY(!search->isNothingFound());

        QCOMPARE(search->movieList()->rowCount(), 2);
        const QModelIndex first = search->movieList()->index(0);
        // 7.25 has an exact binary value, so rounding to one decimal is a true tie; it goes to the
        // even digit and gives 7.2, not 7.3.
        QCOMPARE(first.data(SearchResultList::SubtitleRole).toString(), QStringLiteral("2021 · ★ 7.2"));
        QCOMPARE(
            search->programmeList()->index(1).data(SearchResultList::SubtitleRole).toString(), QStringLiteral("SRF 1"));
    }

    // Whole seconds keep a trailing ".0" and large values stay in plain digits, without an
    // exponent. An id has to come out the same each time for a row to be recognised again.
    void programmeIDsKeepTheShortestStart_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("id");
        QTest::newRow("whole") << 1700000000.0 << QStringLiteral("c@1700000000.0");
        QTest::newRow("half") << 1700000000.5 << QStringLiteral("c@1700000000.5");
        QTest::newRow("zero") << 0.0 << QStringLiteral("c@0.0");
    }

    void programmeIDsKeepTheShortestStart()
    {
        QFETCH(double, start);
        QFETCH(QString, id);
        SearchProgrammeResult result;
        result.channel = channel(QStringLiteral("c"), QStringLiteral("G"));
        // The stop time is 60 seconds after the start and must not appear in the id.
        result.programme = programme(QStringLiteral("x"), Instant(start), Instant(start + 60));
        QCOMPARE(result.id(), id);
    }

    void shortQueriesAskNoStore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("searches");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("one letter in blanks") << QStringLiteral("  a \t") << false;
        // Two UTF-16 units but one visible letter, so counting code units would wrongly let this
        // query through.
        QTest::newRow("one letter with a combining mark") << QStringLiteral("a\u0308") << false;
        QTest::newRow("two letters") << QStringLiteral("ab") << true;
        // Three of the four characters would remain if only one side were trimmed; two letters are
        // left after trimming both, which is the shortest query that searches.
        QTest::newRow("two letters in blanks") << QStringLiteral(" zü\n") << true;
    }

    void shortQueriesAskNoStore()
    {
        QFETCH(QString, query);
        QFETCH(bool, searches);
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        auto search = model(stores);
        // What an earlier search left must go when the query becomes too short.
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());
        // The second search fails in the guide only. That leaves a warning and results side by
        // side, so the check below covers the clearing of both.
        stores.epg->failWith(FakeError::make());
        awaitTask(search->search());
        QVERIFY(search->hasError());
        QVERIFY(!search->results().isEmpty());

        search->setQuery(query);
        // The length is judged as soon as the query is set, before any search runs.
        QCOMPARE(search->isQueryTooShort(), !searches);
        awaitTask(search->search());
        // Two searches ran above, so a third count means the catalog was asked again. A short
        // query must leave it at 2.
        QCOMPARE(stores.catalog->searches, searches ? 3 : 2);
        // A query that is too short ends in idle rather than done, so it does not count as a
        // finished search that found nothing.
        QCOMPARE(search->state(), searches ? SearchModel::State::done : SearchModel::State::idle);
        if (!searches) {
            QVERIFY(search->results().isEmpty());
            QCOMPARE(search->errorMessage(), QString());
        }
    }

    void guideOffsetMovesWindowAndTimes_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<double>("firstStart");
        // The window covers two days, 172800 seconds from now. Unshifted, the late programme
        // starts at 171000 and is inside, while the early one ended 2000 seconds ago.
        QTest::newRow("none") << 0.0 << QStringList { QStringLiteral("Zürich spät") } << 171000.0;
        // One hour later, the early programme runs from -3000 + 3600 = 600 and is found; the late
        // one moves to 171000 + 3600 = 174600, past the end of the window.
        QTest::newRow("one hour") << 3600.0 << QStringList { QStringLiteral("Zürich früh") } << 600.0;
        // One hour earlier, the late programme starts at 171000 - 3600 = 167400 and the early one
        // is further in the past.
        QTest::newRow("minus one hour") << -3600.0 << QStringList { QStringLiteral("Zürich spät") } << 167400.0;
    }

    void guideOffsetMovesWindowAndTimes()
    {
        QFETCH(double, offset);
        QFETCH(QStringList, titles);
        QFETCH(double, firstStart);
        const Instant now = m_clock->now();
        Stores stores;
        awaitTask(stores.catalog->importChannels(kProfileID, FakeStreams::of(channels())));
        // Before now in guide time only with a positive offset; near the end of two days only
        // without one.
        awaitTask(stores.epg->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("srf1.ch"), now.addingSeconds(-3000), now.addingSeconds(-2000),
                    QStringLiteral("Zürich früh")),
                programme(QStringLiteral("srf1.ch"), now.addingSeconds(171000), now.addingSeconds(172000),
                    QStringLiteral("Zürich spät")),
            })));
        auto search = model(stores.catalog, stores.vod, stores.epg, offset);
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());

        QStringList found;
        for (const SearchProgrammeResult &result : search->results().programmes)
            found.append(result.programme.title);
        QCOMPARE(found, titles);
        const EPGProgramme &first = search->results().programmes.first().programme;
        // The results carry the shifted times, not the stored ones, so the screen can show them as
        // they are.
        QCOMPARE(first.start.secondsSince1970 - now.secondsSince1970, firstStart);
        // Start and stop move by the same amount, so the length stays 172000 - 171000 = 1000
        // seconds.
        QCOMPARE(first.stop.secondsSince1970 - first.start.secondsSince1970, 1000.0);
    }

    void failedAreasWarnAndLeaveTheOthers_data()
    {
        QTest::addColumn<QString>("failing");
        // The sizes are given in the order channels, films, series, programmes.
        QTest::addColumn<QList<int>>("sizes");
        // The programmes survive because their channels come from the lookup by id and not from
        // the failed name search.
        QTest::newRow("channels") << QStringLiteral("channels") << QList<int> { 0, 2, 1, 2 };
        // Films and series come from the same store, so its failure empties both.
        QTest::newRow("library") << QStringLiteral("library") << QList<int> { 1, 0, 0, 2 };
        QTest::newRow("guide") << QStringLiteral("guide") << QList<int> { 1, 2, 1, 0 };
        // A programme cannot be shown without its channel, so a failed lookup costs the programmes
        // although the guide itself answered.
        QTest::newRow("channel lookup") << QStringLiteral("lookup") << QList<int> { 1, 2, 1, 0 };
        QTest::newRow("everything") << QStringLiteral("everything") << QList<int> { 0, 0, 0, 0 };
    }

    void failedAreasWarnAndLeaveTheOthers()
    {
        QFETCH(QString, failing);
        QFETCH(QList<int>, sizes);
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        if (failing == QStringLiteral("channels") || failing == QStringLiteral("everything"))
            stores.catalog->searchFailure = FakeError::make();
        if (failing == QStringLiteral("library") || failing == QStringLiteral("everything"))
            stores.vod->failWith(FakeError::make());
        if (failing == QStringLiteral("guide") || failing == QStringLiteral("everything"))
            stores.epg->failWith(FakeError::make());
        if (failing == QStringLiteral("lookup"))
            stores.catalog->lookupFailure = FakeError::make();
        auto search = model(stores);
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());

        const SearchModel::Results &results = search->results();
        QCOMPARE((QList<int> { int(results.channels.size()), int(results.movies.size()), int(results.series.size()),
                     int(results.programmes.size()) }),
            sizes);
        // The same single message appears whether one area failed or all of them, and the state is
        // still done: a partial failure does not keep the search from finishing.
        QCOMPARE(search->errorMessage(), QStringLiteral("Einige Ergebnisse konnten nicht geladen werden."));
        QCOMPARE(search->state(), SearchModel::State::done);
        // An area that failed may hold something: the warning shows instead of "nothing found".
        QVERIFY(!search->isNothingFound());

        // The next search that works throughout takes the warning away.
        stores.catalog->searchFailure = nullptr;
        stores.catalog->lookupFailure = nullptr;
        // A null failure switches the fake back to answering.
        stores.vod->failWith(nullptr);
        stores.epg->failWith(nullptr);
        awaitTask(search->search());
        QCOMPARE(search->errorMessage(), QString());
    }

    void nothingFoundFollowsTheScope_data()
    {
        QTest::addColumn<SearchScope>("scope");
        QTest::addColumn<bool>("nothing");
        // The one hit is a film, so only the scopes that include films have something to show.
        QTest::newRow("all") << SearchScope(SearchScope::all) << false;
        QTest::newRow("live") << SearchScope(SearchScope::live) << true;
        QTest::newRow("movies") << SearchScope(SearchScope::movies) << false;
        QTest::newRow("series") << SearchScope(SearchScope::series) << true;
        QTest::newRow("programmes") << SearchScope(SearchScope::programmes) << true;
    }

    void nothingFoundFollowsTheScope()
    {
        QFETCH(SearchScope, scope);
        QFETCH(bool, nothing);
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        auto search = model(stores);
        search->setQuery(QStringLiteral("Tatort"));
        awaitTask(search->search());
        QCOMPARE(search->results().movies.size(), 1);

        // Attached after the search, so the signals of the search itself are not counted.
        QSignalSpy results(search.get(), &SearchModel::resultsChanged);
        search->setScope(scope);
        QCOMPARE(search->isNothingFound(), nothing);
        // Switching the scope neither searches nor changes what was found.
        QCOMPARE(stores.catalog->searches, 1);
        QCOMPARE(results.count(), 0);
        // Uses the scope's numeric value as an index, so the order of allCases() has to follow the
        // enum values.
        QCOMPARE(search->scope().title(), SearchScope::allCases().at(int(scope.value())).title());
    }

    void scopesHaveRawValuesAndTitles()
    {
        QStringList raw;
        QStringList titles;
        for (SearchScope scope : SearchScope::allCases()) {
            raw.append(scope.rawValue());
            titles.append(scope.title());
            // Goes from scope to raw value and back, so no two scopes may share a raw value.
            QCOMPARE(SearchScope::fromRawValue(scope.rawValue()), std::optional(scope));
        }
        QCOMPARE(raw,
            (QStringList { QStringLiteral("all"), QStringLiteral("live"), QStringLiteral("movies"),
                QStringLiteral("series"), QStringLiteral("programmes") }));
        QCOMPARE(titles,
            (QStringList { QStringLiteral("Alles"), QStringLiteral("Live TV"), QStringLiteral("Filme"),
                QStringLiteral("Serien"), QStringLiteral("Sendungen") }));
        // Raw values are matched with their exact case; anything else gives no scope instead of a
        // default.
        QCOMPARE(SearchScope::fromRawValue(u"Movies"), std::nullopt);
    }

    void locksApplyWhenShown()
    {
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        // Locking News takes away the programme on c1, since a programme follows the group of its
        // channel. Locking Krimi takes away "Tatort Zürich". The channel c4 is in Sport and stays.
        m_locked = { QStringLiteral("live:News"), QStringLiteral("movie:Krimi") };
        auto search = model(stores);
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());
        const SearchModel::Results &results = search->results();
        QCOMPARE(results.channels.size(), 1);
        QCOMPARE(results.movies.size(), 1);
        QCOMPARE(results.movies.first().groupName, QStringLiteral("Drama"));
        QCOMPARE(results.programmes.size(), 1);
        QCOMPARE(results.programmes.first().channel.groupName, QStringLiteral("Kinder"));
        // What a lock holds back is not reported as a failure.
        QCOMPARE(search->errorMessage(), QString());

        // Lifting the locks shows what was found without a new search; a lock set afterwards
        // removes it again.
        QSignalSpy shown(search.get(), &SearchModel::shownChanged);
        m_locked.clear();
        search->locksChanged();
        QCOMPARE(search->results().movies.size(), 2);
        QCOMPARE(search->results().programmes.size(), 2);
        QCOMPARE(search->movieList()->rowCount(), 2);
        // Replaces the whole set, so News and Krimi stay open while the only series hit and the
        // only channel hit are now locked.
        m_locked = { QStringLiteral("series:Doku"), QStringLiteral("live:Sport") };
        search->locksChanged();
        QCOMPARE(search->results().series.size(), 0);
        QCOMPARE(search->results().channels.size(), 0);
        // One signal for each of the two locksChanged() calls, and the counter below stays at the
        // one search made before them.
        QCOMPARE(shown.count(), 2);
        QCOMPARE(stores.catalog->searches, 1);

        // Everything of the scope locked is nothing found.
        search->setScope(SearchScope::live);
        // The programmes on c1 and c2 are still there, but the live scope looks at channels only.
        QVERIFY(search->isNothingFound());
    }

    void followsTheParentalControl()
    {
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        SettingsModel settings(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        auto pins = std::make_shared<FakePINStore>();
        pins->setPIN(QStringLiteral("1234"));
        // The settings, the control and the model are declared in this order because they hold
        // pointers to the earlier ones and are destroyed in reverse.
        ParentalControl parental(kProfileID, &settings, pins, m_clock);
        parental.setLocked(true, GroupArea::movie, QStringLiteral("Krimi"));
        // Takes the ParentalControl itself instead of a lock function. The test never calls
        // locksChanged() here, so the model has to react to the control on its own.
        SearchModel search(
            profile(), stores.catalog, stores.vod, stores.epg, m_clock, [] { return 0.0; }, &parental, std::nullopt);
        search.setQuery(QStringLiteral("Zürich"));
        awaitTask(search.search());
        QCOMPARE(search.results().movies.size(), 1);

        // The unlock window shows the locked titles, its end hides them again, without a search.
        QVERIFY(parental.unlock(QStringLiteral("1234")));
        QCOMPARE(search.results().movies.size(), 2);
        parental.lockNow();
        QCOMPARE(search.results().movies.size(), 1);
        // A lock added while the control is closed takes effect at once, on results that were
        // already loaded.
        parental.setLocked(true, GroupArea::series, QStringLiteral("Doku"));
        QVERIFY(search.results().series.isEmpty());
        QCOMPARE(stores.catalog->searches, 1);
    }

    void hiddenEntriesAreNotShown()
    {
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        // Declared before the model, which keeps a pointer to it and must be destroyed first.
        OrganizationModel organization(profile(), std::make_shared<FakeOrganizationRepository>(), stores.catalog);
        auto search = model(stores.catalog, stores.vod, stores.epg, 0, std::nullopt, &organization);
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());
        QCOMPARE(search->shown().programmes.size(), 2);

        // The channel at index 1 is c2, so its programme goes and the one on c1 remains. Hiding
        // Drama removes "Zürich Nacht" and leaves "Tatort Zürich".
        awaitTask(organization.setChannelHidden(true, channels().at(1)));
        awaitTask(organization.setGroupHidden(true, QStringLiteral("Drama"), GroupArea::movie));
        QCOMPARE(search->shown().programmes.size(), 1);
        QCOMPARE(search->shown().movies.size(), 1);
        QCOMPARE(search->programmeList()->rowCount(), 1);
        // Hidden is no lock: the model's results keep them.
        QCOMPARE(search->results().movies.size(), 2);

        // The only series found is in Doku, so hiding that group leaves the scope empty. The check
        // goes by what is shown, not by results(), which keeps hidden entries.
        search->setScope(SearchScope::series);
        awaitTask(organization.setGroupHidden(true, QStringLiteral("Doku"), GroupArea::series));
        QVERIFY(search->isNothingFound());
    }

    void newerSearchesSupersedeOlderOnes()
    {
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        stores.catalog->gate = m_clock.get();
        // The first search started waits 10 seconds and the second waits 1, so the older one
        // answers last.
        stores.catalog->delays = { 10, 1 };
        auto search = model(stores);
        search->setQuery(QStringLiteral("Sport"));
        StartedTask<void> slow(search->search());
        QCOMPARE(search->state(), SearchModel::State::searching);
        search->setQuery(QStringLiteral("KiKA"));
        StartedTask<void> fast(search->search());
        // Reaches the end of the second search's wait only; the first is still 9 seconds from its
        // answer.
        m_clock->advance(1);
        fast.result();
        QCOMPARE(search->results().channels.first().id, QStringLiteral("c2"));
        // The clock is now at 11 seconds, so the older search has its answer as well. "Sport"
        // would give c4, so c2 staying first shows that the late answer was dropped.
        m_clock->advance(10);
        slow.result();
        QCOMPARE(search->results().channels.first().id, QStringLiteral("c2"));

        // A cancelled search writes nothing, not even its state.
        stores.catalog->delays = { 5 };
        search->setQuery(QStringLiteral("Sport"));
        StartedTask<void> cancelled(search->search());
        search->cancelSearch();
        m_clock->advance(5);
        cancelled.result();
        QCOMPARE(search->results().channels.first().id, QStringLiteral("c2"));
        // The state was set to searching when the search began, and cancelling does not put it
        // back. A caller that cancels cannot rely on the state to tell that nothing is running any
        // more.
        QCOMPARE(search->state(), SearchModel::State::searching);
    }

    void recentQueriesPersistPerProfile()
    {
        const UserDefaults history = UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults.ini")));
        Stores stores;
        auto search = model(stores.catalog, stores.vod, stores.epg, 0, history);
        QVERIFY(search->recentQueries().isEmpty());
        QSignalSpy changed(search.get(), &SearchModel::recentQueriesChanged);

        // One letter after trimming: too short to search and therefore not remembered, and no
        // change is signalled.
        search->setQuery(QStringLiteral("x "));
        search->rememberQuery();
        QCOMPARE(changed.count(), 0);
        // The same query but for blanks and case, so it takes one place in the list, with the
        // latest spelling.
        for (const QString &query : { QStringLiteral(" Tatort "), QStringLiteral("tatort") }) {
            search->setQuery(query);
            search->rememberQuery();
        }
        QCOMPARE(search->recentQueries(), QStringList { QStringLiteral("tatort") });
        // Eight new queries on top of "tatort" make nine; the list holds eight with the newest
        // first, so the oldest drops out. The comma shows that a query containing one is read back
        // whole by the second model below.
        for (int i = 1; i <= 8; ++i) {
            search->setQuery(QStringLiteral("Suche, %1").arg(i));
            search->rememberQuery();
        }
        QCOMPARE(search->recentQueries().size(), 8);
        QCOMPARE(search->recentQueries().first(), QStringLiteral("Suche, 8"));
        QVERIFY(!search->recentQueries().contains(QStringLiteral("tatort")));

        // Another model of the same profile reads them back; one of another profile has none.
        auto again = model(stores.catalog, stores.vod, stores.epg, 0, history);
        QCOMPARE(again->recentQueries(), search->recentQueries());
        // Spells out the stored key: the profile id in capitals without braces. Another spelling
        // would leave lists already saved under this key unread.
        QVERIFY(history.open()->contains(QStringLiteral("search.recent.6F1C2B7A-93D4-4E21-8A55-0C3E9B7D1F42")));

        search->clearRecentQueries();
        QVERIFY(search->recentQueries().isEmpty());
        // Clearing removes the key itself instead of storing an empty list.
        QVERIFY(!history.open()->contains(SearchModel::recentQueriesKey(kProfileID)));
        QVERIFY(model(stores.catalog, stores.vod, stores.epg, 0, history)->recentQueries().isEmpty());

        // Removing the profile takes its queries along.
        search->setQuery(QStringLiteral("Krimi"));
        search->rememberQuery();
        // Needs no model, only the store and the id. The result is read through a new model
        // because that one has to load its list from the store.
        SearchModel::removeRecentQueries(history, kProfileID);
        QVERIFY(model(stores.catalog, stores.vod, stores.epg, 0, history)->recentQueries().isEmpty());
    }

    void resultListsAreSoundModels()
    {
        Stores stores;
        fill(*stores.catalog, *stores.vod, *stores.epg);
        auto search = model(stores);
        // Attached while the list is still empty, so it watches the rows being added by the first
        // search and removed by the last one. Breaking the model rules then fails the test.
        QAbstractItemModelTester tester(
            search->programmeList(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        search->setQuery(QStringLiteral("Zürich"));
        awaitTask(search->search());
        QCOMPARE(search->programmeList()->rowCount(), 2);
        const QModelIndex row = search->programmeList()->index(0);
        // The first row is the KiKA programme, which started 600 seconds before now.
        QCOMPARE(row.data(SearchResultList::StartRole).toDouble(), m_clock->now().secondsSince1970 - 600);
        QCOMPARE(row.data(SearchResultList::TitleRole).toString(), QStringLiteral("Zürich für Kinder"));
        // An empty query is too short to search, so search() only clears what the earlier one
        // left.
        search->setQuery(QString());
        awaitTask(search->search());
        QCOMPARE(search->programmeList()->rowCount(), 0);
    }
};

// The class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included below, after the class; without it the program does not link.
QTEST_MAIN(SearchModelTest)
#include "SearchModelTest.moc"
