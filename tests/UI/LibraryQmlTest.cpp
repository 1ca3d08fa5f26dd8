/*
 * Checks that the library models work from QML, using small inline pages that a real engine
 * compiles and that take a model as a required property. Bindings and repeaters copy model state
 * into page properties, which the test reads; commands go the other way, through page functions
 * called with invokeMethod. Results that may come later are polled. Store, credentials, provider
 * and clock are fakes that init() rebuilds and the test shares with the model, so a test can
 * change them midway. Recorded messages must be empty at the end, so a QML warning fails the test.
 */
#include "Core/Runtime/LiveTVError.h"
#include "UI/Library/SeriesDetailModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODProvider.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// Ties the fakes together: credentials and items are saved under this id, and the profile given to
// the model carries it.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5b1e2c3d-7a8f-4e90-b1c2-d3e4f5a6b7c8}"));

// Remembers what the series page asked of the player and keeps the watched marks in memory.
class MemoryPlayer : public VODPlayerControl
{
public:
    // Target keys in the order of the calls, such as "episode-11".
    QStringList played;
    QHash<QString, WatchProgress> progress;

    QCoro::Task<> play(PlaybackTarget target) override
    {
        // Nothing is awaited here, so the key is recorded by the time the call returns.
        played.append(target.key());
        co_return;
    }

    // Ignores the requested targets and hands back every mark, so the caller has to pick its own
    // by key.
    QCoro::Task<QHash<QString, WatchProgress>> fetchProgress(QList<PlaybackTarget>) override { co_return progress; }

    QCoro::Task<> setWatched(bool watched, PlaybackTarget target) override
    {
        WatchProgress entry;
        entry.target = target;
        entry.watched = watched;
        // Insert replaces the entry for the key, so repeated toggles leave one mark. Unwatching
        // stores a false mark and does not remove the entry.
        progress.insert(target.key(), entry);
        co_return;
    }
};

// The season is fixed at 1, so the result belongs only in a season with that number.
Episode episode(qint64 id, qint64 number)
{
    Episode e;
    e.id = id;
    e.seasonNumber = 1;
    e.episodeNumber = number;
    e.title = QStringLiteral("Folge %1").arg(number);
    e.containerExtension = QStringLiteral("mp4");
    return e;
}

// Gives null if the page does not compile or cannot be created, with the reason logged, so callers
// check the result first. The engine and the model must outlive the returned page.
std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml, QObject *model)
{
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    // The model is set during creation because the pages declare it as required; setting it
    // afterwards would be too late and creation would fail.
    std::unique_ptr<QObject> object(
        component.createWithInitialProperties({ { QStringLiteral("model"), QVariant::fromValue(model) } }));
    if (!object)
        qWarning().noquote() << component.errorString();
    return object;
}

}

class LibraryQmlTest : public QObject
{
    Q_OBJECT

    std::shared_ptr<ManualClock> m_clock;
    std::shared_ptr<FakeVODRepository> m_store;
    std::shared_ptr<FakeCredentialStore> m_credentials;
    std::shared_ptr<FakeVODProvider> m_provider;

    std::unique_ptr<VODCatalogModel> catalog(VODKind kind)
    {
        Profile profile;
        profile.id = kProfileID;
        // The provider callback ignores the credentials it is given and reads m_provider when
        // called. It captures this, so the model must not outlive the test object.
        return std::make_unique<VODCatalogModel>(
            kind, profile, m_store, m_credentials,
            [this](XtreamCredentials) -> std::shared_ptr<VODProviding> { return m_provider; }, [] { return false; },
            m_clock, nullptr);
    }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<ManualClock>(Instant(1'700'000'000));
        m_store = std::make_shared<FakeVODRepository>(m_clock);
        m_credentials = std::make_shared<FakeCredentialStore>();
        // Saved anew for each test, so the test that deletes them does not affect the other.
        m_credentials->saveCredentials(portal(), kProfileID);
        m_provider = std::make_shared<FakeVODProvider>();
    }

    void theLibraryBrowserReadsGroupsAndPostersAndSeesAFailedRefresh()
    {
        // Two items in Krimi and one in Drama, stored before the model is asked to load. The
        // provider is given no movies in this test.
        awaitTask(m_store->importItems(kProfileID, VODKind::movie,
            FakeStreams::of(QList<VODItem> { vodItem(VODKind::movie, 1, QStringLiteral("Krimi")),
                vodItem(VODKind::movie, 2, QStringLiteral("Krimi")),
                vodItem(VODKind::movie, 3, QStringLiteral("Drama")) })));
        // Declared before the engine and the page, so it is destroyed after the bindings that read
        // it.
        std::unique_ptr<VODCatalogModel> movies = catalog(VODKind::movie);
        // Recording starts before the engine exists, so that messages from compiling and creating
        // the page are caught as well.
        QtMessageRecorder warnings;
        QQmlEngine engine;
        // Each repeater appends the text of a row when its delegate is added. These lists only
        // grow, so a row added twice would appear twice. Assigning a new array with concat is what
        // signals the change; pushing into the old one would not.
        std::unique_ptr<QObject> page = create(engine,
            "import QtQuick\n"
            "import Ondivo.Library\n"
            "import Ondivo.Shared\n"
            "Item {\n"
            "    id: root\n"
            "    required property VODCatalogModel model\n"
            "    property bool ready: model.phase === LoadPhase.Ready\n"
            "    property bool isMovies: model.kind === VODKind.Movie\n"
            "    property string error: model.errorMessage\n"
            "    property bool refreshing: model.isRefreshing\n"
            "    property var groups: []\n"
            "    property var posters: []\n"
            "    Repeater {\n"
            "        model: root.model.groupList\n"
            "        onItemAdded: (index, item) => root.groups = root.groups.concat([item.title + ' ' + item.count])\n"
            "        delegate: Item { required property string title; required property int count }\n"
            "    }\n"
            "    Repeater {\n"
            "        model: root.model.itemList\n"
            "        onItemAdded: (index, item) => root.posters = root.posters.concat([item.rowID])\n"
            "        delegate: Item { required property string rowID }\n"
            "    }\n"
            "    function load() { model.startLoad() }\n"
            "    function show(group) { model.loadItems(group) }\n"
            "    function refresh() { model.startRefresh() }\n"
            "    function dismiss() { model.clearError() }\n"
            "}\n",
            movies.get());
        QVERIFY(page);
        // Creating the page must not start the load; that is left to startLoad().
        QVERIFY(!page->property("ready").toBool());
        QVERIFY(page->property("isMovies").toBool());

        QMetaObject::invokeMethod(page.get(), "load");
        QTRY_VERIFY(page->property("ready").toBool());
        // Krimi comes first, so the groups are not in alphabetical order, and the counts match the
        // three imported items.
        QCOMPARE(page->property("groups").toStringList(), (QStringList { "Krimi 2", "Drama 1" }));

        // Parameters without a type in a QML function are QVariant to the meta-object system, so
        // the argument has to be passed as one for the call to match.
        QMetaObject::invokeMethod(page.get(), "show", Q_ARG(QVariant, QStringLiteral("Krimi")));
        // A row ID joins the kind and the source ID. Item 3 belongs to Drama and stays out.
        QTRY_COMPARE(page->property("posters").toStringList(), (QStringList { "movie-1", "movie-2" }));
        QCOMPARE(movies->shownItem(QStringLiteral("movie-2"))->sourceID, 2);

        // Taking the credentials away after the load makes the refresh fail while the stored
        // library is still there.
        m_credentials->deleteCredentials(kProfileID);
        QMetaObject::invokeMethod(page.get(), "refresh");
        QTRY_COMPARE(page->property("error").toString(), LiveTVError::missingCredentials().userMessage());
        QVERIFY(!page->property("refreshing").toBool());
        // A failed refresh leaves the loaded library usable: the error stands beside the Ready
        // phase and does not replace it.
        QVERIFY(page->property("ready").toBool());
        QMetaObject::invokeMethod(page.get(), "dismiss");
        QCOMPARE(page->property("error").toString(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theSeriesPageListsEpisodesAndActsOnThemByID()
    {
        Season first;
        first.number = 1;
        // IDs 11 and 12 differ from episode numbers 1 and 2, so mixing up the two would show in
        // the checks below.
        first.episodes = { episode(11, 1), episode(12, 2) };
        SeriesDetail detail;
        detail.plot = QStringLiteral("Ein Arzt in den Bergen.");
        detail.seasons = { first };
        // The key 7 is the source ID of the series item below, under which the model finds its
        // detail.
        m_provider->seriesDetails.insert(7, detail);
        std::unique_ptr<VODCatalogModel> series = catalog(VODKind::series);
        auto player = std::make_shared<MemoryPlayer>();
        // The catalog is passed as a plain pointer, so series has to outlive this model. The
        // player is shared, which lets the test read its records later.
        SeriesDetailModel model(
            vodItem(VODKind::series, 7, QStringLiteral("Heimat"), std::nullopt, QStringLiteral("Bergdoktor")),
            series.get(), player);
        QtMessageRecorder warnings;
        QQmlEngine engine;
        std::unique_ptr<QObject> page = create(engine,
            "import QtQuick\n"
            "import Ondivo.Library\n"
            "import Ondivo.Shared\n"
            "Item {\n"
            "    id: root\n"
            "    required property SeriesDetailModel model\n"
            "    property bool ready: model.phase === LoadPhase.Ready\n"
            "    property string title: model.title\n"
            "    property string plot: model.plot ?? ''\n"
            "    property bool hasYear: model.year !== undefined\n"
            "    property int season: model.selectedSeason\n"
            "    property string error: model.errorMessage\n"
            "    property var watched: []\n"
            "    Repeater {\n"
            "        id: rows\n"
            "        model: root.model.episodeList\n"
            "        delegate: Item {\n"
            "            required property string rowID\n"
            "            required property int episodeNumber\n"
            "            required property bool watched\n"
            "        }\n"
            "    }\n"
            "    function rowWatched() {\n"
            "        let marks = []\n"
            "        for (let i = 0; i < rows.count; ++i)\n"
            "            marks.push(rows.itemAt(i).rowID + (rows.itemAt(i).watched ? ' gesehen' : ''))\n"
            "        return marks\n"
            "    }\n"
            "    function load() { model.startLoad() }\n"
            "    function toggle(id) { model.startToggleWatched(id) }\n"
            "    function play(id) { model.startPlayEpisode(id) }\n"
            "    function dismiss() { model.clearError() }\n"
            "}\n",
            &model);
        QVERIFY(page);
        // The title is there before any load: it comes from the item, as the detail was given only
        // a plot and seasons.
        QCOMPARE(page->property("title").toString(), QStringLiteral("Bergdoktor"));

        QMetaObject::invokeMethod(page.get(), "load");
        QTRY_VERIFY(page->property("ready").toBool());
        QCOMPARE(page->property("plot").toString(), QStringLiteral("Ein Arzt in den Bergen."));
        // A missing year reaches QML as undefined, so a page can tell it from a number.
        QVERIFY(!page->property("hasYear").toBool());
        // The test never picks a season; the model has selected the first one after loading.
        QCOMPARE(page->property("season").toInt(), 1);

        QMetaObject::invokeMethod(page.get(), "toggle", Q_ARG(QVariant, QStringLiteral("12")));
        // Asks the page again on each call, so the polling below sees the current state of the
        // delegates and not a copy from before the toggle.
        const auto marks = [&] {
            QVariant shown;
            QMetaObject::invokeMethod(page.get(), "rowWatched", Q_RETURN_ARG(QVariant, shown));
            return shown.toStringList();
        };
        // Toggling by ID "12" marks the second row only. The mark goes through the player and
        // comes back to the delegate as its watched role.
        QTRY_COMPARE(marks(), (QStringList { "11", "12 gesehen" }));
        QMetaObject::invokeMethod(page.get(), "play", Q_ARG(QVariant, QStringLiteral("11")));
        QTRY_COMPARE(player->played, QStringList { QStringLiteral("episode-11") });

        // An episode that the page no longer lists shows the general failure.
        QMetaObject::invokeMethod(page.get(), "play", Q_ARG(QVariant, QStringLiteral("99")));
        // Read without polling: an unknown ID is turned down before the call returns.
        QCOMPARE(page->property("error").toString(), AppError::genericMessage());
        QMetaObject::invokeMethod(page.get(), "dismiss");
        QCOMPARE(page->property("error").toString(), QString());
        // Still only episode 11, so the unknown ID never reached the player.
        QCOMPARE(player->played.size(), 1);
        QCOMPARE(warnings.messages(), QStringList());
    }
};

// The generated moc file is included after this because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(LibraryQmlTest)
#include "LibraryQmlTest.moc"
