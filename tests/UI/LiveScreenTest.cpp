/*
 * Runs the QML view of the live tab over its models and temporary stores, with fakes for portal,
 * player, credentials and PIN, and checks what a user sees and sets off: modes, keyboard focus,
 * channel rows, the guide, locks, drag order and alerts. LiveFixture builds the models and hands
 * them to ScreenScene as the view's properties; tests act by key, click or model call and find
 * items by objectName. Store reads and imports end later, so their results are awaited with QTRY,
 * while a plain comparison marks what must hold at once. The models' clock is a ManualClock that
 * tests advance themselves.
 */
#include "Core/Runtime/LiveTVError.h"
#include "Core/Runtime/Text.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Store/StoreConfiguration.h"
#include "Network/Guide/XMLTVError.h"
#include "UI/Guide/GuideViewModel.h"
#include "UI/Live/CategoryTileText.h"
#include "UI/Live/ChannelRowModel.h"
#include "UI/Live/LiveChannelRows.h"
#include "UI/Live/LiveTVGuideSource.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Live/PlaylistStatusText.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/UserDataStores.h"
#include "tests/support/screens/ScreenScene.h"

#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <utility>

using namespace RecordBuilders;

namespace {

const QUuid kProfileID = QUuid::fromString(QStringLiteral("{5a0c9e2b-7d41-4f3a-9b8c-1e2d3f4a5b6c}"));
const QString kPIN = QStringLiteral("2468");

Profile profile()
{
    return Profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
}

// A channel of the group, numbered as the catalog numbers it.
Channel named(const QString &id, const QString &group, const QString &name)
{
    // The two empty optionals are the channel's number and its guide id. Tests that need
    // programmes call channel() with a guide id instead.
    return channel(id, group, std::nullopt, std::nullopt, name);
}

// One profile's live screen over its real models: catalog and guide in stores of a temporary
// folder, the user data (organization, settings) in another, the PIN in a fake keychain.
struct LiveFixture
{
    // Stores the profile, the channels and the credentials first, then makes the models that use
    // them, each after the ones whose raw pointers it gets: epg before live, settings before
    // parental. load() is not called here; the catalog is loaded once a view is made or a test
    // calls it.
    explicit LiveFixture(const QList<Channel> &channels)
    {
        StoreConfiguration catalogStore;
        catalogStore.name = QStringLiteral("Catalog");
        catalogStore.folder = folder.path();
        catalog = std::make_shared<PersistedCatalogRepository>(PersistedCatalogRepository::open(catalogStore, clock));
        StoreConfiguration guideStore;
        // Both stores lie in the same folder, so the guide's needs a name of its own.
        guideStore.name = QStringLiteral("EPG");
        guideStore.folder = folder.path();
        guide = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(guideStore, clock));
        awaitTask(userData.profiles->addProfile(profile()));
        awaitTask(catalog->importChannels(kProfileID, FakeStreams::of(channels)));
        credentials->saveCredentials(portal(), kProfileID);
        // The capture copies the shared pointer as it is now. Tests change the provider through
        // its fields, which the model sees; putting another object into the fixture's member later
        // would not reach the model.
        epg = std::make_unique<EPGModel>(
            profile(), guide, catalog, credentials,
            [provider = guideProvider](const XtreamCredentials &) { return provider; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        live = std::make_unique<LiveTVViewModel>(
            profile(), catalog, userData.profiles, credentials,
            [provider = liveProvider](const XtreamCredentials &) { return provider; }, playback, engine, epg.get(),
            [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        organization = std::make_unique<OrganizationModel>(profile(), userData.organization, catalog);
        settings = std::make_unique<SettingsModel>(userData.settings, clock, 0.4);
        parental = std::make_unique<ParentalControl>(kProfileID, settings.get(), pins, clock);
        awaitTask(organization->reload());
    }

    // The keys are the view's property names. The values point into the fixture and own nothing,
    // so the fixture has to outlive the scene: tests declare it first.
    QVariantMap properties()
    {
        return { { QStringLiteral("model"), QVariant::fromValue<QObject *>(live.get()) },
            { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental.get()) },
            { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.get()) },
            { QStringLiteral("settings"), QVariant::fromValue<QObject *>(settings.get()) },
            { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&now) } };
    }

    // The tab's properties with the session's guide grid, made as the session makes it: no
    // locked group while no unlock runs, no hidden group or channel.
    QVariantMap propertiesWithGuide()
    {
        // The two filters ask these models at each call, so a group that is locked or hidden later
        // is judged by its state at that moment, without making the grid anew.
        OrganizationModel *lists = organization.get();
        ParentalControl *locks = parental.get();
        guideGrid = std::make_unique<GuideViewModel>(
            std::make_shared<LiveTVGuideSource>(live.get()), clock,
            [lists, locks](const ChannelGroup &group) {
                return !locks->isLocked(GroupArea::live, group.name)
                    && !lists->isGroupHidden(group.name, GroupArea::live);
            },
            [lists](const Channel &channel) { return !lists->isHidden(channel); });
        QVariantMap all = properties();
        all.insert(QStringLiteral("guide"), QVariant::fromValue<QObject *>(guideGrid.get()));
        return all;
    }

    // Locks the group behind the PIN; the window closes again.
    void lock(const QString &group)
    {
        // The PIN goes straight into the store, past ParentalControl, so the model is told to look
        // again before it is asked to unlock. setLocked runs inside the window that unlock opens,
        // and lockNow ends that window. A failed check returns from this helper alone, not from
        // the test that called it.
        pins->setPIN(kPIN);
        parental->refreshHasPIN();
        QVERIFY(parental->unlock(kPIN));
        parental->setLocked(true, GroupArea::live, group);
        parental->lockNow();
    }

    // The order of the members is a rule, as they are destroyed in reverse: the folder outlives
    // the stores opened in it, live goes before epg, parental before settings, and guideGrid
    // before the models its filters ask. The clock stands ahead of the members whose initializers
    // take it.
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(20));
    ViewClock now { clock };
    UserDataStores userData { clock };
    std::shared_ptr<PersistedCatalogRepository> catalog;
    std::shared_ptr<PersistedEPGRepository> guide;
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<FakeEPGProvider> guideProvider = std::make_shared<FakeEPGProvider>();
    std::shared_ptr<FakeLiveChannelProvider> liveProvider = std::make_shared<FakeLiveChannelProvider>();
    std::shared_ptr<FakePlaybackEngine> engine = std::make_shared<FakePlaybackEngine>(clock);
    std::shared_ptr<PlaybackController> playback
        = std::make_shared<PlaybackController>(engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, clock, 0.4);
    std::shared_ptr<FakePINStore> pins = std::make_shared<FakePINStore>();
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> live;
    std::unique_ptr<OrganizationModel> organization;
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<ParentalControl> parental;
    std::unique_ptr<GuideViewModel> guideGrid;
};

// Three groups of three, two and one channels. Tests also pick by position: at(1) is srf2, at(3)
// eurosport, at(4) blue and at(5) nick, so a channel inserted in front shifts them.
QList<Channel> standardChannels()
{
    return { named(QStringLiteral("srf1"), QStringLiteral("Schweiz"), QStringLiteral("SRF 1")),
        named(QStringLiteral("srf2"), QStringLiteral("Schweiz"), QStringLiteral("SRF zwei")),
        named(QStringLiteral("rsi"), QStringLiteral("Schweiz"), QStringLiteral("RSI La 1")),
        named(QStringLiteral("eurosport"), QStringLiteral("Sport"), QStringLiteral("Eurosport")),
        named(QStringLiteral("blue"), QStringLiteral("Sport"), QStringLiteral("Blue Sport")),
        named(QStringLiteral("nick"), QStringLiteral("Kinder"), QStringLiteral("Nickelodeon")) };
}

// Sixty groups of three channels: more rows than a screen and the screen ahead hold.
QList<Channel> sixtyGroups()
{
    QList<Channel> channels;
    for (int group = 0; group < 60; ++group) {
        for (int index = 0; index < 3; ++index) {
            const QString id = QStringLiteral("g%1c%2").arg(group).arg(index);
            // Two padded digits make the group names sort alike as text and as numbers, "Gruppe
            // 02" before "Gruppe 10". The ids stay unpadded, as in g2c0.
            channels.append(named(id, QStringLiteral("Gruppe %1").arg(group, 2, 10, QLatin1Char('0')), id));
        }
    }
    return channels;
}

// The ids of the tiles a row model shows, in order.
QStringList shownIDs(const ChannelRowModel *row)
{
    // A missing row gives a text that no test expects, so a comparison with an empty list fails
    // instead of taking the missing row for an empty one.
    return row ? row->channelIDs() : QStringList { QStringLiteral("(no row)") };
}

// A section id is a bare word, "favorites" or "last", or a kind and a key as in "group:Sport".
// rowModel() takes the same text.
QStringList sectionIDs(const LiveChannelRows *rows)
{
    QStringList ids;
    for (const RowList::Row &row : rows->sections()->rows())
        ids.append(row.id);
    return ids;
}

// Reads the row list off the view's root, so it can be called after a successful load().
LiveChannelRows *rowsOf(ScreenScene &scene)
{
    return scene.root()->property("channelRows").value<LiveChannelRows *>();
}

// Layers can be faded out at opacity 0 while isVisible() still holds, so both are asked. The
// opacity is the item's own, not that of its parents. A null item counts as not shown, so a
// negated check also passes when the item does not exist.
bool shows(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

} // namespace

// Tests that need models make their own LiveFixture, so no store, lock or clock is shared between
// them. Many record Qt's messages from their first line and compare them with an empty list at the
// end: a QML warning then fails the test even if the screen looks right. The texts compared are
// the German ones the view shows.
class LiveScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theScreenLoadsSwitchesModesByKeyboardAndOpensTheListEditor()
    {
        QtMessageRecorder warnings;
        LiveFixture fixture(standardChannels());
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        // Not waited for: the toolbar has to be there while the catalog is still loading.
        QVERIFY(shows(scene.find(QStringLiteral("toolbar"))));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("channelsLayer"))));
        QVERIFY(!shows(scene.find(QStringLiteral("loadingView"))));
        QVERIFY(!shows(scene.find(QStringLiteral("categoriesLayer"))));
        QVERIFY(!shows(scene.find(QStringLiteral("guideLayer"))));

        // The string form is needed because the root is known here as a plain item, whose C++
        // class has no such signal to point to.
        QSignalSpy editor(scene.root(), SIGNAL(listEditorRequested(QString)));
        scene.click(scene.find(QStringLiteral("listEditorButton")));
        // takeFirst removes the signal it reads, so the check in each mode sees the one from its
        // own click. The argument depends on the mode: "categories" for the category grid,
        // "channels" for both the channel rows and the guide.
        QCOMPARE(editor.takeFirst().first().toString(), QStringLiteral("channels"));

        // By keyboard: Tab reaches the picker, Right chooses the next mode.
        scene.find(QStringLiteral("modePicker"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Right);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("categoriesLayer"))));
        QTRY_VERIFY(!shows(scene.find(QStringLiteral("channelsLayer"))));
        scene.click(scene.find(QStringLiteral("listEditorButton")));
        QCOMPARE(editor.takeFirst().first().toString(), QStringLiteral("categories"));

        scene.find(QStringLiteral("modePicker"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Right);
        QTRY_VERIFY(scene.find(QStringLiteral("guideTitle")));
        QCOMPARE(
            scene.find(QStringLiteral("guideTitle"))->property("text").toString(), QStringLiteral("Programmführer"));
        scene.click(scene.find(QStringLiteral("listEditorButton")));
        QCOMPARE(editor.takeFirst().first().toString(), QStringLiteral("channels"));

        // Back to the channels: the list is where it was.
        scene.find(QStringLiteral("modePicker"))->forceActiveFocus(Qt::TabFocusReason);
        // Two steps back, from the guide over the categories to the channels.
        scene.press(Qt::Key_Left);
        scene.press(Qt::Key_Left);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("channelsLayer"))));
        QTRY_VERIFY(!shows(scene.find(QStringLiteral("guideLayer"))));

        // The first group's first tile takes focus by keyboard and plays with its row as queue.
        LiveChannelRows *rows = rowsOf(scene);
        // The row's channels come from a store read, so the model is waited for first and then the
        // tile made from it.
        QTRY_COMPARE(shownIDs(rows->rowModel(QStringLiteral("group:Schweiz"))),
            (QStringList { QStringLiteral("srf1"), QStringLiteral("srf2"), QStringLiteral("rsi") }));
        QTRY_VERIFY(scene.find(QStringLiteral("tile-srf1")));
        scene.find(QStringLiteral("tile-srf1"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.focusName(), QStringLiteral("tile-srf2"));
        // srf2 is the second tile of its row, yet Down leads to the first of the next: a row that
        // has not had the focus starts at its beginning instead of keeping the column, which would
        // give "blue".
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("tile-eurosport"));
        // Up returns to the tile of the row above that had the focus last.
        scene.press(Qt::Key_Up);
        QCOMPARE(scene.focusName(), QStringLiteral("tile-srf2"));
        scene.press(Qt::Key_Return);
        QTRY_COMPARE(fixture.live->nowPlayingID(), QStringLiteral("srf2"));
        QVERIFY(fixture.live->isPlayerPresented());
        // The queue is the row of the group with its three channels, not the six of the catalog.
        QCOMPARE(fixture.live->queue().size(), 3);
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theGuideIsMadeAheadUnseenFollowsChangesAndShowsAtOnce()
    {
        QtMessageRecorder warnings;
        const QList<Channel> channels { channel(QStringLiteral("srf1"), QStringLiteral("Schweiz"), 1,
                                            QStringLiteral("srf1.guide"), QStringLiteral("SRF 1")),
            channel(QStringLiteral("srf2"), QStringLiteral("Schweiz"), 2, QStringLiteral("srf2.guide"),
                QStringLiteral("SRF zwei")),
            channel(QStringLiteral("eurosport"), QStringLiteral("Sport"), 3, QStringLiteral("eurosport.guide"),
                QStringLiteral("Eurosport")) };
        LiveFixture fixture(channels);
        awaitTask(fixture.guide->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("srf1.guide"), at(19), at(21), QStringLiteral("Tagesschau")),
                programme(QStringLiteral("eurosport.guide"), at(19, 30), at(21), QStringLiteral("Curling")) })));
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.propertiesWithGuide()),
            qPrintable(scene.errors()));
        QQuickItem *layer = scene.find(QStringLiteral("guideLayer"));
        // The layer's inner item exists before the grid does. It carries hiddenOpacity, while the
        // item named "rows" appears with the grid and so tells whether that was made.
        QQuickItem *guideLayer = layer->property("item").value<QQuickItem *>();
        QVERIFY(guideLayer);
        // Attached before the clock moves, so it counts both changes of the one faint drawing:
        // away from 0 and back to it.
        QSignalSpy faintness(guideLayer, SIGNAL(hiddenOpacityChanged()));

        // Once the channel rows have been read and a quarter of a second has passed without a
        // read, the grid is made while the channels show, with its first group's programmes; once
        // its own reads have been quiet as long, it is drawn once, too faint to see, and hidden
        // again.
        const auto rowsRead = [&] {
            LiveChannelRows *rows = rowsOf(scene);
            const QStringList sections = sectionIDs(rows);
            // A row that has not begun to read is not reading either, so only its channels tell it
            // from a finished one.
            return sections.size() == 2 && std::all_of(sections.begin(), sections.end(), [&](const QString &id) {
                return !rows->rowModel(id)->isReading() && !rows->rowModel(id)->channelIDs().isEmpty();
            });
        };
        QTRY_VERIFY(rowsRead());
        // 0.2 s is short of the quarter second, so nothing may exist yet; the next 0.05 s complete
        // it. The rows must have ended their reads before the clock moves, or the quiet time would
        // begin later and the sum would not hold.
        fixture.clock->advance(0.2);
        QVERIFY(!scene.find(QStringLiteral("rows")));
        fixture.clock->advance(0.05);
        QTRY_VERIFY(scene.find(QStringLiteral("cell_srf1_0")));
        QCOMPARE(fixture.guideGrid->selectedGroupName(), QStringLiteral("Schweiz"));
        QCOMPARE(faintness.count(), 0);
        // A second full quiet period, counted from the grid's own reads, which the cell found
        // above shows to have delivered programmes.
        fixture.clock->advance(0.25);
        QTRY_COMPARE(faintness.count(), 2);
        QCOMPARE(layer->opacity(), 0.0);
        QVERIFY(!layer->isVisible());
        QVERIFY(shows(scene.find(QStringLiteral("channelsLayer"))));
        // The modes count from 0: channels, categories, guide. Other steps set this property to 1
        // or 2 directly instead of using the picker.
        QCOMPARE(scene.root()->property("mode").toInt(), 0);

        // Hiding the group in the user's lists reloads the hidden grid: the next group replaces it.
        awaitTask(fixture.organization->setGroupHidden(true, QStringLiteral("Schweiz"), GroupArea::live));
        QTRY_COMPARE(fixture.guideGrid->selectedGroupName(), QStringLiteral("Sport"));
        QTRY_VERIFY(scene.find(QStringLiteral("cell_eurosport_0")));
        QVERIFY(!scene.find(QStringLiteral("row_srf1")));

        // Chosen, the mode shows the grid made ahead: nothing is made or read anew.
        QQuickItem *rows = scene.find(QStringLiteral("rows"));
        // The pointers are kept to compare identity: a grid made anew would have items of the same
        // names at other addresses. The programme revision does the same for the data, and both
        // are checked against the values taken before the switch.
        QQuickItem *cell = scene.find(QStringLiteral("cell_eurosport_0"));
        const int revision = fixture.guideGrid->programmeRevision();
        scene.root()->setProperty("mode", 2);
        QCOMPARE(scene.find(QStringLiteral("rows")), rows);
        QCOMPARE(scene.find(QStringLiteral("cell_eurosport_0")), cell);
        QTRY_VERIFY(shows(layer));
        QCOMPARE(fixture.guideGrid->programmeRevision(), revision);
        QCOMPARE(faintness.count(), 2);

        // It takes the keyboard: the programme to the right of the label opens its sheet.
        scene.find(QStringLiteral("grid"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Return);
        // Looked up as a plain object, since popups and dialogs of Qt Quick are not items
        // themselves.
        QTRY_VERIFY(scene.findObject(QStringLiteral("programmeDetail")));
        QTRY_VERIFY(scene.findObject(QStringLiteral("programmeDetail"))->property("visible").toBool());
        QCOMPARE(scene.find(QStringLiteral("detailTitle"))->property("text").toString(), QStringLiteral("Curling"));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theGuideChosenEarlyIsThereAtOnce()
    {
        QtMessageRecorder warnings;
        LiveFixture fixture({ channel(QStringLiteral("srf1"), QStringLiteral("Schweiz"), 1,
            QStringLiteral("srf1.guide"), QStringLiteral("SRF 1")) });
        awaitTask(fixture.guide->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("srf1.guide"), at(19), at(21), QStringLiteral("Tagesschau")) })));
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.propertiesWithGuide()),
            qPrintable(scene.errors()));
        QQuickItem *guideLayer = scene.find(QStringLiteral("guideLayer"))->property("item").value<QQuickItem *>();
        QSignalSpy faintness(guideLayer, SIGNAL(hiddenOpacityChanged()));
        // The clock has not moved, so the quiet period that makes the grid ahead cannot have
        // ended, however long this wait takes.
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        // Not yet made ahead: the grid is made as the mode shows.
        QVERIFY(!scene.find(QStringLiteral("rows")));
        scene.root()->setProperty("mode", 2);
        // Not waited for: setting the mode has to make the grid at once. The cells may follow, as
        // they need the programmes from the store.
        QVERIFY(scene.find(QStringLiteral("rows")));
        QTRY_VERIFY(scene.find(QStringLiteral("cell_srf1_0")));
        QTRY_VERIFY(shows(scene.find(QStringLiteral("guideLayer"))));
        // Once shown, it is not drawn faintly any more, also not after another mode is chosen and
        // the tab has been quiet.
        scene.root()->setProperty("mode", 0);
        QTRY_VERIFY(!shows(scene.find(QStringLiteral("guideLayer"))));
        // One second is four times the quiet period, enough to set off a faint drawing if one were
        // still due.
        fixture.clock->advance(1);
        QCOMPARE(guideLayer->property("hiddenOpacity").toDouble(), 0.0);
        QCOMPARE(faintness.count(), 0);
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Chosen while the catalog still comes from the source, the grid fills once the groups have
    // arrived, without waiting for its load key to change.
    void theGuideChosenWhileTheCatalogLoadsFillsWhenItHasLoaded()
    {
        QtMessageRecorder warnings;
        // With no channels in the store, the load has to fetch them from the live provider, which
        // gets its one channel below.
        LiveFixture fixture({});
        fixture.liveProvider->channels = { channel(QStringLiteral("srf1"), QStringLiteral("Schweiz"), 1,
            QStringLiteral("srf1.guide"), QStringLiteral("SRF 1")) };
        awaitTask(fixture.guide->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("srf1.guide"), at(19), at(21), QStringLiteral("Tagesschau")) })));
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.propertiesWithGuide()),
            qPrintable(scene.errors()));
        scene.root()->setProperty("mode", 2);
        QVERIFY(scene.find(QStringLiteral("rows")));
        // Proves that the mode was chosen before the load ended. Were the catalog ready here, the
        // test would repeat the case of a guide chosen after loading.
        QVERIFY(fixture.live->phaseCase() != LoadPhase::ready);
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        QTRY_COMPARE(fixture.guideGrid->selectedGroupName(), QStringLiteral("Schweiz"));
        QTRY_VERIFY(scene.find(QStringLiteral("cell_srf1_0")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void rowsShowFavouritesFoldersAndGroupsWithLocksAndHiddenChannels()
    {
        QtMessageRecorder warnings;
        LiveFixture fixture(standardChannels());
        fixture.lock(QStringLiteral("Kinder"));
        // One favourite from the open group Sport and one from the locked group Kinder, so the row
        // shows which of the two is left out.
        awaitTask(fixture.organization->toggleFavorite(standardChannels().at(3)));
        awaitTask(fixture.organization->toggleFavorite(standardChannels().at(5)));
        awaitTask(fixture.organization->createFolder(QStringLiteral("Abends"), standardChannels().at(1)));
        awaitTask(fixture.organization->createFolder(QStringLiteral("Leer"), std::nullopt));
        // Tall enough for all five rows: a row becomes active when shown, and the checks on the
        // last one, Kinder, need that without scrolling.
        ScreenScene scene(QSize(1280, 1400));
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        LiveChannelRows *rows = rowsOf(scene);
        // Folder ids are generated, so the expected section id is built from the model. The first
        // folder is "Abends", the one with a channel.
        const QString folderID = Text::uuidString(fixture.organization->folders().first().id);
        // No last channel yet; the empty folder has no row; the locked group keeps its place.
        QTRY_COMPARE(sectionIDs(rows),
            (QStringList { QStringLiteral("favorites"), QStringLiteral("folder:") + folderID,
                QStringLiteral("group:Schweiz"), QStringLiteral("group:Sport"), QStringLiteral("group:Kinder") }));
        // The favourite of the locked group is left out of the row.
        QCOMPARE(shownIDs(rows->rowModel(QStringLiteral("favorites"))), QStringList { QStringLiteral("eurosport") });
        QCOMPARE(
            shownIDs(rows->rowModel(QStringLiteral("folder:") + folderID)), QStringList { QStringLiteral("srf2") });
        QTRY_VERIFY(shows(scene.find(QStringLiteral("tile-eurosport"))));

        // The locked group shows the locked row and reads nothing; its button asks for the PIN.
        ChannelRowModel *kinder = rows->rowModel(QStringLiteral("group:Kinder"));
        QTRY_VERIFY(kinder->active());
        QVERIFY(kinder->isLocked());
        // The row is active by now, so it is the lock and not its place off the screen that keeps
        // the count at 0.
        QCOMPARE(kinder->storeReads(), 0);
        QQuickItem *kinderRow = scene.find(QStringLiteral("row-group:Kinder"));
        QVERIFY(kinderRow);
        QQuickItem *unlock = nullptr;
        // Searches below this row alone, because the name does not say which row a button belongs
        // to.
        for (QQuickItem *child : kinderRow->findChildren<QQuickItem *>(QStringLiteral("unlockButton")))
            unlock = child;
        QVERIFY(unlock && unlock->isVisible());
        scene.click(unlock);
        QVERIFY(fixture.parental->isPromptingPIN());
        QVERIFY(fixture.parental->unlock(kPIN));
        QTRY_COMPARE(shownIDs(kinder), QStringList { QStringLiteral("nick") });
        QVERIFY(!kinder->isLocked());
        // The unlock reaches the favourites as well: nick, left out before, joins eurosport
        // without being marked again.
        QTRY_COMPARE(shownIDs(rows->rowModel(QStringLiteral("favorites"))),
            (QStringList { QStringLiteral("eurosport"), QStringLiteral("nick") }));
        // The window ends: locked again, the tiles go.
        fixture.parental->lockNow();
        QTRY_VERIFY(kinder->isLocked());
        QCOMPARE(shownIDs(kinder), QStringList());

        // Hiding a channel removes it from its group row and the favourites.
        ChannelRowModel *sport = rows->rowModel(QStringLiteral("group:Sport"));
        QTRY_COMPARE(shownIDs(sport), (QStringList { QStringLiteral("eurosport"), QStringLiteral("blue") }));
        const int readsBefore = sport->storeReads();
        fixture.organization->setChannelHidden(true, QStringLiteral("eurosport"));
        QTRY_COMPARE(shownIDs(sport), QStringList { QStringLiteral("blue") });
        // Hiding costs one more read, and loadedIDs still holds both channels: the hidden one is
        // read along and left out when the tiles are shown.
        QCOMPARE(sport->storeReads(), readsBefore + 1);
        QCOMPARE(sport->loadedIDs(), (QStringList { QStringLiteral("eurosport"), QStringLiteral("blue") }));
        // The favourites title stays over an empty row.
        QTRY_COMPARE(shownIDs(rows->rowModel(QStringLiteral("favorites"))), QStringList());
        QVERIFY(sectionIDs(rows).contains(QStringLiteral("favorites")));

        // A hidden group leaves both the list and the grid.
        fixture.organization->setGroupHiddenByName(true, QStringLiteral("Sport"), GroupArea::live);
        QTRY_VERIFY(!sectionIDs(rows).contains(QStringLiteral("group:Sport")));
        // -1 means not found. The list of rows and the category grid have models of their own, so
        // the group has to leave each of them.
        QCOMPARE(rows->categories()->indexOf(QStringLiteral("Sport")), -1);
        QCOMPARE(warnings.messages(), QStringList());
    }

    void aLastChannelShowsUnlessItsGroupIsLocked()
    {
        LiveFixture fixture(standardChannels());
        // Played before the view exists, with an empty queue, so that "blue" is already the last
        // channel when the rows are first put together.
        fixture.live->play(standardChannels().at(4), {}, false);
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        LiveChannelRows *rows = rowsOf(scene);
        // value(0) gives an empty string while there are no sections yet, so the comparison can be
        // tried again; first() needs a list that is not empty.
        QTRY_COMPARE(sectionIDs(rows).value(0), QStringLiteral("last"));
        QCOMPARE(shownIDs(rows->rowModel(QStringLiteral("last"))), QStringList { QStringLiteral("blue") });
        // The channel belongs to Sport, so locking that group takes the whole "last" row away and
        // Schweiz moves up to the top.
        fixture.lock(QStringLiteral("Sport"));
        QTRY_COMPARE(sectionIDs(rows).value(0), QStringLiteral("group:Schweiz"));
    }

    void rowsReadOnlyWhenShownAndNotAgainWhenScrolledBack()
    {
        LiveFixture fixture(sixtyGroups());
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        LiveChannelRows *rows = rowsOf(scene);
        QTRY_COMPARE(rows->sections()->count(), 60);
        QTRY_VERIFY(rows->storeReads() > 0);
        // Lets reads that are still under way end, so that the number taken next is a settled one.
        QTest::qWait(50);
        const int firstScreen = rows->storeReads();
        // Only the rows on screen and one screen ahead were read.
        QVERIFY2(firstScreen < 20, qPrintable(QString::number(firstScreen)));
        // The last of the sixty rows is far below the screen. Its 0 shows that having a row model
        // does not start a read; being shown does.
        QCOMPARE(rows->rowModel(QStringLiteral("group:Gruppe 59"))->storeReads(), 0);

        auto *view = scene.find<QQuickItem>(QStringLiteral("sections"));
        QVERIFY(view);
        const auto scrollTo = [&](int index) {
            // The second argument 0 is the view's mode Beginning, which puts the row at the upper
            // edge. The short wait lets the rows be made and start their reads before the next
            // jump.
            QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0));
            QTest::qWait(20);
        };
        // Steps of three leave it to the screen and the rows ahead of it to cover the rows in
        // between, which the total of exactly 60 depends on.
        for (int index = 0; index < 60; index += 3)
            scrollTo(index);
        scrollTo(59);
        QTRY_COMPARE(rows->rowModel(QStringLiteral("group:Gruppe 59"))->channelIDs().size(), 3);
        const int allRead = rows->storeReads();
        // Sixty rows and sixty reads: one each, with those of the first screen included.
        QCOMPARE(allRead, 60);
        // The way back stops at 59, 56 and so on down to 2, then at 0. None of these rows may read
        // a second time.
        for (int index = 59; index >= 0; index -= 3)
            scrollTo(index);
        scrollTo(0);
        QCOMPARE(rows->storeReads(), allRead);
        // A new catalog import makes the shown rows read again.
        QVERIFY(rows->rowModel(QStringLiteral("group:Gruppe 00"))->active());
    }

    void theRowsOnScreenAreReadBeforeTheRowsAheadOfIt()
    {
        LiveFixture fixture(sixtyGroups());
        ScreenScene scene;
        // Frames begun so far.
        int frames = 0;
        // Context object of the connection below. It is declared after the frame count and so
        // destroyed before it, which ends the connection while the count still exists.
        // afterAnimating is emitted on the GUI thread, so a plain int is enough.
        QObject counter;
        connect(scene.window(), &QQuickWindow::afterAnimating, &counter, [&frames] { ++frames; });
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        LiveChannelRows *rows = rowsOf(scene);
        auto *view = scene.find<QQuickItem>(QStringLiteral("sections"));
        QVERIFY(view);
        // Rows and contentY share the coordinates of the view's content. A row that only touches
        // an edge counts as on the screen: with contentY 0 and a height of 700, a row at y 700 is
        // on it and one at 701 is ahead.
        const auto onScreen = [view](const QQuickItem *item) {
            const double top = view->property("contentY").toDouble();
            return item->y() + item->height() >= top && item->y() <= top + view->height();
        };
        // Every time a row starts or ends a read: a row ahead of the screen that reads while a row
        // on the screen has no channels yet is out of turn, and so is one whose channels arrive
        // before a frame has begun since the last read on the screen ended: its tiles, made on
        // the main thread, would hold back the frame that shows the screen's.
        QStringList outOfTurn;
        QSet<QString> readAhead;
        QSet<QString> answeredAhead;
        QSet<const ChannelRowModel *> readingOnScreen;
        // -1 equals no frame count, so the frame check reports nothing until a read on the screen
        // has ended.
        int screenReadEndedAt = -1;
        // Declared after all that the lambda captures by reference, so it is destroyed first and
        // cuts the connection while those locals still exist.
        QObject watcher;
        connect(rows, &LiveChannelRows::rowReadingChanged, &watcher, [&] {
            const QList<QQuickItem *> items = view->property("contentItem").value<QQuickItem *>()->childItems();
            // First pass, over the rows on the screen: it has to be complete before rows ahead are
            // judged, whatever the order of the items. A row enters the set while it reads;
            // remove() succeeds just once after that, so a row that merely idles does not move the
            // frame number of the last ended read.
            for (const QQuickItem *item : items) {
                const auto *row = item->property("row").value<ChannelRowModel *>();
                if (row && onScreen(item)) {
                    if (row->isReading())
                        readingOnScreen.insert(row);
                    else if (readingOnScreen.remove(row))
                        screenReadEndedAt = frames;
                }
            }
            for (const QQuickItem *item : items) {
                const auto *row = item->property("row").value<ChannelRowModel *>();
                if (!row || onScreen(item))
                    continue;
                const QString name = item->objectName();
                // A row ahead counts as answered the first time it is seen idle after it was seen
                // reading. If the screen's last read ended in frame 5, an answer also seen in
                // frame 5 is out of turn, while one in frame 6 is fine.
                if (!row->isReading()) {
                    if (readAhead.contains(name) && !answeredAhead.contains(name)) {
                        answeredAhead.insert(name);
                        if (frames == screenReadEndedAt)
                            outOfTurn.append(name + QStringLiteral(" answered before the screen's frame"));
                    }
                    continue;
                }
                readAhead.insert(name);
                // Compares the reading row with each row on the screen. One that still reads or
                // has no channels yet should have come first, and both names go into the message
                // of the failed check.
                for (const QQuickItem *shown : items) {
                    const auto *shownRow = shown->property("row").value<ChannelRowModel *>();
                    if (shownRow && onScreen(shown) && (shownRow->isReading() || shownRow->channelIDs().isEmpty()))
                        outOfTurn.append(name + QStringLiteral(" before ") + shown->objectName());
                }
            }
        });
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        // The rows ahead are still read, once the screen is filled.
        QTRY_VERIFY(readAhead.size() >= 2);
        QVERIFY2(outOfTurn.isEmpty(), qPrintable(outOfTurn.join(QStringLiteral(", "))));
        QVERIFY(shownIDs(rows->rowModel(QStringLiteral("group:Gruppe 00"))).size() == 3);
        // The set has no order, so this is some row ahead of the screen. Its objectName is "row-"
        // followed by the section id; cutting those four characters leaves what rowModel() takes.
        const QString ahead = *readAhead.begin();
        QTRY_COMPARE(shownIDs(rows->rowModel(ahead.mid(QStringLiteral("row-").size()))).size(), 3);

        // Far down, the rows on the screen and those ahead of it are made at once, and the ones
        // ahead wait for the screen's reads to end.
        const qsizetype answeredAtTop = answeredAhead.size();
        // answeredAhead holds each name once, so the two more awaited below are rows that had not
        // answered at the top. outOfTurn is not cleared, so the last check covers both positions.
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, 30), Q_ARG(int, 0));
        QTRY_VERIFY(answeredAhead.size() >= answeredAtTop + 2);
        QVERIFY2(outOfTurn.isEmpty(), qPrintable(outOfTurn.join(QStringLiteral(", "))));
    }

    void aGroupRowFarAwayIsRebuiltFromItsPackedFormWithoutARead()
    {
        QList<Channel> channels;
        // Two more groups than rows that keep their tiles. If the limit were 4, there would be 6
        // groups: once all have been shown and left, groups 2 to 5 keep their tiles and group 0 is
        // packed. That is why group 2, the oldest one kept, is checked as well as the last.
        const int groups = int(LiveChannelRows::kUnpackedRows) + 2;
        for (int group = 0; group < groups; ++group) {
            for (int index = 0; index < 2; ++index) {
                const QString id = QStringLiteral("g%1c%2").arg(group).arg(index);
                channels.append(channel(id, QStringLiteral("Gruppe %1").arg(group, 2, 10, QLatin1Char('0')), index + 1,
                    id + QStringLiteral(".guide"), QStringLiteral("Kanal %1 – Zürich").arg(id)));
            }
        }
        // A name longer than one count byte holds, and a logo: every field of a tile goes through
        // the packed form.
        const QString longName = QStringLiteral("Kanal g0c0 – Zürich ") + QString(60, QChar(0x00FC));
        channels[0].name = longName;
        channels[0].logoURL = Url::parse(QStringLiteral("https://logos.example/g0c0.png"));
        LiveFixture fixture(channels);
        awaitTask(fixture.guide->importProgrammes(kProfileID,
            FakeStreams::of(QList<EPGProgramme> {
                programme(QStringLiteral("g0c0.guide"), at(19), at(21), QStringLiteral("Tagesschau")) })));
        // Hides g0c1, so that the first row has a channel that is loaded but not shown, and the
        // two lists of ids differ.
        awaitTask(fixture.organization->setChannelHidden(true, channels.at(1)));
        awaitTask(fixture.live->load());
        // Used without a view: the test loads the catalog itself and sets the rows active and
        // inactive, as scrolling does in the tab.
        LiveChannelRows rows;
        rows.setLive(fixture.live.get());
        rows.setOrganization(fixture.organization.get());
        rows.setParental(fixture.parental.get());
        const auto rowOf = [&](int group) {
            return rows.rowModel(QStringLiteral("group:Gruppe %1").arg(group, 2, 10, QLatin1Char('0')));
        };

        ChannelRowModel *first = rowOf(0);
        first->setActive(true);
        QTRY_COMPARE(first->channelIDs(), QStringList { QStringLiteral("g0c0") });
        // A copy of the tiles as first read, compared below with those unpacked later. The checks
        // on single fields make sure that this copy is not itself missing what the packed form has
        // to carry.
        const QList<RowList::Row> tiles = first->channelRows()->rows();
        QCOMPARE(tiles.first().title, longName);
        QCOMPARE(tiles.first().image, QStringLiteral("https://logos.example/g0c0.png"));
        // extra is read by position, and place 3 holds the title of the running programme: it
        // lasts from 19 to 21 and the clock stands at 20. A field inserted in front would shift
        // it.
        QCOMPARE(tiles.first().extra.value(3).toString(), QStringLiteral("Tagesschau"));
        QVERIFY(tiles.first().extra.value(2).toBool());
        first->setActive(false);
        // Later rows shown and left push it out of the few that keep their tiles.
        for (int group = 1; group < groups; ++group) {
            ChannelRowModel *row = rowOf(group);
            row->setActive(true);
            // The row has to have its channels before it is left, or it would have no tiles to
            // keep and would not push out the first.
            QTRY_COMPARE(row->channelIDs().size(), 2);
            row->setActive(false);
        }
        QVERIFY(first->isPacked());
        // Packing gives up the tiles, but both lists of ids must still answer for the row, the
        // hidden channel among the loaded ones.
        QCOMPARE(first->channelRows()->count(), 0);
        QCOMPARE(first->channelIDs(), QStringList { QStringLiteral("g0c0") });
        QCOMPARE(first->loadedIDs(), (QStringList { QStringLiteral("g0c0"), QStringLiteral("g0c1") }));
        QVERIFY(!rowOf(groups - 1)->isPacked());
        QVERIFY(!rowOf(2)->isPacked());

        // Shown again: the same tiles, programme included, without asking the store.
        first->setActive(true);
        // Checked right after setActive, without waiting: the tiles have to be back within that
        // call, or the row would first appear empty.
        QVERIFY(!first->isPacked());
        QCOMPARE(first->channelRows()->rows(), tiles);
        QCOMPARE(first->loadedIDs(), (QStringList { QStringLiteral("g0c0"), QStringLiteral("g0c1") }));
        // Gives a read that the second setActive might have started the time to show up in the
        // counts below.
        QTest::qWait(20);
        QCOMPARE(first->storeReads(), 1);
        // One read per group over the whole test, so neither packing nor unpacking asked the
        // store.
        QCOMPARE(rows.storeReads(), groups);
    }

    void aDropReordersTheGroupAndIsStored()
    {
        QtMessageRecorder warnings;
        LiveFixture fixture(standardChannels());
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        LiveChannelRows *rows = rowsOf(scene);
        ChannelRowModel *schweiz = rows->rowModel(QStringLiteral("group:Schweiz"));
        QTRY_COMPARE(shownIDs(schweiz).size(), 3);
        QTRY_VERIFY(scene.find(QStringLiteral("tile-srf1")));
        // "rsi" dropped onto "srf1", as the platform's drag hands it over.
        QObject *target = scene.find(QStringLiteral("tile-srf1"))->property("dropTarget").value<QObject *>();
        QVERIFY(target);
        // The dragged text is a fixed prefix followed by the channel id. The dropped channel lands
        // in front of the tile that takes it: srf1, srf2, rsi becomes rsi, srf1, srf2.
        QMetaObject::invokeMethod(target, "take", Q_ARG(QString, QStringLiteral("ch.zuvo.ondivo.channel:rsi")));
        QTRY_COMPARE(
            shownIDs(schweiz), (QStringList { QStringLiteral("rsi"), QStringLiteral("srf1"), QStringLiteral("srf2") }));
        // Dropped onto itself or with a foreign text: nothing changes.
        QMetaObject::invokeMethod(target, "take", Q_ARG(QString, QStringLiteral("ch.zuvo.ondivo.channel:srf1")));
        // The id belongs to a channel of this row, but the prefix is missing, so the text has to
        // be ignored.
        QMetaObject::invokeMethod(target, "take", Q_ARG(QString, QStringLiteral("srf2")));
        // When nothing is to change there is no condition to wait for, so a fixed wait gives a
        // wrong reordering time to appear.
        QTest::qWait(50);
        QCOMPARE(
            shownIDs(schweiz), (QStringList { QStringLiteral("rsi"), QStringLiteral("srf1"), QStringLiteral("srf2") }));

        // The order is in the store: a new model of the same profile reads it.
        OrganizationModel again(profile(), fixture.userData.organization, fixture.catalog);
        awaitTask(again.reload());
        // The user's order is kept with the organization, not in the catalog, so the group is read
        // plain and then put through orderedChannels().
        QList<Channel> group = awaitTask(fixture.catalog->channelsInGroup(kProfileID, QStringLiteral("Schweiz"), 300));
        QStringList ordered;
        for (const Channel &channel : again.orderedChannels(group))
            ordered.append(channel.id);
        QCOMPARE(ordered, (QStringList { QStringLiteral("rsi"), QStringLiteral("srf1"), QStringLiteral("srf2") }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theCategoryPageShowsAtMost300AndALockedTileAsksForThePIN()
    {
        QtMessageRecorder warnings;
        QList<Channel> channels = standardChannels();
        // 450 channels exceed the 300 a page shows, so the two numbers can be told apart: the tile
        // counts the whole group as "450 Sender" while the page stops at 300.
        for (int index = 0; index < 450; ++index) {
            const QString id = QStringLiteral("news%1").arg(index);
            channels.append(named(id, QStringLiteral("Nachrichten"), QStringLiteral("Nachrichten %1").arg(index)));
        }
        LiveFixture fixture(channels);
        fixture.lock(QStringLiteral("Kinder"));
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        scene.root()->setProperty("mode", 1);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("category-Kinder"))));
        QCOMPARE(scene.find(QStringLiteral("category-Kinder"))->property("isLocked").toBool(), true);
        scene.click(scene.find(QStringLiteral("category-Kinder")));
        QVERIFY(fixture.parental->isPromptingPIN());
        // The prompt must not open the page behind it: as long as no PIN was given, no group
        // counts as opened.
        QCOMPARE(scene.root()->property("openedGroup").toString(), QString());
        fixture.parental->setPromptingPIN(false);

        QQuickItem *news = scene.find(QStringLiteral("category-Nachrichten"));
        QVERIFY(news);
        QQuickItem *tile = news->property("contentItem").value<QQuickItem *>();
        QCOMPARE(tile->property("symbol").toString(), QStringLiteral("newspaper"));
        QCOMPARE(tile->property("countText").toString(), QStringLiteral("450 Sender"));
        // The Tab reason matters: Qt Quick Controls give visual focus to keyboard reasons and not
        // to a mouse click, and the focus ring is expected here.
        news->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(shows(news->findChild<QQuickItem *>(QStringLiteral("focusRing"))));
        // The arrows walk the grid.
        scene.press(Qt::Key_Left);
        QCOMPARE(scene.focusName(), QStringLiteral("category-Kinder"));
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.focusName(), QStringLiteral("category-Nachrichten"));
        // The page is made when a group is first opened.
        QVERIFY(!scene.find(QStringLiteral("categoryPage")));
        scene.press(Qt::Key_Return);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("categoryPage"))));
        QCOMPARE(scene.find(QStringLiteral("pageTitle"))->property("text").toString(), QStringLiteral("Nachrichten"));
        auto *page = scene.find(QStringLiteral("categoryPage"));
        auto *pageChannels = page->property("channels").value<ChannelRowModel *>();
        QTRY_COMPARE(pageChannels->channelIDs().size(), 300);
        QCOMPARE(pageChannels->channelIDs().first(), QStringLiteral("news0"));
        // Hiding one of them takes it off the page.
        fixture.organization->setChannelHidden(true, QStringLiteral("news0"));
        QTRY_COMPARE(pageChannels->channelIDs().first(), QStringLiteral("news1"));
        // 299 and not 300: the page does not move news300 up for the hidden channel.
        QCOMPARE(pageChannels->channelIDs().size(), 299);
        QTRY_VERIFY(scene.find(QStringLiteral("tile-news1")));
        scene.find(QStringLiteral("tile-news1"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);
        QTRY_COMPARE(fixture.live->nowPlayingID(), QStringLiteral("news1"));
        // The queue is the page as it is shown, without the hidden channel and without the 150
        // beyond the limit.
        QCOMPARE(fixture.live->queue().size(), 299);

        scene.press(Qt::Key_Escape);
        QTRY_VERIFY(!shows(scene.find(QStringLiteral("categoryPage"))));
        QVERIFY(shows(scene.find(QStringLiteral("categoriesLayer"))));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // n tiles need n widths and n - 1 gaps of 24 between the margins of 48: a row holds as many
    // as that allows, both in the category grid and on a category's page.
    void gridsFillTheirRowsWithEveryTileThatFits()
    {
        QtMessageRecorder warnings;
        QList<Channel> channels = sixtyGroups();
        // Together with its own three channels the group now has 43, enough to fill more than one
        // row of its page. The sixty groups do the same for the category grid.
        for (int index = 0; index < 40; ++index) {
            const QString id = QStringLiteral("news%1").arg(index);
            channels.append(named(id, QStringLiteral("Gruppe 00"), QStringLiteral("Nachrichten %1").arg(index)));
        }
        LiveFixture fixture(channels);
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        scene.root()->setProperty("mode", 1);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("category-Gruppe 00"))));

        // The boxes of the grid's tiles (objectName starting with `prefix`) of its top row, left
        // to right.
        const auto firstRow = [](QQuickItem *grid, const QString &prefix) {
            // Walks all descendants of the grid, since tiles may be nested at different depths,
            // and maps each box into the grid's coordinates so they can be compared. The walk
            // meets them in no useful order, hence the sorting.
            QList<QRectF> boxes;
            QList<QQuickItem *> pending { grid };
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeLast();
                if (item != grid && item->isVisible() && item->objectName().startsWith(prefix))
                    boxes.append(item->mapRectToItem(grid, QRectF(0, 0, item->width(), item->height())));
                pending.append(item->childItems());
            }
            std::sort(boxes.begin(), boxes.end(), [](const QRectF &one, const QRectF &other) {
                return std::pair(one.y(), one.x()) < std::pair(other.y(), other.x());
            });
            QList<QRectF> row;
            for (const QRectF &box : boxes) {
                // Sorted by y first, the boxes of the top row come first, and the first box at
                // another height ends it. The fuzzy comparison allows for rounding in the mapped
                // positions.
                if (!row.isEmpty() && !qFuzzyCompare(box.y(), row.first().y()))
                    break;
                row.append(box);
            }
            return row;
        };
        const auto check = [&](const QString &grid, const QString &prefix, double tileWidth) {
            QQuickItem *view = scene.find(grid);
            QVERIFY(view);
            // The widths 1235 and 1236 lie on either side of a step for tiles of 170: six tiles,
            // five gaps and both margins need 1020 + 120 + 96 = 1236, so one pixel less leaves
            // room for five.
            for (const int width : { 1235, 1236, 1280, 1920, 1024, 300 }) {
                scene.root()->setWidth(width);
                QTRY_COMPARE(view->width(), double(width));
                // Adding one gap to the room makes each tile cost its width plus 24. For tiles of
                // 170, 1236 gives 1164 / 194 = 6 and 1920 gives 1848 / 194, cut down to 9. One
                // tile is shown even where none fits, and the right margin is then not checked.
                const int fits = std::max(1, int((width - 2 * 48 + 24) / (tileWidth + 24)));
                QTRY_COMPARE_WITH_TIMEOUT(firstRow(view, prefix).size(), fits, 1000);
                const QList<QRectF> row = firstRow(view, prefix);
                QCOMPARE(row.first().left(), 48.0);
                QVERIFY2(row.last().right() <= width - 48 || fits == 1, qPrintable(QString::number(width)));
            }
            // Puts the width back, so that the steps between the two checks run at 1280.
            scene.root()->setWidth(1280);
        };

        check(QStringLiteral("categoryGrid"), QStringLiteral("category-"), 170);
        // A failed check inside the lambda returns from the lambda alone, so the test has to ask
        // here whether to go on.
        QVERIFY(!QTest::currentTestFailed());

        scene.find(QStringLiteral("category-Gruppe 00"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);
        QTRY_VERIFY(shows(scene.find(QStringLiteral("categoryPage"))));
        QTRY_VERIFY(scene.find(QStringLiteral("tile-news0")));
        // The tile width of the page is taken from its style object, so the check still computes
        // the right number of tiles if that style changes.
        const double artwork = scene.find(QStringLiteral("categoryPage"))
                                   ->property("tileStyle")
                                   .value<QObject *>()
                                   ->property("artworkWidth")
                                   .toDouble();
        check(QStringLiteral("channelGrid"), QStringLiteral("tile-"), artwork);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(warnings.messages(), QStringList());
    }

    void signingOutAsksFirst()
    {
        LiveFixture fixture(standardChannels());
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QSignalSpy signOut(scene.root(), SIGNAL(signOutRequested()));
        // The question is made when first asked, and asked again by the same dialog.
        QVERIFY(!scene.findObject(QStringLiteral("signOutDialog")));
        QObject *dialog = nullptr;
        // Opens the menu, chooses the entry and waits for the question. On the first call dialog
        // is null and whichever dialog appears is taken; on the second it has to be the same
        // object.
        const auto chooseSignOut = [&] {
            scene.click(scene.find(QStringLiteral("moreButton")));
            QObject *menu = scene.findObject(QStringLiteral("moreMenu"));
            QTRY_VERIFY(menu->property("opened").toBool());
            QQuickItem *item = scene.find(QStringLiteral("signOutItem"));
            QCOMPARE(item->property("text").toString(), QStringLiteral("Abmelden"));
            QMetaObject::invokeMethod(item, "triggered");
            QObject *asked = scene.findObject(QStringLiteral("signOutDialog"));
            QVERIFY(asked && (!dialog || asked == dialog));
            dialog = asked;
            QTRY_VERIFY(dialog->property("opened").toBool());
        };
        chooseSignOut();
        // Focus starts on "Abbrechen": Return does not sign out.
        scene.press(Qt::Key_Return);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(signOut.count(), 0);
        chooseSignOut();
        // "action0" is the button that confirms: the signal comes with this click, after the first
        // round gave none.
        scene.click(scene.find(QStringLiteral("action0")));
        QTRY_COMPARE(signOut.count(), 1);
    }

    void aFailedRefreshShowsItsAlertUntilDismissed()
    {
        LiveFixture fixture(standardChannels());
        // The guide's first import starts after the ready phase and keeps the refresh button
        // disabled while it runs: a click then would go nowhere.
        QSignalSpy guideStatus(fixture.epg.get(), &EPGModel::statusChanged);
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QTRY_COMPARE(fixture.live->phaseCase(), LoadPhase::ready);
        // The import changes the status when it starts and when it ends, hence two. The count
        // alone could be reached while another import runs, so isUpdating() is asked too.
        QTRY_VERIFY(guideStatus.count() >= 2 && !fixture.epg->isUpdating());
        QQuickItem *refresh = scene.find(QStringLiteral("refreshButton"));
        QVERIFY(refresh->isEnabled());
        fixture.liveProvider->failure = std::make_exception_ptr(LiveTVError::missingCredentials());
        // The guide's provider has no failure set, but the guide needs the credentials as well.
        // Deleting them makes its refresh fail too, which brings the second alert.
        fixture.credentials->deleteCredentials(kProfileID);
        QVERIFY(!scene.findObject(QStringLiteral("refreshAlert")));
        scene.click(refresh);
        QObject *alert = nullptr;
        // Looked up again at each try, because the alert does not exist before the first failure;
        // the check just before the click confirms that.
        QTRY_VERIFY((alert = scene.findObject(QStringLiteral("refreshAlert"))) && alert->property("opened").toBool());
        QCOMPARE(alert->property("title").toString(), QStringLiteral("Aktualisieren fehlgeschlagen"));
        QVERIFY(!alert->property("message").toString().isEmpty());
        QCOMPARE(scene.find(QStringLiteral("statusDot"))->property("helpText").toString(),
            QStringLiteral("Playlist-Problem: ") + fixture.live->healthMessage());
        // The guide's refresh failed too: its alert follows; Return dismisses one after the
        // other.
        QObject *guideAlert = nullptr;
        QTRY_VERIFY(
            (guideAlert = scene.findObject(QStringLiteral("guideAlert"))) && guideAlert->property("opened").toBool());
        QCOMPARE(guideAlert->property("title").toString(), QStringLiteral("Programmführer nicht verfügbar"));
        QCOMPARE(guideAlert->property("message").toString(), fixture.epg->errorMessage());
        // The guide's alert takes the first Return, and the alert of the failed refresh stays
        // until the second.
        scene.press(Qt::Key_Return);
        QTRY_VERIFY(!guideAlert->property("visible").toBool());
        // Dismissing puts the model's status back to idle, and does not just close the dialog.
        QCOMPARE(fixture.epg->statusCase(), EPGModel::StatusCase::idle);
        scene.press(Qt::Key_Return);
        QTRY_COMPARE(fixture.live->errorMessage(), QString());
        QVERIFY(!alert->property("visible").toBool());
    }

    // The automatic loads run before the tab is made: a guide that failed meanwhile shows its
    // alert with the system's words as soon as the tab is made.
    void aGuideThatFailedBeforeTheTabWasMadeShowsItsAlert()
    {
        LiveFixture fixture({ channel(QStringLiteral("srf1"), QStringLiteral("Schweiz"), std::nullopt,
            QStringLiteral("srf1.ch"), QStringLiteral("SRF 1")) });
        // The failure carries the parser's own words. They must not reach the user: the error
        // message below is a plain sentence without them.
        fixture.guideProvider->streamFailure
            = std::make_exception_ptr(XMLTVError::malformed(3, QStringLiteral("xmlParseEntityRef: no name")));
        // The guide's import is not over when load() returns, so its failure is waited for
        // separately.
        awaitTask(fixture.live->load());
        QTRY_COMPARE(fixture.epg->statusCase(), EPGModel::StatusCase::failed);
        QCOMPARE(fixture.epg->errorMessage(), QStringLiteral("Der Programmführer konnte nicht geladen werden."));

        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("LiveTVView"), fixture.properties()),
            qPrintable(scene.errors()));
        QObject *guideAlert = nullptr;
        QTRY_VERIFY(
            (guideAlert = scene.findObject(QStringLiteral("guideAlert"))) && guideAlert->property("opened").toBool());
        QCOMPARE(guideAlert->property("message").toString(),
            QStringLiteral("Der Programmführer konnte nicht geladen werden."));
        scene.press(Qt::Key_Return);
        QTRY_COMPARE(fixture.epg->statusCase(), EPGModel::StatusCase::idle);
    }

    void statusDotHelpTexts_data()
    {
        QTest::addColumn<LiveTVViewModel::HealthCase>("health");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("helpText");
        // The message has a part in the text for a problem alone; the other two rows leave it
        // empty.
        QTest::newRow("unknown") << LiveTVViewModel::HealthCase::unknown << QString()
                                 << QStringLiteral("Playlist wird geprüft");
        QTest::newRow("ok") << LiveTVViewModel::HealthCase::ok << QString() << QStringLiteral("Playlist aktiv");
        QTest::newRow("problem") << LiveTVViewModel::HealthCase::problem << QStringLiteral("Das Abo ist abgelaufen.")
                                 << QStringLiteral("Playlist-Problem: Das Abo ist abgelaufen.");
    }

    void statusDotHelpTexts()
    {
        QFETCH(LiveTVViewModel::HealthCase, health);
        QFETCH(QString, message);
        QFETCH(QString, helpText);
        ScreenScene scene(QSize(200, 100));
        // The enum is handed to QML as an int. No models are needed, since the dot depends on
        // these two properties alone.
        QQuickItem *dot = scene.load(QStringLiteral("Ondivo.Live"), QStringLiteral("PlaylistStatusDot"),
            { { QStringLiteral("health"), int(health) }, { QStringLiteral("message"), message } });
        QVERIFY2(dot, qPrintable(scene.errors()));
        QCOMPARE(dot->property("helpText").toString(), helpText);
        // The same text is asked from the C++ helper directly, so a dot that put its text together
        // differently would be noticed.
        QCOMPARE(PlaylistStatusText::helpText(LiveTVViewModel::Health(health, message)), helpText);
    }

    void categorySymbols_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("symbol");
        // A name can match several rules; the first in order decides. "Sport Info" gets the sports
        // symbol, "Kinderfilme" the one for children and "Kino Musik" the film.
        QTest::newRow("first row wins") << QStringLiteral("Sport Info") << QStringLiteral("sportscourt");
        QTest::newRow("children before films")
            << QStringLiteral("Kinderfilme") << QStringLiteral("figure.and.child.holdinghands");
        QTest::newRow("films before music") << QStringLiteral("Kino Musik") << QStringLiteral("film");
        QTest::newRow("capitals") << QStringLiteral("NACHRICHTEN") << QStringLiteral("newspaper");
        // The digits match inside a longer number too: "2018" contains 18 and gets the lock.
        QTest::newRow("18 anywhere") << QStringLiteral("Hits 2018") << QStringLiteral("lock");
        QTest::newRow("documentaries") << QStringLiteral("Natur & Tiere") << QStringLiteral("globe.europe.africa");
        QTest::newRow("radio") << QStringLiteral("Radio Schweiz") << QStringLiteral("music.note");
        // "tv" is what remains when no rule matches, and an empty name gets it as well.
        QTest::newRow("none") << QStringLiteral("Deutschland") << QStringLiteral("tv");
        QTest::newRow("empty") << QString() << QStringLiteral("tv");
    }

    void categorySymbols()
    {
        QFETCH(QString, name);
        QFETCH(QString, symbol);
        QCOMPARE(CategoryTileText::symbolName(name), symbol);
    }

    void categoryCountsAndTheLockedSymbol()
    {
        CategoryTileText text;
        text.setGroupName(QStringLiteral("Sport"));
        // "Sender" is the same word in singular and plural, so 1 and 0 need no form of their own.
        text.setChannelCount(1);
        QCOMPARE(text.countText(), QStringLiteral("1 Sender"));
        text.setChannelCount(0);
        QCOMPARE(text.countText(), QStringLiteral("0 Sender"));
        QCOMPARE(text.symbol(), QStringLiteral("sportscourt"));
        // The lock takes the place of the symbol chosen by name. "lock.fill" differs from the
        // plain "lock" that a name containing 18 gets without being locked.
        text.setLocked(true);
        QCOMPARE(text.symbol(), QStringLiteral("lock.fill"));
    }
};

QTEST_MAIN(LiveScreenTest)
#include "LiveScreenTest.moc"
