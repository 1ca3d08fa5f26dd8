/*
 * Loads small QML pages into a scene and checks that the shared components behave as a user would
 * see them: which item has focus after a key, what a click or wheel turn changes, and where things
 * are drawn. Handlers in the QML write what a component reports into properties of the root item,
 * and the C++ side reads those back, so object names and property names tie the two halves
 * together. Every test builds its own scene, which keeps tests and data rows independent of each
 * other. Popups take time to open and close, so the tests wait for that state before they go on.
 * Functions ending in _data supply the rows with which Qt Test runs the function of the same name.
 */
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/screens/ScreenScene.h"

#include <QtTest>

namespace {

// A page with a button behind a sheet that holds a form; the sheet opens a second sheet and an
// alert. The page counts what its controls report.
const QByteArray kFormInASheet = "import QtQuick\n"
                                 "import Ondivo.Theme\n"
                                 "import Ondivo.Shared\n"
                                 "Item {\n"
                                 "    id: page\n"
                                 "    property bool subtitles: false\n"
                                 "    property int quality: 0\n"
                                 "    property string answer: \"\"\n"
                                 "    PrimaryButtonStyle { objectName: \"behind\"; text: \"Dahinter\" }\n"
                                 "    Sheet {\n"
                                 "        id: sheet\n"
                                 "        objectName: \"sheet\"\n"
                                 "        width: Math.min(520, page.width - 40)\n"
                                 "        height: 420\n"
                                 "        Component.onCompleted: open()\n"
                                 "        Column {\n"
                                 "            width: parent.width\n"
                                 "            spacing: 12\n"
                                 "            FormSection {\n"
                                 "                width: parent.width\n"
                                 "                header: \"Wiedergabe\"\n"
                                 "                footer: \"Gilt für alle Sender.\"\n"
                                 "                FormSwitchRow { objectName: \"subtitles\"; label: \"Untertitel\";"
                                 " checked: page.subtitles; onToggled: (on) => page.subtitles = on }\n"
                                 "                FormChoiceRow { objectName: \"quality\"; label: \"Qualität\";"
                                 " options: [\"Automatisch\", \"Hoch\", \"Tief\"]; currentIndex: page.quality;"
                                 " onChosen: (index) => page.quality = index }\n"
                                 "                FormRow { objectName: \"more\"; label: \"Mehr\"; showsChevron: true;"
                                 " onActivated: inner.open() }\n"
                                 "            }\n"
                                 "            PrimaryButtonStyle { objectName: \"done\"; text: \"Fertig\";"
                                 " onClicked: alert.open() }\n"
                                 "        }\n"
                                 "    }\n"
                                 "    Sheet {\n"
                                 "        id: inner\n"
                                 "        objectName: \"inner\"\n"
                                 "        width: 300; height: 200\n"
                                 "        PillButtonStyle { objectName: \"innerButton\"; text: \"Innen\" }\n"
                                 "    }\n"
                                 "    AlertDialog {\n"
                                 "        id: alert\n"
                                 "        objectName: \"alert\"\n"
                                 "        title: \"Profil löschen?\"\n"
                                 "        message: \"Die Senderliste geht verloren.\"\n"
                                 "        confirmText: \"Löschen\"\n"
                                 "        cancelText: \"Abbrechen\"\n"
                                 "        destructive: true\n"
                                 "        onAccepted: page.answer = \"accepted\"\n"
                                 "        onCancelled: page.answer = \"cancelled\"\n"
                                 "    }\n"
                                 "}\n";

} // namespace

// The shared components driven by keyboard and mouse in a real scene.
class SharedComponentsTest : public QObject
{
    Q_OBJECT

private:
    // Tells whether the named popup has finished opening. A popup that cannot be found counts as
    // not open, so waiting for "not open" proves something only after the same name has been seen
    // open; the tests keep that order.
    static bool isOpen(ScreenScene &scene, const char *name)
    {
        // The lookup runs on every call instead of being kept by the caller, so a popup that is
        // created late is found by a later poll.
        QObject *popup = scene.findObject(QLatin1String(name));
        return popup && popup->property("opened").toBool();
    }

private Q_SLOTS:
    // One long walk through a single page, in which every step starts from the focus and the
    // values the previous step left. Inserting or removing a key press shifts the expectations
    // after it.
    void aFormInASheetIsDrivenByTheKeyboard()
    {
        // Declared before the scene so that it is already recording while the QML loads and is
        // destroyed after the scene. The last line of the test expects it to have recorded
        // nothing.
        QtMessageRecorder warnings;
        ScreenScene scene;
        // A failing QVERIFY2 returns from the test function, so nothing below runs against a page
        // that did not load, and the scene's error text becomes the failure message.
        QVERIFY2(scene.loadQml(kFormInASheet), qPrintable(scene.errors()));
        // The sheet opens itself when it is completed, but keys are meant for it only once it is
        // fully open; pressing Tab earlier could start the walk from somewhere else.
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "sheet"); }));

        // Tab walks the sheet's controls in reading order and wraps inside it: the button
        // behind the sheet is never reached.
        QStringList order;
        // Four controls need four steps; the fifth shows the wrap, which is why "subtitles" stands
        // at both ends of the expected list.
        for (int step = 0; step < 5; ++step) {
            scene.press(Qt::Key_Tab);
            order.append(scene.focusName());
        }
        QCOMPARE(order, QStringList({ "subtitles", "quality", "more", "done", "subtitles" }));
        // Going back from the first control must wrap to the last one, "done". The Tab after the
        // check wraps forward again, so the focus is back on the switch for the Return and Space
        // presses that follow.
        scene.press(Qt::Key_Backtab);
        QCOMPARE(scene.focusName(), QStringLiteral("done"));
        scene.press(Qt::Key_Tab);

        // Return and Space turn the switch over.
        scene.press(Qt::Key_Return);
        // The value makes a round trip: the row reports through onToggled, the page stores it, and
        // the row's checked binding reads it from there. Starting from false, Return gives true
        // and Space gives false again.
        QCOMPARE(scene.root()->property("subtitles").toBool(), true);
        scene.press(Qt::Key_Space);
        QCOMPARE(scene.root()->property("subtitles").toBool(), false);

        // The choice row opens its list on the current choice; Down and Return choose.
        scene.press(Qt::Key_Down);
        // Outside the list, Down acts like a step to the next row: from the switch to the choice
        // row.
        QCOMPARE(scene.focusName(), QStringLiteral("quality"));
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "choicePicker"); }));
        // The page's quality is still 0, so the focus must be on the entry named "choice0". The
        // next Down moves to entry 1, and Return reports index 1.
        QCOMPARE(scene.focusName(), QStringLiteral("choice0"));
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QCOMPARE(scene.root()->property("quality").toInt(), 1);
        // Closing the picker must leave the sheet beneath it open, so both are checked once the
        // picker is gone.
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "choicePicker"); }));
        QVERIFY(isOpen(scene, "sheet"));
        // The row must also show the new choice, not just report it: index 1 of "Automatisch",
        // "Hoch", "Tief" is "Hoch". The text is read from the child item named "rowValue".
        QCOMPARE(scene.find(QStringLiteral("quality"))
                     ->findChild<QQuickItem *>(QStringLiteral("rowValue"))
                     ->property("text")
                     .toString(),
            QStringLiteral("Hoch"));

        // A sheet over the sheet: Escape closes only the upper one.
        scene.find(QStringLiteral("more"))->forceActiveFocus(Qt::TabFocusReason);
        // The focus was set on the row directly, so this step does not depend on where the closed
        // picker left it. Return activates the row, whose handler opens the second sheet.
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "inner"); }));
        // The second sheet has a single button, so one Tab must land there and not on a control of
        // the sheet below, which is still open.
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), QStringLiteral("innerButton"));
        scene.press(Qt::Key_Escape);
        // Waiting for the upper sheet to go first gives the check on the lower one its meaning:
        // one Escape must not close both.
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "inner"); }));
        QVERIFY(isOpen(scene, "sheet"));

        // Escape closes the sheet itself.
        scene.find(QStringLiteral("done"))->forceActiveFocus(Qt::TabFocusReason);
        // The focus was put on a control of the sheet beforehand, so that Escape is pressed from
        // inside it.
        scene.press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "sheet"); }));
        // Checked last so that it covers loading, every popup and every key press above, for
        // example a broken binding that only shows when the picker opens.
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Each row pairs a kind of alert with a key and the answer the page must receive. The strings
    // in the last column must match those the QML handlers in the test assign.
    void anAlertAnswersReturnWithItsDefaultButton_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("answer");
        // Return never destroys: a destructive alert's default is to cancel.
        QTest::newRow("destructive, Return") << true << Qt::Key_Return << "cancelled";
        // Escape cancels in both kinds of alert; the kind makes a difference only for Return.
        QTest::newRow("destructive, Escape") << true << Qt::Key_Escape << "cancelled";
        QTest::newRow("plain, Return") << false << Qt::Key_Return << "accepted";
        QTest::newRow("plain, Escape") << false << Qt::Key_Escape << "cancelled";
    }

    // Checks three effects of the destructive flag on one alert: which button has the focus at
    // first, the colour of the confirming label, and what a key answers.
    void anAlertAnswersReturnWithItsDefaultButton()
    {
        QFETCH(bool, destructive);
        QFETCH(Qt::Key, key);
        QFETCH(QString, answer);
        ScreenScene scene;
        // Set before loading and fixed to light, because the label is compared further down with
        // one exact colour value.
        scene.setAppearance(AppearanceMode::light);
        // The page declares destructive as a required property, so it has to be given a value at
        // creation; that is what the map passed as the second argument does. The alert binds to
        // the page's value.
        QVERIFY2(
            scene.loadQml("import QtQuick\nimport Ondivo.Shared\nItem {\n"
                          "    id: page\n"
                          "    required property bool destructive\n"
                          "    property string answer: \"\"\n"
                          "    AlertDialog { objectName: \"alert\"; title: \"Abmelden?\"; confirmText: \"Abmelden\";"
                          " cancelText: \"Abbrechen\"; destructive: page.destructive;"
                          " Component.onCompleted: open();"
                          " onAccepted: page.answer = \"accepted\"; onCancelled: page.answer = \"cancelled\" }\n"
                          "}\n",
                { { QStringLiteral("destructive"), destructive } }),
            qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "alert"); }));
        // The default button is the one with the focus at opening: "cancelButton" for a
        // destructive alert, "confirmButton" for a plain one. Return then acts on it, which is
        // what the rows rely on.
        QCOMPARE(scene.focusName(), destructive ? QStringLiteral("cancelButton") : QStringLiteral("confirmButton"));
        // A control exposes its label as contentItem, which arrives in a QVariant; it has to be
        // taken out as an item before its colour can be read.
        const QColor label = scene.find(QStringLiteral("confirmButton"))
                                 ->property("contentItem")
                                 .value<QQuickItem *>()
                                 ->property("color")
                                 .value<QColor>();
        // Compares two truth values, so it tests both directions: a destructive alert must use
        // this colour for its label, and a plain one must not.
        QCOMPARE(label == QColor(0xC4, 0x1E, 0x3A), destructive);

        // The answer is read only after the alert has closed, so the key must both close it and
        // have fired the matching handler by then.
        scene.press(key);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "alert"); }));
        QCOMPARE(scene.root()->property("answer").toString(), answer);
    }

    // The page starts with chosen at -2, which is neither an action's index nor the -1 written on
    // cancelling. A final 0 can therefore only come from the report of the first action.
    void aConfirmationReportsTheChosenAction()
    {
        ScreenScene scene;
        QVERIFY2(scene.loadQml("import QtQuick\nimport Ondivo.Shared\nItem {\n"
                               "    id: page\n"
                               "    property int chosen: -2\n"
                               "    ConfirmationDialog { objectName: \"dialog\"; title: \"Sender\";"
                               " actions: [{ text: \"Umbenennen\" }, { text: \"Entfernen\", destructive: true }];"
                               " Component.onCompleted: open(); onChosen: (index) => page.chosen = index;"
                               " onCancelled: page.chosen = -1 }\n"
                               "}\n"),
            qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "dialog"); }));
        // The dialog opens with the focus on cancelling, as it offers a destructive action.
        QCOMPARE(scene.focusName(), QStringLiteral("cancelButton"));
        // Stepping back from the cancel button must reach the last action. Actions are named by
        // their index, so with two of them that is "action1", the one marked destructive in the
        // list.
        scene.press(Qt::Key_Backtab);
        QCOMPARE(scene.focusName(), QStringLiteral("action1"));
        QVERIFY(scene.find(QStringLiteral("action1"))->property("destructive").toBool());
        scene.click(scene.find(QStringLiteral("action0")));
        // Read straight after the click, before waiting for the dialog to close: the choice has to
        // be reported at once, not when the closing is done.
        QCOMPARE(scene.root()->property("chosen").toInt(), 0);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "dialog"); }));
    }

    // Builds four rows, each of the two dialogs in both appearances, for example "alert light" and
    // "confirmation dark". A row carries the dialog as QML source together with the name of its
    // destroying button, because the two components name that button differently.
    void dialogsShareOneLayout_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("destroying");
        // The appearance travels as a plain int and is cast back to the enum in the test; both
        // ends have to change together.
        QTest::addColumn<int>("appearance");
        for (const AppearanceMode::Value mode : { AppearanceMode::light, AppearanceMode::dark }) {
            const QByteArray suffix = mode == AppearanceMode::light ? " light" : " dark";
            QTest::newRow(QByteArray("alert" + suffix).constData())
                << QStringLiteral("AlertDialog { objectName: \"dialog\"; title: \"Abmelden?\";"
                                  " message: \"Die Quelle wird entfernt.\"; confirmText: \"Abmelden\";"
                                  " cancelText: \"Abbrechen\"; destructive: true; Component.onCompleted: open() }")
                << QStringLiteral("confirmButton") << int(mode);
            // With a single action in the list its index is 0, hence "action0" as the destroying
            // button. No cancel text is set here, yet the test still looks for a "cancelButton".
            QTest::newRow(QByteArray("confirmation" + suffix).constData())
                << QStringLiteral("ConfirmationDialog { objectName: \"dialog\"; title: \"Abmelden?\";"
                                  " message: \"Die Quelle wird entfernt.\";"
                                  " actions: [{ text: \"Abmelden\", destructive: true }];"
                                  " Component.onCompleted: open() }")
                << QStringLiteral("action0") << int(mode);
        }
    }

    // An alert and a confirmation sit alike: the title from the left, "Abbrechen" and the
    // destroying button side by side at the right, the destroying one last. The destroying
    // button's label still reads when the focus fills it.
    void dialogsShareOneLayout()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, destroying);
        QFETCH(int, appearance);
        ScreenScene scene;
        scene.setAppearance(AppearanceMode::Value(appearance));
        // The row's dialog source is spliced into an otherwise empty root item, so one test body
        // serves both components.
        QVERIFY2(scene.loadQml(("import QtQuick\nimport Ondivo.Shared\nItem {\n    " + dialog + "\n}\n").toUtf8()),
            qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "dialog"); }));
        QCOMPARE(scene.focusName(), QStringLiteral("cancelButton"));

        QQuickItem *title = scene.find(QStringLiteral("dialogTitle"));
        // The title item itself may reach across the dialog, so its position says nothing about
        // where the text begins; the alignment property does.
        QCOMPARE(title->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        QQuickItem *cancel = scene.find(QStringLiteral("cancelButton"));
        QQuickItem *destroys = scene.find(destroying);
        // The rectangles are converted to scene coordinates because the items can have different
        // parents, and their own x and y values would then not be comparable.
        const QRectF cancelArea = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
        const QRectF destroysArea = destroys->mapRectToScene(QRectF(0, 0, destroys->width(), destroys->height()));
        QCOMPARE(cancelArea.center().y(), destroysArea.center().y());
        // Strictly less, so the two buttons may not even touch; this also fixes their order,
        // cancelling on the left and destroying on the right.
        QVERIFY(cancelArea.right() < destroysArea.left());
        const QRectF titleArea = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        QVERIFY(titleArea.bottom() <= cancelArea.top());
        // The last button must end where the title item ends. One unit of difference is allowed
        // for rounding in the layout.
        QVERIFY2(qAbs(destroysArea.right() - titleArea.right()) <= 1,
            qPrintable(QStringLiteral("%1 against %2").arg(destroysArea.right()).arg(titleArea.right())));

        // The focus has to move before the colours are read, because it is the focused look of the
        // button that is being judged. It also shows that the destroying button comes directly
        // after cancelling in the Tab order.
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), destroying);
        const QColor label = destroys->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>();
        const QColor fill = destroys->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        // 4.5 to 1 is the WCAG AA minimum for text of normal size. It has to hold in both
        // appearances, and the message prints both colours and the ratio reached.
        QVERIFY2(ScreenScene::contrast(label, fill) >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3:1")
                           .arg(label.name(), fill.name())
                           .arg(ScreenScene::contrast(label, fill))));
    }

    // The control does not keep the choice on its own here: it reports through onActivated, the
    // page stores the index, and currentIndex is bound to that. The checks read the page's index.
    void aSegmentedControlMovesWithTheArrowsAndTheMouse()
    {
        ScreenScene scene(QSize(600, 100));
        QVERIFY2(
            scene.loadQml("import QtQuick\nimport Ondivo.Shared\nItem {\n"
                          "    property int index: 0\n"
                          "    SegmentedControl { objectName: \"control\"; model: [\"Alle\", \"Filme\", \"Serien\"];"
                          " currentIndex: parent.index; onActivated: (i) => parent.index = i }\n"
                          "}\n"),
            qPrintable(scene.errors()));
        scene.press(Qt::Key_Tab);
        // The control as a whole takes the focus, not a single segment, so the arrows can move
        // between the segments while Tab leaves the control.
        QCOMPARE(scene.focusName(), QStringLiteral("control"));
        // Left on the first segment must stay at 0 and not wrap to the last.
        scene.press(Qt::Key_Left);
        QCOMPARE(scene.root()->property("index").toInt(), 0);
        // Three presses for two possible moves: 0 to 1, 1 to 2, and the third must stay at 2. If
        // the control wrapped, the index would be 0 again.
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.root()->property("index").toInt(), 2);
        scene.click(scene.find(QStringLiteral("segment1")));
        QCOMPARE(scene.root()->property("index").toInt(), 1);
    }

    // The mouse wheel over a horizontal row in a page that scrolls up and down: the row takes a
    // turn while it can move that way, the page takes it where the row cannot.
    void theWheelScrollsARowSidewaysUntilItsEnd_data()
    {
        // The start position is a name and not a number because the end of the row is known only
        // once the list has been laid out; the test turns the name into a contentX.
        QTest::addColumn<QString>("rowAt"); // "start", "end", "nearEnd"
        QTest::addColumn<bool>("overRow");
        QTest::addColumn<QPoint>("angles");
        QTest::addColumn<QPoint>("pixels");
        QTest::addColumn<int>("rowMove"); // how far the row moves; 99999: to its end
        QTest::addColumn<int>("pageMove"); // -1 up, 0 still, 1 down

        // One wheel notch is 120 angle units in Qt and moves the row by 160, so -120 gives +160
        // and -240 gives +320. Turning down has a negative angle but increases contentX.
        QTest::newRow("down at the start moves the row") << "start" << true << QPoint(0, -120) << QPoint() << 160 << 0;
        QTest::newRow("two notches at once") << "start" << true << QPoint(0, -240) << QPoint() << 320 << 0;
        QTest::newRow("up at the start scrolls the page up")
            << "start" << true << QPoint(0, 120) << QPoint() << 0 << -1;
        QTest::newRow("down at the end scrolls the page down")
            << "end" << true << QPoint(0, -120) << QPoint() << 0 << 1;
        QTest::newRow("up at the end moves the row back") << "end" << true << QPoint(0, 120) << QPoint() << -160 << 0;
        // The row starts 20 before its end, so a notch of 160 would overshoot by 140. It must stop
        // at the end, and the rest must not go to the page, hence 0 in the last column.
        QTest::newRow("down near the end stops at the end")
            << "nearEnd" << true << QPoint(0, -120) << QPoint() << 99999 << 0;
        QTest::newRow("a tilt to the right moves the row")
            << "start" << true << QPoint(-120, 0) << QPoint() << 160 << 0;
        // Both deltas are given and the pixel delta must win. By the angle, 24 of 120 units would
        // move the row 160 * 24 / 120 = 32; the expected 40 is the pixel value.
        QTest::newRow("a touchpad moves it by its points")
            << "start" << true << QPoint(0, -24) << QPoint(0, -40) << 40 << 0;
        QTest::newRow("beside the row the page scrolls") << "start" << false << QPoint(0, -120) << QPoint() << 0 << 1;
    }

    // Sends one wheel event at a scrolling page with a horizontal list in it, then compares how
    // far each of the two moved. RowWheel lies over the whole list, which is why the test ends by
    // clicking a tile beneath it.
    void theWheelScrollsARowSidewaysUntilItsEnd()
    {
        QFETCH(QString, rowAt);
        QFETCH(bool, overRow);
        QFETCH(QPoint, angles);
        QFETCH(QPoint, pixels);
        QFETCH(int, rowMove);
        QFETCH(int, pageMove);

        ScreenScene scene(QSize(800, 600));
        QVERIFY2(scene.loadQml("import QtQuick\nimport Ondivo.Shared\nItem {\n"
                               "    property int clicks: 0\n"
                               "    Flickable {\n"
                               "        objectName: \"page\"\n"
                               "        anchors.fill: parent\n"
                               "        contentHeight: 3000\n"
                               "        boundsBehavior: Flickable.StopAtBounds\n"
                               "        Item {\n"
                               "            y: 400; width: 800; height: 152\n"
                               "            ListView {\n"
                               "                id: row\n"
                               "                objectName: \"row\"\n"
                               "                anchors.fill: parent\n"
                               "                orientation: ListView.Horizontal\n"
                               "                spacing: 24; leftMargin: 48; rightMargin: 48\n"
                               "                boundsBehavior: Flickable.StopAtBounds\n"
                               "                model: 20\n"
                               "                delegate: Rectangle { required property int index;"
                               " objectName: \"tile\" + index; width: 200; height: 120; color: \"gray\";"
                               " TapHandler { onTapped: root.clicks += 1 } }\n"
                               "            }\n"
                               "            RowWheel { anchors.fill: row; view: row }\n"
                               "        }\n"
                               "    }\n"
                               "    id: root\n"
                               "}\n"),
            qPrintable(scene.errors()));
        auto *page = scene.find<QQuickItem>(QStringLiteral("page"));
        auto *row = scene.find<QQuickItem>(QStringLiteral("row"));
        QVERIFY(page && row);
        // The row sits at y 400 in the page, so scrolling to 300 puts it at 100 to 252 in the
        // window. It also leaves the page room to move both up and down.
        page->setProperty("contentY", 300);
        // The left margin of 48 lies before the content, so the leftmost position is 48 less than
        // the origin: -48 when the origin is 0.
        const qreal first = row->property("originX").toReal() - 48;
        // The rightmost position: content end plus the right margin, less the visible width. With
        // all 20 tiles that is 20 * 200 + 19 * 24 = 4456, and 4456 + 48 - 800 = 3704 from an
        // origin of 0. It is a lambda because the origin and the content width can change as items
        // are made.
        const auto last = [&] {
            return row->property("originX").toReal() + row->property("contentWidth").toReal() + 48 - row->width();
        };
        // A list knows its far end only once it has scrolled there and made its last items.
        QVERIFY(ScreenScene::waitFor([&] {
            // Each poll jumps to the end as now known, gives the list 20 ms to make the items
            // there, and works out the end again. The end counts as found when it moved by less
            // than half a unit.
            const qreal before = last();
            row->setProperty("contentX", before);
            QTest::qWait(20);
            return qAbs(last() - before) < 0.5;
        }));
        const qreal end = last();
        // An unlisted name falls through to the start, so a misspelt row would silently test the
        // wrong position.
        const qreal start = rowAt == QLatin1String("end") ? end : rowAt == QLatin1String("nearEnd") ? end - 20 : first;
        row->setProperty("contentX", start);
        // Makes sure the list really stayed at the position asked for, since the distances below
        // are measured from it.
        QCOMPARE(row->property("contentX").toReal(), start);

        // Over the row this is a point in its middle, at 160 from the top of the window; beside
        // it, a point at 500, well below the row's lower edge at 252.
        const QPointF place = overRow ? row->mapToScene(QPointF(400, 60)) : QPointF(400, 500);
        // The pixel delta comes before the angle delta in this constructor. Both are QPoint, so
        // swapping them would compile and test something else.
        QWheelEvent wheel(place, scene.window()->mapToGlobal(place), pixels, angles, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scene.window(), &wheel);

        const qreal expected = rowMove == 99999 ? end : start + rowMove;
        // sendEvent delivers the event before it returns, and the position is compared without
        // waiting, so the row has to move at once and not by an animation.
        QCOMPARE(row->property("contentX").toReal(), expected);
        // An unchanged contentY is not enough to show that the page stays still: a flick could
        // have begun whose first step is yet to come, so flicking is checked as well.
        if (pageMove == 0) {
            QCOMPARE(page->property("contentY").toReal(), 300.0);
            QVERIFY(!page->property("flicking").toBool());
        } else {
            // The page may move over time, so this waits for it to pass 20 units in the expected
            // direction instead of asking for an exact distance.
            QVERIFY(ScreenScene::waitFor([&] {
                const qreal moved = page->property("contentY").toReal() - 300;
                return pageMove > 0 ? moved > 20 : moved < -20;
            }));
        }

        // The row's items still take their clicks.
        page->setProperty("contentY", 300);
        // A press on a Flickable that is still moving can be taken to stop it and not reach the
        // item under it, so the page must be at rest before the click.
        QVERIFY(ScreenScene::waitFor([&] { return !page->property("moving").toBool(); }));
        QQuickItem *tile = nullptr;
        // A list makes items only around its visible part, so some names find nothing and are
        // skipped. The first tile whose centre lies inside the window is taken. After one notch
        // from the start contentX is 112: the centre of tile 0 is at 100 - 112 = -12, that of tile
        // 1 at 324 - 112 = 212, so tile 1 is clicked.
        for (int index = 0; index < 20 && !tile; ++index) {
            QQuickItem *candidate = scene.find(QStringLiteral("tile%1").arg(index));
            if (candidate && candidate->mapToScene(QPointF(100, 60)).x() > 0
                && candidate->mapToScene(QPointF(100, 60)).x() < 800)
                tile = candidate;
        }
        QVERIFY(tile);
        scene.click(tile);
        // Exactly one: the overlay must let the click through, and the tile must not count it
        // twice.
        QCOMPARE(scene.root()->property("clicks").toInt(), 1);
    }

    // A menu opened near an edge of the window moves or opens upwards so that all of it shows;
    // with room, it opens where it was asked to.
    void aMenuOpensWhollyInsideTheWindow_data()
    {
        // The expected edges are in window coordinates for a window of 800 x 600, worked out by
        // hand from the opener's position, so they change with the window size or the opener's 40
        // x 30.
        QTest::addColumn<QPointF>("opener"); // top left of a 40 x 30 item
        QTest::addColumn<bool>("below");
        QTest::addColumn<QPointF>("at"); // in the item, for a right click
        // Where the menu's edges must lie; -1 for any place inside the window.
        QTest::addColumn<QPointF>("topLeft");
        QTest::addColumn<QPointF>("bottomRight");

        // Coordinates are checked only when they are 0 or more, so -1 leaves an edge open. It is
        // used where an edge depends on the menu's own size, which varies with font and text.
        const QPointF any(-1, -1);
        // Opening at a point puts the top left corner there: the item at 100, 100 plus 10, 10
        // inside it gives 110, 110.
        QTest::newRow("room everywhere") << QPointF(100, 100) << false << QPointF(10, 10) << QPointF(110, 110) << any;
        // Opening below leaves a gap of 4 under the item: 100 + 30 + 4 = 134, with the left edges
        // in line.
        QTest::newRow("below, with room") << QPointF(100, 100) << true << QPointF() << QPointF(100, 134) << any;
        // The point is at x 780, which leaves too little room for the menu, so it moves left until
        // it ends at 792, 8 short of the window's edge. The top stays at 100 + 10 = 110.
        QTest::newRow("at the right edge")
            << QPointF(750, 100) << false << QPointF(30, 10) << QPointF(-1, 110) << QPointF(792, -1);
        QTest::newRow("below, at the right edge")
            << QPointF(755, 10) << true << QPointF() << QPointF(-1, 44) << QPointF(792, -1);
        // From y 560 + 20 = 580 there is no room downwards, so the menu's bottom edge goes to that
        // point and its left edge stays at 110.
        QTest::newRow("at the bottom opens upwards")
            << QPointF(100, 560) << false << QPointF(10, 20) << QPointF(110, -1) << QPointF(-1, 580);
        // The gap of 4 is kept above the item too: 565 - 4 = 561 for the bottom edge.
        QTest::newRow("below, at the bottom opens above")
            << QPointF(300, 565) << true << QPointF() << QPointF(300, -1) << QPointF(-1, 561);
        // Both rules at once: the right edge is held at 792, and the bottom edge lies on the point
        // at 565 + 25 = 590.
        QTest::newRow("in the bottom right corner")
            << QPointF(755, 565) << false << QPointF(35, 25) << any << QPointF(792, 590);
    }

    // Opens the menu through its own functions and not by a click, measures its panel once it has
    // come to rest, and compares only the edges the row names.
    void aMenuOpensWhollyInsideTheWindow()
    {
        QFETCH(QPointF, opener);
        QFETCH(bool, below);
        QFETCH(QPointF, at);
        QFETCH(QPointF, topLeft);
        QFETCH(QPointF, bottomRight);

        ScreenScene scene(QSize(800, 600));
        QVERIFY2(scene.loadQml("import QtQuick\nimport Ondivo.Shared\nItem {\n"
                               "    property point opener\n"
                               "    Rectangle { objectName: \"opener\"; x: parent.opener.x; y: parent.opener.y;"
                               " width: 40; height: 30 }\n"
                               "    ContextMenu {\n"
                               "        objectName: \"menu\"\n"
                               "        ContextMenuItem { text: \"Zu Favoriten hinzufügen\" }\n"
                               "        entries: Component {\n"
                               "            MenuEntries {\n"
                               "                ContextMenuItem { text: \"Sender umbenennen …\" }\n"
                               "                ContextMenuItem { text: \"Ausblenden\" }\n"
                               "                ContextMenuItem { text: \"Eine sehr lange Zeile, die den Rand"
                               " sicher überragen würde\" }\n"
                               "            }\n"
                               "        }\n"
                               "    }\n"
                               "}\n",
                     { { QStringLiteral("opener"), opener } }),
            qPrintable(scene.errors()));
        // The menu is looked up as a plain QObject, because a popup is not an item in Qt Quick;
        // the opener is one and can be found as such.
        QObject *menu = scene.findObject(QStringLiteral("menu"));
        QQuickItem *item = scene.find(QStringLiteral("opener"));
        QVERIFY(menu && item);
        // invokeMethod finds the function by name and argument types at run time. A changed
        // signature in the menu therefore fails here as a false result, not at compile time.
        if (below)
            QVERIFY(QMetaObject::invokeMethod(menu, "openBelow", Q_ARG(QQuickItem *, item)));
        else
            QVERIFY(QMetaObject::invokeMethod(
                menu, "openAt", Q_ARG(QQuickItem *, item), Q_ARG(double, at.x()), Q_ARG(double, at.y())));
        QVERIFY(ScreenScene::waitFor([&] { return menu->property("opened").toBool(); }));
        // The background is measured because it is the visible panel; the popup object itself has
        // no rectangle that could be mapped to the scene.
        auto *panel = menu->property("background").value<QQuickItem *>();
        QVERIFY(panel);
        QRectF shown;
        // Takes the panel's rectangle every 20 ms until two readings in a row agree, so that a
        // menu still growing or moving is not judged. The first reading is compared with an empty
        // rectangle.
        QVERIFY(ScreenScene::waitFor([&] {
            const QRectF before = shown;
            shown = panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
            QTest::qWait(20);
            return shown == before;
        }));
        // Guards the checks below: a menu without its entries would fit anywhere. Four entries
        // must make it taller than 4 * 30 = 120, and the long one must make it wider than 300.
        QVERIFY2(shown.width() > 300 && shown.height() > 4 * 30,
            qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
        QVERIFY2(QRectF(0, 0, 800, 600).contains(shown),
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height())));
        const QList<std::pair<qreal, qreal>> edges { { topLeft.x(), shown.left() }, { topLeft.y(), shown.top() },
            { bottomRight.x(), shown.right() }, { bottomRight.y(), shown.bottom() } };
        // Both sides are rounded, so fractions of a unit from centring or text widths do not fail
        // a row.
        for (const auto &[wanted, actual] : edges) {
            if (wanted >= 0)
                QCOMPARE(qRound(actual), qRound(wanted));
        }
        // Never over the item a menu below it was opened for.
        if (below)
            QVERIFY(!shown.intersects(item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))));
    }

    // A group tile's name never runs under its symbol: on one line it stays below it, on two
    // lines both end before it; a name too long for two lines ends in "…".
    void aGroupTileNameStaysClearOfItsSymbol_data()
    {
        // The lines column is the number of lines after wrapping, at most 2: the longest name
        // still expects 2, since the rest of it is cut off.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lines");

        QTest::newRow("short") << QStringLiteral("Sport") << 1;
        QTest::newRow("one long word") << QStringLiteral("Dokumentationen") << 1;
        QTest::newRow("two words, one line") << QStringLiteral("Krimi & Spannung") << 1;
        QTest::newRow("two lines") << QStringLiteral("Nachrichten aus aller Welt") << 2;
        QTest::newRow("more than two lines")
            << QStringLiteral("Filme und Serien aus Deutschland, Österreich und der Schweiz") << 2;
    }

    // Only the title changes between rows; group name and channel count stay fixed. The tile
    // stands at 20, 20, so with its inset of 12 the text has to lie between 32 and 178 across and
    // between 32 and 108 down.
    void aGroupTileNameStaysClearOfItsSymbol()
    {
        QFETCH(QString, name);
        QFETCH(int, lines);

        ScreenScene scene(QSize(300, 200));
        QVERIFY2(scene.loadQml("import QtQuick\nimport Ondivo.Live\nItem {\n"
                               "    property string name\n"
                               "    CategoryTile { x: 20; y: 20; groupName: \"dokumentationen\"; title: parent.name;"
                               " channelCount: 12 }\n"
                               "}\n",
                     { { QStringLiteral("name"), name } }),
            qPrintable(scene.errors()));
        auto *title = scene.find(QStringLiteral("categoryName"));
        auto *symbol = scene.find(QStringLiteral("categorySymbol"));
        QVERIFY(title && symbol);
        QCOMPARE(title->property("lineCount").toInt(), lines);
        // Uses the size of the laid-out text and not that of the item, which can be wider than its
        // words and would then seem to run under the symbol. Measuring from the item's own 0, 0
        // holds as long as the text is aligned left and top.
        const QRectF painted = title->mapRectToScene(
            QRectF(0, 0, title->property("contentWidth").toReal(), title->property("contentHeight").toReal()));
        const QRectF mark = symbol->mapRectToScene(QRectF(0, 0, symbol->width(), symbol->height()));
        // QRectF does not count rectangles that merely share an edge as intersecting, so the name
        // may end exactly where the symbol begins.
        QVERIFY2(!painted.intersects(mark),
            qPrintable(QStringLiteral("name %1,%2 %3x%4, symbol %5,%6 %7x%8")
                           .arg(painted.x())
                           .arg(painted.y())
                           .arg(painted.width())
                           .arg(painted.height())
                           .arg(mark.x())
                           .arg(mark.y())
                           .arg(mark.width())
                           .arg(mark.height())));
        // Inside the tile's 170 × 100 and its 12 points of inset.
        QVERIFY(QRectF(32, 32, 170 - 24, 100 - 24).contains(painted));
    }
};

// Provides main() and runs every private slot as a test. The .moc file included after it is needed
// because a class with Q_OBJECT is defined in this .cpp file and not in a header.
QTEST_MAIN(SharedComponentsTest)
#include "SharedComponentsTest.moc"
