/*
 * Exercises the shell of the program against fake stores and engines, partly through the real root
 * view and partly through the pure rules behind it. A test that needs the window builds a rig,
 * calls show(), which starts the program, and waits until the wanted content is there. It then
 * acts through a model, a click or a key, and checks both the model's state and what the scene
 * shows. Before the session content is reached the session pointer is null, so the wait must come
 * first. Layout and deletion happen in the event loop, so many checks poll. Rules such as sheet
 * sizes and cover precedence are called directly, without a window.
 */
#include "UI/App/AppModel.h"
#include "UI/App/ProfileSession.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Shell/TabCustomization.h"
#include "tests/support/FakeError.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QPointer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

Profile profileNamed(const QString &name)
{
    return ShellFixture::profileNamed(name);
}

// The root object over fake stores and engines, and the root view in a window, as the program
// composes them.
struct Shell
{
    // Must stay the first member: the ones below are initialised from it in declaration order. It
    // holds the objects, and the plain pointers below only borrow them.
    ShellFixture fixture;
    std::shared_ptr<FakeProfileRepository> profiles = fixture.profiles;
    AppModel *appModel = fixture.appModel.get();
    SettingsModel *settings = fixture.settings.get();
    AppShell *shell = fixture.shell.get();
    // A reference, not a copy, so that a test reads the current count after each switch of
    // session.
    const int &sessionsMade = fixture.sessionsMade;
    // Made last, as it needs nothing from the models until show() loads the view.
    std::unique_ptr<ScreenScene> scene;

    // An empty list starts the program without a profile, which leads to the sign-in. The size is
    // that of the window and decides the sheet sizes the tests expect.
    explicit Shell(QList<Profile> stored = {}, QSize size = QSize(1280, 720))
        : fixture(std::move(stored))
        , scene(std::make_unique<ScreenScene>(size))
    { }

    // The views go before the models they show, as in the program, where the window goes first;
    // their items go by deferred deletion, which a test's loop runs only when asked.
    ~Shell()
    {
        // The reset only queues the deletion of some items. Sending the queued deletions here, for
        // every receiver, ends them while the fixture is still alive; the members themselves are
        // destroyed after this body.
        scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The root view, which starts the program as it first shows.
    QQuickItem *show()
    {
        // The shell goes in as an initial property, so the view's bindings have it from their
        // first evaluation. A failed load returns null, and the printed errors then explain the
        // failing QVERIFY(rig.show()).
        QQuickItem *root = scene->load(
            QStringLiteral("Ondivo.Shell"), QStringLiteral("RootView"), { { "shell", QVariant::fromValue(shell) } });
        if (!root)
            qWarning("%s", qPrintable(scene->errors()));
        return root;
    }

    // Runs the event loop until the content is reached and returns false after five seconds, so
    // callers wrap it in QVERIFY.
    bool waitForContent(AppShell::Content content)
    {
        // Deferred deletions run too: a session goes that way.
        return QTest::qWaitFor(
            [&] {
                // The model can report a session before its view is built. For that content the
                // tab view must exist as well, or a test would look up items that are not there
                // yet.
                return shell->content() == content
                    && (content != AppShell::Content::session || scene->find(QStringLiteral("mainTabView")));
            },
            5000);
    }

    bool isShown(const QString &name) const
    {
        // An item that was never created and one that is hidden both count as not shown.
        // Visibility includes the parents', so an item in a hidden page is not shown either.
        const QQuickItem *item = scene->find(name);
        return item && item->isVisible();
    }

    // Valid only while a session exists; call it after waitForContent(session) has succeeded.
    LiveTVViewModel *live() const { return shell->session()->live(); }
};

} // namespace

// The window's frame over the real models: which content each phase shows, the sessions it
// builds and drops, the tabs, the sheets and the player cover.
class ShellTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachPhaseShowsItsContent_data()
    {
        // Each row streams its values in the order of these columns. The content travels as an int
        // and is cast back to the enum in the test.
        QTest::addColumn<int>("storedProfiles");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<bool>("addsSource");
        QTest::addColumn<int>("content");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("cancellable");

        QTest::newRow("no profile: sign-in without cancel")
            << 0 << false << false << int(AppShell::Content::signIn) << "loginForm" << false;
        // One profile is stored here because the test first waits for its session and only then
        // asks for the sign-in; with a session to go back to, cancel is offered.
        QTest::newRow("adding a source: sign-in with cancel")
            << 1 << false << true << int(AppShell::Content::signIn) << "signInCancel" << true;
        QTest::newRow("store fails: the failure and retry")
            << 1 << true << false << int(AppShell::Content::failure) << "retry" << false;
        QTest::newRow("a profile: its tabs")
            << 1 << false << false << int(AppShell::Content::session) << "mainTabView" << false;
    }

    void eachPhaseShowsItsContent()
    {
        QFETCH(int, storedProfiles);
        QFETCH(bool, failing);
        QFETCH(bool, addsSource);
        QFETCH(int, content);
        QFETCH(QString, shown);
        QFETCH(bool, cancellable);

        QList<Profile> stored;
        for (int index = 0; index < storedProfiles; ++index)
            stored.append(profileNamed(QStringLiteral("Quelle %1").arg(index + 1)));
        // A view that outlives its models reads null properties; none may.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("TypeError")));
        // The rig comes after the warning rule and is destroyed at the end of the function, while
        // the rule still holds. So a TypeError during teardown fails the test just as one during
        // loading does.
        Shell rig(stored);
        if (failing)
            rig.profiles->failWith(std::make_exception_ptr(FakeError(QStringLiteral("kaputt"))));
        // Before the window first shows, the program is launching.
        QCOMPARE(rig.shell->content(), AppShell::Content::progress);
        // Showing the view starts the loading, so the store's failure has to be set before this
        // line.
        QVERIFY(rig.show());
        if (addsSource) {
            QVERIFY(rig.waitForContent(AppShell::Content::session));
            rig.appModel->requestLogin();
        }
        QVERIFY(rig.waitForContent(AppShell::Content(content)));
        // The content is a model state; the item that shows it may become visible some frames
        // later, hence a second wait.
        QVERIFY2(ScreenScene::waitFor([&] { return rig.isShown(shown); }), qPrintable(shown));
        QCOMPARE(rig.shell->signInCancellable(), cancellable);
        // A session exists exactly when it is the content. In the row that adds a source the old
        // session must be gone, although its profile is still stored.
        QCOMPARE(rig.shell->session() != nullptr, content == int(AppShell::Content::session));
        QVERIFY(!rig.isShown(QStringLiteral("launching")));

        if (cancellable) {
            // Going back builds a new session for the same profile.
            rig.scene->click(rig.scene->find(QStringLiteral("signInCancel")));
            QVERIFY(rig.waitForContent(AppShell::Content::session));
            // The new session comes once the old one and its view are gone.
            QVERIFY(ScreenScene::waitFor([&] { return rig.sessionsMade == 2; }));
        }
    }

    void settingsSheetSizeFollowsTheWindow_data()
    {
        // The expected sheet is the window less 80 in each direction, held between 320 and 760 in
        // width and 280 and 760 in height. For 700 by 600 that gives 620 by 520; for 300 by 250 it
        // would be 220 by 170, so the minimum applies.
        QTest::addColumn<QSizeF>("content");
        QTest::addColumn<QSizeF>("sheet");
        QTest::newRow("small window") << QSizeF(300, 250) << QSizeF(320, 280);
        QTest::newRow("large window") << QSizeF(2000, 1200) << QSizeF(760, 760);
        QTest::newRow("middle window") << QSizeF(700, 600) << QSizeF(620, 520);
        QTest::newRow("exactly at the minimum") << QSizeF(400, 360) << QSizeF(320, 280);
        QTest::newRow("exactly at the maximum") << QSizeF(840, 840) << QSizeF(760, 760);
        // A default QSizeF is invalid, with both sides at -1. The test turns it into an empty
        // optional, for which the largest size is expected.
        QTest::newRow("no window") << QSizeF() << QSizeF(760, 760);
    }

    void settingsSheetSizeFollowsTheWindow()
    {
        QFETCH(QSizeF, content);
        QFETCH(QSizeF, sheet);
        const std::optional<QSizeF> window = content.isValid() ? std::optional<QSizeF>(content) : std::nullopt;
        QCOMPARE(MainTabModel::settingsSheetSize(window), sheet);
    }

    void theSettingsSheetOpensOverATabWithItsSize()
    {
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) }, QSize(1280, 720));
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        rig.scene->click(rig.scene->find(QStringLiteral("sidebarFooter")));
        // The flag is checked without waiting, as the click sets it directly; the sheet itself may
        // take some frames, so the next line polls.
        QVERIFY(rig.shell->tabs()->showsSettings());
        QVERIFY(ScreenScene::waitFor([&] { return rig.isShown(QStringLiteral("settingsDone")); }));
        auto *sheet = rig.scene->findObject(QStringLiteral("settingsSheet"));
        // From the 1280 by 720 window: 1280 - 80 = 1200 is cut to 760, and 720 - 80 = 640 lies
        // within the limits and stays.
        QCOMPARE(sheet->property("width").toReal(), 760.0);
        QCOMPARE(sheet->property("height").toReal(), 640.0);

        // Return is "Fertig".
        rig.scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !rig.shell->tabs()->showsSettings(); }));
    }

    void thePINSheetIsAsTallAsItsPrompt_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("1920×1080") << QSize(1920, 1080);
    }

    // The PIN prompt's sheet ends one padding below its buttons, and stays inside the window.
    void thePINSheetIsAsTallAsItsPrompt()
    {
        QFETCH(QSize, window);
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) }, window);
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        // Raises the prompt from the model, so that the test needs no locked content.
        rig.shell->session()->parental()->setPromptingPIN(true);
        QObject *sheet = rig.scene->findObject(QStringLiteral("pinSheet"));
        QVERIFY(ScreenScene::waitFor([&] { return rig.isShown(QStringLiteral("unlockButton")); }));
        // The button can be visible before the layout has settled, and the geometry read below
        // must be final.
        QTest::qWait(50);
        auto *background = sheet->property("background").value<QQuickItem *>();
        // Both rectangles are mapped to scene coordinates; positions relative to different parents
        // could not be compared.
        const QRectF area = background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
        QVERIFY(QRectF(QPointF(0, 0), QSizeF(window)).contains(area));
        QQuickItem *unlock = rig.scene->find(QStringLiteral("unlockButton"));
        const QRectF buttonArea = unlock->mapRectToScene(QRectF(0, 0, unlock->width(), unlock->height()));
        // What is left between the button's lower edge and the start of the bottom padding. With a
        // sheet ending at 500, a padding of 20 and a button ending at 480 it is 0; a positive
        // value means the sheet is too tall, a negative one that the button reaches into the
        // padding.
        const double room = area.bottom() - sheet->property("bottomPadding").toReal() - buttonArea.bottom();
        // Two pixels either way allow for rounding in the layout.
        QVERIFY2(qAbs(room) <= 2, qPrintable(QString::number(room)));
    }

    // The list editor comes as a sheet of the window's size on the page asked for; "Fertig"
    // closes it.
    void theListEditorOpensAsASheetOnItsPage()
    {
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) }, QSize(1280, 720));
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        rig.shell->tabs()->openListEditor(QStringLiteral("home"));
        QVERIFY(ScreenScene::waitFor([&] { return rig.isShown(QStringLiteral("homeLayoutEditor")); }));
        auto *sheet = rig.scene->findObject(QStringLiteral("listEditorSheet"));
        QCOMPARE(sheet->property("width").toReal(), 820.0);
        QCOMPARE(sheet->property("height").toReal(), 568.0);

        rig.scene->click(rig.scene->find(QStringLiteral("doneButton")));
        // An empty page name means that no editor is open. The model is cleared first and the view
        // follows, so each has its own wait.
        QVERIFY(ScreenScene::waitFor([&] { return rig.shell->tabs()->editorPage().isEmpty(); }));
        QVERIFY(ScreenScene::waitFor([&] { return !rig.isShown(QStringLiteral("homeLayoutEditor")); }));
    }

    void theCoverShowsTheFirstPresentedPlayer_data()
    {
        // Multiview comes before live, and live before the movie. A player lower in that order may
        // stay presented beneath without being the cover.
        QTest::addColumn<bool>("multiview");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("movie");
        QTest::addColumn<int>("cover");
        QTest::newRow("none") << false << false << false << int(MainTabModel::Cover::none);
        QTest::newRow("movie") << false << false << true << int(MainTabModel::Cover::movie);
        QTest::newRow("live over movie") << false << true << true << int(MainTabModel::Cover::live);
        QTest::newRow("multiview over live") << true << true << false << int(MainTabModel::Cover::multiview);
        QTest::newRow("all") << true << true << true << int(MainTabModel::Cover::multiview);
    }

    void theCoverShowsTheFirstPresentedPlayer()
    {
        QFETCH(bool, multiview);
        QFETCH(bool, live);
        QFETCH(bool, movie);
        QFETCH(int, cover);
        // The rule depends on these three flags alone, so no rig is needed.
        QCOMPARE(MainTabModel::coverFor(multiview, live, movie), MainTabModel::Cover(cover));
    }

    void escapeOnTheCoverClosesEveryPresentedPlayer()
    {
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) });
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        ProfileSession *session = rig.shell->session();
        const Channel channel = RecordBuilders::channel(QStringLiteral("ard"), QStringLiteral("News"));
        session->live()->play(channel, { channel }, true);
        // Presents the film player without starting a film. Two players are now presented at once,
        // which is the case Escape has to clear.
        session->vodPlayer()->setPresented(true);
        MainTabModel *tabs = rig.shell->tabs();
        QCOMPARE(tabs->cover(), MainTabModel::Cover::live);
        // The live player shows in the cover and takes the keys.
        QVERIFY(ScreenScene::waitFor([&] { return rig.scene->focusName() == QStringLiteral("playerScreen"); }));

        rig.scene->press(Qt::Key_Escape);
        // These checks do not wait: one key press must have closed both models and emptied the
        // cover by the time it returns. Were only the live player closed, the film would take over
        // the cover.
        QVERIFY(!session->live()->isPlayerPresented());
        QVERIFY(!session->vodPlayer()->isPresented());
        QCOMPARE(tabs->cover(), MainTabModel::Cover::none);
        QVERIFY(!rig.isShown(QStringLiteral("playerCover")));
    }

    void eachOpeningOfTheCoverMakesOneScreen_data()
    {
        // With the window's incubation controller the engine builds asynchronous items in slices
        // between frames; without one they are completed at once. The two ways can order the same
        // signals differently, so the whole sequence runs in both.
        QTest::addColumn<bool>("overFrames");
        QTest::newRow("made at once") << false;
        QTest::newRow("made over frames, as in the program") << true;
    }

    // However a player opens, from the tabs or in place of another, the cover makes its screen
    // once: never a screen in passing, never one a second time, no leaving and re-entering full
    // screen, and no binding of the cover that hears its own change.
    void eachOpeningOfTheCoverMakesOneScreen()
    {
        QFETCH(bool, overFrames);
        // Declared before the rig, so that messages from the loading are recorded as well; the
        // binding loops are looked for at the end.
        const QtMessageRecorder messages;
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) });
        if (overFrames)
            rig.scene->engine().setIncubationController(rig.scene->window()->incubationController());
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        ProfileSession *session = rig.shell->session();
        // The Loader is there before any player opens, which lets the test attach its counters
        // ahead of the first screen.
        auto *loader = rig.scene->find(QStringLiteral("coverPlayer"));
        QVERIFY(loader);

        // Every screen the cover makes, also one dropped before it is done, enters the Loader.
        QList<QPointer<QQuickItem>> known;
        // Names of the screens in the order they entered the Loader since the current step began.
        // A repeated name means a screen was made twice.
        QStringList made;
        // The signal also comes when a child leaves. The loop then finds only known items and adds
        // nothing.
        QObject::connect(loader, &QQuickItem::childrenChanged, [&] {
            for (QQuickItem *child : loader->childItems()) {
                // A QPointer turns null when its item is deleted, so a new screen that happens to
                // get the address of an old one still counts as new.
                if (std::none_of(known.cbegin(), known.cend(), [child](const auto &seen) { return seen == child; })) {
                    known.append(child);
                    made.append(child->objectName());
                }
            }
        });
        int fullScreenSwitches = 0;
        bool fullScreen = rig.scene->window()->windowStates().testFlag(Qt::WindowFullScreen);
        QObject::connect(rig.scene->window(), &QWindow::windowStateChanged, [&](Qt::WindowState) {
            const bool now = rig.scene->window()->windowStates().testFlag(Qt::WindowFullScreen);
            // The signal also reports other window states, so only a change of the full-screen
            // flag counts. Entering once gives 1; leaving and re-entering during one step would
            // give 2, although the final state looks the same.
            fullScreenSwitches += now != fullScreen ? 1 : 0;
            fullScreen = now;
        });

        const Channel channel = RecordBuilders::channel(QStringLiteral("ard"), QStringLiteral("News"));
        PlaybackTarget film;
        film.kind = PlaybackTargetKind::movie;
        film.streamID = 42;
        film.containerExtension = QStringLiteral("mp4");
        film.title = QStringLiteral("Film");
        // The steps run in this order on one rig, each from the state the previous one left.
        // Opening from the tabs or closing switches full screen once; replacing one player by
        // another must not switch it at all.
        const struct
        {
            const char *step;
            std::function<void()> act;
            QString shows;
            QStringList made;
            int fullScreenSwitches;
        } steps[] = {
            { "the live player from the tabs", [&] { session->live()->play(channel, { channel }, true); },
                "playerScreen", { "playerScreen" }, 1 },
            { "the multiview in its place", [&] { session->multiview()->presentEmpty(); }, "multiviewScreen",
                { "multiviewScreen" }, 0 },
            { "Escape", [&] { rig.scene->press(Qt::Key_Escape); }, "", {}, 1 },
            { "the live player over a film",
                [&] {
                    // Both players are presented within one step, yet only the live screen may be
                    // made: the film must not get a screen it would lose at once.
                    session->live()->play(channel, { channel }, true);
                    session->vodPlayer()->setPresented(true);
                },
                "playerScreen", { "playerScreen" }, 1 },
            { "Escape closes both", [&] { rig.scene->press(Qt::Key_Escape); }, "", {}, 1 },
            { "the multiview from the tabs", [&] { session->multiview()->presentEmpty(); }, "multiviewScreen",
                { "multiviewScreen" }, 1 },
            { "a film in its place", [&] { awaitTask(session->vodPlayer()->play(film)); }, "vodPlayerScreen",
                { "vodPlayerScreen" }, 0 },
            { "Escape from the film", [&] { rig.scene->press(Qt::Key_Escape); }, "", {}, 1 },
        };
        for (const auto &step : steps) {
            // Names and switches start afresh for each step, while the known items are kept, so a
            // screen from an earlier step is not counted again.
            made.clear();
            fullScreenSwitches = 0;
            step.act();
            QVERIFY2(ScreenScene::waitFor([&] {
                // An empty Loader gives an empty name, which is how the Escape steps, with nothing
                // to show, are matched.
                const auto *item = loader->property("item").value<QQuickItem *>();
                return (item ? item->objectName() : QString()) == step.shows;
            }),
                step.step);
            // Whatever the change left queued has run.
            ScreenScene::waitFor([] { return false; }, 50);
            // The whole list is compared, so an extra, repeated or passing screen fails, and the
            // message names the step and what was made.
            QVERIFY2(made == step.made, qPrintable(QStringLiteral("%1: %2").arg(step.step, made.join(u','))));
            QVERIFY2(fullScreenSwitches == step.fullScreenSwitches, step.step);
        }
        const QStringList loops = messages.messages().filter(QStringLiteral("Binding loop"));
        QVERIFY2(loops.isEmpty(), qPrintable(loops.join(u'\n')));
    }

    void returnToLiveShowsWithALastChannelWhileThePlayerIsClosed_data()
    {
        // Only the last row shows the button: it needs a channel to return to and a closed player,
        // since an open one is already where it leads.
        QTest::addColumn<bool>("hasLastChannel");
        QTest::addColumn<bool>("playerPresented");
        QTest::addColumn<bool>("shows");
        QTest::newRow("no last channel") << false << false << false;
        QTest::newRow("no last channel, player open") << false << true << false;
        QTest::newRow("last channel, player open") << true << true << false;
        QTest::newRow("last channel, player closed") << true << false << true;
    }

    void returnToLiveShowsWithALastChannelWhileThePlayerIsClosed()
    {
        QFETCH(bool, hasLastChannel);
        QFETCH(bool, playerPresented);
        QFETCH(bool, shows);
        QCOMPARE(MainTabModel::showsReturnToLive(hasLastChannel, playerPresented), shows);
    }

    void returnToLiveFollowsTheLiveModel()
    {
        Shell rig({ profileNamed(QStringLiteral("Zuhause")) });
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        // A new profile has no last channel.
        QVERIFY(!rig.shell->tabs()->showsReturnToLive());
        QVERIFY(!rig.isShown(QStringLiteral("returnToLive")));

        const Channel channel = RecordBuilders::channel(QStringLiteral("ard"), QStringLiteral("News"));
        // Playing sets the last channel but also presents the player, so the button appears only
        // after Escape.
        rig.live()->play(channel, { channel }, true);
        QVERIFY(!rig.shell->tabs()->showsReturnToLive());
        rig.scene->press(Qt::Key_Escape);
        QVERIFY(rig.shell->tabs()->showsReturnToLive());
        QVERIFY(ScreenScene::waitFor([&] { return rig.isShown(QStringLiteral("returnToLive")); }));
        // The page ends above the button, so that no tile lies under it however far it scrolls.
        const auto sceneRect
            = [](const QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QQuickItem *button = rig.scene->find(QStringLiteral("returnToLive"));
        QQuickItem *page = rig.scene->find(QStringLiteral("page-") + rig.shell->tabs()->selection());
        QVERIFY(button && page);
        // Touching edges are allowed; an overlap is not.
        QVERIFY(sceneRect(page).bottom() <= sceneRect(button).top());
        const QRectF whole = sceneRect(rig.scene->find(QStringLiteral("mainTabView")));
        // The button keeps 60 from the right edge and 16 from the bottom. In a tab view of 1280 by
        // 720 at the origin it ends at x 1220 and y 704.
        QCOMPARE(sceneRect(button).right(), whole.right() - 60);
        QCOMPARE(sceneRect(button).bottom(), whole.bottom() - 16);
        // Open again, the player hides it, and the page reaches the bottom again.
        rig.live()->play(channel, { channel }, true);
        QVERIFY(!rig.shell->tabs()->showsReturnToLive());
        // The area measured before serves again, since only the page changes its height when the
        // button goes.
        QVERIFY(ScreenScene::waitFor([&] { return sceneRect(page).bottom() == whole.bottom(); }));
    }

    void theTabCustomisationIsRestoredOnTheNextLaunch()
    {
        QTemporaryDir folder;
        // Both objects below share this file, and the temporary folder removes it when the test
        // ends. The inner scope destroys the first object, so the second can know the changes only
        // from the file.
        const UserDefaults defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
        {
            TabCustomization first(defaults);
            QCOMPARE(first.order(), (QStringList { "home", "live", "movies", "series", "library", "search" }));
            // The offset is relative: "search" stands at index 5 of six tabs, so -5 brings it to
            // index 0 and moves the others down by one.
            first.move(QStringLiteral("search"), -5);
            first.setHidden(QStringLiteral("library"), true);
            first.setUsesSidebar(false);
        }
        TabCustomization next(defaults);
        // The order keeps a hidden tab, so "library" is still last here and is missing only from
        // the visible list below.
        QCOMPARE(next.order(), (QStringList { "search", "home", "live", "movies", "series", "library" }));
        QCOMPARE(next.visibleIdentifiers(), (QStringList { "search", "home", "live", "movies", "series" }));
        QVERIFY(!next.usesSidebar());
        QCOMPARE(next.visibleTabRows()->rows().first().title, QStringLiteral("Suchen"));
    }

    // Quitting right after a change, within its quiet time, writes it before the stores close.
    void aChangeJustBeforeQuittingIsSaved()
    {
        Shell rig;
        // No window is shown and no profile is stored; the settings model works without either.
        // The change is only pending at first, as the write waits for a quiet time.
        rig.settings->setEpgOffsetMinutes(90);
        QVERIFY(rig.settings->hasPendingSave());
        rig.shell->shutdown();
        QVERIFY(!rig.settings->hasPendingSave());
        // Read from the store and not from the model, which would give 90 even if nothing had been
        // written.
        const AppSettings stored = awaitTask(rig.fixture.settingsStore->loadSettings());
        QCOMPARE(stored.epgOffsetMinutes, 90);
    }

    void aStoredCustomisationIsReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("nothing") << QByteArray()
                                 << QStringList { "home", "live", "movies", "series", "library", "search" };
        QTest::newRow("no JSON") << QByteArray("sidebar")
                                 << QStringList { "home", "live", "movies", "series", "library", "search" };
        // "radio" is unknown and the second "live" a duplicate, so both are dropped. The tabs the
        // list does not name follow in their default order, which leaves "live" first and the
        // other five behind it.
        QTest::newRow("unknown and missing tabs")
            << QByteArray("{\"order\":[\"live\",\"radio\",\"live\"]}")
            << QStringList { "live", "home", "movies", "series", "library", "search" };
        // Hiding every tab would leave nothing to select, so the stored hiding is expected to be
        // ignored and all six tabs show.
        QTest::newRow("every tab hidden")
            << QByteArray("{\"hidden\":[\"home\",\"live\",\"movies\",\"series\",\"library\",\"search\"]}")
            << QStringList { "home", "live", "movies", "series", "library", "search" };
    }

    void aStoredCustomisationIsReadTolerantly()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, visible);
        QTemporaryDir folder;
        const UserDefaults defaults = UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini")));
        // Written before the customization is built, under the key the class itself gives.
        defaults.setText(TabCustomization::defaultsKey(), QString::fromUtf8(stored));
        TabCustomization customization(defaults);
        QCOMPARE(customization.visibleIdentifiers(), visible);
        // No row stores a choice of sidebar, so the default applies, even where the text cannot be
        // parsed.
        QVERIFY(customization.usesSidebar());
        // The last visible tab cannot be hidden.
        for (const QString &identifier : visible)
            customization.setHidden(identifier, true);
        // Each row has six visible tabs. Five of the calls hide one, and the last has no effect,
        // so one remains whatever the order.
        QCOMPARE(customization.visibleIdentifiers().size(), 1);
    }

    void aProfileSwitchResetsTheTabAndTheSheets()
    {
        const Profile first = profileNamed(QStringLiteral("Zuhause"));
        // The name starts with a small letter on purpose: only so can the check of the avatar
        // letter tell "F" from "f".
        const Profile second = profileNamed(QStringLiteral("ferien"));
        Shell rig({ first, second });
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        // A QPointer becomes null when the session is deleted, which is how the test sees the old
        // one go without touching freed memory.
        QPointer<ProfileSession> oldSession = rig.shell->session();
        QCOMPARE(oldSession->profile().id, first.id);

        // Down the sidebar by keyboard to "Filme", then the settings.
        rig.scene->press(Qt::Key_Down);
        rig.scene->press(Qt::Key_Down);
        // Two steps down from "home": past "live" to "movies". The tab differs from the starting
        // one, so the reset after the switch can be seen.
        QCOMPARE(rig.shell->tabs()->selection(), QStringLiteral("movies"));
        QVERIFY(rig.isShown(QStringLiteral("page-movies")));
        rig.shell->tabs()->openSettingsSheet();
        QVERIFY(ScreenScene::waitFor([&] { return rig.isShown(QStringLiteral("settingsDone")); }));

        // The settings sheet is still open at this point, so the switch has to close it as well as
        // change the tab.
        rig.appModel->selectProfile(second.id);
        // The old session stops and goes before the next is built.
        QVERIFY(QTest::qWaitFor([&] { return !oldSession; }, 5000));
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        QCOMPARE(rig.shell->session()->profile().id, second.id);
        // One session at launch and one for the second profile; a third would mean that the switch
        // built one in passing.
        QCOMPARE(rig.sessionsMade, 2);
        QCOMPARE(rig.shell->tabs()->selection(), QStringLiteral("home"));
        QVERIFY(!rig.shell->tabs()->showsSettings());
        QVERIFY(ScreenScene::waitFor([&] { return !rig.isShown(QStringLiteral("settingsDone")); }));
        QVERIFY(rig.isShown(QStringLiteral("page-home")));
        // The footer names the new source, its letter upper-cased.
        QCOMPARE(rig.scene->find(QStringLiteral("avatarLetter"))->property("text").toString(), QStringLiteral("F"));
    }

    void theSameProfileKeepsItsSession()
    {
        const Profile profile = profileNamed(QStringLiteral("Zuhause"));
        Shell rig({ profile });
        QVERIFY(rig.show());
        QVERIFY(rig.waitForContent(AppShell::Content::session));
        ProfileSession *session = rig.shell->session();
        // The copy keeps the id and changes only the name, and the id is what decides whether a
        // session still fits.
        Profile renamed = profile;
        renamed.name = QStringLiteral("Daheim");
        rig.appModel->setPhase(AppPhase::live(renamed));
        rig.settings->setShowsChannelNames(!rig.settings->showsChannelNames());
        // Whatever either change queued has run.
        ScreenScene::waitFor([] { return false; }, 50);
        // The pointer alone would not be enough, since a new session could land at the old
        // address; the count below rules that out.
        QCOMPARE(rig.shell->session(), session);
        QCOMPARE(rig.sessionsMade, 1);
    }

    void onlyTheProgramsOwnLinksWaitForTheSession_data()
    {
        // A link is taken only with the exact scheme, in lower case, and the host "play". The
        // other rows each break one of these.
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("taken");
        QTest::newRow("play link") << "zuvotv://play?item=movie%3A42" << true;
        QTest::newRow("other host") << "zuvotv://settings?item=1" << false;
        QTest::newRow("other scheme") << "https://play?item=1" << false;
        QTest::newRow("upper-case scheme") << "ZUVOTV://play?item=1" << false;
        QTest::newRow("no address") << "play me" << false;
    }

    void onlyTheProgramsOwnLinksWaitForTheSession()
    {
        QFETCH(QString, link);
        QFETCH(bool, taken);
        Shell rig;
        // No profile is stored and nothing is shown, so a taken link cannot be acted on and stays
        // pending. Its text is kept as given, with "%3A" still encoded; a refused link leaves the
        // pending text empty.
        QCOMPARE(rig.shell->openLink(link), taken);
        QCOMPARE(rig.appModel->pendingDeepLinkText(), taken ? link : QString());
    }

    void theSidebarFooterTellsTheExpiry_data()
    {
        QTest::addColumn<double>("secondsLeft");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("urgent");
        const double day = 86400;
        // NaN stands for a subscription without an expiry date: no line and no urgency.
        QTest::newRow("none") << qQNaN() << QString() << false;
        QTest::newRow("expired") << -day << "Abo abgelaufen" << true;
        // The moment of expiry itself already counts as expired.
        QTest::newRow("exactly now") << 0.0 << "Abo abgelaufen" << true;
        // 14 Nov 22:13 plus six days and 23 hours is 21 Nov 21:13, still urgent; eight days give
        // 22 Nov 22:13 and are not. The limit lies between the two rows.
        QTest::newRow("six days 23 hours") << 6 * day + 23 * 3600 << "Gültig bis 21. Nov. 2023" << true;
        QTest::newRow("eight days") << 8 * day << "Gültig bis 22. Nov. 2023" << false;
    }

    void theSidebarFooterTellsTheExpiry()
    {
        QFETCH(double, secondsLeft);
        QFETCH(QString, line);
        QFETCH(bool, urgent);
        const double now = 1'700'000'000; // 14 Nov 2023, 22:13 UTC
        // The row without an expiry goes through the function that takes plain seconds, as NaN
        // makes no valid Instant. The others pass UTC explicitly, so that the expected date does
        // not depend on the time zone of the machine.
        if (qIsNaN(secondsLeft))
            QCOMPARE(MainTabModel::expiryLineFor(secondsLeft, now), line);
        else
            QCOMPARE(MainTabModel::expiryLine(Instant(now + secondsLeft), Instant(now), QTimeZone::utc()), line);
        // In the row without an expiry the sum is NaN too, and is expected not to be urgent.
        QCOMPARE(MainTabModel::isExpiryUrgent(now + secondsLeft, now), urgent);
    }
};

// Makes the application object, then runs each private slot, once per row where a slot of the same
// name ending in _data supplies rows. As the Q_OBJECT class stands in a source file, its moc
// output has to be included after it.
QTEST_MAIN(ShellTest)
#include "ShellTest.moc"
