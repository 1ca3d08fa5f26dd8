/*
 * Opens the real shell window with the settings sheet and drives it by keys, clicks and direct
 * calls, checking titles, focus, geometry, popups and the resulting state. Window, the helper of
 * these tests, holds the shell fixture and the scene; openSettings() has to succeed before its
 * other helpers are used, since they read the session and the loaded view. From there a test
 * usually opens a tile by index, acts on the page that is pushed, and compares both what is
 * visible and what the flow, model or session holds. Work that finishes later is awaited with
 * ScreenScene::waitFor, while focus and page changes are mostly compared right after the key
 * press. Every test with a window builds its own, so no state passes from one to the next.
 */
#include "UI/App/AppModel.h"
#include "UI/App/BackupService.h"
#include "UI/App/ProfileSession.h"
#include "UI/App/SettingsFlow.h"
#include "UI/Home/HomeModel.h"
#include "UI/Settings/AboutText.h"
#include "UI/Settings/SettingsHubTiles.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTabModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeError.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QFile>
#include <QPointer>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The window as the program shows it, over two sources "Heim" (active) and "Büro", with the
// settings sheet open on its hub.
struct Window
{
    // Declared before the scene, which shows the shell that this fixture owns.
    ShellFixture fixture { { ShellFixture::profileNamed(QStringLiteral("Heim")),
        ShellFixture::profileNamed(QStringLiteral("Büro")) } };
    std::unique_ptr<ScreenScene> scene;

    // Creates an empty scene of the given size; the view is loaded by the first openSettings().
    explicit Window(QSize size = QSize(1280, 720))
        : scene(std::make_unique<ScreenScene>(size))
    { }

    // Takes the view down while the fixture still exists, as members are destroyed after this body
    // has run.
    ~Window()
    {
        scene.reset();
        // Objects handed to deleteLater() wait for an event loop that may not run again. Sending
        // the events here deletes them before the shell they may refer to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Loads the root view on the first call and merely opens the sheet on later ones, so a test
    // can close and reopen it. Returns false when loading fails or a wait runs out.
    bool openSettings()
    {
        if (!scene->root()) {
            if (!scene->load(QStringLiteral("Ondivo.Shell"), QStringLiteral("RootView"),
                    { { QStringLiteral("shell"), QVariant::fromValue(fixture.shell.get()) } })) {
                // The QML errors are printed here because the caller learns no more than that
                // opening failed.
                qWarning("%s", qPrintable(scene->errors()));
                return false;
            }
            // The session and the main tabs may appear after loading. Both are needed: flow() goes
            // through the session, and the sheet is opened over the tabs.
            if (!ScreenScene::waitFor(
                    [&] { return fixture.shell->session() && scene->find(QStringLiteral("mainTabView")); }))
                return false;
        }
        fixture.shell->tabs()->openSettingsSheet();
        // Waiting for the grid to be visible, not merely created, lets callers send keys straight
        // away.
        return ScreenScene::waitFor([&] { return isShown(QStringLiteral("settingsHubGrid")); });
    }

    // False for an item that does not exist as well as for one hidden by itself or by a parent.
    bool isShown(const QString &name) const
    {
        const QQuickItem *item = scene->find(name);
        return item && item->isVisible();
    }

    // Needs a session, so it is valid after openSettings() has returned true.
    SettingsFlow *flow() const { return fixture.shell->session()->settingsFlow(); }
    QObject *view() const { return scene->findObject(QStringLiteral("settingsView")); }
    QQuickItem *grid() const { return scene->find(QStringLiteral("settingsHubGrid")); }
    QQuickItem *page() const
    {
        // Read from the stack at each call, because the current item changes with every page
        // opened or left. A pointer kept by a test stays with the old page.
        return view()->property("stack").value<QQuickItem *>()->property("currentItem").value<QQuickItem *>();
    }
    QString title() const { return scene->find(QStringLiteral("settingsTitle"))->property("text").toString(); }

    // Into the grid, onto the tile, then Return.
    void openTile(int index)
    {
        // The grid needs the keys first, or Return would go to whatever has the focus, such as
        // "Fertig". Setting the index directly saves walking there by arrows.
        grid()->forceActiveFocus(Qt::TabFocusReason);
        grid()->setProperty("currentIndex", index);
        // There is no wait after this; callers read the new page's title at once and so rely on
        // the push happening within the key press.
        scene->press(Qt::Key_Return);
    }

    // The dialogs and alerts of the screen that are open now.
    QStringList openPopups() const
    {
        // Names come back in the order of the list below, not in the order of opening. Comparing
        // with a list of one name therefore also proves that none of the other four is open.
        QStringList open;
        for (const char *name :
            { "clearConfirmation", "removalConfirmation", "settingsAlert", "clearFailedAlert", "backupAlert" }) {
            // A popup that has not been created counts as closed.
            const QObject *popup = scene->findObject(QString::fromLatin1(name));
            if (popup && popup->property("visible").toBool())
                open.append(QString::fromLatin1(name));
        }
        return open;
    }

    // An item of a dialog: dialogs name their buttons alike.
    QQuickItem *inside(const QString &popup, const QString &name) const
    {
        // The search begins in this popup's content, so "action0" of the removal question cannot
        // be mistaken for "action0" of the clearing question. The popup must exist.
        auto *content = scene->findObject(popup)->property("contentItem").value<QQuickItem *>();
        return find(content, name);
    }

    static QRectF sceneRect(const QQuickItem *item)
    {
        // The rectangle starts at 0,0 because mapping expects the item's own coordinates. For an
        // item at x 20 in a parent at x 100 this gives 120; starting from its x would count the 20
        // twice.
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }

    // A popup's place in the window, where its items are laid out.
    QRectF popupRect(const QString &name) const
    {
        // A closed or missing popup gives an empty rectangle, so callers can use isEmpty() to wait
        // for opening and closing.
        const QObject *popup = scene->findObject(name);
        if (!popup || !popup->property("visible").toBool())
            return {};
        // A popup is not an item itself and cannot be mapped to the scene; its background item
        // stands in for its area.
        auto *background = popup->property("background").value<QQuickItem *>();
        return background ? sceneRect(background) : QRectF();
    }

    // Searches depth first through the visual children, starting with the item itself, and returns
    // the first visible match. Null is accepted and gives null, so results of other lookups can be
    // passed on.
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (!item)
            return nullptr;
        if (item->objectName() == name && item->isVisible())
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
};

// The text form of a profile's ID as passed with the page's removal request: no braces and upper
// case, where QUuid itself writes lower case.
QString idOf(const Profile &profile)
{
    return profile.id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The settings sheet in the window: the hub and its navigation by keyboard, the confirmations
// for clearing and removing, the alerts, and the backup flow, over the real settings model,
// backup service and session.
class SettingsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void columnsOfTheHub_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        // The largest sheet leaves 640 inside its padding; the smallest 200.
        QTest::newRow("largest sheet") << 640.0 << 2;
        // One column is the least, however narrow the sheet.
        QTest::newRow("smallest sheet") << 200.0 << 1;
        // The step to two columns lies between this row and the next: 611 still gives one, 612
        // gives two.
        QTest::newRow("just short of two") << 611.0 << 1;
        QTest::newRow("exactly two") << 612.0 << 2;
        QTest::newRow("widest grid") << 1080.0 << 3;
        // No width at all must still give one column, not zero.
        QTest::newRow("nothing") << 0.0 << 1;
    }

    void columnsOfTheHub()
    {
        QFETCH(double, width);
        QFETCH(int, columns);
        QCOMPARE(SettingsHubTiles::columnCount(width), columns);
    }

    void versionRow_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("stated") << "0.1.0"
                                << "0.1.0";
        // An empty version is shown as a dash, so the row is not left blank.
        QTest::newRow("none") << ""
                              << "–";
    }

    void versionRow()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        QCOMPARE(AboutText::versionText(version), shown);
    }

    // The sheet opens on "Fertig"; Tab and Shift+Tab go between it and the current page, and
    // the tiles take the arrows once Tab has brought the keys to them.
    void tabGoesBetweenThePageAndDone()
    {
        // Started before the window is built, so warnings from loading the view count as well.
        QtMessageRecorder warnings;
        Window window;
        QVERIFY(window.openSettings());
        // Focus may settle after the grid has become visible, hence the retry.
        QTRY_COMPARE(window.scene->focusName(), QStringLiteral("settingsDone"));
        QQuickItem *grid = window.grid();
        QQuickItem *firstTile = window.scene->find(QStringLiteral("settingsTile0"));
        // The first tile is already the current one, but it must not look focused while the keys
        // are with "Fertig".
        QVERIFY(!firstTile->property("isFocused").toBool());

        window.scene->press(Qt::Key_Tab);
        QVERIFY(grid->hasActiveFocus());
        QVERIFY(firstTile->property("isFocused").toBool());
        window.scene->press(Qt::Key_Tab);
        QCOMPARE(window.scene->focusName(), QStringLiteral("settingsDone"));
        // Shift+Tab reaches Qt as the Backtab key with Shift still held, so both are sent.
        window.scene->press(Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(grid->hasActiveFocus());
        window.scene->press(Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(window.scene->focusName(), QStringLiteral("settingsDone"));
        window.scene->press(Qt::Key_Tab);

        // In two columns, Down from tile 0 moves by a whole row to tile 2.
        window.scene->press(Qt::Key_Down);
        QCOMPARE(grid->property("currentIndex").toInt(), 2);
        window.scene->press(Qt::Key_Return);
        QCOMPARE(window.title(), QStringLiteral("Kindersicherung"));
        // Kept for the comparison below: after the round through the header, the focus must be in
        // this same page.
        QQuickItem *page = window.page();
        QVERIFY(page->hasActiveFocus());
        // Through the page's rows to "Fertig", on to the way back, and into the page again.
        for (int presses = 0; presses < 12 && window.scene->focusName() != QStringLiteral("settingsDone"); ++presses)
            window.scene->press(Qt::Key_Tab);
        // The loop gives up after twelve presses; this turns a "Fertig" that Tab cannot reach into
        // a failure instead of an endless loop.
        QCOMPARE(window.scene->focusName(), QStringLiteral("settingsDone"));
        window.scene->press(Qt::Key_Tab);
        QCOMPARE(window.scene->focusName(), QStringLiteral("settingsBack"));
        window.scene->press(Qt::Key_Tab);
        QVERIFY(page->hasActiveFocus());

        // Escape on a page goes back one level: the sheet stays open and the grid still stands on
        // tile 2, where the page was opened.
        window.scene->press(Qt::Key_Escape);
        QCOMPARE(window.title(), QStringLiteral("Einstellungen"));
        QVERIFY(grid->hasActiveFocus());
        QCOMPARE(grid->property("currentIndex").toInt(), 2);
        QVERIFY(window.fixture.shell->tabs()->showsSettings());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Tiles by the arrow keys, Return pushes the page, Escape and Backspace go back, and Escape
    // on the hub closes the sheet.
    void theHubIsDrivenByKeyboard()
    {
        QtMessageRecorder warnings;
        Window window;
        QVERIFY(window.openSettings());
        QCOMPARE(window.title(), QStringLiteral("Einstellungen"));
        // On the hub there is nothing to go back to, so the button is hidden.
        QVERIFY(!window.isShown(QStringLiteral("settingsBack")));
        QStringList titles;
        for (int index = 0; index < 10; ++index)
            titles.append(window.scene->find(QStringLiteral("settingsTile%1").arg(index))->property("text").toString());
        // This order also gives the indices passed to openTile() in the other tests: 0 for
        // "Quellen", 1 for the lists, 5 for the guide, 6 for "Daten", 8 for "Backup". A new or
        // moved tile changes them.
        QCOMPARE(titles,
            (QStringList { "Quellen", "Listen & Ordner", "Kindersicherung", "Darstellung", "Wiedergabe",
                "Programmführer", "Daten", "Sync", "Backup", "Über Ondivo+" }));

        // Focus is placed directly here; the way by Tab has its own test.
        window.grid()->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(window.grid()->hasActiveFocus());
        QQuickItem *grid = window.grid();
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        QVERIFY(window.scene->find(QStringLiteral("settingsTile0"))->property("isFocused").toBool());
        // Two columns in the 760 wide sheet.
        window.scene->press(Qt::Key_Right);
        // Right goes from tile 0 to 1, then Down adds the two columns and lands on 3,
        // "Darstellung".
        window.scene->press(Qt::Key_Down);
        QCOMPARE(grid->property("currentIndex").toInt(), 3);

        window.scene->press(Qt::Key_Return);
        QCOMPARE(window.title(), QStringLiteral("Darstellung"));
        QVERIFY(window.isShown(QStringLiteral("settingsBack")));
        window.scene->press(Qt::Key_Escape);
        QCOMPARE(window.title(), QStringLiteral("Einstellungen"));
        QVERIFY(window.fixture.shell->tabs()->showsSettings());
        QVERIFY(grid->hasActiveFocus());

        // The grid kept tile 3, so three rows down pass 5 and 7 and end on 9, the last tile.
        for (int row = 0; row < 3; ++row)
            window.scene->press(Qt::Key_Down);
        QCOMPARE(grid->property("currentIndex").toInt(), 9);
        // Space opens a tile just as Return does.
        window.scene->press(Qt::Key_Space);
        QCOMPARE(window.title(), QStringLiteral("Über Ondivo+"));
        QCOMPARE(window.scene->find(QStringLiteral("versionRow"))->property("value").toString(), AboutText::version());
        window.scene->press(Qt::Key_Backspace);
        QCOMPARE(window.title(), QStringLiteral("Einstellungen"));

        // The same way in and out with the mouse.
        window.scene->click(window.scene->find(QStringLiteral("settingsTile8")));
        QCOMPARE(window.title(), QStringLiteral("Backup"));
        window.scene->click(window.scene->find(QStringLiteral("settingsBack")));
        QCOMPARE(window.title(), QStringLiteral("Einstellungen"));

        // With no page left on the stack, Escape closes the sheet; that is awaited, as it need not
        // be done when the press returns.
        window.scene->press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !window.fixture.shell->tabs()->showsSettings(); }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void theSheetKeepsWhatItShowsWhole_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1920×1080") << QSize(1920, 1080);
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("middle") << QSize(700, 600);
        // The tightest case: the tiles have to be scrolled into view before they can be measured.
        QTest::newRow("smallest sheet") << QSize(400, 360);
    }

    // At every size the hub's tiles show their subtitles whole inside the tile, the sheet stays
    // inside the window, a long list of choices scrolls inside the sheet rather than past it,
    // and the clearing row keeps its label while the clearing runs.
    void theSheetKeepsWhatItShowsWhole()
    {
        QFETCH(QSize, window);
        QtMessageRecorder warnings;
        // The test's column is already called "window", so the helper goes by another name.
        Window shown(window);
        QVERIFY(shown.openSettings());
        // Measured once, before any page is opened; the tiles and the picker below are held
        // against this area.
        const QRectF sheet = shown.popupRect(QStringLiteral("settingsSheet"));
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(window)).contains(sheet));
        for (int index = 0; index < 10; ++index) {
            // A small sheet scrolls its grid.
            QMetaObject::invokeMethod(shown.grid(), "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 2));
            // Scrolling may create the tile later, so it is looked up again until it is visible. A
            // pointer from before the scroll could belong to a tile since removed.
            QQuickItem *tile = nullptr;
            ScreenScene::waitFor([&] {
                tile = shown.scene->find(QStringLiteral("settingsTile%1").arg(index));
                return tile && tile->isVisible();
            });
            // The subtitles share one object name, so the search is limited to this tile.
            QQuickItem *subtitle = Window::find(tile, QStringLiteral("tileSubtitle"));
            QVERIFY2(subtitle, qPrintable(QString::number(index)));
            // Elided text can fit its item perfectly, so being cut short is checked apart from the
            // geometry.
            QVERIFY2(!subtitle->property("truncated").toBool(), qPrintable(QString::number(index)));
            const QRectF text = Window::sceneRect(subtitle).adjusted(0, 0, 0, -1);
            // The text's content size is compared with the tile, not the size of its item, because
            // text can be painted beyond the item that holds it.
            const QRectF room = Window::sceneRect(tile);
            QVERIFY2(
                room.contains(QRectF(text.topLeft(),
                    QSizeF(subtitle->property("contentWidth").toReal(), subtitle->property("contentHeight").toReal()))),
                qPrintable(subtitle->property("text").toString()
                    + QStringLiteral(" %1,%2 %3×%4 in %5,%6 %7×%8")
                          .arg(text.x())
                          .arg(text.y())
                          .arg(subtitle->property("contentWidth").toReal())
                          .arg(subtitle->property("contentHeight").toReal())
                          .arg(room.x())
                          .arg(room.y())
                          .arg(room.width())
                          .arg(room.height())));
            // Checked sideways only: upwards and downwards a tile may reach past the sheet while
            // the grid scrolls.
            QVERIFY2(sheet.left() <= room.left() && room.right() <= sheet.right(), qPrintable(QString::number(index)));
        }

        shown.openTile(5);
        QCOMPARE(shown.title(), QStringLiteral("Programmführer"));
        // Opening the page puts the focus on its offset row, so Return opens the picker without
        // any Tab.
        QCOMPARE(shown.scene->focusName(), QStringLiteral("offsetRow"));
        shown.scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !shown.popupRect(QStringLiteral("offsetPicker")).isEmpty(); }));
        // The rectangle stops being empty as soon as the popup is visible; the pause lets position
        // and size settle before they are measured.
        QTest::qWait(50);
        const QRectF picker = shown.popupRect(QStringLiteral("offsetPicker"));
        QVERIFY2(sheet.contains(picker),
            qPrintable(QStringLiteral("%1,%2 %3×%4")
                           .arg(picker.x())
                           .arg(picker.y())
                           .arg(picker.width())
                           .arg(picker.height())));
        auto *list = shown.scene->find(QStringLiteral("offsetPickerList"));
        QVERIFY(list->height() > 0);
        // Content taller than the list proves that the choices scroll. The check before it rules
        // out a list squeezed to nothing, which would pass this one too.
        QVERIFY(list->property("contentHeight").toReal() > list->height());
        // The test does not scroll to this row, so the picker has to open with it inside its area.
        QVERIFY(picker.contains(Window::sceneRect(shown.scene->find(QStringLiteral("choice24")))));
        // Escape closes the picker alone. Its end is awaited so that the next step acts on the
        // page and not on an open popup.
        shown.scene->press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return shown.popupRect(QStringLiteral("offsetPicker")).isEmpty(); }));

        QMetaObject::invokeMethod(shown.view(), "goBack");
        shown.openTile(6);
        QCOMPARE(shown.title(), QStringLiteral("Daten"));
        // Set by hand to hold the running state still; a real clearing could end before the row is
        // examined.
        shown.page()->setProperty("isClearing", true);
        QQuickItem *row = shown.scene->find(QStringLiteral("clearCacheRow"));
        QCOMPARE(row->property("label").toString(), QStringLiteral("Cache leeren"));
        QVERIFY(shown.isShown(QStringLiteral("clearCacheSpinner")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // The pages of "Listen & Ordner" and the parental page sit alike in the sheet: one column,
    // as wide and as far in on each.
    void siblingPagesShareTheirColumn()
    {
        Window window;
        QVERIFY(window.openSettings());
        // Looks in whichever page is current at the time of the call and gives an empty rectangle
        // until the column is there, so it can be used as a wait condition.
        const auto column = [&]() -> QRectF {
            QQuickItem *found = Window::find(window.page(), QStringLiteral("formColumn"));
            return found ? Window::sceneRect(found) : QRectF();
        };
        QList<std::pair<QString, QRectF>> seen;
        window.openTile(1);
        for (const QString &link : { QStringLiteral("listEditorLink"), QStringLiteral("organizationLink"),
                 QStringLiteral("channelNumbersLink") }) {
            window.scene->click(window.scene->find(link));
            QVERIFY(ScreenScene::waitFor([&] { return !column().isEmpty(); }));
            seen.append({ link, column() });
            // Back to the list of links, where the next one can be clicked.
            QMetaObject::invokeMethod(window.view(), "goBack");
        }
        // A second step back, from the links to the hub, as openTile() needs the grid.
        QMetaObject::invokeMethod(window.view(), "goBack");
        window.openTile(2);
        // The parental page lies one level below its tile, behind a link.
        window.scene->click(window.scene->find(QStringLiteral("parentalLink")));
        QVERIFY(ScreenScene::waitFor([&] { return !column().isEmpty(); }));
        seen.append({ QStringLiteral("parental"), column() });

        const QRectF sheet = window.popupRect(QStringLiteral("settingsSheet"));
        // Each page is measured against the first one, then against the sheet. The side margins
        // may differ by at most one pixel: margins of 80 and 81 pass, 80 and 82 do not.
        for (const auto &[name, area] : seen) {
            QVERIFY2(area.width() > 0, qPrintable(name));
            QCOMPARE(area.x(), seen.first().second.x());
            QCOMPARE(area.width(), seen.first().second.width());
            // Centred in the sheet.
            QVERIFY2(qAbs((area.left() - sheet.left()) - (sheet.right() - area.right())) <= 1, qPrintable(name));
        }
    }

    void clearingTheLocalData_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }

    // Confirmed on the data page, the clearing runs with the page's button held; a failure shows
    // exactly one alert, and the button comes back either way.
    void clearingTheLocalData()
    {
        QFETCH(bool, fails);
        Window window;
        QVERIFY(window.openSettings());
        // The failure is set after the window has opened, so it does not disturb the start of the
        // session. The cast is needed because failWith() belongs to the fake, not to the interface
        // in the dependencies.
        if (fails) {
            std::dynamic_pointer_cast<FakeCatalogRepository>(window.fixture.factory->dependencies().catalog)
                ->failWith(FakeError::make());
        }
        window.openTile(6);
        QQuickItem *page = window.page();
        QCOMPARE(page->property("title").toString(), QStringLiteral("Daten"));
        // Raises the page's request directly, without clicking its row; the confirmation must open
        // from this alone.
        QMetaObject::invokeMethod(page, "clearCacheRequested");
        QCOMPARE(window.openPopups(), QStringList { QStringLiteral("clearConfirmation") });
        QCOMPARE(window.inside(QStringLiteral("clearConfirmation"), QStringLiteral("action0"))->property("text"),
            QStringLiteral("Löschen und neu laden"));

        // The spy has to listen before the click, or the first of the two changes could be missed.
        QSignalSpy clearing(window.flow(), &SettingsFlow::isClearingChanged);
        window.scene->click(window.inside(QStringLiteral("clearConfirmation"), QStringLiteral("action0")));
        // Two changes make one full run: clearing switched on, then off. Waiting for a false value
        // instead would succeed at once, before the work has begun.
        QVERIFY(ScreenScene::waitFor([&] { return clearing.size() == 2; }));
        QVERIFY(!page->property("isClearing").toBool());
        // The question must be reset too, or it could not be asked a second time.
        QVERIFY(!window.view()->property("confirmsClearing").toBool());
        // Success is silent: no popup is left, and the alert checks below do not apply.
        if (!fails) {
            QCOMPARE(window.openPopups(), QStringList());
            return;
        }
        // The alert may open after the flow has reported its end, so it gets a wait of its own.
        QVERIFY(ScreenScene::waitFor([&] { return !window.openPopups().isEmpty(); }));
        QCOMPARE(window.openPopups(), QStringList { QStringLiteral("clearFailedAlert") });
        QCOMPARE(window.scene->findObject(QStringLiteral("clearFailedAlert"))->property("message").toString(),
            QStringLiteral("Die lokalen Daten konnten nicht gelöscht werden."));
        window.scene->press(Qt::Key_Return);
        QCOMPARE(window.openPopups(), QStringList());
        // Closing the alert has to empty the flow's error as well, since the alert is driven by
        // that text.
        QCOMPARE(window.flow()->clearError(), QString());
    }

    void removingASource_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::newRow("cancelled") << false;
        QTest::newRow("confirmed") << true;
    }

    // The question names the source; cancelling keeps every source, confirming the removal of
    // one that is not active leaves the sheet open on its page.
    void removingASource()
    {
        QFETCH(bool, confirms);
        Window window;
        QVERIFY(window.openSettings());
        // Kept to show at the end that the removal did not replace the running session.
        ProfileSession *session = window.fixture.shell->session();
        // A copy, because confirming takes the profile out of the list it comes from.
        const Profile office = window.fixture.appModel->profiles().at(1);
        QCOMPARE(office.name, QStringLiteral("Büro"));
        window.openTile(0);
        // Raises the page's request with ID and name: the ID decides what is removed, the name
        // goes into the question.
        QMetaObject::invokeMethod(
            window.page(), "removeProfileRequested", Q_ARG(QString, idOf(office)), Q_ARG(QString, office.name));
        QCOMPARE(window.openPopups(), QStringList { QStringLiteral("removalConfirmation") });
        QQuickItem *remove = window.inside(QStringLiteral("removalConfirmation"), QStringLiteral("action0"));
        QCOMPARE(remove->property("text").toString(), QStringLiteral("«Büro» entfernen"));

        // Both answers run through the same checks below; the row's flag decides which button is
        // clicked.
        window.scene->click(
            confirms ? remove : window.inside(QStringLiteral("removalConfirmation"), QStringLiteral("cancelButton")));
        QCOMPARE(window.openPopups(), QStringList());
        // The remembered ID is emptied after either answer, so a later question cannot act on this
        // source.
        QCOMPARE(window.view()->property("removalID").toString(), QString());
        // A confirmed removal is awaited by its result. Cancelling has no result to wait for, so a
        // short pause gives a mistaken removal time to show up.
        if (confirms)
            QVERIFY(ScreenScene::waitFor([&] { return window.fixture.appModel->profiles().size() == 1; }));
        else
            QTest::qWait(50);
        QCOMPARE(window.fixture.appModel->profiles().size(), confirms ? 1 : 2);
        // The same pointer as before: removing a source that is not active leaves the session
        // running.
        QCOMPARE(window.fixture.shell->session(), session);
        QVERIFY(window.fixture.shell->tabs()->showsSettings());
        QCOMPARE(window.title(), QStringLiteral("Quellen"));
    }

    // Closing the "Einstellungen" alert clears the model's message, so it does not come back.
    void theSettingsAlertClearsTheModelsError()
    {
        Window window;
        QVERIFY(window.openSettings());
        // Set before the change, so the store already fails when the delayed save reaches it.
        window.fixture.settingsStore->failWith(FakeError::make());
        window.fixture.settings->setTileSize(TileSize::large);
        // The change alone does not save; moving the manual clock on lets the save run and fail.
        window.fixture.clock->advance(0.5);
        QVERIFY(ScreenScene::waitFor(
            [&] { return window.openPopups() == QStringList { QStringLiteral("settingsAlert") }; }));
        QCOMPARE(window.scene->findObject(QStringLiteral("settingsAlert"))->property("message").toString(),
            SettingsModel::saveFailedMessage());
        window.scene->press(Qt::Key_Return);
        QCOMPARE(window.fixture.settings->errorMessage(), QString());
        // Gives the alert time to come back if the message were still set somewhere.
        QTest::qWait(50);
        QCOMPARE(window.openPopups(), QStringList());
    }

    // The chosen file goes through the session's flow, whose message the "Backup" alert shows,
    // also after the sheet was closed meanwhile.
    void theBackupFlow()
    {
        QtMessageRecorder warnings;
        Window window;
        QVERIFY(window.openSettings());
        window.openTile(8);
        QCOMPARE(window.title(), QStringLiteral("Backup"));
        QCOMPARE(window.scene->focusName(), QStringLiteral("backupExport"));
        // The file lies in the fixture's own folder.
        const QString file = window.fixture.folder.filePath(QStringLiteral("Ondivo+-Backup.json"));
        SettingsFlow *flow = window.flow();
        // The flow is called as if a file had been chosen, which leaves the file dialog out of the
        // test.
        flow->exportBackup(window.fixture.backup.get(), QUrl::fromLocalFile(file).toString());
        // Both conditions count: the file can exist before it is fully written, and the restore
        // below reads it.
        QVERIFY(ScreenScene::waitFor([&] { return QFile::exists(file) && !window.fixture.backup->isBusy(); }));
        // A successful save says nothing.
        QCOMPARE(window.openPopups(), QStringList());

        // Restoring what was just exported names both sources in the message and so shows that the
        // file holds them both.
        flow->restoreBackup(window.fixture.backup.get(), QUrl::fromLocalFile(file).toString());
        QVERIFY(
            ScreenScene::waitFor([&] { return window.openPopups() == QStringList { QStringLiteral("backupAlert") }; }));
        QCOMPARE(window.scene->findObject(QStringLiteral("backupAlert"))->property("message").toString(),
            QStringLiteral("Wiederhergestellt für: Heim, Büro."));
        window.scene->press(Qt::Key_Return);
        // Return empties the message in the flow, not just on the screen; otherwise the next
        // opening of the sheet would show it again.
        QCOMPARE(flow->backupMessage(), QString());
        QCOMPARE(window.openPopups(), QStringList());

        // A restore that ends while the sheet is closed shows its message at the next opening.
        window.fixture.shell->tabs()->setShowsSettings(false);
        // The view must be gone before the next restore starts, or its alert could open in the
        // closing sheet.
        QVERIFY(ScreenScene::waitFor([&] { return !window.isShown(QStringLiteral("settingsView")); }));
        const QString notABackup = window.fixture.folder.filePath(QStringLiteral("Notizen.json"));
        QFile written(notABackup);
        QVERIFY(written.open(QIODevice::WriteOnly));
        // Valid JSON with unrelated content, so the refusal comes from what the file holds and not
        // from its syntax.
        written.write("{\"notiz\": \"Heim\"}");
        // Closing writes out the buffer; without it the restore could read an empty file.
        written.close();
        // A plain path this time, where the calls above pass a file URL.
        flow->restoreBackup(window.fixture.backup.get(), notABackup);
        // With the sheet closed there is no alert to wait for, so the flow's own message is
        // watched.
        QVERIFY(ScreenScene::waitFor([&] { return !flow->backupMessage().isEmpty(); }));
        // The view is already loaded, so this just opens the sheet again, over the message that is
        // waiting.
        QVERIFY(window.openSettings());
        QVERIFY(
            ScreenScene::waitFor([&] { return window.openPopups() == QStringList { QStringLiteral("backupAlert") }; }));
        QCOMPARE(window.scene->findObject(QStringLiteral("backupAlert"))->property("message").toString(),
            QStringLiteral("Die Datei ist kein gültiges Ondivo+-Backup."));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // A film half seen comes back with a restore and is offered to continue at once, without a
    // new start of the session.
    // "Listen & Ordner" inside the sheet, where its section has neither header nor footer: each
    // row shows its whole label inside the window and opens its page by Return and by click.
    void theListsPageOpensEachOfItsPages()
    {
        QtMessageRecorder warnings;
        Window window;
        QVERIFY(window.openSettings());
        window.openTile(1);
        QCOMPARE(window.title(), QStringLiteral("Listen & Ordner"));
        // Each link's object name with its label, which is also the title of the page it opens.
        const QList<std::pair<QString, QString>> links {
            { QStringLiteral("listEditorLink"), QStringLiteral("Meine Listen") },
            { QStringLiteral("organizationLink"), QStringLiteral("Favoriten & Ordner") },
            { QStringLiteral("channelNumbersLink"), QStringLiteral("Kanalnummern") },
        };
        const QRectF inside(QPointF(0, 0), window.scene->window()->size());
        for (const auto &[name, title] : links) {
            QQuickItem *row = window.scene->find(name);
            QVERIFY2(row, qPrintable(name));
            const QRectF area = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
            QVERIFY2(area.width() > 0 && area.height() > 0 && inside.contains(area), qPrintable(name));
            // The label has no name to search for; it is the text item whose text equals the row's
            // label property. The type is compared by class name, since its header is not public
            // in Qt.
            QQuickItem *label = nullptr;
            for (auto *text : row->findChildren<QQuickItem *>()) {
                if (text->inherits("QQuickText") && text->property("text") == row->property("label"))
                    label = text;
            }
            QVERIFY2(label && label->isVisible(), qPrintable(name));
            // The implicit width is what the text needs on one line. Half a pixel is allowed for
            // rounding: a need of 120.3 passes in 120 but not in 119.
            QVERIFY2(label->width() >= label->implicitWidth() - 0.5, qPrintable(name));
            QVERIFY2(
                area.contains(label->mapRectToScene(QRectF(0, 0, label->width(), label->height()))), qPrintable(name));
        }

        // Leaves the page and tells whether the list of links is showing again, so that each
        // return can be verified in one line.
        const auto back = [&] {
            QMetaObject::invokeMethod(window.view(), "goBack");
            return window.title() == QStringLiteral("Listen & Ordner");
        };
        // Return on the first row, then Down to each next one.
        for (qsizetype i = 0; i < links.size(); ++i) {
            // Down counts from the row just left, so this works only if going back returns the
            // focus to that row.
            if (i > 0)
                window.scene->press(Qt::Key_Down);
            QCOMPARE(window.scene->focusName(), links.at(i).first);
            window.scene->press(Qt::Key_Return);
            QCOMPARE(window.title(), links.at(i).second);
            QVERIFY(back());
        }
        // The same pages again by mouse, which does not depend on where the focus was.
        for (const auto &[name, title] : links) {
            window.scene->click(window.scene->find(name));
            QCOMPARE(window.title(), title);
            QVERIFY(back());
        }
        QCOMPARE(warnings.messages(), QStringList());
    }

    void aRestoredFilmIsOfferedToContinue()
    {
        Window window;
        QVERIFY(window.openSettings());
        ProfileSession *session = window.fixture.shell->session();
        // The home model is loaded before any progress exists, so it starts out without the film.
        awaitTask(session->home()->load());
        PlaybackTarget film;
        film.kind = PlaybackTarget::Kind::movie;
        film.streamID = 501;
        film.containerExtension = QStringLiteral("mp4");
        film.title = QStringLiteral("Der Film");
        // Written straight to the repository under the active profile, past the home model, with
        // 600 against 5400 and not marked as finished.
        awaitTask(window.fixture.factory->dependencies().progress->saveProgress(
            WatchProgress(film, 600, 5400, false, window.fixture.clock->now()),
            QUuid::fromString(session->profileID())));
        // The home model has not noticed the new entry, so the film can appear below only through
        // the restore.
        QVERIFY(session->home()->continueWatching().isEmpty());

        const QString file = window.fixture.folder.filePath(QStringLiteral("Ondivo+-Backup.json"));
        SettingsFlow *flow = window.flow();
        // The export now contains the film's progress; restoring the same file brings it back to
        // the same profile.
        flow->exportBackup(window.fixture.backup.get(), QUrl::fromLocalFile(file).toString());
        QVERIFY(ScreenScene::waitFor([&] { return QFile::exists(file) && !window.fixture.backup->isBusy(); }));
        flow->restoreBackup(window.fixture.backup.get(), QUrl::fromLocalFile(file).toString());
        QVERIFY(ScreenScene::waitFor([&] { return !flow->backupMessage().isEmpty(); }));
        // Asked of the session held since the start, with no load() called by the test: the
        // restore itself has to refresh the home model.
        QCOMPARE(session->home()->continueWatching().size(), 1);
        QCOMPARE(session->home()->continueWatching().first().target.title, QStringLiteral("Der Film"));
    }
};

QTEST_MAIN(SettingsViewTest)
#include "SettingsViewTest.moc"
