/*
 * Drives the search page in a loaded QML scene: the tests type, press keys and click, then check
 * both the model's state and the named items on screen. Before each test, init() fills the stores,
 * builds a session through the factory and starts it. A test then calls show(), and all but the
 * first go on with searchFor(), which moves the manual clock past the typing pause and waits for
 * the search to end. The session's clock moves only when a test advances it, while results still
 * arrive through the event loop, so the tests wait for them with waitFor.
 */
#include "Data/Library/PersistedVODRepository.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "TV/Composition/SessionFactory.h"
#include "UI/App/ProfileSession.h"
#include "UI/Live/ChannelRowModel.h"
#include "UI/Search/SearchModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeProgressRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/OfflineHTTPClient.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The search tab over a profile session as the composition root builds it: the library in a real
// store in a temporary folder, channels and guide in fakes that can be made to fail, on the
// manual clock.

using namespace RecordBuilders;

namespace {

// init() puts this PIN in the store, and the tests with locked groups unlock with it.
const QString kPIN = QStringLiteral("2468");

// QQuickItem::isVisible() takes hidden parents into account, so an item inside a hidden section
// counts as not shown. An item that does not exist gives false too. A negated check therefore also
// holds for a name the page does not have: keep the names here in step with the QML.
bool shown(ScreenScene &scene, const QString &name)
{
    const QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

}

class SearchScreenTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    // Counted up by each init(). The folder lives as long as the test object, so the number keeps
    // one test's files apart from the next one's: VOD1 with defaults1.ini, then VOD2 with
    // defaults2.ini.
    int m_storeCount = 0;
    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<PersistedVODRepository> m_vod;
    std::shared_ptr<FakeCatalogRepository> m_catalog;
    std::shared_ptr<FakeEPGRepository> m_epg;
    std::shared_ptr<FakePINStore> m_pins;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<SessionFactory> m_factory;
    std::unique_ptr<ProfileSession> m_session;
    std::unique_ptr<ViewClock> m_now;
    Profile m_profile;

    SearchModel *search() const { return m_session->search(); }

    // The values the page is loaded with, by property name. The map holds plain pointers into the
    // session and the view clock, so it can be used only while both are alive. The zone is fixed
    // to UTC, which keeps the machine's own zone out of the page.
    QVariantMap page()
    {
        // Taking each model as a QObject pointer stores them all in the variant under that one
        // type, whatever their class.
        const auto object = [](QObject *value) { return QVariant::fromValue(value); };
        return { { QStringLiteral("model"), object(m_session->search()) },
            { QStringLiteral("live"), object(m_session->live()) },
            { QStringLiteral("movies"), object(m_session->movies()) },
            { QStringLiteral("series"), object(m_session->series()) },
            { QStringLiteral("player"), object(m_session->vodPlayer()) },
            { QStringLiteral("parental"), object(m_session->parental()) },
            { QStringLiteral("organization"), object(m_session->organization()) },
            { QStringLiteral("now"), object(m_now.get()) },
            { QStringLiteral("zone"), QVariant::fromValue(QTimeZone::utc()) } };
    }

    // A load that fails does not end the test here. The scene's errors are printed as a warning,
    // so they stand in the log ahead of the check that fails later.
    void show(ScreenScene &scene)
    {
        if (!scene.load(QStringLiteral("Ondivo.Search"), QStringLiteral("SearchView"), page()))
            qWarning().noquote() << scene.errors();
    }

    // Types into the search field, then lets the pause run out.
    void searchFor(ScreenScene &scene, const QString &text)
    {
        // The field needs the focus first, because typed keys go to the item that has it.
        scene.find(QStringLiteral("searchField"))->forceActiveFocus(Qt::TabFocusReason);
        scene.type(text);
        m_clock->advance(SearchModel::searchPause);
        // A QVERIFY that fails inside a helper returns from the helper only: Qt Test records the
        // failure and the calling test runs on.
        QVERIFY(ScreenScene::waitFor([&] { return search()->state() == SearchModel::State::done; }));
    }

private Q_SLOTS:
    // Qt Test calls this before every test function. The order matters: the stores are filled
    // first, then handed to the session, and only then is the session started.
    void init()
    {
        QVERIFY(m_folder.isValid());
        // A fixed start in seconds. The guide entry below and the programme's item name in the
        // first test are reckoned from it.
        m_clock = std::make_shared<ManualClock>(Instant(1'735'732'800));
        m_profile = Profile { QUuid::createUuid(), QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
        StoreConfiguration vod;
        vod.name = QStringLiteral("VOD%1").arg(++m_storeCount);
        vod.folder = m_folder.path();
        m_vod = std::make_shared<PersistedVODRepository>(PersistedVODRepository::open(vod, m_clock));
        m_catalog = std::make_shared<FakeCatalogRepository>(m_clock);
        m_epg = std::make_shared<FakeEPGRepository>(m_clock);
        m_pins = std::make_shared<FakePINStore>();
        m_pins->setPIN(kPIN);
        m_settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), m_clock, 0.4);
        m_settings->setAutoRefresh(false);

        Channel zurich = channel(QStringLiteral("tele-zueri"), QStringLiteral("Zürich"), 1, QStringLiteral("tz"),
            QStringLiteral("Tele Züri"));
        Channel crime = channel(
            QStringLiteral("krimi-tv"), QStringLiteral("Krimi"), 2, QStringLiteral("kt"), QStringLiteral("Krimi TV"));
        // Its name matches "krimi" but its group does not, so a search finds it as a channel while
        // the page of the group Krimi must leave it out.
        Channel adult = channel(
            QStringLiteral("nacht"), QStringLiteral("Nacht"), 3, QStringLiteral("na"), QStringLiteral("Krimi Nacht"));
        awaitTask(m_catalog->importChannels(m_profile.id, FakeStreams::of(QList<Channel> { zurich, crime, adult })));
        // The only programme, filed under Krimi TV's guide id "kt". It began 600 s ago and runs
        // for another 1800 s, so Krimi TV has something on air and Tele Züri has nothing.
        awaitTask(m_epg->importProgrammes(m_profile.id,
            FakeStreams::of(QList<EPGProgramme> { programme(QStringLiteral("kt"), m_clock->now().addingSeconds(-600),
                m_clock->now().addingSeconds(1800), QStringLiteral("Krimi am Abend")) })));
        VODItem movie
            = vodItem(VODKind::movie, 1, QStringLiteral("Spielfilm"), std::nullopt, QStringLiteral("Krimi Classics"));
        // Year and rating make up the poster's subtitle that the first test compares.
        movie.year = QStringLiteral("2019");
        movie.rating = 7.5;
        awaitTask(m_vod->importItems(m_profile.id, VODKind::movie, FakeStreams::of(QList<VODItem> { movie })));
        awaitTask(m_vod->importItems(m_profile.id, VODKind::series,
            FakeStreams::of(QList<VODItem> {
                vodItem(VODKind::series, 2, QStringLiteral("Serien"), std::nullopt, QStringLiteral("Krimiserie")) })));

        // The catalog and guide fakes stay within reach as members, so a test can make them fail
        // while the session is using them.
        SessionDependencies dependencies;
        dependencies.vod = m_vod;
        dependencies.credentials = std::make_shared<FakeCredentialStore>();
        dependencies.credentials->saveCredentials(portal(), m_profile.id);
        dependencies.settings = m_settings.get();
        dependencies.pinStore = m_pins;
        dependencies.catalog = m_catalog;
        dependencies.profiles = std::make_shared<FakeProfileRepository>();
        dependencies.epg = m_epg;
        dependencies.progress = std::make_shared<FakeProgressRepository>(m_clock);
        dependencies.organization = std::make_shared<FakeOrganizationRepository>();
        dependencies.sync = std::make_shared<FakeSyncMonitor>();
        dependencies.clock = m_clock;
        // Both engines inside the hybrid one are fakes on the test's clock. The lambda shares
        // ownership of that clock, so it can be called long after init() has returned.
        dependencies.makeEngine = [clock = m_clock] {
            return std::make_shared<HybridPlaybackEngine>(
                std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
        };
        dependencies.makeShelf = []() -> std::shared_ptr<TopShelfPublishing> { return nullptr; };
        dependencies.makeHTTPClient = [] { return std::make_shared<OfflineHTTPClient>(); };
        dependencies.defaults
            = UserDefaults::inFile(m_folder.filePath(QStringLiteral("defaults%1.ini").arg(m_storeCount)));
        m_factory = std::make_unique<SessionFactory>(std::move(dependencies));
        m_session = m_factory->makeSession(m_profile);
        awaitTask(m_session->start());
        // Three channels in three groups. Waiting for all of them lets every test begin with the
        // live model filled.
        QVERIFY(ScreenScene::waitFor([&] { return m_session->live()->groups().size() == 3; }));
        m_now = std::make_unique<ViewClock>(m_clock);
    }

    // Runs after every test, also after one that failed. The settings go last because the
    // session's dependencies point at them without owning them. Were the session left alive, the
    // next init() would replace the settings while it still pointed at the old ones.
    void cleanup()
    {
        m_now.reset();
        m_session.reset();
        m_factory.reset();
        m_settings.reset();
    }

    void typingRunsOneSearchOnceTheQueryRests()
    {
        ScreenScene scene;
        show(scene);
        // With nothing typed, the intro is still there once the pause is over. The spy is made
        // after this, so it counts only what the typing causes.
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(shown(scene, QStringLiteral("introText")));
        QSignalSpy states(search(), &SearchModel::stateChanged);

        scene.find(QStringLiteral("searchField"))->forceActiveFocus(Qt::TabFocusReason);
        scene.type(QStringLiteral("kri"));
        m_clock->advance(0.2);
        scene.type(QStringLiteral("mi"));
        m_clock->advance(0.2);
        // By now 0.4 s have passed since "kri" but only 0.2 s since "mi". Were the pause counted
        // from the first keys, the search would have begun already; still being idle shows that
        // "mi" restarted it. The next 0.1 s makes it 0.3 s of rest, and that is enough.
        QCOMPARE(search()->state(), SearchModel::State::idle);
        m_clock->advance(0.1);
        QVERIFY(ScreenScene::waitFor([&] { return search()->state() == SearchModel::State::done; }));
        // Two changes make one search: out of idle when it begins, and to done when it ends.
        QCOMPARE(states.count(), 2);

        // Every section of the scope "Alles", the programme on air with its badge.
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("programmes")); }));
        QVERIFY(shown(scene, QStringLiteral("channels")));
        QVERIFY(shown(scene, QStringLiteral("categories")));
        QVERIFY(shown(scene, QStringLiteral("movies")));
        QVERIFY(shown(scene, QStringLiteral("series")));
        QVERIFY(scene.find(QStringLiteral("channel-krimi-tv")));
        QCOMPARE(scene.find(QStringLiteral("moviePoster-movie-1"))->property("subtitle").toString(),
            QStringLiteral("2019 · ★ 7.5"));
        // The item's name ends in the programme's start. The clock has moved by less than a second
        // since init(), and the cast to qint64 drops that fraction, which leaves 1735732800 - 600
        // = 1735732200.
        QQuickItem *programme
            = scene.find(QStringLiteral("programme-krimi-tv-%1").arg(qint64(m_clock->now().secondsSince1970) - 600));
        QVERIFY(programme);
        QVERIFY(programme->property("isAiring").toBool());

        // The scope "Filme" shows the movies alone and searches nothing again.
        scene.find(QStringLiteral("scopes"))->forceActiveFocus(Qt::TabFocusReason);
        // Each press moves the choice by one, and the movies lie two places to the right of
        // "Alles".
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Right);
        QCOMPARE(search()->scope(), SearchScope(SearchScope::movies));
        QVERIFY(!shown(scene, QStringLiteral("channels")));
        QVERIFY(!shown(scene, QStringLiteral("categories")));
        QVERIFY(!shown(scene, QStringLiteral("programmes")));
        QVERIFY(shown(scene, QStringLiteral("movies")));
        // One second is well past the pause, so a search set off by the new scope would show in
        // the count.
        m_clock->advance(1);
        QCOMPARE(states.count(), 2);
    }

    void recentQueriesAreKeptAndChosenAgain()
    {
        ScreenScene scene;
        show(scene);
        searchFor(scene, QStringLiteral("Krimi"));
        // Return is what puts the query on the recent list.
        scene.press(Qt::Key_Return);
        QCOMPARE(search()->recentQueries(), QStringList { QStringLiteral("Krimi") });

        // Down to one letter: the recent queries at once.
        scene.type(QStringLiteral("\b\b\b\b"));
        // Four backspaces leave the "K" of "Krimi". The clock stands still here, so the list has
        // to appear without waiting for the pause.
        QVERIFY(shown(scene, QStringLiteral("recentQueries")));
        scene.click(scene.find(QStringLiteral("recent-Krimi")));
        QCOMPARE(search()->query(), QStringLiteral("Krimi"));
        // A chosen query must reach the field as well as the model, or the user would see a text
        // that is not the one searched for.
        QCOMPARE(scene.find(QStringLiteral("searchField"))->property("text").toString(), QStringLiteral("Krimi"));
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("movies")); }));

        search()->setQuery(QString());
        QVERIFY(shown(scene, QStringLiteral("recentQueries")));
        scene.click(scene.find(QStringLiteral("clearRecent")));
        QVERIFY(search()->recentQueries().isEmpty());
        // With an empty query and no recent ones left, the intro takes the place of the list.
        QVERIFY(shown(scene, QStringLiteral("introText")));
    }

    void aCategoryIsFoundWithoutCaseAndDiacritics()
    {
        ScreenScene scene;
        show(scene);
        searchFor(scene, QStringLiteral("zurich"));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categories")); }));
        QVERIFY(scene.find(QStringLiteral("category-Zürich")));
        QVERIFY(!shown(scene, QStringLiteral("nothingFound")));

        // A locked category asks for the PIN.
        QVERIFY(m_session->parental()->unlock(kPIN));
        // The group is marked while the PIN is unlocked, and lockNow() then ends that unlock.
        // Without it the click below would meet an open group and no prompt would come up.
        m_session->parental()->setLocked(true, GroupArea::live, QStringLiteral("Zürich"));
        m_session->parental()->lockNow();
        scene.click(scene.find(QStringLiteral("category-Zürich")));
        QVERIFY(m_session->parental()->isPromptingPIN());
        // The right PIN opens the group chosen, without choosing it again.
        QVERIFY(m_session->parental()->unlock(kPIN));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categoryPage")); }));
        QCOMPARE(scene.find(QStringLiteral("categoryPage"))->property("title").toString(), QStringLiteral("Zürich"));
    }

    void choosingACategoryOpensItsPage()
    {
        ScreenScene scene;
        show(scene);
        searchFor(scene, QStringLiteral("krimi"));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("category-Krimi")); }));
        scene.find(QStringLiteral("category-Krimi"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);

        // The live tab's page of the group, its channels read from the catalog.
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("categoryPage")); }));
        QQuickItem *categoryPage = scene.find(QStringLiteral("categoryPage"));
        QCOMPARE(categoryPage->property("title").toString(), QStringLiteral("Krimi"));
        // The row's channels arrive after the page does, hence the wait. Only krimi-tv may be
        // among them: Krimi Nacht matches the query too but belongs to another group.
        auto *channels = categoryPage->property("channels").value<ChannelRowModel *>();
        QVERIFY(
            ScreenScene::waitFor([&] { return channels->channelIDs() == QStringList { QStringLiteral("krimi-tv") }; }));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("tile-krimi-tv")); }));
        // The tile shows the programme its row fetched.
        QVERIFY(ScreenScene::waitFor([&] {
            return scene.find(QStringLiteral("tile-krimi-tv"))->property("programmeTitle").toString()
                == QStringLiteral("Krimi am Abend");
        }));
        // The page takes the place of the results. Opening a category also puts the query on the
        // recent list, just as Return in the field does, and keeps it as typed, in lower case.
        QVERIFY(!shown(scene, QStringLiteral("results")));
        QCOMPARE(search()->recentQueries(), QStringList { QStringLiteral("krimi") });

        // Its tile plays the channel; Escape goes back to the results.
        scene.find(QStringLiteral("tile-krimi-tv"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return m_session->live()->nowPlayingID() == QStringLiteral("krimi-tv"); }));
        scene.press(Qt::Key_Escape);
        // Uses find() and not shown(), because Escape must remove the page from the scene and not
        // merely hide it.
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("categoryPage")); }));
        QVERIFY(shown(scene, QStringLiteral("results")));
    }

    void aFoundChannelShowsItsProgrammeOnAirWithNoLiveRowLoaded()
    {
        // Nothing but the search page is made: no live row asks the guide for this channel.
        ScreenScene scene;
        show(scene);
        // Checked before the search, so that a programme seen later can only have been fetched
        // after this point.
        QVERIFY(m_session->live()->epg()->nowNextOf(QStringLiteral("krimi-tv")).isEmpty());
        searchFor(scene, QStringLiteral("krimi tv"));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("channel-krimi-tv")); }));
        QQuickItem *cell = scene.find(QStringLiteral("channel-krimi-tv"));
        // The cell comes first and its programme follows once the guide has answered, so they are
        // awaited one after the other.
        QVERIFY(ScreenScene::waitFor([&] { return cell->property("hasProgramme").toBool(); }));
        QCOMPARE(cell->property("programmeTitle").toString(), QStringLiteral("Krimi am Abend"));
        // A channel without a programme in the guide shows none.
        search()->setQuery(QStringLiteral("tele"));
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("channel-tele-zueri")); }));
        QVERIFY(!scene.find(QStringLiteral("channel-tele-zueri"))->property("hasProgramme").toBool());
    }

    // Takes one scene through three outcomes: nothing found while the stores work, results while
    // the catalog fails, and nothing found while catalog and guide both fail.
    void nothingFoundAndTheWarningWhenStoresFail()
    {
        ScreenScene scene;
        show(scene);
        searchFor(scene, QStringLiteral("Quiz"));
        QVERIFY(shown(scene, QStringLiteral("nothingFound")));

        // One area fails: the warning above what the others found.
        m_catalog->failWith(std::make_exception_ptr(FakeError()));
        search()->setQuery(QStringLiteral("Krimi"));
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("movies")); }));
        QVERIFY(shown(scene, QStringLiteral("warning")));
        QVERIFY(!shown(scene, QStringLiteral("channels")));

        // Every area fails: the warning, not "nothing found".
        m_epg->failWith(std::make_exception_ptr(FakeError()));
        // The library still answers but holds nothing for "Quiz", so the result is as empty as in
        // the first step. The difference is that stores have failed: something may exist that
        // could not be read, and the page must not claim otherwise.
        search()->setQuery(QStringLiteral("Quiz"));
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(ScreenScene::waitFor([&] { return search()->state() == SearchModel::State::done; }));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("warning")); }));
        QVERIFY(!shown(scene, QStringLiteral("nothingFound")));
    }

    // A search leaves out channels of locked groups, so their matches can appear only if the same
    // query runs again after the unlock.
    void anUnlockSearchesAgainAndShowsTheLockedGroup()
    {
        QVERIFY(m_session->parental()->unlock(kPIN));
        m_session->parental()->setLocked(true, GroupArea::live, QStringLiteral("Nacht"));
        m_session->parental()->lockNow();
        ScreenScene scene;
        show(scene);
        searchFor(scene, QStringLiteral("Krimi"));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("channels")); }));
        // Krimi Nacht matches by name, and only the lock keeps it out. The section is awaited
        // first because the item would be missing anyway before the results arrive.
        QVERIFY(!scene.find(QStringLiteral("channel-nacht")));
        QSignalSpy states(search(), &SearchModel::stateChanged);

        QVERIFY(m_session->parental()->unlock(kPIN));
        // The unlock does not search at once: this is still the done of the first search, and the
        // next one begins when the pause runs out. Waiting for done could end too early, so the
        // test waits for two more state changes instead.
        QCOMPARE(search()->state(), SearchModel::State::done);
        m_clock->advance(SearchModel::searchPause);
        QVERIFY(ScreenScene::waitFor([&] { return states.count() >= 2; }));
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("channel-nacht")); }));
    }
};

QTEST_MAIN(SearchScreenTest)
#include "SearchScreenTest.moc"
