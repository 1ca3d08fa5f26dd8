/*
 * Plays the multiview screen and its channel picker in a real QML scene, with playback engines,
 * repositories and time replaced by fakes. A Rig wires the models together over one profile and
 * one manual clock. A test then loads the screen, sends clicks and keys through the scene and
 * checks the outcome twice: in the QML items, found by object name, and in the models or fake
 * engines behind them. Timeouts are stepped by hand on the clock, while animations and coroutines
 * run in real time and are polled with waitFor. The size calculations and the picker model are
 * also tested without a scene.
 */
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Multiview/MultiviewPickerModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeEPGRepository.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace RecordBuilders;

namespace {

// The profile, its credentials, the imported channels and the parental control share this id. Data
// saved under a different one would not belong to the profile that the models read.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{1f2e3d4c-5b6a-4798-8a7b-6c5d4e3f2a1b}"));

// The multiview of one profile on fake engines, with its live model, organization and parental
// control over fakes, on a manual clock. Channels: News n1 n2, Sport s1 s2, Kinder k1.
struct Rig
{
    // Comes before the other members because viewClock and the constructor's models take it.
    // Members are built in the order of declaration and destroyed in reverse, so moving it below
    // viewClock would hand over an empty pointer.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(at(20));
    ViewClock viewClock { clock };
    // Holds the multiview's defaults file, so a layout or size stored in one test cannot reach the
    // next. The folder is deleted with the rig.
    QTemporaryDir folder;
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    const Profile profile { kProfileID, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
    // The same engine goes to the playback controller and to the live model, so both talk about
    // one player.
    std::shared_ptr<HybridPlaybackEngine> liveEngine;
    std::shared_ptr<PlaybackController> livePlayback;
    // The live model receives this as a raw pointer. It is declared before live and therefore
    // destroyed after it.
    std::unique_ptr<EPGModel> epg;
    std::unique_ptr<LiveTVViewModel> live;
    std::unique_ptr<MultiviewModel> multiview;
    std::unique_ptr<OrganizationModel> organization;
    // Handed to the parental control as a raw pointer, so it has to stay above parental in this
    // list.
    std::unique_ptr<SettingsModel> settings;
    std::unique_ptr<ParentalControl> parental;
    // Engines made for the multiview, in the order of creation, without ownership. An index here
    // is not a slot index: when a slot is removed the slots move up but this list does not, and
    // the pointer of a destroyed engine stays in it.
    QList<FakePlaybackEngine *> engines;

    // Builds the models from the bottom up and waits for each load, so a test starts with five
    // channels in place and an empty multiview.
    Rig()
    {
        // Saved before a model exists, so the portal's credentials are there whenever one first
        // asks for them.
        credentials->saveCredentials(portal(), kProfileID);
        liveEngine
            = std::make_shared<HybridPlaybackEngine>(std::make_unique<FakePlaybackEngine>(clock), nullptr, nullptr);
        livePlayback = std::make_shared<PlaybackController>(liveEngine, ReconnectPolicy::standard(), clock, 0.4);
        // The guide provider is created once, when the lambda is made, and captured. Repeated
        // calls return the same fake rather than a fresh one.
        epg = std::make_unique<EPGModel>(
            profile, std::make_shared<FakeEPGRepository>(), catalog, credentials,
            [guide = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return guide; },
            EPGModel::PlaylistProviderFactory(), clock, EPGModel::kStaleAfter, [] { return 0.0; });
        // The channel provider is null and both account lookups give nothing, so the channels of
        // this rig come from the catalog import that follows.
        live = std::make_unique<LiveTVViewModel>(
            profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
            [](const XtreamCredentials &) { return std::shared_ptr<LiveChannelProviding>(); }, livePlayback, liveEngine,
            epg.get(), [] { return false; }, [] { return false; }, clock, nullptr,
            [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
            [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
        // The names matter as well as the ids: a search for "Nachrichten" has to find n1 and n2
        // and nothing from Sport. The group sizes 2, 2 and 1 return in the picker's source keys,
        // such as "group:2:News" and "group:1:Kinder".
        awaitTask(catalog->importChannels(kProfileID,
            FakeStreams::of(QList<Channel> {
                channel(QStringLiteral("n1"), QStringLiteral("News"), 1, {}, QStringLiteral("Nachrichten Eins")),
                channel(QStringLiteral("n2"), QStringLiteral("News"), 2, {}, QStringLiteral("Nachrichten Zwei")),
                channel(QStringLiteral("s1"), QStringLiteral("Sport"), 3, {}, QStringLiteral("Sport Eins")),
                channel(QStringLiteral("s2"), QStringLiteral("Sport"), 4, {}, QStringLiteral("Sport Zwei")),
                channel(QStringLiteral("k1"), QStringLiteral("Kinder"), 5, {}, QStringLiteral("Kinderkanal")) })));
        // Has to follow the import, or the model would load an empty catalog.
        awaitTask(live->load());
        multiview = std::make_unique<MultiviewModel>(
            profile, credentials, catalog,
            [this] {
                // A new engine for every call, so pictures can be muted and stopped independently
                // of one another.
                auto primary = std::make_unique<FakePlaybackEngine>(clock);
                // The raw pointer is taken before the move on the next line, which leaves primary
                // null.
                engines << primary.get();
                return std::make_shared<HybridPlaybackEngine>(std::move(primary), nullptr, nullptr);
            },
            clock, UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));
        organization
            = std::make_unique<OrganizationModel>(profile, std::make_shared<FakeOrganizationRepository>(), catalog);
        // Awaited so that favourites and hidden channels are known before a picker or a screen
        // asks for them.
        awaitTask(organization->reload());
        settings = std::make_unique<SettingsModel>(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
        parental
            = std::make_unique<ParentalControl>(kProfileID, settings.get(), std::make_shared<FakePINStore>(), clock);
    }

    // Gives the models to the screen's properties as QObject pointers and keeps their ownership
    // here. The rig must outlive the scene, which is why the tests declare the Rig first. The
    // result is null when the QML fails to load, and scene.errors() then has the reason.
    QQuickItem *load(ScreenScene &scene)
    {
        return scene.load(QStringLiteral("Ondivo.Multiview"), QStringLiteral("MultiviewScreen"),
            { { QStringLiteral("model"), QVariant::fromValue<QObject *>(multiview.get()) },
                { QStringLiteral("live"), QVariant::fromValue<QObject *>(live.get()) },
                { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.get()) },
                { QStringLiteral("parental"), QVariant::fromValue<QObject *>(parental.get()) },
                { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&viewClock) } });
    }

    // The channel ids in slot order, with an asterisk on the one that has the sound. {"n1", "s1*",
    // "k1"} means three pictures with the second audible, so one comparison covers order, content
    // and sound.
    QStringList shownChannels() const
    {
        QStringList ids;
        for (const MultiviewModel::Slot &slot : multiview->slotList())
            ids << slot.channel.id + (multiview->audioSlotID() == slot.id ? QStringLiteral("*") : QString());
        return ids;
    }

    // Sets on a bare picker what it needs from the rig, for the tests that run without QML. The
    // picker must not outlive the rig.
    void attach(MultiviewPickerModel &picker)
    {
        picker.setMultiview(multiview.get());
        picker.setLive(live.get());
        picker.setOrganization(organization.get());
        picker.setParental(parental.get());
        picker.setViewClock(&viewClock);
    }

    // Starts the picks back to back and waits once for the final count. It needs an empty
    // multiview, because the count is compared with the number of ids passed in, and it returns
    // false when the wait runs out.
    bool fill(const QStringList &ids)
    {
        for (const QString &id : ids)
            multiview->pickChannel(id);
        return ScreenScene::waitFor([&] { return multiview->slotCount() == ids.size(); });
    }
};

// True once the item has finished fading in. Visibility alone is not enough, since an item in the
// middle of a fade is visible too, and 0.99 leaves room for rounding at the end of the animation.
// Opacity is the item's own, so a faded parent goes unnoticed here. A missing item counts as not
// shown.
bool shown(ScreenScene &scene, const QString &name)
{
    QQuickItem *item = scene.find(name);
    return item && item->isVisible() && item->opacity() > 0.99;
}

// The keys of the picker's chips in the order in which it offers them.
QStringList sourceKeys(const MultiviewPickerModel &picker)
{
    QStringList keys;
    for (const MultiviewPickerModel::Source &source : picker.sourceList())
        keys << source.key();
    return keys;
}

// Tiles are named by number from zero, as in "multiviewTile0". The result is null if there is no
// such tile, and the callers use it without a check.
QQuickItem *tile(ScreenScene &scene, int index)
{
    return scene.find(QStringLiteral("multiviewTile%1").arg(index));
}

// An entry of this tile's own context menu (every tile has one).
QQuickItem *menuEntry(QQuickItem *tile, const char *name)
{
    // The search starts at the tile because a search of the whole scene for "menuSound" could
    // return the entry of a neighbour.
    return tile->findChild<QQuickItem *>(QString::fromUtf8(name));
}

// Whether the tile's sound border is fully faded in. A tile without a border item also gives
// false, so a negated check passes in that case too.
bool hasBorder(QQuickItem *tile)
{
    auto *border = tile->findChild<QQuickItem *>(QStringLiteral("soundBorder"));
    return border && border->isVisible() && border->opacity() > 0.99;
}

// The ids in the picker's grid, with a plus on channels that are already running: {"n1+", "n2"}
// means n1 is checked and n2 is free. The list is empty both when the grid has no rows and when it
// is missing or hidden.
QStringList gridIDs(ScreenScene &scene)
{
    QStringList ids;
    QQuickItem *grid = scene.find(QStringLiteral("pickerGrid"));
    if (!grid || !grid->isVisible())
        return ids;
    // Reads the rows from the grid's model, which has to be a RowList, so the result does not
    // depend on which delegates exist at the moment.
    auto *rows = grid->property("model").value<RowList *>();
    for (const RowList::Row &row : rows->rows())
        ids << row.id + (row.extra.value(0).toBool() ? QStringLiteral("+") : QString());
    return ids;
}

} // namespace

// There is no shared setup: a test that needs models makes its own Rig, so no state passes from
// one test to the next. Qt Test runs a function with a _data partner once for each of its rows.
class MultiviewScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bar's pills are the dark scheme's in either appearance and opaque: over a bright picture
    // the plain ones stay the dark surface (white symbols read on them) and the prominent one the
    // light capsule, rather than taking on the picture's brightness.
    void thePillsDrawInTheDarkSchemeOverABrightPicture_data()
    {
        QTest::addColumn<bool>("light");
        QTest::newRow("light") << true;
        QTest::newRow("dark") << false;
    }
    void thePillsDrawInTheDarkSchemeOverABrightPicture()
    {
        // Nothing is picked in this test, so the empty state's add button is on the screen beside
        // the bar's pills and can be measured as well.
        QFETCH(bool, light);
        Rig rig;
        rig.multiview->present();
        ScreenScene scene;
        scene.setAppearance(light ? AppearanceMode::light : AppearanceMode::dark);
        QQuickItem *screen = rig.load(scene);
        QVERIFY2(screen, qPrintable(scene.errors()));
        // The screen's black ground painted white: a bright picture under the bar.
        QQuickItem *ground = screen->childItems().value(0);
        // The ground is found by position, as the screen's first child. Checking that it is black
        // makes the test stop here if a different item takes that place, rather than paint the
        // wrong one white.
        QVERIFY(ground && ground->property("color").value<QColor>() == QColor(Qt::black));
        ground->setProperty("color", QColor(Qt::white));
        // A bar that is still fading in would let the white ground through and falsify the
        // measured colours.
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("controlBar")); }));

        const QImage image = scene.grab();
        const QColor surface(0x2A, 0x2C, 0x2C);
        const QColor foreground(0xFD, 0xFD, 0xFC);
        // The close button stands for the plain pills and the two add buttons for the prominent
        // ones.
        const struct
        {
            const char *pill;
            QColor fill;
        } pills[] = { { "closeButton", surface }, { "addButton", foreground }, { "emptyAddButton", foreground } };
        for (const auto &pill : pills) {
            const QColor fill = ScreenScene::capsuleFill(image, scene.find(QString::fromUtf8(pill.pill)));
            // Compared with a tolerance instead of for equality, so small differences in rendering
            // pass. On failure the text names the pill and the colour that was measured.
            QVERIFY2(ScreenScene::contrast(fill, pill.fill) < 1.1,
                qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(pill.pill), fill.name())));
        }
    }

    // The rows agree with window width less 80, kept between 320 and 980, and height less 152,
    // kept between 280 and 720. For 1000 x 800 that is 920 x 648; for 300 x 300 both values fall
    // below the floor and give 320 x 280. An invalid size, as QSizeF() makes, gets the largest
    // sheet and not the smallest.
    void sheetFollowsTheWindow_data()
    {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QSizeF>("sheet");
        QTest::newRow("large") << QSizeF(1920, 1080) << QSizeF(980, 720);
        QTest::newRow("middle") << QSizeF(1000, 800) << QSizeF(920, 648);
        QTest::newRow("small") << QSizeF(300, 300) << QSizeF(320, 280);
        QTest::newRow("no window") << QSizeF() << QSizeF(980, 720);
    }
    void sheetFollowsTheWindow()
    {
        QFETCH(QSizeF, window);
        QFETCH(QSizeF, sheet);
        QCOMPARE(MultiviewPickerModel::sheetSize(window), sheet);
    }

    // The wide rows come out one column below plain division because the gaps between columns take
    // room as well: 932 / 176 would allow five, yet four are expected. A width of 100 holds no
    // full column and still gives 1, so a cell width can be computed by dividing by the count.
    void gridColumnsKeepTheirWidths_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<int>("columns");
        QTest::newRow("regular, wide") << 932.0 << 176.0 << 4;
        QTest::newRow("compact, wide") << 932.0 << 141.0 << 5;
        QTest::newRow("large, wide") << 932.0 << 220.0 << 3;
        QTest::newRow("narrower than one") << 100.0 << 176.0 << 1;
    }
    void gridColumnsKeepTheirWidths()
    {
        QFETCH(double, width);
        QFETCH(double, minimum);
        QFETCH(int, columns);
        QCOMPARE(MultiviewPickerModel::columnCount(width, minimum), columns);
    }

    // One long path through the screen: empty state, picker, group chip, delayed search, first
    // pick, a search without a result, and cancel. The steps build on each other, so their order
    // cannot be changed freely.
    void emptyStatePickerAndSearchFillTheScreen()
    {
        // Made before the rig and the scene so that messages from loading the QML are recorded
        // too. The test ends by expecting none.
        QtMessageRecorder warnings;
        Rig rig;
        rig.multiview->presentEmpty();
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(shown(scene, QStringLiteral("emptyState")));
        QVERIFY(scene.find(QStringLiteral("addButton"))->isEnabled());
        // There is nothing to arrange without a picture, so the layout button waits for one.
        QVERIFY(!scene.find(QStringLiteral("layoutButton"))->isEnabled());
        QCOMPARE(
            scene.find(QStringLiteral("countText"))->property("text").toString(), QStringLiteral("0 von 4 Sendern"));
        // With nothing running the bar never hides.
        rig.clock->advance(5);
        QVERIFY(shown(scene, QStringLiteral("controlBar")));

        scene.click(scene.find(QStringLiteral("emptyAddButton")));
        QVERIFY(rig.multiview->isPickingChannel());
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("pickerGrid")); }));
        QCOMPARE(scene.find(QStringLiteral("pickerTitle"))->property("text").toString(),
            QStringLiteral("Sender hinzufügen"));
        // There are no favourites and nothing has been watched, so the first source is the News
        // group and the picker opens on it.
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "n1", "n2" }); }));
        // A full row of the columns the picker counted fits the view between its margins, or the
        // view would wrap a column early.
        QQuickItem *grid = scene.find(QStringLiteral("pickerGrid"));
        QVERIFY(grid->property("columns").toInt() * grid->property("cellWidth").toReal()
            <= grid->width() - grid->property("leftMargin").toReal() - grid->property("rightMargin").toReal());
        // A chip's object name is "source:" followed by the source key, and the 2 in the key
        // agrees with the two Sport channels.
        scene.click(scene.find(QStringLiteral("source:group:2:Sport")));
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "s1", "s2" }); }));

        // Typing hides the chips at once; the grid keeps its channels until 0.25 s after the last
        // keystroke.
        scene.find(QStringLiteral("pickerSearch"))->forceActiveFocus();
        scene.type(QStringLiteral("Nach"));
        QVERIFY(!scene.find(QStringLiteral("pickerSources"))->isVisible());
        QCOMPARE(gridIDs(scene), QStringList({ "s1", "s2" }));
        // The delay restarts with each keystroke. "Nach" is typed at 0 s and "richten" at 0.2 s,
        // so the search is due at 0.45 s. The check at 0.4 s would already see the News channels
        // if the first keystroke's delay had kept running.
        rig.clock->advance(0.2);
        scene.type(QStringLiteral("richten"));
        rig.clock->advance(0.2);
        QCOMPARE(gridIDs(scene), QStringList({ "s1", "s2" }));
        rig.clock->advance(0.05);
        // Sport is still the chosen source, yet News channels appear: the search is not limited to
        // the group.
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "n1", "n2" }); }));

        scene.click(scene.find(QStringLiteral("channel:n2")));
        // The first picture gets the sound without being asked, hence the asterisk.
        QVERIFY(ScreenScene::waitFor([&] { return rig.shownChannels() == QStringList({ "n2*" }); }));
        QVERIFY(!rig.multiview->isPickingChannel());
        // The picker's items are destroyed after closing and not merely hidden, so the lookup
        // itself has to come back empty.
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("pickerSearch")) == nullptr; }));
        QVERIFY(!shown(scene, QStringLiteral("emptyState")));
        QCOMPARE(
            scene.find(QStringLiteral("countText"))->property("text").toString(), QStringLiteral("1 von 4 Sendern"));
        // One picture fills the area edge to edge, without the sound border.
        QCOMPARE(tile(scene, 0)->width(), 1280.0);
        QVERIFY(!hasBorder(tile(scene, 0)));

        // A search that finds nothing says so; blanks count as text.
        rig.multiview->setPickingChannel(true);
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("pickerGrid")); }));
        scene.find(QStringLiteral("pickerSearch"))->forceActiveFocus();
        scene.type(QStringLiteral("   "));
        rig.clock->advance(0.25);
        QVERIFY(ScreenScene::waitFor([&] {
            return scene.find(QStringLiteral("pickerMessage"))->isVisible()
                && scene.find(QStringLiteral("pickerMessage"))->property("text").toString()
                == QStringLiteral("Kein Sender gefunden.");
        }));
        // Cancel closes the picker at once and leaves the running picture and its sound as they
        // were.
        scene.click(scene.find(QStringLiteral("pickerCancel")));
        QVERIFY(!rig.multiview->isPickingChannel());
        QCOMPARE(rig.shownChannels(), QStringList({ "n2*" }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Steps the clock to both sides of the three-second limits, for the controls and for the
    // message. Four pictures are the maximum, so the last part asks for a fifth.
    void controlsFadeAndTheFifthPickIsRefused()
    {
        Rig rig;
        rig.multiview->presentEmpty();
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(rig.fill({ "n1", "n2", "s1", "s2" }));
        QVERIFY(!scene.find(QStringLiteral("addButton"))->isEnabled());
        QVERIFY(scene.find(QStringLiteral("layoutButton"))->isEnabled());

        rig.clock->advance(2.9);
        // The enabled state is read here because it changes at once, whereas the opacity takes
        // time to fade.
        QVERIFY(scene.find(QStringLiteral("controlBar"))->isEnabled());
        rig.clock->advance(0.1);
        QVERIFY(!scene.find(QStringLiteral("controlBar"))->isEnabled());
        // Tile 0 still has the sound. Its border goes and returns together with the controls, as
        // the hover below shows.
        QVERIFY(!hasBorder(tile(scene, 0)));
        scene.hover(tile(scene, 2));
        QVERIFY(scene.find(QStringLiteral("controlBar"))->isEnabled());
        QVERIFY(hasBorder(tile(scene, 0)));

        // Open, the picker holds the controls; they hide 3 s after it closes.
        rig.multiview->setReplacingSlotID(std::nullopt);
        // The add button is disabled with four pictures running, so the test opens the picker
        // through the model. With no slot marked for replacement a pick means an addition.
        rig.multiview->setPickingChannel(true);
        rig.clock->advance(10);
        QVERIFY(scene.find(QStringLiteral("controlBar"))->isEnabled());
        // Running channels are checked and cannot be picked; a fifth is refused by the model.
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "n1+", "n2+" }); }));
        QVERIFY(!scene.find(QStringLiteral("channel:n1"))->isEnabled());
        scene.click(scene.find(QStringLiteral("source:group:1:Kinder")));
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "k1" }); }));
        // k1 is not running and can therefore be clicked; the refusal comes afterwards, from the
        // model. The picker closes all the same.
        scene.click(scene.find(QStringLiteral("channel:k1")));
        QVERIFY(ScreenScene::waitFor([&] { return !rig.multiview->isPickingChannel(); }));
        QVERIFY(ScreenScene::waitFor([&] { return shown(scene, QStringLiteral("messageLabel")); }));
        QCOMPARE(
            scene.find(QStringLiteral("messageText"))->property("text").toString(), MultiviewModel::limitMessage());
        QCOMPARE(rig.multiview->slotCount(), 4);
        // The clock has stood still since the pick, so the message and the controls count from the
        // same moment. At 2.9 s both are there and at 3 s both are gone.
        rig.clock->advance(2.9);
        QVERIFY(shown(scene, QStringLiteral("messageLabel")));
        QVERIFY(scene.find(QStringLiteral("controlBar"))->isEnabled());
        rig.clock->advance(0.1);
        QVERIFY(!scene.find(QStringLiteral("messageLabel"))->isVisible());
        QVERIFY(!scene.find(QStringLiteral("controlBar"))->isEnabled());
    }

    void soundBorderMenusAndLayouts()
    {
        QtMessageRecorder warnings;
        Rig rig;
        rig.multiview->presentEmpty();
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        // Three picks make three engines in slot order, so engines.at(0) plays n1 and
        // engines.at(1) plays s1.
        QVERIFY(rig.fill({ "n1", "s1", "k1" }));
        QVERIFY(hasBorder(tile(scene, 0)));
        QVERIFY(!hasBorder(tile(scene, 1)));
        // The border is only the visible half: the engine of the sound picture must be unmuted and
        // the others muted.
        QCOMPARE(rig.engines.at(0)->isMuted(), false);
        QCOMPARE(rig.engines.at(1)->isMuted(), true);

        // A click gives a picture the sound, and the border follows.
        scene.click(tile(scene, 1));
        QCOMPARE(rig.shownChannels(), QStringList({ "n1", "s1*", "k1" }));
        QVERIFY(!hasBorder(tile(scene, 0)));
        QVERIFY(hasBorder(tile(scene, 1)));
        QCOMPARE(rig.engines.at(0)->isMuted(), true);
        QCOMPARE(rig.engines.at(1)->isMuted(), false);

        // The layout menu offers every arrangement; in picture-in-picture the sound picture fills
        // the area without a border and the others float over it.
        scene.click(scene.find(QStringLiteral("layoutButton")));
        // A menu is a popup and not an item, so it is looked up with findObject. Keys sent before
        // it has opened would miss it.
        QVERIFY(ScreenScene::waitFor(
            [&] { return scene.findObject(QStringLiteral("layoutMenu"))->property("opened").toBool(); }));
        // Chosen by keyboard: the fifth entry.
        for (int step = 0; step < 5; ++step)
            scene.press(Qt::Key_Down);
        // The menu opens without a current entry: the first Down lands on the first entry and the
        // fifth on picture-in-picture.
        scene.press(Qt::Key_Return);
        QCOMPARE(rig.multiview->layout(), MultiviewLayout(MultiviewLayout::pip));
        // The tile glides to its new size, so its width is polled until it reaches the full 1280.
        QVERIFY(ScreenScene::waitFor([&] { return tile(scene, 1)->width() == 1280.0; }, 3000));
        QVERIFY(!hasBorder(tile(scene, 1)));
        QVERIFY(tile(scene, 0)->property("isFloating").toBool());
        // The z value orders siblings only. The tiles are nested inside the items that are
        // stacked, so the comparison is made two parents up.
        QVERIFY(tile(scene, 0)->parentItem()->parentItem()->z() > tile(scene, 1)->parentItem()->parentItem()->z());
        rig.clock->advance(3);
        QVERIFY(!scene.find(QStringLiteral("controlBar"))->isEnabled());
        // With the controls gone, a floating picture keeps its label and the full one drops it.
        QVERIFY(tile(scene, 0)->property("showsLabel").toBool());
        QVERIFY(!tile(scene, 1)->property("showsLabel").toBool());

        // The context menu: sound here, replace, remove.
        scene.click(tile(scene, 2), Qt::RightButton);
        QVERIFY(ScreenScene::waitFor([&] { return menuEntry(tile(scene, 2), "menuSound")->isVisible(); }));
        scene.click(menuEntry(tile(scene, 2), "menuSound"));
        // The menu takes a moment to close, and until then it would be in the way of the next
        // click.
        QVERIFY(ScreenScene::waitFor([&] { return !menuEntry(tile(scene, 2), "menuSound")->isVisible(); }));
        QCOMPARE(rig.shownChannels(), QStringList({ "n1", "s1", "k1*" }));

        // A tap needs the tile to stand still under the pointer: the tiles glide first.
        QVERIFY(ScreenScene::waitFor([&] { return !scene.root()->property("glides").toBool(); }));
        scene.click(tile(scene, 0), Qt::RightButton);
        QVERIFY(ScreenScene::waitFor([&] { return menuEntry(tile(scene, 0), "menuReplace")->isVisible(); }));
        scene.click(menuEntry(tile(scene, 0), "menuReplace"));
        QVERIFY(ScreenScene::waitFor([&] { return rig.multiview->isPickingChannel(); }));
        // Replace remembers the slot that the next pick goes into. Without it the pick would add a
        // picture.
        QCOMPARE(rig.multiview->replacingSlotID(), std::optional(rig.multiview->slotList().at(0).id));
        QVERIFY(ScreenScene::waitFor([&] {
            // The title does not exist until the picker has been made, so each attempt checks for
            // null before reading it.
            return scene.find(QStringLiteral("pickerTitle"))
                && scene.find(QStringLiteral("pickerTitle"))->property("text").toString()
                == QStringLiteral("Sender ersetzen");
        }));
        scene.click(scene.find(QStringLiteral("source:group:2:News")));
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "n1+", "n2" }); }));
        scene.click(scene.find(QStringLiteral("channel:n2")));
        // The new channel takes over the first slot in place; s1 stays second.
        QVERIFY(ScreenScene::waitFor([&] { return rig.multiview->slotList().first().channel.id == "n2"; }));
        QCOMPARE(rig.multiview->slotList().at(1).channel.id, QStringLiteral("s1"));

        // The engine of s1, which the removal of the first picture must not touch. Its stop count
        // is noted beforehand, since earlier steps may have stopped it already. Afterwards s1 is
        // in slot 0 but its engine is still number 1 in the list.
        const FakePlaybackEngine *survivor = rig.engines.at(1);
        const qsizetype stops = survivor->stopCount();
        // A tap needs the tile to stand still under the pointer: the tiles glide first.
        QVERIFY(ScreenScene::waitFor([&] { return !scene.root()->property("glides").toBool(); }));
        scene.click(tile(scene, 0), Qt::RightButton);
        QVERIFY(ScreenScene::waitFor([&] { return menuEntry(tile(scene, 0), "menuRemove")->isVisible(); }));
        scene.click(menuEntry(tile(scene, 0), "menuRemove"));
        QCOMPARE(rig.multiview->slotCount(), 2);
        QCOMPARE(rig.multiview->slotList().first().channel.id, QStringLiteral("s1"));
        QCOMPARE(survivor->stopCount(), stops);

        scene.click(scene.find(QStringLiteral("closeButton")));
        // Closing ends the presentation and empties the slots in the same step, without a wait.
        QVERIFY(!rig.multiview->isPresented());
        QCOMPARE(rig.multiview->slotCount(), 0);
        QCOMPARE(warnings.messages(), QStringList());
    }

    // The secondary click that opens a tile's menu gives it no sound: in picture-in-picture that
    // would also make it the full picture, and the channel picked for it would keep the sound.
    void replacingAFloatingPictureKeepsTheSound()
    {
        QtMessageRecorder warnings;
        Rig rig;
        // Set before the screen is loaded, so it comes up in this layout.
        rig.multiview->setLayout(MultiviewLayout::pip);
        rig.multiview->presentEmpty();
        ScreenScene scene;
        QVERIFY2(rig.load(scene), qPrintable(scene.errors()));
        QVERIFY(rig.fill({ "n1", "s1", "k1" }));
        // Moves the sound from n1, which had it as the first pick, to s1. Slot 2 is then one of
        // the floating pictures.
        rig.multiview->selectAudio(rig.multiview->slotList().at(1).id);
        QVERIFY(ScreenScene::waitFor([&] { return !scene.root()->property("glides").toBool(); }));

        scene.click(tile(scene, 2), Qt::RightButton);
        QVERIFY(ScreenScene::waitFor([&] { return menuEntry(tile(scene, 2), "menuReplace")->isVisible(); }));
        // Checked while the menu is open, before a channel is picked, so that a sound change
        // caused by the click itself is not confused with one caused by the replacement.
        QCOMPARE(rig.shownChannels(), QStringList({ "n1", "s1*", "k1" }));
        QVERIFY(tile(scene, 2)->property("isFloating").toBool());
        scene.click(menuEntry(tile(scene, 2), "menuReplace"));
        QVERIFY(ScreenScene::waitFor([&] { return gridIDs(scene) == QStringList({ "n1+", "n2" }); }));
        scene.click(scene.find(QStringLiteral("channel:n2")));
        QVERIFY(ScreenScene::waitFor([&] { return rig.multiview->slotList().at(2).channel.id == "n2"; }));
        QCOMPARE(rig.shownChannels(), QStringList({ "n1", "s1*", "n2" }));
        QCOMPARE(rig.engines.at(0)->isMuted(), true);
        QCOMPARE(rig.engines.at(1)->isMuted(), false);
        // The engine is read by its old index after the channel has changed, so the test relies on
        // the slot keeping its engine through a replacement.
        QCOMPARE(rig.engines.at(2)->isMuted(), true);
        QVERIFY(tile(scene, 2)->property("isFloating").toBool());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Works on the picker model alone. One favourite, s1, sits in the Sport group, so locking that
    // group has to affect two sources.
    void pickerLeavesOutHiddenAndLockedChannels()
    {
        Rig rig;
        awaitTask(rig.organization->toggleFavorite(channel(QStringLiteral("s1"), QStringLiteral("Sport"))));
        MultiviewPickerModel picker;
        rig.attach(picker);
        auto keys = [&picker] { return sourceKeys(picker); };
        // Favourites come before the groups, and the groups keep the order of the catalog.
        QCOMPARE(keys(), QStringList({ "favorites", "group:2:News", "group:2:Sport", "group:1:Kinder" }));
        // Chooses the first source and starts its load. Until then the picker has its chips but no
        // chosen channels to show.
        picker.appear();
        QCOMPARE(picker.sourceKey(), QStringLiteral("favorites"));
        QVERIFY(ScreenScene::waitFor([&] { return picker.channelRows()->count() == 1; }));

        // Locking the group takes the favourite and the group away at once, without a new load.
        QVERIFY(rig.parental->setPIN(QStringLiteral("4711")));
        // Marks the group as locked, while lockNow ends the unlocked state. The checks after it do
        // not wait, because the loaded rows are filtered on the spot.
        rig.parental->setLocked(true, GroupArea::live, QStringLiteral("Sport"));
        rig.parental->lockNow();
        QCOMPARE(picker.channelRows()->count(), 0);
        QCOMPARE(picker.message(), QStringLiteral("Keine Sender in dieser Auswahl."));
        // The favourites chip goes as well, since its one channel is in the locked group.
        QCOMPARE(keys(), QStringList({ "group:2:News", "group:1:Kinder" }));
        // Unlocking brings the row back without a wait, so the rows were kept and just left out.
        QVERIFY(rig.parental->unlock(QStringLiteral("4711")));
        QCOMPARE(picker.channelRows()->count(), 1);

        picker.setSourceKey(QStringLiteral("group:2:News"));
        QVERIFY(ScreenScene::waitFor([&] { return picker.channelRows()->count() == 2; }));
        // Hiding goes through the organization's store, so its effect is polled, unlike that of
        // the lock.
        rig.organization->setChannelHidden(true, QStringLiteral("n1"));
        QVERIFY(ScreenScene::waitFor([&] { return picker.channelRows()->count() == 1; }));
        QCOMPARE(picker.channelRows()->rows().first().id, QStringLiteral("n2"));
    }

    // Three channels are played one after another and the recent source offers only the last, k1.
    // The picker is attached before the first of them, so it also has to follow the changes.
    void recentOffersTheChannelWatchedLast()
    {
        Rig rig;
        const QList<Channel> watched { channel(QStringLiteral("n1"), QStringLiteral("News"), 1),
            channel(QStringLiteral("s1"), QStringLiteral("Sport"), 3),
            channel(QStringLiteral("k1"), QStringLiteral("Kinder"), 5) };
        MultiviewPickerModel picker;
        rig.attach(picker);
        for (const Channel &next : watched)
            rig.live->play(next, watched, false);
        QCOMPARE(sourceKeys(picker), QStringList({ "recent", "group:2:News", "group:2:Sport", "group:1:Kinder" }));
        picker.appear();
        QCOMPARE(picker.sourceKey(), QStringLiteral("recent"));
        QVERIFY(ScreenScene::waitFor([&] { return picker.channelRows()->count() > 0; }));
        // This local list hides the function of the same name for the rest of the test.
        QStringList shown;
        for (const RowList::Row &row : picker.channelRows()->rows())
            shown << row.id;
        QCOMPARE(shown, QStringList { QStringLiteral("k1") });

        // Hidden, the last channel takes its chip with it.
        rig.organization->setChannelHidden(true, QStringLiteral("k1"));
        QVERIFY(ScreenScene::waitFor([&] { return !sourceKeys(picker).contains(QStringLiteral("recent")); }));
    }
};

QTEST_MAIN(MultiviewScreenTest)
#include "MultiviewScreenTest.moc"
