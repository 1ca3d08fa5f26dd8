#include "TV/Composition/AppEnvironment.h"
#include "UI/Shared/DragReorder.h"
#include "UI/Shell/AppShell.h"
#include "UI/Theme/BrandFonts.h"
#include "UI/Theme/QtTranslations.h"
#include "tests/TV/x11/ProgramWindow.h"
#include "tests/UI/x11/RealPlayback.h"
#include "tests/support/LoopbackPortal.h"
#include "tests/support/SecretServiceCheck.h"
#include "tests/support/screens/ScreenScene.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Generous: the first catalog import, the first frame of libvlc and Mesa's software drawing of a
// full-size window are slow on a busy machine; every wait ends as soon as the window shows it.
constexpr int kShows = 30000;

} // namespace

// One evening with the program as a user spends it, in a real window on a virtual X server,
// through the mouse and the keyboard alone, against a portal on the loopback server: every step
// waits for what the window shows and leaves its picture in build/screenshots/tour.
class EveningTourTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            QFAIL("runs on an X server: ctest starts it under xvfb-run");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
        QtTranslations::install(QLocale());
        BrandFonts::registerFonts(QStringLiteral(ONDIVO_FONT_DIR));
        QGuiApplication::setFont(QFont(QStringLiteral("Geist")));
        QDir(QStringLiteral(ONDIVO_TOUR_SHOTS)).removeRecursively();
        QVERIFY(QDir().mkpath(QStringLiteral(ONDIVO_TOUR_SHOTS)));
    }

    void anEvening()
    {
        ONDIVO_REQUIRE_SECRET_SERVICE();
        m_program = std::make_unique<Program>(m_home);
        QVERIFY(m_program->window());

#define TOUR_STEP(step)                                                                                                \
    do {                                                                                                               \
        step();                                                                                                        \
        if (QTest::currentTestFailed()) {                                                                              \
            shot(QStringLiteral("failed-" #step));                                                                     \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

        TOUR_STEP(launchWithSplash);
        TOUR_STEP(signInByKeyboard);
        TOUR_STEP(startPage);
        TOUR_STEP(liveRows);
        TOUR_STEP(playAChannel);
        TOUR_STEP(zapDownAndByNumber);
        TOUR_STEP(catchUpFromTheGuide);
        TOUR_STEP(backToLive);
        TOUR_STEP(multiviewOfFour);
        TOUR_STEP(favouriteMovedFirst);
        TOUR_STEP(categoryLockedWithANewPIN);
        TOUR_STEP(lockedAfterARestartAndUnlocked);
        TOUR_STEP(filmLeftAndResumed);
        TOUR_STEP(searchProgrammeAndFilm);
        TOUR_STEP(guideOffsetChanged);
        TOUR_STEP(backupExported);
        TOUR_STEP(signOut);
        TOUR_STEP(secondHomeSignsIn);
        TOUR_STEP(backupRestored);
    }

    void cleanup()
    {
        m_program.reset();
    }

private:
    // Steps of the tour, in its order.

    void launchWithSplash()
    {
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        QCOMPARE(window()->size(), QSize(1920, 1080));
        // No window manager runs on the virtual display to hand the keyboard to the new window.
        window()->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window()));
        QQuickItem *splash = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (splash = shown(QStringLiteral("introTap"))) != nullptr; }, kShows));
        shot(QStringLiteral("splash"));
        click(splash);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("introTap")); }, kShows));
    }

    void signInByKeyboard()
    {
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("loginForm")) != nullptr; }, kShows));
        for (int step = 0; step < 8 && focusName() != QStringLiteral("serverField"); ++step)
            press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("serverField"));
        type(m_portal.server.address());
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("usernameField"));
        type(QStringLiteral("anna"));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("passwordField"));
        type(QStringLiteral("geheim"));
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QStringLiteral("submitButton"));
        shot(QStringLiteral("sign-in"));
        press(Qt::Key_Space);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("mainTabView")) != nullptr; }, kShows));
    }

    void startPage()
    {
        QQuickItem *title = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (title = shown(QStringLiteral("headerTitle"))) != nullptr; }, kShows));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Alles an einem Ort"));
        // The start page is the chosen tab "Jetzt".
        QQuickItem *tab = shown(QStringLiteral("tab-home"));
        QVERIFY(tab);
        QCOMPARE(tab->property("title").toString(), QStringLiteral("Jetzt"));
        QVERIFY(tab->property("isSelected").toBool());
        // The rows fill once the catalog and the guide are in.
        QVERIFY(QTest::qWaitFor([&] { return shownWithPrefix(QStringLiteral("row:")).size() >= 2; }, kShows));
        shot(QStringLiteral("start-page"));
    }

    void liveRows()
    {
        click(shown(QStringLiteral("tab-live")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *row = shown(QStringLiteral("row-group:Nachrichten"));
                return row && tileNamed(QStringLiteral("Das Erste"), row) && tileNamed(QStringLiteral("ZDF"), row);
            },
            kShows));
        shot(QStringLiteral("live"));
    }

    void playAChannel()
    {
        click(tileNamed(QStringLiteral("Das Erste"), shown(QStringLiteral("row-group:Nachrichten"))));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        QVERIFY(showsPicture());
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("Das Erste"), kShows);
        shot(QStringLiteral("playing"));
    }

    void zapDownAndByNumber()
    {
        press(Qt::Key_Down);
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("ZDF"), kShows);
        QVERIFY(showsPicture());
        shot(QStringLiteral("zapped-down"));

        press(Qt::Key_4);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("numberEntryBadge")) != nullptr; }, kShows));
        shot(QStringLiteral("number-entry"));
        // The entry commits by itself when no further digit comes.
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("Bergsport"), kShows);
        QVERIFY(showsPicture());
        shot(QStringLiteral("zapped-by-number"));
    }

    void catchUpFromTheGuide()
    {
        closePlayer();
        click(shown(QStringLiteral("segment2"), shown(QStringLiteral("modePicker"))));
        // The guide opens on the present: the programme running now on the first channel.
        QVERIFY(
            QTest::qWaitFor([&] { return withText(QStringLiteral("cell_"), QStringLiteral("Sendung 0")); }, kShows));
        // The programme before last lies two hours back, with its archive badge; "earlier" pages
        // back until it shows.
        QQuickItem *cell = nullptr;
        const auto showsArchivedProgramme = [&] {
            cell = withText(QStringLiteral("cell_"), QStringLiteral("Alpenpanorama"));
            return cell && shown(QStringLiteral("catchUpBadge"), cell);
        };
        for (int page = 0; page < 3 && !showsArchivedProgramme(); ++page) {
            click(shown(QStringLiteral("earlierButton")));
            if (QTest::qWaitFor(showsArchivedProgramme, 5000))
                break;
        }
        QVERIFY(showsArchivedProgramme());
        shot(QStringLiteral("guide"));
        click(cell);
        QQuickItem *detail = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (detail = openPopup(QStringLiteral("programmeDetail"))) != nullptr; }, kShows));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("detailTitle"), detail), QStringLiteral("Alpenpanorama"), kShows);
        shot(QStringLiteral("programme"));
        const qsizetype archiveRequests = timeshiftRequests();
        click(shown(QStringLiteral("catchUpButton"), detail));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("catchupLine"), shown(QStringLiteral("playerScreen"))),
            QStringLiteral("Aufnahme: Alpenpanorama"), kShows);
        QCOMPARE(playerTitle(), QStringLiteral("Das Erste"));
        // The player opened the portal's archive address of the channel.
        QTRY_VERIFY_WITH_TIMEOUT(timeshiftRequests() > archiveRequests, kShows);
        QVERIFY(lastTimeshiftPath().startsWith(QStringLiteral("/timeshift/anna/geheim/60/")));
        QVERIFY(lastTimeshiftPath().endsWith(QStringLiteral("/101.m3u8")));
        QVERIFY(showsPicture());
        shot(QStringLiteral("catch-up"));
    }

    // Back from the archive to what runs now: the programme on air, watched live from the guide.
    void backToLive()
    {
        closePlayer();
        QQuickItem *cell = nullptr;
        click(shown(QStringLiteral("nowButton")));
        QVERIFY(QTest::qWaitFor(
            [&] { return (cell = withText(QStringLiteral("cell_"), QStringLiteral("Sendung 0"))) != nullptr; },
            kShows));
        click(cell);
        QQuickItem *detail = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (detail = openPopup(QStringLiteral("programmeDetail"))) != nullptr; }, kShows));
        QQuickItem *watch = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (watch = shown(QStringLiteral("watchNowButton"), detail)) != nullptr; }, kShows));
        shot(QStringLiteral("programme-on-air"));
        click(watch);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("nowLine"), shown(QStringLiteral("playerScreen"))),
            QStringLiteral("Jetzt: Sendung 0"), kShows);
        QVERIFY(!shown(QStringLiteral("catchupLine"), shown(QStringLiteral("playerScreen"))));
        QVERIFY(showsPicture());
        shot(QStringLiteral("live-again"));
        closePlayer();
    }

    void multiviewOfFour()
    {
        click(shown(QStringLiteral("segment0"), shown(QStringLiteral("modePicker"))));
        click(shown(QStringLiteral("multiviewButton")));
        // Held weakly and found again when gone, so that a screen that goes under the tour's hands
        // fails a wait rather than leaving a dangling pointer.
        QPointer<QQuickItem> found;
        const auto screen = [&]() -> QQuickItem * {
            if (!found)
                found = shown(QStringLiteral("multiviewScreen"));
            return found.data();
        };
        QVERIFY(QTest::qWaitFor([&] { return screen() != nullptr; }, kShows));
        const QStringList names { QStringLiteral("Das Erste"), QStringLiteral("ZDF"), QStringLiteral("Sport1"),
            QStringLiteral("Bergsport") };
        for (const QString &name : names) {
            const QString add = name == names.first() ? QStringLiteral("emptyAddButton") : QStringLiteral("addButton");
            QVERIFY(clickUntil([&] { return screen() ? shown(add, screen()) : nullptr; },
                [&] { return openPopup(QStringLiteral("pickerSheet")) != nullptr; }));
            // The picker opens on the channels seen last; each channel is picked from its group.
            const QString group = names.indexOf(name) < 2 ? QStringLiteral("Nachrichten") : QStringLiteral("Sport");
            QQuickItem *source = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (source = withText(QStringLiteral("source:"), group)); }, kShows));
            click(source);
            QQuickItem *cell = nullptr;
            QVERIFY2(QTest::qWaitFor(
                         [&] {
                             cell = withText(QStringLiteral("channel:"), name);
                             return cell && cell->isEnabled();
                         },
                         kShows),
                qPrintable(name));
            if (name == names.last())
                shot(QStringLiteral("multiview-picker"));
            click(cell);
            QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("pickerSheet")); }, kShows));
        }
        for (int index = 0; index < names.size(); ++index) {
            QVERIFY2(QTest::qWaitFor([&] { return tileShowsPicture(QStringLiteral("tile%1").arg(index)); }, kShows),
                qPrintable(QStringLiteral("picture %1").arg(index)));
        }
        QVERIFY(shown(QStringLiteral("soundBorder"), shown(QStringLiteral("tile0"))));
        shot(QStringLiteral("multiview"));

        // The sound moves to the third picture, and its border with it.
        click(shown(QStringLiteral("tile2")));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("soundBorder"), shown(QStringLiteral("tile2"))), kShows);
        QVERIFY(!shown(QStringLiteral("soundBorder"), shown(QStringLiteral("tile0"))));
        shot(QStringLiteral("multiview-sound-moved"));

        revealMultiviewBar(screen());
        click(shown(QStringLiteral("closeButton"), shown(QStringLiteral("controlBar"), screen())));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("multiviewScreen")); }, kShows));
    }

    void favouriteMovedFirst()
    {
        for (const QString &name : { QStringLiteral("Das Erste"), QStringLiteral("ZDF") }) {
            QQuickItem *tile = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (tile = tileNamed(name, shown(QStringLiteral("row-group:Nachrichten")))) != nullptr; },
                kShows));
            click(tile, Qt::RightButton);
            QQuickItem *item = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (item = shown(QStringLiteral("favoriteItem"))) != nullptr; }, kShows));
            QCOMPARE(item->property("text").toString(), QStringLiteral("Zu Favoriten"));
            if (name == QStringLiteral("ZDF"))
                shot(QStringLiteral("channel-menu"));
            click(item);
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QQuickItem *favourites = shown(QStringLiteral("row-favorites"));
                    return favourites && tileNamed(name, favourites);
                },
                kShows));
        }
        QCOMPARE(favouriteOrder(), (QStringList { QStringLiteral("Das Erste"), QStringLiteral("ZDF") }));
        shot(QStringLiteral("favourites"));

        // ZDF dragged onto the first favourite takes its place.
        QQuickItem *row = shown(QStringLiteral("row-favorites"));
        QVERIFY(dragOnto(tileNamed(QStringLiteral("ZDF"), row), tileNamed(QStringLiteral("Das Erste"), row)));
        QTRY_COMPARE_WITH_TIMEOUT(
            favouriteOrder(), (QStringList { QStringLiteral("ZDF"), QStringLiteral("Das Erste") }), kShows);
        QCOMPARE(text(QStringLiteral("rowTitle"), shown(QStringLiteral("row-favorites"))), QStringLiteral("Favoriten"));
        shot(QStringLiteral("favourite-first"));
    }

    // The PIN is new, so the settings ask for it once more before they show the categories to
    // lock; the sports channels are locked.
    void categoryLockedWithANewPIN()
    {
        openSettings();
        if (QTest::currentTestFailed())
            return;
        click(shown(QStringLiteral("settingsTile2")));
        QQuickItem *link = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (link = shown(QStringLiteral("parentalLink"))) != nullptr; }, kShows));
        click(link);
        QQuickItem *create = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (create = shown(QStringLiteral("createPIN"))) != nullptr; }, kShows));
        shot(QStringLiteral("parental-control"));
        click(create);
        QQuickItem *sheet = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (sheet = openPopup(QStringLiteral("pinManageSheet"))) != nullptr; }, kShows));
        click(shown(QStringLiteral("newField"), sheet));
        type(pin());
        click(shown(QStringLiteral("repeatedField"), sheet));
        type(pin());
        shot(QStringLiteral("new-pin"));
        click(shown(QStringLiteral("submitButton"), sheet));
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("pinManageSheet")); }, kShows));

        QQuickItem *enter = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (enter = shown(QStringLiteral("enterPIN"))) != nullptr; }, kShows));
        click(enter);
        enterPIN(QString());
        if (QTest::currentTestFailed())
            return;
        QQuickItem *sport = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (sport = labelled(QStringLiteral("Sport"), shown(QStringLiteral("area0")))) != nullptr; },
            kShows));
        QVERIFY(!sport->property("checked").toBool());
        click(sport);
        QTRY_VERIFY_WITH_TIMEOUT(sport->property("checked").toBool(), kShows);
        shot(QStringLiteral("category-locked"));
        closeSettings();
    }

    // The window the PIN opened does not outlive the program: started again on the same
    // computer, it shows the sports channels locked until the PIN is entered.
    void lockedAfterARestartAndUnlocked()
    {
        m_program.reset();
        m_program = std::make_unique<Program>(m_home);
        QVERIFY(m_program->window());
        launchWithSplash();
        if (QTest::currentTestFailed())
            return;
        // With its channels at hand from the start, the program plays the first one.
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("Das Erste"), kShows);
        shot(QStringLiteral("started-again"));
        closePlayer();
        click(shown(QStringLiteral("tab-live")));
        QQuickItem *locked = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (locked = shown(QStringLiteral("lockedRow"), shown(QStringLiteral("row-group:Sport")))); },
            kShows));
        // The group's channels are not drawn; the one beside it is open.
        QVERIFY(shownWithPrefix(QStringLiteral("tile-"), shown(QStringLiteral("row-group:Sport"))).isEmpty());
        QVERIFY(QTest::qWaitFor(
            [&] { return tileNamed(QStringLiteral("ZDF"), shown(QStringLiteral("row-group:Nachrichten"))); }, kShows));
        shot(QStringLiteral("locked-category"));
        click(shown(QStringLiteral("unlockButton"), locked));
        enterPIN(QStringLiteral("pin-prompt"));
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *row = shown(QStringLiteral("row-group:Sport"));
                return row && !shown(QStringLiteral("lockedRow"), row) && tileNamed(QStringLiteral("Bergsport"), row);
            },
            kShows));
        shot(QStringLiteral("unlocked-category"));
    }

    void filmLeftAndResumed()
    {
        click(shown(QStringLiteral("tab-movies")));
        QQuickItem *group = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (group = shown(QStringLiteral("group-Krimi"))) != nullptr; }, kShows));
        click(group);
        QQuickItem *poster = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (poster = withText(QStringLiteral("poster-"), QStringLiteral("Der Film"))); }, kShows));
        shot(QStringLiteral("films"));
        click(poster);
        QQuickItem *play = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (play = shown(QStringLiteral("playButton"))) != nullptr; }, kShows));
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("movieName")), QStringLiteral("Der Film"), kShows);
        shot(QStringLiteral("film-detail"));
        click(play);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("vodPlayerScreen")) != nullptr; }, kShows));
        QVERIFY(showsPicture());
        // Some seconds of the film, then ten seconds ahead with the arrow key: far enough into its
        // sixteen to be worth continuing, and stored at once, as every jump is.
        QVERIFY(QTest::qWaitFor(
            [&] {
                revealMoviePlayerBar();
                return moviePosition() >= 2;
            },
            kShows));
        press(Qt::Key_Right);
        QVERIFY(QTest::qWaitFor(
            [&] {
                revealMoviePlayerBar();
                return moviePosition() >= 11;
            },
            kShows));
        shot(QStringLiteral("film-playing"));
        closePlayer();
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("vodPlayerScreen")); }, kShows));

        filmResumedFromHome(QString());
    }

    // "Der Film" in the start page's "Weiterschauen", opened: it goes on where it was left, not
    // from the start. The shots' names begin with prefix.
    void filmResumedFromHome(const QString &prefix)
    {
        click(shown(QStringLiteral("tab-home")));
        QQuickItem *card = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QQuickItem *row = titled(QStringLiteral("row:"), QStringLiteral("Weiterschauen"));
                return row && (card = withText(QStringLiteral("card:"), QStringLiteral("Der Film"), row));
            },
            kShows));
        shot(prefix + QStringLiteral("continue-watching"));
        click(card);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("vodPlayerScreen")) != nullptr; }, kShows));
        revealMoviePlayerBar();
        QTRY_VERIFY_WITH_TIMEOUT(moviePosition() >= 10, kShows);
        QVERIFY(showsPicture());
        shot(prefix + QStringLiteral("film-resumed"));
        closePlayer();
    }

    void searchProgrammeAndFilm()
    {
        click(shown(QStringLiteral("tab-search")));
        QQuickItem *field = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (field = shown(QStringLiteral("searchField"))) != nullptr; }, kShows));
        click(field);
        type(QStringLiteral("Skispringen"));
        QQuickItem *programme = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return (programme = withText(QStringLiteral("programme-"), QStringLiteral("Skispringen Engelberg")));
            },
            kShows));
        shot(QStringLiteral("search-programme"));
        click(programme);
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("playerScreen")) != nullptr; }, kShows));
        revealPlayerBar();
        QTRY_COMPARE_WITH_TIMEOUT(playerTitle(), QStringLiteral("Bergsport"), kShows);
        QVERIFY(showsPicture());
        shot(QStringLiteral("search-programme-playing"));
        closePlayer();

        field = shown(QStringLiteral("searchField"));
        click(field);
        press(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Gletscher"));
        QQuickItem *film = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] { return (film = withText(QStringLiteral("moviePoster-"), QStringLiteral("Gletscherland"))); },
            kShows));
        shot(QStringLiteral("search-film"));
        click(film);
        QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("movieName")), QStringLiteral("Gletscherland"), kShows);
        shot(QStringLiteral("search-film-detail"));
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("movieDetail")); }, kShows));
    }

    // The portal sends its guide an hour behind: the settings shift every time by an hour.
    void guideOffsetChanged()
    {
        openSettings();
        if (QTest::currentTestFailed())
            return;
        click(shown(QStringLiteral("settingsTile5")));
        QQuickItem *row = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (row = shown(QStringLiteral("offsetRow"))) != nullptr; }, kShows));
        QCOMPARE(row->property("value").toString(), QStringLiteral("Kein Versatz"));
        click(row);
        QQuickItem *picker = nullptr;
        QQuickItem *choice = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                picker = openPopup(QStringLiteral("offsetPicker"));
                return picker && (choice = labelled(QStringLiteral("+1 Std."), picker));
            },
            kShows));
        shot(QStringLiteral("guide-offsets"));
        click(choice);
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("offsetPicker")); }, kShows));
        QTRY_COMPARE_WITH_TIMEOUT(row->property("value").toString(), QStringLiteral("+1 Std."), kShows);
        shot(QStringLiteral("guide-offset"));
        click(shown(QStringLiteral("settingsBack")));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }, kShows));
    }

    // The backup goes into a file whose name is typed into the save dialog.
    void backupExported()
    {
        click(shown(QStringLiteral("settingsTile8")));
        QQuickItem *exportRow = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (exportRow = shown(QStringLiteral("backupExport"))) != nullptr; }, kShows));
        click(exportRow);
        chooseInFileDialog(true, QStringLiteral("backup-save"));
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(backupFile()).size() > 0, kShows);
        // A saved backup says nothing.
        QVERIFY(!openPopup(QStringLiteral("backupAlert")));
        shot(QStringLiteral("backup-saved"));
        closeSettings();
    }

    void signOut()
    {
        click(shown(QStringLiteral("tab-live")));
        click(shown(QStringLiteral("moreButton")));
        QQuickItem *item = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (item = shown(QStringLiteral("signOutItem"))) != nullptr; }, kShows));
        click(item);
        QQuickItem *dialog = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (dialog = openPopup(QStringLiteral("signOutDialog"))) != nullptr; }, kShows));
        shot(QStringLiteral("sign-out"));
        click(shown(QStringLiteral("action0"), dialog));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("loginForm")) != nullptr; }, kShows));
        shot(QStringLiteral("signed-out"));
    }

    void secondHomeSignsIn()
    {
        m_program.reset();
        m_home = std::make_shared<Home>();
        m_program = std::make_unique<Program>(m_home);
        QVERIFY(m_program->window());
        launchWithSplash();
        if (QTest::currentTestFailed())
            return;
        signInByKeyboard();
        if (QTest::currentTestFailed())
            return;
        startPage();
        // A new home knows nothing of the first one's evening.
        QVERIFY(!titled(QStringLiteral("row:"), QStringLiteral("Weiterschauen")));
    }

    // The second home takes the first one's backup: its favourites, its lock (in force once this
    // home has a PIN of its own, which no backup carries), its film half seen and its offset.
    void backupRestored()
    {
        openSettings();
        if (QTest::currentTestFailed())
            return;
        click(shown(QStringLiteral("settingsTile8")));
        QQuickItem *importRow = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (importRow = shown(QStringLiteral("backupImport"))) != nullptr; }, kShows));
        click(importRow);
        chooseInFileDialog(false, QStringLiteral("backup-open"));
        if (QTest::currentTestFailed())
            return;
        QQuickItem *alert = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (alert = openPopup(QStringLiteral("backupAlert"))) != nullptr; }, kShows));
        const QString report = popupNamed(QStringLiteral("backupAlert"))->property("message").toString();
        QVERIFY2(report.startsWith(QStringLiteral("Wiederhergestellt für: ")), qPrintable(report));
        shot(QStringLiteral("backup-restored"));
        click(shown(QStringLiteral("confirmButton"), alert));
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("backupAlert")); }, kShows));

        // The settings came back with the profile's data.
        click(shown(QStringLiteral("settingsBack")));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }, kShows));
        click(shown(QStringLiteral("settingsTile5")));
        QQuickItem *offset = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (offset = shown(QStringLiteral("offsetRow"))) != nullptr; }, kShows));
        QCOMPARE(offset->property("value").toString(), QStringLiteral("+1 Std."));

        // A PIN of this home's own puts the restored lock in force.
        click(shown(QStringLiteral("settingsBack")));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }, kShows));
        click(shown(QStringLiteral("settingsTile2")));
        QQuickItem *link = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (link = shown(QStringLiteral("parentalLink"))) != nullptr; }, kShows));
        click(link);
        QQuickItem *create = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (create = shown(QStringLiteral("createPIN"))) != nullptr; }, kShows));
        click(create);
        QQuickItem *sheet = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (sheet = openPopup(QStringLiteral("pinManageSheet"))) != nullptr; }, kShows));
        click(shown(QStringLiteral("newField"), sheet));
        type(pin());
        click(shown(QStringLiteral("repeatedField"), sheet));
        type(pin());
        click(shown(QStringLiteral("submitButton"), sheet));
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("pinManageSheet")); }, kShows));
        QVERIFY(QTest::qWaitFor([&] { return shown(QStringLiteral("enterPIN")) != nullptr; }, kShows));
        closeSettings();

        // The new home's first catalog import ends by playing its first channel, whenever it
        // ends; the user closes that player.
        QVERIFY(QTest::qWaitFor(
            [&] {
                closeAnyPlayer();
                return shown(QStringLiteral("tab-live")) != nullptr;
            },
            kShows));
        click(shown(QStringLiteral("tab-live")));
        QVERIFY(QTest::qWaitFor(
            [&] {
                closeAnyPlayer();
                return shown(QStringLiteral("lockedRow"), shown(QStringLiteral("row-group:Sport"))) != nullptr;
            },
            kShows));
        QTRY_COMPARE_WITH_TIMEOUT(
            favouriteOrder(), (QStringList { QStringLiteral("ZDF"), QStringLiteral("Das Erste") }), kShows);
        shot(QStringLiteral("restored-live"));

        filmResumedFromHome(QStringLiteral("restored-"));
    }

    // What the window shows, and input at the places it draws things.

    // Opens the settings where the window's form offers them: the sidebar's footer or the tab
    // bar's avatar.
    void openSettings()
    {
        QQuickItem *opener = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                opener = shown(QStringLiteral("sidebarFooter"));
                return opener || (opener = shown(QStringLiteral("avatarButton")));
            },
            kShows));
        QVERIFY(
            clickUntil([&] { return opener; }, [&] { return shown(QStringLiteral("settingsHubGrid")) != nullptr; }));
    }

    void closeSettings()
    {
        click(shown(QStringLiteral("settingsDone")));
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("settingsView")); }, kShows));
    }

    // The PIN typed into the prompt the window shows, then "Entsperren".
    void enterPIN(const QString &picture)
    {
        QQuickItem *prompt = nullptr;
        QQuickItem *field = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                prompt = openPopup(QStringLiteral("pinSheet"));
                return prompt && (field = shown(QStringLiteral("pinField"), prompt));
            },
            kShows));
        click(field);
        type(pin());
        if (!picture.isEmpty())
            shot(picture);
        click(shown(QStringLiteral("unlockButton"), prompt));
        QVERIFY(QTest::qWaitFor([&] { return !openPopup(QStringLiteral("pinSheet")); }, kShows));
    }

    // Qt's own file dialog, as a user who knows where the backup goes: Ctrl+L opens the path
    // field, the folder is typed and Return goes there; the file's name is typed (to save) or
    // the file picked (to open), and the dialog's accept button takes it.
    void chooseInFileDialog(bool saving, const QString &picture)
    {
        QQuickItem *list = nullptr;
        QVERIFY(
            QTest::qWaitFor([&] { return (list = shown(QStringLiteral("fileDialogListView"))) != nullptr; }, kShows));
        click(list);
        press(Qt::Key_L, Qt::ControlModifier);
        type(m_downloads.path());
        press(Qt::Key_Return);
        const QString name = QFileInfo(backupFile()).fileName();
        if (saving) {
            QQuickItem *field = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (field = shown(QStringLiteral("fileNameTextField"))) != nullptr; }, kShows));
            click(field);
            press(Qt::Key_A, Qt::ControlModifier);
            type(name);
            // Return takes the name; the dialog's Return does not save by itself.
            press(Qt::Key_Return);
        } else {
            QQuickItem *file = nullptr;
            QVERIFY(QTest::qWaitFor(
                [&] { return (file = withText(QStringLiteral("fileDialogDelegate"), name)) != nullptr; }, kShows));
            click(file);
        }
        shot(picture);
        QQuickItem *accept = nullptr;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (QQuickItem *item : items()) {
                    const QString label = item->property("text").toString();
                    if (label == (saving ? QStringLiteral("Speichern") : QStringLiteral("Öffnen")) && isShown(item)
                        && item->isEnabled())
                        return (accept = item) != nullptr;
                }
                return false;
            },
            kShows));
        click(accept);
        QVERIFY(QTest::qWaitFor([&] { return !shown(QStringLiteral("fileDialogListView")); }, kShows));
    }

    static QString pin()
    {
        return QStringLiteral("2468");
    }

    QString backupFile() const
    {
        return m_downloads.filePath(QStringLiteral("Ondivo+-Backup.json"));
    }

    // A player the program opened by itself is closed as a user would.
    void closeAnyPlayer()
    {
        if (shown(QStringLiteral("playerScreen")))
            press(Qt::Key_Escape);
    }

    // Escape leaves any player that fills the window.
    void closePlayer()
    {
        press(Qt::Key_Escape);
        QVERIFY(QTest::qWaitFor(
            [&] { return !shown(QStringLiteral("playerScreen")) && !shown(QStringLiteral("vodPlayerScreen")); },
            kShows));
    }

    // The pointer moving over a player shows its bars.
    void revealPlayerBar()
    {
        QTest::mouseMove(window(), QPoint(900, 500));
        QTest::mouseMove(window(), QPoint(960, 540));
    }
    void revealMoviePlayerBar()
    {
        revealPlayerBar();
    }
    void revealMultiviewBar(QQuickItem *)
    {
        revealPlayerBar();
    }

    // The movie player's position as its time row shows it, in seconds; -1 while none shows.
    int moviePosition()
    {
        QQuickItem *row = shown(QStringLiteral("timeRow"), shown(QStringLiteral("vodPlayerScreen")));
        if (!row)
            return -1;
        const QStringList parts = text(QString(), row).split(u':');
        int seconds = 0;
        for (const QString &part : parts)
            seconds = seconds * 60 + part.toInt();
        return parts.size() >= 2 ? seconds : -1;
    }

    qsizetype timeshiftRequests() const
    {
        qsizetype count = 0;
        for (const LoopbackHttpServer::Request &request : m_portal.server.requests())
            count += request.path.startsWith(QStringLiteral("/timeshift/")) ? 1 : 0;
        return count;
    }

    QString lastTimeshiftPath() const
    {
        const QList<LoopbackHttpServer::Request> requests = m_portal.server.requests();
        for (qsizetype index = requests.size() - 1; index >= 0; --index) {
            if (requests.at(index).path.startsWith(QStringLiteral("/timeshift/")))
                return requests.at(index).path;
        }
        return QString();
    }

    // The names of the favourites row's tiles from left to right.
    QStringList favouriteOrder() const
    {
        QQuickItem *row = shown(QStringLiteral("row-favorites"));
        if (!row)
            return {};
        QList<QQuickItem *> tiles = shownWithPrefix(QStringLiteral("tile-"), row);
        std::sort(tiles.begin(), tiles.end(), [](const QQuickItem *left, const QQuickItem *right) {
            return left->mapToScene(QPointF()).x() < right->mapToScene(QPointF()).x();
        });
        QStringList names;
        for (const QQuickItem *tile : tiles)
            names.append(tile->property("name").toString());
        return names;
    }

    // A tile dragged onto another as the window receives it: the tile's payload enters at the
    // target, moves there and drops.
    bool dragOnto(QQuickItem *dragged, QQuickItem *target)
    {
        if (!dragged || !target)
            return false;
        QMimeData data;
        data.setText(DragReorder::channelPrefix() + dragged->property("channelID").toString());
        const QPoint point = target->mapToScene(QPointF(target->width() / 2, target->height() / 4)).toPoint();
        QDragEnterEvent enter(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &enter);
        QDragMoveEvent move(point, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &move);
        QDropEvent drop(QPointF(point), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(window(), &drop);
        return drop.isAccepted();
    }

    // A picture of the multiview shows video, left of its middle, where its spinner is not.
    bool tileShowsPicture(const QString &objectName)
    {
        QQuickItem *tile = shown(objectName);
        if (!tile)
            return false;
        const QRectF area = tile->mapRectToScene(
            QRectF(tile->width() / 8, tile->height() / 5, tile->width() / 4, tile->height() / 4));
        return hasPicture(window()->grabWindow(), area.toRect());
    }

    QQuickWindow *window() const
    {
        return m_program->window();
    }

    // Every item below `under` (the whole window without it), including the popups' overlay.
    QList<QQuickItem *> items(QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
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

    // The first item of that name that is on screen.
    QQuickItem *shown(const QString &objectName, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *item : items(under)) {
            if (item->objectName() == objectName && isShown(item))
                return item;
        }
        return nullptr;
    }

    // The open sheet, dialog or menu of that name itself; null while none is open.
    QObject *popupNamed(const QString &objectName) const
    {
        for (QQuickItem *item : items()) {
            for (QObject *child : item->children()) {
                if (child->objectName() == objectName && child->property("opened").toBool())
                    return child;
            }
        }
        return nullptr;
    }

    // The content of the open sheet, dialog or menu of that name; null while it is closed.
    QQuickItem *openPopup(const QString &objectName) const
    {
        const QObject *popup = popupNamed(objectName);
        return popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    }

    // The form row on screen with that label.
    QQuickItem *labelled(const QString &label, QQuickItem *under) const
    {
        if (!under)
            return nullptr;
        for (QQuickItem *item : items(under)) {
            if (item->property("label").toString() == label && isShown(item))
                return item;
        }
        return nullptr;
    }

    QList<QQuickItem *> shownWithPrefix(const QString &prefix, QQuickItem *under = nullptr) const
    {
        QList<QQuickItem *> found;
        for (QQuickItem *item : items(under)) {
            if (item->objectName().startsWith(prefix) && isShown(item))
                found.append(item);
        }
        return found;
    }

    // The channel tile of that name in a row on screen; null also while the row is not there.
    QQuickItem *tileNamed(const QString &name, QQuickItem *under) const
    {
        if (!under)
            return nullptr;
        for (QQuickItem *tile : shownWithPrefix(QStringLiteral("tile-"), under)) {
            if (tile->property("name").toString() == name)
                return tile;
        }
        return nullptr;
    }

    // The first item on screen whose name starts with `prefix` and that shows `wanted` as a
    // text (its own or one of its items') or carries it as its title or name.
    QQuickItem *withText(const QString &prefix, const QString &wanted, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *candidate : shownWithPrefix(prefix, under)) {
            for (QQuickItem *item : items(candidate)) {
                if (item->property("text").toString() == wanted || item->property("name").toString() == wanted
                    || item->property("title").toString() == wanted)
                    return candidate;
            }
        }
        return nullptr;
    }

    QQuickItem *titled(const QString &prefix, const QString &title, QQuickItem *under = nullptr) const
    {
        for (QQuickItem *candidate : shownWithPrefix(prefix, under)) {
            if (candidate->property("title").toString() == title)
                return candidate;
        }
        return nullptr;
    }

    // The text of the named item on screen; with an empty name, the first text below `under`.
    QString text(const QString &objectName, QQuickItem *under = nullptr) const
    {
        if (objectName.isEmpty()) {
            for (QQuickItem *item : items(under)) {
                if (item != under && isShown(item) && item->property("text").isValid())
                    return item->property("text").toString();
            }
            return QString();
        }
        const QQuickItem *item = shown(objectName, under);
        return item ? item->property("text").toString() : QString();
    }

    QString playerTitle() const
    {
        return text(QStringLiteral("titleName"), shown(QStringLiteral("playerScreen")));
    }

    QString focusName() const
    {
        const QQuickItem *focused = window()->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }

    // The live or movie picture on screen. The spinner, the banner and the bars sit in the middle,
    // at the bottom and at the top; between them, left of the middle, a test picture has many
    // colours where an empty player is one.
    bool showsPicture()
    {
        return QTest::qWaitFor(
            [&] {
                const QImage image = window()->grabWindow();
                return hasPicture(
                    image, QRect(image.width() / 8, image.height() / 5, image.width() / 4, image.height() / 4));
            },
            kShows);
    }

    static bool hasPicture(const QImage &image, const QRect &area)
    {
        const QColor first = image.pixelColor(area.topLeft());
        for (int y = area.top(); y < area.bottom(); y += 5) {
            for (int x = area.left(); x < area.right(); x += 5) {
                const QColor colour = image.pixelColor(x, y);
                if (std::abs(colour.red() - first.red()) + std::abs(colour.green() - first.green())
                        + std::abs(colour.blue() - first.blue())
                    > 60)
                    return true;
            }
        }
        return false;
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(window(), key, modifiers);
    }

    void type(const QString &text)
    {
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }

    void click(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item);
        // Where the frames draw it once it stands still: a list that has just changed is laid out
        // at its polish, and a screen or a sheet that comes in slides and grows.
        QPoint place;
        QVERIFY(QTest::qWaitFor(
            [&] {
                window()->grabWindow();
                const QPoint before = place;
                place = centreOf(item);
                return place == before;
            },
            kShows));
        QTest::mouseClick(window(), button, Qt::NoModifier, place);
    }

    // Clicks the item until the window shows what the click brings: a screen that has just come
    // in may let the first click pass before it takes input.
    bool clickUntil(const std::function<QQuickItem *()> &item, const std::function<bool()> &shows)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            QQuickItem *target = nullptr;
            if (!QTest::qWaitFor([&] { return (target = item()) != nullptr; }, kShows))
                return false;
            click(target);
            if (QTest::qWaitFor(shows, 5000))
                return true;
        }
        return false;
    }

    void shot(const QString &name)
    {
        const QString file
            = QStringLiteral(ONDIVO_TOUR_SHOTS "/%1-%2.png").arg(++m_shots, 2, 10, QChar(u'0')).arg(name);
        // A grab now and then comes back empty while the scene graph changes; every screen of the
        // program has some contrast.
        QImage image;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         image = window()->grabWindow();
                         return hasPicture(image, image.rect());
                     },
                     kShows),
            qPrintable(file));
        QVERIFY2(image.save(file), qPrintable(file));
    }

    LoopbackPortal m_portal;
    // Where the user keeps the backup, apart from both homes.
    QTemporaryDir m_downloads;
    std::shared_ptr<Home> m_home = std::make_shared<Home>();
    std::unique_ptr<Program> m_program;
    int m_shots = 0;
};

QTEST_MAIN(EveningTourTest)
#include "EveningTourTest.moc"
