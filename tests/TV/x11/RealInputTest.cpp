/*
 * Drives the running program from outside and reads the result from its item tree. The finders
 * walk the tree by object name and property and hand back an item; the input helpers turn it into
 * a point on the screen and let xdotool act there; the case then polls until the window shows the
 * outcome. The cases share one program and run in the order they are declared, so what one leaves
 * behind is the start of the next: the channel renamed to "Zweites" is looked for by that name in
 * two later cases. Failed checks inside a helper leave just that helper, so callers that must stop
 * ask for `currentTestFailed()`. Overlaps are collected over the whole size sweep and judged once
 * at its end.
 */
#include "UI/Live/CategoryTileText.h"
#include "UI/Theme/BrandFonts.h"
#include "tests/TV/x11/ProgramWindow.h"
#include "tests/support/LoopbackPortal.h"
#include "tests/support/SecretServiceCheck.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Generous: the first catalog import and Mesa's software drawing of a full-size window are slow
// on a busy machine; every wait ends as soon as the window shows it.
constexpr int kShows = 30000;

// The window sizes every tab and settings page must fit.
const QList<QSize> kSizes { { 1024, 640 }, { 1280, 720 }, { 1600, 950 }, { 1920, 1080 }, { 2560, 1440 } };

} // namespace

// The program in a real window on a virtual X server, used through input that the X server
// sends as a desktop does (XTest, by xdotool), not through events made inside the window: every
// place that holds tiles plays or opens on a click, the context menus open on a right click and
// their name sheets save, a drag still reorders; then every tab and settings page at five
// window sizes shows its rows with their texts inside them and nothing outside the window. One
// program start, signed in once, serves every case.
class RealInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the cases; Qt Test skips them if it fails. The order matters: platform and
    // tools are checked first, then locale and fonts are set, and the program is built only after
    // that, as its window is laid out with them.
    void initTestCase()
    {
        // On another platform, such as offscreen, the window would not exist for the X server, and
        // xdotool's input would never reach it.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QFAIL("runs on an X server: ctest starts it under xvfb-run");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QFAIL("needs xdotool (scripts/setup installs it)");
        // The cases look for German texts such as "Sichern" and "Zu Ordner hinzufügen", so the
        // default locale is set before the program builds its window.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
        // Registered before the application font names its family. The geometry checks measure
        // painted text, so a substitute font with other widths would change what they find.
        BrandFonts::registerFonts(QStringLiteral(ONDIVO_FONT_DIR));
        QGuiApplication::setFont(QFont(QStringLiteral("Geist")));
        ONDIVO_REQUIRE_SECRET_SERVICE();
        m_program = std::make_unique<Program>(m_home);
        QVERIFY(window());
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        window()->requestActivate();
        // xdotool sends keys to whichever window has the input focus. Without an active window the
        // typing in the sign-in form would go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(window()));
        signIn();
        // A failed check in `signIn()` returns from that method alone, so it is asked for here.
        // `cleanup()` belongs to the cases and does not run for this method, which is why the
        // picture is taken by hand.
        if (QTest::currentTestFailed()) {
            keepPicture(QStringLiteral("failed-signIn"));
            return;
        }
        // The first import ends by playing the first channel; the user closes that player.
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        closePlayer();
    }

    // Runs before each case. A case that failed halfway may have left its player open, which would
    // cover the tabs the next one clicks.
    void init() { closeAnyPlayer(); }

    // What the window showed when a case failed, in build/screenshots/real-input.
    void cleanup()
    {
        // Called after a case whether it passed or not, and before the next `init()` closes the
        // player, so the picture still shows the state at the failure, for example in
        // failed-dragStillReorders.png.
        if (QTest::currentTestFailed())
            keepPicture(QStringLiteral("failed-") + QString::fromUtf8(QTest::currentTestFunction()));
    }

    void liveRowTilePlaysOnClickAndDoubleClick()
    {
        openTab(QStringLiteral("live"));
        // The double click must end in the same state as the single one: the channel plays, and
        // `closePlayer()` sends one Escape that has to be enough to leave it.
        for (const int clicks : { 1, 2 }) {
            QQuickItem *tile = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Looked up anew at each poll, and again in the second round, rather than kept
                    // across the player. While the row is not there yet, `tileNamed()` gets null
                    // and returns null, which counts as "not yet".
                    return (tile = tileNamed(QStringLiteral("ZDF"), shown(QStringLiteral("row-group:Nachrichten"))));
                },
                kShows));
            click(tile, 1, clicks);
            expectPlaying(QStringLiteral("ZDF"));
            closePlayer();
        }
        // The same in the favourites, whose tiles can be dragged: the drag's handler must leave
        // the click to the tile. The favourite goes again afterwards.
        setFavourite(QStringLiteral("ZDF"), shown(QStringLiteral("row-group:Nachrichten")));
        QQuickItem *favourite = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (favourite = tileNamed(QStringLiteral("ZDF"), shown(QStringLiteral("row-favorites")))); },
            kShows));
        // Makes sure that this tile really is one with a reorder object. Otherwise the click below
        // would pass without having tested a tile that can be dragged.
        QVERIFY(favourite->property("reorder").value<QObject *>());
        click(favourite);
        expectPlaying(QStringLiteral("ZDF"));
        closePlayer();
        setFavourite(QStringLiteral("ZDF"), shown(QStringLiteral("row-favorites")));
        // The favourite has to be gone before the case ends: `dragStillReorders()` compares the
        // row with exactly two names, and a third would make it fail.
        QVERIFY(QTest::qWaitFor(
            [&] { return !tileNamed(QStringLiteral("ZDF"), shown(QStringLiteral("row-favorites"))); }, kShows));
    }

    void categoryGridAndPageTilesOpenAndPlay()
    {
        openTab(QStringLiteral("live"));
        // The second segment replaces the rows with the grid of categories. The case goes back to
        // the first segment at its end, since later cases look for `row-group:Nachrichten` on this
        // same tab.
        click(shown(QStringLiteral("segment1"), shown(QStringLiteral("modePicker"))));
        QQuickItem *category = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (category = shown(QStringLiteral("category-Sport"), shown(QStringLiteral("categoryGrid")))); },
            kShows));
        click(category);
        QQuickItem *page = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (page = shown(QStringLiteral("categoryPage"))) != nullptr; }, kShows));
        QQuickItem *tile = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tile = tileNamed(QStringLiteral("Sport1"), page)) != nullptr; }, kShows));
        click(tile);
        expectPlaying(QStringLiteral("Sport1"));
        closePlayer();
        click(shown(QStringLiteral("backButton"), shown(QStringLiteral("categoryPage"))));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("categoryPage")); }, kShows));
        click(shown(QStringLiteral("segment0"), shown(QStringLiteral("modePicker"))));
    }

    // The start page's tiles: a channel plays, a category opens the Live tab's page of the group,
    // whose tiles play.
    void startPageTilesPlayAndOpen()
    {
        openTab(QStringLiteral("home"));
        QQuickItem *nowRow = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (nowRow = shownWithPrefix(QStringLiteral("now:")).value(0)) != nullptr; }, kShows));
        // Which channel comes first depends on the data, so its name is read from the tile instead
        // of being fixed here. It is read before the click, while the tile is known to be there.
        const QString onAir = nowRow->property("name").toString();
        click(nowRow);
        expectPlaying(onAir);
        closePlayer();

        QQuickItem *category = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (category = shown(QStringLiteral("category:Nachrichten"))) != nullptr; }, kShows));
        // The expected symbol comes from the program's own mapping of the group's name, so the
        // case checks that the tile uses that mapping and stays valid if the mapping picks another
        // symbol.
        QCOMPARE(shown(QStringLiteral("categorySymbol"), category)->property("symbol").toString(),
            CategoryTileText::symbolName(QStringLiteral("Nachrichten")));
        click(category);
        QQuickItem *page = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (page = shown(QStringLiteral("categoryPage"))) != nullptr; }, kShows));
        QQuickItem *tile = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (tile = tileNamed(QStringLiteral("Das Erste"), page)) != nullptr; }, kShows));
        // The page slides in on the render thread, where its items' positions do not follow.
        QVERIFY(QTest::qWaitFor([&] { return !page->parentItem()->property("busy").toBool(); }, kShows));
        click(tile);
        expectPlaying(QStringLiteral("Das Erste"));
        closePlayer();
        click(shown(QStringLiteral("backButton"), shown(QStringLiteral("categoryPage"))));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("categoryPage")); }, kShows));
    }

    void searchTilesPlayAndCarryTheMenu()
    {
        openTab(QStringLiteral("search"));
        QQuickItem *field = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (field = shown(QStringLiteral("searchField"))) != nullptr; }, kShows));
        // The click gives the field the keyboard focus; `type()` names no target and its text goes
        // to whatever holds the focus.
        click(field);
        type(QStringLiteral("ZDF"));
        QQuickItem *tile = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (tile = withText(QStringLiteral("channel-"), QStringLiteral("ZDF"))) != nullptr; }, kShows));
        // Button 3 is the right button. The menu is tried first and then closed with Escape, so
        // the later left click also proves that the tile still plays after its menu was open.
        click(tile, 3);
        QVERIFY(QTest::qWaitFor([&] { return popupNamed(QStringLiteral("channelMenu")) != nullptr; }, kShows));
        QVERIFY(shown(QStringLiteral("favoriteItem")));
        key(QStringLiteral("Escape"));
        // Waited for so that the next click meets the tile and not a menu that is still open.
        QVERIFY(QTest::qWaitFor([&] { return !popupNamed(QStringLiteral("channelMenu")); }, kShows));
        click(tile);
        expectPlaying(QStringLiteral("ZDF"));
        closePlayer();
    }

    void libraryPosterOpensItsPage()
    {
        openTab(QStringLiteral("movies"));
        QQuickItem *group = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (group = shown(QStringLiteral("group-Krimi"))) != nullptr; }, kShows));
        click(group);
        QQuickItem *poster = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (poster = withText(QStringLiteral("poster-"), QStringLiteral("Der Film"))); }, kShows));
        click(poster);
        // `text()` gives an empty string while the page is not shown, so this simply tries again
        // until the page is there and carries the film's name.
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("movieName")), QStringLiteral("Der Film"), kShows);
        key(QStringLiteral("Escape"));
    }

    void multiviewPickerTileAdds()
    {
        openTab(QStringLiteral("live"));
        click(shown(QStringLiteral("multiviewButton")));
        QQuickItem *screen = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (screen = shown(QStringLiteral("multiviewScreen"))) != nullptr; }, kShows));
        QQuickItem *add = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (add = shown(QStringLiteral("emptyAddButton"), screen)) != nullptr; }, kShows));
        click(add);
        QQuickItem *picker = nullptr;
        // `openPopup()` gives the sheet's content item only once the sheet is fully open. The
        // searches below are limited to it, so an item of the same name behind the sheet is not
        // taken.
        QVERIFY(
            QTest::qWaitFor([&] { return (picker = openPopup(QStringLiteral("pickerSheet"))) != nullptr; }, kShows));
        QQuickItem *source = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (source = withText(QStringLiteral("source:"), QStringLiteral("Nachrichten"), picker)); },
            kShows));
        click(source);
        QQuickItem *cell = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Assigned again at each poll, as choosing the source can replace the list's
                // cells. The cell must also be enabled, since a click on a disabled one would do
                // nothing and the sheet would stay open.
                cell = withText(QStringLiteral("channel:"), QStringLiteral("ZDF"), picker);
                return cell && cell->isEnabled();
            },
            kShows));
        click(cell);
        // One click on a channel both adds it and closes the sheet; the new picture then has to
        // appear as `tile0` on the screen behind it.
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("pickerSheet")); }, kShows));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("tile0"), screen) != nullptr; }, kShows));
        key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("multiviewScreen")); }, kShows));
    }

    // Every menu entry that asks for a name shows the one name sheet, which saves the name.
    void menuEntriesAskForANameAndSave()
    {
        openTab(QStringLiteral("live"));
        // A lambda, so that the row is found anew at each use. It keeps looking for "Nachrichten"
        // after the group has been renamed: the object name stays, and only the title shown
        // changes.
        const auto row = [&] { return shown(QStringLiteral("row-group:Nachrichten")); };
        QQuickItem *tile = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (tile = tileNamed(QStringLiteral("ZDF"), row())) != nullptr; }, kShows));
        click(tile, 3);
        QQuickItem *rename = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (rename = shown(QStringLiteral("renameItem"))) != nullptr; }, kShows));
        click(rename);
        // This new name outlives the case. `dragStillReorders()` and
        // `keysReturnToThePlayerAfterAClick()` look for "Zweites", so they depend on this one
        // having run and passed.
        saveName(QStringLiteral("Zweites"));
        QVERIFY(QTest::qWaitFor([&] { return tileNamed(QStringLiteral("Zweites"), row()) != nullptr; }, kShows));

        click(shown(QStringLiteral("groupHeader"), row()), 3);
        QQuickItem *renameGroup = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (renameGroup = shown(QStringLiteral("renameGroupItem"))) != nullptr; }, kShows));
        click(renameGroup);
        saveName(QStringLiteral("Neuigkeiten"));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("groupTitle"), row()), QStringLiteral("Neuigkeiten"), kShows);

        // Found again under its new name; the item from before the two renames is not used any
        // more.
        QVERIFY(
            QTest::qWaitFor([&] { return (tile = tileNamed(QStringLiteral("Zweites"), row())) != nullptr; }, kShows));
        click(tile, 3);
        QQuickItem *folders = nullptr;
        // This entry is found by the text it shows, so a changed translation or locale breaks the
        // step here.
        QVERIFY(QTest::qWaitFor(
            [&] { return (folders = buttonWithText(QStringLiteral("Zu Ordner hinzufügen"))) != nullptr; }, kShows));
        click(folders);
        QQuickItem *newFolder = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (newFolder = shown(QStringLiteral("newFolderItem"))) != nullptr; }, kShows));
        click(newFolder);
        saveName(QStringLiteral("Abends"));
        // Two things must hold at once: a folder row with the name typed exists, and it already
        // contains the channel whose menu created it.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *folder = withText(QStringLiteral("row-folder"), QStringLiteral("Abends"));
                return folder && tileNamed(QStringLiteral("Zweites"), folder);
            },
            kShows));
    }

    // Two favourites, the second dragged before the first with the pointer held down.
    void dragStillReorders()
    {
        openTab(QStringLiteral("live"));
        // The order of this list is the starting order of the row, as the second favourite is
        // added only after the first one shows. "Zweites" is the name given by the menu case.
        for (const QString &name : { QStringLiteral("Das Erste"), QStringLiteral("Zweites") }) {
            QQuickItem *tile = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] {
                    // Searches the whole window and not one row, as the two channels need not
                    // stand in the same group. The first shown tile with the name is taken.
                    const QList<QQuickItem *> tiles = shownWithPrefix(QStringLiteral("tile-"));
                    for (QQuickItem *candidate : tiles) {
                        if (candidate->property("name").toString() == name)
                            return (tile = candidate) != nullptr;
                    }
                    return false;
                },
                kShows));
            click(tile, 3);
            QQuickItem *favourite = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (favourite = shown(QStringLiteral("favoriteItem"))) != nullptr; }, kShows));
            click(favourite);
            QVERIFY(QTest::qWaitFor([&] { return tileNamed(name, shown(QStringLiteral("row-favorites"))); }, kShows));
        }
        // Fixes the starting point. If the row began in the other order or held a leftover
        // favourite, the comparison after the drag would say nothing about the drag.
        QCOMPARE(favouriteOrder(), (QStringList { QStringLiteral("Das Erste"), QStringLiteral("Zweites") }));
        QQuickItem *row = shown(QStringLiteral("row-favorites"));
        drag(tileNamed(QStringLiteral("Zweites"), row), tileNamed(QStringLiteral("Das Erste"), row));
        // Tried repeatedly, because `favouriteOrder()` reads the tiles' positions, which may still
        // be changing when the button comes up.
        QTRY_COMPARE_WITH_TIMEOUT(
            favouriteOrder(), (QStringList { QStringLiteral("Zweites"), QStringLiteral("Das Erste") }), kShows);
        // A click after the drag still plays.
        click(tileNamed(QStringLiteral("Das Erste"), shown(QStringLiteral("row-favorites"))));
        expectPlaying(QStringLiteral("Das Erste"));
        closePlayer();
    }

    // Keys belong to the player again after a click on its bar and its pad: Return commits the
    // number typed rather than pressing the last button clicked.
    void keysReturnToThePlayerAfterAClick()
    {
        openTab(QStringLiteral("live"));
        QQuickItem *tile = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (tile = tileNamed(QStringLiteral("Zweites"), shown(QStringLiteral("row-group:Nachrichten"))));
            },
            kShows));
        click(tile);
        expectPlaying(QStringLiteral("Zweites"));
        revealPlayerBar();
        QQuickItem *padButton = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (padButton = shown(QStringLiteral("numberPadButton"))) != nullptr; }, kShows));
        click(padButton);
        QQuickItem *digit = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (digit = shown(QStringLiteral("padDigit4"))) != nullptr; }, kShows));
        click(digit);
        // The focus is waited for before Return is sent. A key goes to the item that holds the
        // focus at that moment, so a Return sent at once could still land on the digit's button.
        QTRY_COMPARE_WITH_TIMEOUT(window()->activeFocusItem()->objectName(), QStringLiteral("playerScreen"), kShows);
        key(QStringLiteral("Return"));
        // The digit 4 and Return must lead from "Zweites" to the channel with that number in the
        // portal's list, "Bergsport". Had Return pressed the button again, the title would not
        // have become this one.
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("Bergsport"), kShows);
        closePlayer();
    }

    void everyScreenFitsEveryWindowSize()
    {
        const QStringList tabs { QStringLiteral("home"), QStringLiteral("live"), QStringLiteral("movies"),
            QStringLiteral("series"), QStringLiteral("library"), QStringLiteral("search") };
        // The X pointer cannot leave the screen, so the virtual screen must be at least as large
        // as the biggest size here for the clicks near the right and bottom edges to arrive.
        for (const QSize &size : kSizes) {
            window()->resize(size);
            // A resize is a request that the X server answers later. `checkGeometry()` measures
            // against the window's current size, so the new one must have arrived first.
            QTRY_COMPARE_WITH_TIMEOUT(window()->size(), size, kShows);
            for (const QString &tab : tabs) {
                openTab(tab);
                settle();
                const QString place = QStringLiteral("%1 %2x%3").arg(tab).arg(size.width()).arg(size.height());
                checkGeometry(shown(QStringLiteral("mainTabView")), place);
                // A failure inside `checkGeometry()` does not end this method. Returning here
                // keeps the window as it was, so that the picture shows the fault.
                if (QTest::currentTestFailed())
                    return;
                // Scrolled down with the wheel, where fixed titles and buttons meet moving tiles.
                wheel(5, 8);
                settle();
                checkGeometry(shown(QStringLiteral("mainTabView")), place + QStringLiteral(" scrolled"));
                // As many turns back up as went down, so that the page is left at its top again.
                wheel(4, 8);
                if (QTest::currentTestFailed())
                    return;
            }
            // The "…" menu at the window's right edge opens whole.
            openTab(QStringLiteral("live"));
            click(shown(QStringLiteral("moreButton")));
            QObject *more = nullptr;
            QVERIFY(
                QTest::qWaitFor([&] { return (more = popupNamed(QStringLiteral("moreMenu"))) != nullptr; }, kShows));
            settle();
            // A menu is a popup and not an item, so it has no rectangle in the scene of its own;
            // its background item stands for the panel as drawn.
            const auto *panel = more->property("background").value<QQuickItem *>();
            QVERIFY(panel);
            const QRectF menuRect = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            // No tolerance here, unlike in `checkGeometry()`. In a window 1024 wide, a panel at
            // 820 with a width of 204 just fits, while one of 205 fails.
            QVERIFY2(QRectF(0, 0, size.width(), size.height()).contains(menuRect),
                qPrintable(QStringLiteral("\"…\" menu at %1,%2 %3x%4 in %5x%6")
                               .arg(menuRect.x())
                               .arg(menuRect.y())
                               .arg(menuRect.width())
                               .arg(menuRect.height())
                               .arg(size.width())
                               .arg(size.height())));
            key(QStringLiteral("Escape"));
            QVERIFY(QTest::qWaitFor([&] { return !popupNamed(QStringLiteral("moreMenu")); }, kShows));

            openSettings();
            // Has no upper limit: the first number without a tile ends the loop. The tiles must
            // therefore be numbered from 0 without a gap, or the pages behind the gap go
            // unchecked.
            for (int index = 0;; ++index) {
                // A low window scrolls the hub to the tile first, as its user would.
                if (QQuickItem *grid = shown(QStringLiteral("settingsHubGrid"))) {
                    // A grid view creates items only around the part it shows. Without scrolling,
                    // a tile further down would not be in the tree and the loop would take it for
                    // the end. The method is called by name through the meta-object, as the grid
                    // is known here only as a `QQuickItem`.
                    QMetaObject::invokeMethod(grid, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 4));
                    settle();
                }
                QQuickItem *tile = shown(QStringLiteral("settingsTile%1").arg(index));
                if (!tile)
                    break;
                click(tile);
                QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsBack")) != nullptr; }, kShows));
                settle();
                const QString place
                    = QStringLiteral("settings %1 %2x%3").arg(index).arg(size.width()).arg(size.height());
                // If the sheet is not open, `openPopup()` returns null, and `checkGeometry()`
                // reports that as a failure naming this place.
                checkGeometry(openPopup(QStringLiteral("settingsSheet")), place);
                if (QTest::currentTestFailed())
                    return;
                // The lists page leads to three pages of its own.
                for (const QString &link : { QStringLiteral("listEditorLink"), QStringLiteral("organizationLink"),
                         QStringLiteral("channelNumbersLink") }) {
                    // On a settings page without these links the lookup gives null and the link is
                    // passed over, so the inner loop can run on any page.
                    QQuickItem *row = shown(link);
                    if (!row)
                        continue;
                    click(row);
                    // The link disappearing is the sign that its page has replaced this one. The
                    // link's name is the message, as the same line serves three pages.
                    QVERIFY2(QTest::qWaitFor([&] { return !shown(link); }, 5000), qPrintable(link));
                    settle();
                    checkGeometry(openPopup(QStringLiteral("settingsSheet")), place + QLatin1Char(' ') + link);
                    if (QTest::currentTestFailed())
                        return;
                    click(shown(QStringLiteral("settingsBack")));
                    // The next link is looked for once only, without waiting, so the page that
                    // holds it must be back first.
                    QVERIFY(QTest::qWaitFor([&] { return shown(link) != nullptr; }, kShows));
                }
                click(shown(QStringLiteral("settingsBack")));
                QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }, kShows));
            }
            click(shown(QStringLiteral("settingsDone")));
            QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("settingsView")); }, kShows));
        }
        // Judged after the last size, so that one run names the overlaps of the whole sweep and
        // not just the first.
        QVERIFY2(m_overlaps.isEmpty(), qPrintable(m_overlaps.join(QLatin1Char('\n'))));
    }

    // Ends the program while the portal and the home it was built on still exist.
    void cleanupTestCase() { m_program.reset(); }

private:
    // Input as the X server sends it.

    static void xdotool(const QStringList &arguments)
    {
        // Blocks without running Qt's event loop, so the window handles nothing until the command
        // has ended; the pauses in the callers are what let the input arrive. A missing program, a
        // run over ten seconds and an exit code other than 0 all fail here, with the arguments and
        // the error text.
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        QVERIFY2(process.waitForFinished(10000) && process.exitCode() == 0,
            qPrintable(arguments.join(QLatin1Char(' ')) + QLatin1Char(' ') + process.readAllStandardError()));
    }

    // xdotool takes points of the whole screen, not of the window. With the window at 100,50 and
    // an item centred at 300,200 in it, the pointer goes to 400,250.
    QPoint onScreen(const QQuickItem *item) const { return window()->mapToGlobal(centreOf(item)); }

    // Clicks the item where the window draws it once it stands still (a list that has just changed
    // is laid out at its polish, a screen or sheet that comes in slides and grows).
    void click(QQuickItem *item, int button = 1, int count = 1)
    {
        // Callers pass the result of a lookup straight in; an item that was not found is reported
        // here.
        QVERIFY(item);
        QPoint place;
        // Compares two positions at least 20 ms apart. An item seen at 400,300, then 390,300, then
        // 390,300 again is clicked after the third look. The first look compares with 0,0 and so
        // normally never ends the wait.
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::qWait(20);
                const QPoint before = place;
                place = onScreen(item);
                return place == before;
            },
            kShows));
        // Without --sync, which waits for good when the pointer is already there.
        xdotool({ QStringLiteral("mousemove"), QString::number(place.x()), QString::number(place.y()) });
        // Gives the window time to handle the pointer's arrival before the button goes down.
        QTest::qWait(60);
        // With a count of 2 the presses come 80 ms apart, close enough for Qt to take them as a
        // double click.
        xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(count),
            QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button) });
        QTest::qWait(120);
    }

    // Press on one item, move in steps, release over the other: one xdotool run that goes on by
    // itself, as the drag runs an event loop of its own until the button comes up.
    void drag(QQuickItem *from, QQuickItem *to)
    {
        QVERIFY(from && to);
        const QPoint start = onScreen(from);
        // Aims at the left part of the target, so that the drop counts as before it. On a tile of
        // 200 by 120 this is the point 50,40, well left of its middle at 100.
        const QPoint end = to->mapToGlobal(QPointF(to->width() / 4, to->height() / 3)).toPoint();
        QStringList arguments { QStringLiteral("mousemove"), QString::number(start.x()), QString::number(start.y()),
            QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"), QStringLiteral("1") };
        // A single jump would not look like a drag: the pointer has to move with the button held.
        // Over 400 pixels the steps end at 50, 100 and so on to 400; multiplying before dividing
        // makes the eighth land exactly on the end point.
        for (int step = 1; step <= 8; ++step) {
            const QPoint point = start + (end - start) * step / 8;
            arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                      << QString::number(point.x()) << QString::number(point.y());
        }
        // A rest over the target before the release, so that the row has handled the last move
        // when the drop comes.
        arguments << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
                  << QStringLiteral("1");
        QProcess process;
        process.start(QStringLiteral("xdotool"), arguments);
        QVERIFY(process.waitForStarted());
        // Waits with the event loop running, unlike `xdotool()`, so that the window can handle the
        // moves while the command is still sending them.
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, kShows));
        QCOMPARE(process.exitCode(), 0);
        QTest::qWait(200);
    }

    // Turns of the wheel (button 4 up, 5 down) over the middle of the pages.
    void wheel(int button, int turns)
    {
        // Two thirds across keeps the pointer over the pages and off what stands at the left edge.
        // In a window of 1920 by 1080 this is 1280,540.
        const QPoint middle = window()->mapToGlobal(QPoint(window()->width() * 2 / 3, window()->height() / 2));
        xdotool({ QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()) });
        xdotool({ QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(turns),
            QStringLiteral("--delay"), QStringLiteral("30"), QString::number(button) });
        // Leaves time for the scrolling to come to rest before anything is measured.
        QTest::qWait(400);
    }

    void key(const QString &name)
    {
        // The name is an X key name, such as "Return" or "Escape". The key goes to the focused
        // window, and within it to the item with the active focus.
        xdotool({ QStringLiteral("key"), name });
        QTest::qWait(120);
    }

    void type(const QString &text)
    {
        // Selects what the field already holds, so that the text replaces it. In the name sheet,
        // "ZDF" becomes "Zweites" and not "ZDFZweites". The caller must have clicked the field
        // before.
        xdotool({ QStringLiteral("key"), QStringLiteral("ctrl+a") });
        xdotool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text });
        QTest::qWait(120);
    }

    void keepPicture(const QString &name) const
    {
        // There is no window if the program was never built or its QML did not load; then there is
        // nothing to draw.
        if (!window())
            return;
        // Saving an image does not create its folder.
        QDir().mkpath(QStringLiteral(ONDIVO_REAL_INPUT_SHOTS));
        window()->grabWindow().save(QStringLiteral(ONDIVO_REAL_INPUT_SHOTS "/%1.png").arg(name));
    }

    // Steps through the program.

    void signIn()
    {
        // Each step waits for its own sign in the window: the splash comes and goes, the form
        // appears, and the tabs replace it.
        QQuickItem *splash = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (splash = shown(QStringLiteral("introTap"))) != nullptr; }, kShows));
        click(splash);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("introTap")); }, kShows));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("loginForm")) != nullptr; }, kShows));
        click(shown(QStringLiteral("serverField")));
        type(m_portal.server.address());
        // Checks that the typed characters arrived whole before going on, as a lost one in the
        // address would show up only much later as a failed sign-in.
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("serverField")), m_portal.server.address(), kShows);
        click(shown(QStringLiteral("usernameField")));
        type(QStringLiteral("anna"));
        click(shown(QStringLiteral("passwordField")));
        type(QStringLiteral("geheim"));
        click(shown(QStringLiteral("submitButton")));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("mainTabView")) != nullptr; }, kShows));
        // The first import ends by playing the first channel, whenever it ends.
        QVERIFY(QTest::qWaitFor([&] { return shownWithPrefix(QStringLiteral("row:")).size() >= 2; }, kShows));
    }

    void openTab(const QString &tab)
    {
        QQuickItem *button = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (button = shown(QStringLiteral("tab-") + tab)) != nullptr; }, kShows));
        // A tab that is already open is not clicked again, so its page stays as the case before
        // left it.
        if (!button->property("isSelected").toBool())
            click(button);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("tab-") + tab)->property("isSelected").toBool(), kShows);
    }

    void openSettings()
    {
        QQuickItem *opener = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The settings have two entrances, and which of them shows can differ with the
                // layout. The sidebar's footer is taken if it is there, otherwise the avatar
                // button.
                opener = shown(QStringLiteral("sidebarFooter"));
                return opener || (opener = shown(QStringLiteral("avatarButton")));
            },
            kShows));
        click(opener);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }, kShows));
    }

    void expectPlaying(const QString &name)
    {
        QVERIFY2(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows),
            qPrintable(name));
        // `playerTitle()` reads the title only from an item that is shown, so the bar has to be
        // brought up first.
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), name, kShows);
    }

    void closePlayer()
    {
        // One Escape has to be enough. A player that needs a second one fails here, unlike in
        // `closeAnyPlayer()`.
        key(QStringLiteral("Escape"));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("playerScreen")); }, kShows));
    }

    void closeAnyPlayer()
    {
        // Only tidies up and fails nothing: up to three tries, as an Escape may first close
        // something over the player. Without a player no key is sent, so a screen below it is not
        // closed by mistake.
        for (int attempt = 0; attempt < 3 && shown(QStringLiteral("playerScreen")); ++attempt)
            key(QStringLiteral("Escape"));
    }

    void revealPlayerBar()
    {
        const QPoint middle = window()->mapToGlobal(QPoint(window()->width() / 2, window()->height() / 2));
        // Two moves, because the X server reports no motion for a pointer that is already in
        // place. In a window of 1920 by 1080 it goes to 920,540 and then 960,540, so at least one
        // move is real.
        xdotool({ QStringLiteral("mousemove"), QString::number(middle.x() - 40), QString::number(middle.y()) });
        xdotool({ QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()) });
    }

    // Toggles the channel's favourite through its menu, opened by a right click in that row.
    void setFavourite(const QString &name, QQuickItem *row)
    {
        // The same entry adds and removes, so the caller must know the present state and wait for
        // the row to change; this method waits only for the menu to close.
        QQuickItem *tile = tileNamed(name, row);
        QVERIFY(tile);
        click(tile, 3);
        QQuickItem *favourite = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (favourite = shown(QStringLiteral("favoriteItem"))) != nullptr; }, kShows));
        click(favourite);
        QVERIFY(QTest::qWaitFor([&] { return !popupNamed(QStringLiteral("channelMenu")); }, kShows));
    }

    // The open name sheet, its field typed over with the name, then "Sichern".
    void saveName(const QString &name)
    {
        QQuickItem *sheet = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (sheet = openPopup(QStringLiteral("nameSheet"))) != nullptr; }, kShows));
        // Looked up inside the sheet, so that a field or button with the same name on the page
        // behind is not taken.
        click(shown(QStringLiteral("nameField"), sheet));
        type(name);
        QQuickItem *save = shown(QStringLiteral("saveButton"), sheet);
        QVERIFY(save);
        QCOMPARE(save->property("text").toString(), QStringLiteral("Sichern"));
        click(save);
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("nameSheet")); }, kShows));
    }

    // Waits until two frames in a row lay out the same.
    void settle()
    {
        // A fixed pause for transitions and new items. The grab then draws the window once more,
        // which also carries out any layout still pending, so that the rectangles read next are up
        // to date.
        QTest::qWait(300);
        window()->grabWindow();
    }

    // Every row, text and control of the screen under `root`: a row of a form has its label; a
    // text lies inside the row it belongs to; nothing outside a scrolling view lies outside the
    // window.
    void checkGeometry(QQuickItem *root, const QString &place)
    {
        QVERIFY2(root, qPrintable(place));
        const QRectF windowRect(0, 0, window()->width(), window()->height());
        for (QQuickItem *item : items(root)) {
            // Hidden and empty items have no place worth checking. `isShown()` also looks at the
            // parents, so a page that is faded out drops out with its contents.
            if (!isShown(item) || item->width() <= 0 || item->height() <= 0)
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QString name = place + QStringLiteral(": ") + QString::fromUtf8(item->metaObject()->className())
                + QLatin1Char(' ') + item->objectName();
            // A form row is recognised by having both properties, whatever its type is called, so
            // new kinds of row are covered as long as they keep the two names.
            const bool isFormRow = item->property("showsChevron").isValid() && item->property("label").isValid();
            if (isFormRow) {
                const QString label = item->property("label").toString();
                QVERIFY2(!label.isEmpty(), qPrintable(name + QStringLiteral(" has no label")));
            }
            const bool isText = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
            if (isText) {
                // Climbs to the nearest row and stops there. A text that belongs to no row passes
                // this part unchecked.
                for (QQuickItem *up = item->parentItem(); up && up != root; up = up->parentItem()) {
                    if (up->property("showsChevron").isValid() && up->property("label").isValid()) {
                        const QRectF row = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
                        // One pixel of tolerance on each side, for rounding. A row from 100 to 700
                        // allows a text from 99 to 701.
                        QVERIFY2(row.adjusted(-1, -1, 1, 1).contains(rect),
                            qPrintable(name + QStringLiteral(" \"") + item->property("text").toString()
                                + QStringLiteral("\" runs outside its row")));
                        break;
                    }
                }
            }
            // What lies in a scrolling view may stand outside the window until it is scrolled in,
            // so the rule covers just what stays in place.
            if ((isText || item->inherits("QQuickAbstractButton")) && !insideScrollingView(item, root))
                QVERIFY2(windowRect.adjusted(-1, -1, 1, 1).contains(rect),
                    qPrintable(name + QStringLiteral(" lies outside the window at ")
                        + QStringLiteral("%1,%2 %3x%4")
                              .arg(rect.x())
                              .arg(rect.y())
                              .arg(rect.width())
                              .arg(rect.height())));
            if (QTest::currentTestFailed())
                return;
        }
        checkOverlaps(root, place);
    }

    // What lies over what: a text over another text or under a symbol that is not its own, a tile
    // over its neighbour, a title that stays put over tiles that scroll, "Zurück zum Fernsehen"
    // over anything of a page. Each as far as it shows (inside the views that clip it).
    void checkOverlaps(QQuickItem *root, const QString &place)
    {
        // One thing that is drawn, with its rectangle in the window's coordinates, already cut to
        // the part that shows.
        struct Piece
        {
            QQuickItem *item;
            QRectF rect;
            QQuickItem *owner; // the button it belongs to, if any
            bool scrolls;
        };
        QList<Piece> texts;
        QList<Piece> symbols;
        QList<Piece> buttons;
        QQuickItem *returnButton = nullptr;
        for (QQuickItem *item : items(root)) {
            if (!isShown(item) || item->width() <= 0 || item->height() <= 0)
                continue;
            const bool isText = item->inherits("QQuickText") && !item->property("text").toString().isEmpty();
            const bool isSymbol = item->inherits("Icon");
            const bool isButton = item->inherits("QQuickAbstractButton");
            // Kept out of the lists, as it floats over the page and is compared on its own at the
            // end. Its text still gets into the list and is excluded there as its descendant.
            if (item->objectName() == QLatin1String("returnToLive")) {
                returnButton = item;
                continue;
            }
            if (!isText && !isSymbol && !isButton)
                continue;
            // A text's frame is often wider than its words, so two frames may cross where nothing
            // meets. Texts are measured by their painted lines, the others by their whole frame.
            const QRectF rect = shownRect(item, isText ? paintedArea(item) : QRectF());
            // Drops what is scrolled or clipped away, down to a sliver of less than two pixels.
            if (rect.width() < 2 || rect.height() < 2)
                continue;
            QQuickItem *owner = nullptr;
            // Stops at the nearest button above the item. A text that has one counts as that
            // button's label and not as a title of the page.
            for (QQuickItem *up = item->parentItem(); up && up != root && !owner; up = up->parentItem()) {
                if (up->inherits("QQuickAbstractButton"))
                    owner = up;
            }
            const Piece piece { item, rect, owner, insideScrollingView(item, root) };
            (isText ? texts : isSymbol ? symbols : buttons).append(piece);
        }
        const auto describe = [&](const Piece &piece) {
            const QString text = piece.item->property("text").toString();
            return QString::fromUtf8(piece.item->metaObject()->className()) + QLatin1Char(' ')
                + piece.item->objectName() + (text.isEmpty() ? QString() : QStringLiteral(" \"") + text + '"')
                + QStringLiteral(" at %1,%2 %3x%4")
                      .arg(piece.rect.x())
                      .arg(piece.rect.y())
                      .arg(piece.rect.width())
                      .arg(piece.rect.height());
        };
        const auto meet = [](const Piece &a, const Piece &b) {
            // Both rectangles lose a pixel on each side, and more than one pixel must remain in
            // common both ways. With one ending at 100, another starting at 97 passes (98 to 99 in
            // common), while one starting at 96 is reported (97 to 99).
            const QRectF common = a.rect.adjusted(1, 1, -1, -1).intersected(b.rect.adjusted(1, 1, -1, -1));
            return common.width() > 1 && common.height() > 1;
        };
        const auto related = [](const Piece &a, const Piece &b) {
            // A button naturally lies under its own text, so pairs in which one contains the other
            // do not count.
            return a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item);
        };
        // Every overlap of the sweep is reported together at its end.
        const auto fail = [&](const Piece &a, const Piece &b, const char *how) {
            const QString fault = place + QStringLiteral(": ") + describe(a) + QLatin1Char(' ') + QLatin1String(how)
                + QLatin1Char(' ') + describe(b);
            // Written to the log at once as well, so that it is not lost if the sweep stops early
            // at a geometry failure.
            qWarning().noquote() << fault;
            m_overlaps.append(fault);
        };
        for (int i = 0; i < texts.size(); ++i) {
            // Starts after `i`, so each pair is compared once and no text with itself.
            for (int j = i + 1; j < texts.size(); ++j) {
                if (!related(texts[i], texts[j]) && meet(texts[i], texts[j]))
                    fail(texts[i], texts[j], "overlaps");
            }
            for (const Piece &symbol : symbols) {
                if (!related(texts[i], symbol) && meet(texts[i], symbol))
                    fail(texts[i], symbol, "runs under");
            }
            // A title that stays while the tiles scroll under it.
            if (!texts[i].scrolls && !texts[i].owner) {
                // The tiles' rectangles are already cut by their view. A tile that has scrolled
                // out under the view's edge therefore does not count as lying under the title.
                for (const Piece &button : buttons) {
                    if (button.scrolls && !related(texts[i], button) && meet(texts[i], button))
                        fail(texts[i], button, "lies over");
                }
            }
        }
        for (int i = 0; i < buttons.size(); ++i) {
            for (int j = i + 1; j < buttons.size(); ++j) {
                const Piece &a = buttons[i];
                const Piece &b = buttons[j];
                // Compares only buttons with the same parent, as tiles in one row or grid have. A
                // small button placed on top of a tile from elsewhere is not a neighbour.
                if (a.item->parentItem() == b.item->parentItem() && meet(a, b))
                    fail(a, b, "overlaps its neighbour");
            }
        }
        // A grid with more tiles than one row holds fills its rows: no column's room is left
        // empty at the right.
        for (QQuickItem *item : items(root)) {
            if (!item->inherits("QQuickGridView") || !isShown(item))
                continue;
            const qreal cellWidth = item->property("cellWidth").toReal();
            const int count = item->property("count").toInt();
            const qreal room
                = item->width() - item->property("leftMargin").toReal() - item->property("rightMargin").toReal();
            // If the tiles fit into a single row, empty room after the last one is normal and says
            // nothing about the columns.
            if (cellWidth <= 0 || count * cellWidth <= room)
                continue;
            qreal right = 0;
            // The cells are children of the view's content item, so their `x` counts from the
            // start of the first column. The furthest right edge found is where the rows end.
            for (QQuickItem *cell : item->property("contentItem").value<QQuickItem *>()->childItems()) {
                if (cell->isVisible() && cell->width() > 0)
                    right = std::max(right, cell->x() + cellWidth);
            }
            // With room for 1000 and cells of 240, four columns end at 960, and a fifth would need
            // 1200: correct. Three columns end at 720, and a fourth would end at 960, so it is
            // reported. The half pixel allows for rounding.
            if (right + cellWidth <= room + 0.5) {
                const QString fault = place + QStringLiteral(": grid ") + item->objectName()
                    + QStringLiteral(" leaves room for another column (width %1, cells %2, rows end at %3)")
                          .arg(item->width())
                          .arg(cellWidth)
                          .arg(right);
                qWarning().noquote() << fault;
                m_overlaps.append(fault);
            }
        }
        if (returnButton && isShown(returnButton)) {
            const Piece floating { returnButton, shownRect(returnButton), nullptr, false };
            for (const QList<Piece> *pieces : { &buttons, &texts })
                for (const Piece &piece : *pieces) {
                    // Its own label is among the texts and is left out here as related.
                    if (!related(floating, piece) && meet(floating, piece))
                        fail(floating, piece, "covers");
                }
        }
    }

    // Where a text draws its lines inside its frame, by its alignment.
    static QRectF paintedArea(const QQuickItem *item)
    {
        // Limited to the frame, as the content of a text can be larger than the frame it is given.
        const qreal width = std::min(item->width(), item->property("contentWidth").toReal());
        const qreal height = std::min(item->height(), item->property("contentHeight").toReal());
        // The effective value is the one after mirroring for right-to-left layouts, so it tells
        // where the lines really are.
        const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
        const int vertical = item->property("verticalAlignment").toInt();
        // In a frame of 200 with 80 of text, the lines start at 120 if aligned right, at 60 if
        // centred, and at 0 otherwise.
        const qreal x = horizontal & Qt::AlignRight ? item->width() - width
            : horizontal & Qt::AlignHCenter         ? (item->width() - width) / 2
                                                    : 0;
        const qreal y = vertical & Qt::AlignBottom ? item->height() - height
            : vertical & Qt::AlignVCenter          ? (item->height() - height) / 2
                                                   : 0;
        return QRectF(x, y, width, height);
    }

    // The part of the item that shows (or of `area` in it): its frame in the window, cut by every
    // view that clips it.
    QRectF shownRect(const QQuickItem *item, const QRectF &area = QRectF()) const
    {
        // The cuts go on up to the top of the tree, past the root of a check. A tile from 1850 to
        // 2050 in a window 1920 wide keeps 70 pixels; one wholly outside is left empty, and
        // `checkOverlaps()` drops it.
        QRectF rect = item->mapRectToScene(area.isNull() ? QRectF(0, 0, item->width(), item->height()) : area);
        for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
            if (up->clip())
                rect = rect.intersected(up->mapRectToScene(QRectF(0, 0, up->width(), up->height())));
        }
        return rect.intersected(QRectF(0, 0, window()->width(), window()->height()));
    }

    static bool insideScrollingView(const QQuickItem *item, const QQuickItem *root)
    {
        // List and grid views inherit from Flickable and count too, as does any parent that clips.
        // The search ends before `root`, so a root that clips does not make everything in it count
        // as scrolling.
        for (const QQuickItem *up = item->parentItem(); up && up != root; up = up->parentItem()) {
            if (up->inherits("QQuickFlickable") || up->clip())
                return true;
        }
        return false;
    }

    // Finding what the window shows.

    QQuickWindow *window() const { return m_program ? m_program->window() : nullptr; }

    QList<QQuickItem *> items(QQuickItem *under = nullptr) const
    {
        // Goes through the tree level by level, so a parent comes before its children and the
        // finders take the match nearest the start. The list is a snapshot: once events run, items
        // in it may be gone, which is why the cases look again after each wait.
        QList<QQuickItem *> found;
        // Without a start it takes the window's content item, under which open popups are drawn
        // too, so their contents are found as well.
        QList<QQuickItem *> pending { under ? under : window()->contentItem() };
        QSet<QQuickItem *> seen;
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (!next || seen.contains(next))
                continue;
            seen.insert(next);
            found.append(next);
            pending.append(next->childItems());
        }
        return found;
    }

    QQuickItem *shown(const QString &objectName, QQuickItem *under = nullptr) const
    {
        // With null for `under` the whole window is searched. In a nested call, an outer item that
        // is not shown therefore widens the search instead of ending it.
        for (QQuickItem *item : items(under)) {
            if (item->objectName() == objectName && isShown(item))
                return item;
        }
        return nullptr;
    }

    QList<QQuickItem *> shownWithPrefix(const QString &prefix, QQuickItem *under = nullptr) const
    {
        // In the order of the tree, which need not be the order on the screen.
        QList<QQuickItem *> found;
        for (QQuickItem *item : items(under)) {
            if (item->objectName().startsWith(prefix) && isShown(item))
                found.append(item);
        }
        return found;
    }

    QObject *popupNamed(const QString &objectName) const
    {
        for (QQuickItem *item : items()) {
            // A popup is not an item, so it does not appear in the item tree; it is found as an
            // object child of the item that declares it. `opened` is true only when no transition
            // is running, so it turns true at the end of opening and false as soon as closing
            // begins.
            for (QObject *child : item->children()) {
                if (child->objectName() == objectName && child->property("opened").toBool())
                    return child;
            }
        }
        return nullptr;
    }

    QQuickItem *openPopup(const QString &objectName) const
    {
        const QObject *popup = popupNamed(objectName);
        // The content item is what the other finders can search, as the popup itself has no child
        // items.
        return popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    }

    QQuickItem *tileNamed(const QString &name, QQuickItem *under) const
    {
        // Null here means that the row is not shown yet, so nothing is found, where `shown()`
        // would search the whole window.
        if (!under)
            return nullptr;
        for (QQuickItem *item : items(under)) {
            // The `channelID` property sets channel tiles apart from other buttons, and the name
            // must match in full.
            if (isShown(item) && item->property("channelID").isValid() && item->property("name").toString() == name
                && item->inherits("QQuickAbstractButton"))
                return item;
        }
        return nullptr;
    }

    QQuickItem *withText(const QString &prefix, const QString &wanted, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *candidate : shownWithPrefix(prefix, under)) {
            for (QQuickItem *item : items(candidate)) {
                // The match may be the candidate itself or anything inside it, and must be the
                // whole string: "ZDF" does not find "ZDFneo". What is returned is the candidate,
                // the item that takes the click, and not the text.
                if (item->property("text").toString() == wanted || item->property("name").toString() == wanted
                    || item->property("title").toString() == wanted)
                    return candidate;
            }
        }
        return nullptr;
    }

    QQuickItem *buttonWithText(const QString &wanted) const
    {
        for (QQuickItem *item : items()) {
            if (isShown(item) && item->inherits("QQuickAbstractButton") && item->property("text").toString() == wanted)
                return item;
        }
        return nullptr;
    }

    QString text(const QString &objectName, QQuickItem *under = nullptr) const
    {
        const QQuickItem *item = shown(objectName, under);
        // An empty string stands for an item that is not shown, so that repeated comparisons can
        // simply go on waiting.
        return item ? item->property("text").toString() : QString();
    }

    QString playerTitle() const { return text(QStringLiteral("titleName"), shown(QStringLiteral("playerScreen"))); }

    QStringList favouriteOrder() const
    {
        QList<QQuickItem *> tiles;
        QQuickItem *row = shown(QStringLiteral("row-favorites"));
        if (row) {
            for (QQuickItem *item : items(row)) {
                if (isShown(item) && item->property("channelID").isValid() && item->inherits("QQuickAbstractButton"))
                    tiles.append(item);
            }
        }
        // Sorted by where the tiles stand in the window, as a view's child items need not be in
        // visual order after a move. Without the row the list is empty.
        std::sort(tiles.begin(), tiles.end(),
            [](const QQuickItem *a, const QQuickItem *b) { return a->mapToScene({}).x() < b->mapToScene({}).x(); });
        QStringList names;
        for (const QQuickItem *tile : tiles)
            names.append(tile->property("name").toString());
        return names;
    }

    // Filled by `checkOverlaps()` over the whole sweep and read once at the end of
    // `everyScreenFitsEveryWindowSize()`.
    QStringList m_overlaps;
    // Declared before the program, so it is destroyed after it and the program never runs without
    // its portal.
    LoopbackPortal m_portal;
    std::shared_ptr<Home> m_home = std::make_shared<Home>();
    std::unique_ptr<Program> m_program;
};

QTEST_MAIN(RealInputTest)
#include "RealInputTest.moc"
