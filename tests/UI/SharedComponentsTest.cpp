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
    static bool isOpen(ScreenScene &scene, const char *name)
    {
        QObject *popup = scene.findObject(QLatin1String(name));
        return popup && popup->property("opened").toBool();
    }

private Q_SLOTS:
    void aFormInASheetIsDrivenByTheKeyboard()
    {
        QtMessageRecorder warnings;
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kFormInASheet), qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "sheet"); }));

        // Tab walks the sheet's controls in reading order and wraps inside it: the button
        // behind the sheet is never reached.
        QStringList order;
        for (int step = 0; step < 5; ++step) {
            scene.press(Qt::Key_Tab);
            order.append(scene.focusName());
        }
        QCOMPARE(order, QStringList({ "subtitles", "quality", "more", "done", "subtitles" }));
        scene.press(Qt::Key_Backtab);
        QCOMPARE(scene.focusName(), QStringLiteral("done"));
        scene.press(Qt::Key_Tab);

        // Return and Space turn the switch over.
        scene.press(Qt::Key_Return);
        QCOMPARE(scene.root()->property("subtitles").toBool(), true);
        scene.press(Qt::Key_Space);
        QCOMPARE(scene.root()->property("subtitles").toBool(), false);

        // The choice row opens its list on the current choice; Down and Return choose.
        scene.press(Qt::Key_Down);
        QCOMPARE(scene.focusName(), QStringLiteral("quality"));
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "choicePicker"); }));
        QCOMPARE(scene.focusName(), QStringLiteral("choice0"));
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QCOMPARE(scene.root()->property("quality").toInt(), 1);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "choicePicker"); }));
        QVERIFY(isOpen(scene, "sheet"));
        QCOMPARE(scene.find(QStringLiteral("quality"))
                     ->findChild<QQuickItem *>(QStringLiteral("rowValue"))
                     ->property("text")
                     .toString(),
            QStringLiteral("Hoch"));

        // A sheet over the sheet: Escape closes only the upper one.
        scene.find(QStringLiteral("more"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "inner"); }));
        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), QStringLiteral("innerButton"));
        scene.press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "inner"); }));
        QVERIFY(isOpen(scene, "sheet"));

        // Escape closes the sheet itself.
        scene.find(QStringLiteral("done"))->forceActiveFocus(Qt::TabFocusReason);
        scene.press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "sheet"); }));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void anAlertAnswersReturnWithItsDefaultButton_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("answer");
        // Return never destroys: a destructive alert's default is to cancel.
        QTest::newRow("destructive, Return") << true << Qt::Key_Return << "cancelled";
        QTest::newRow("destructive, Escape") << true << Qt::Key_Escape << "cancelled";
        QTest::newRow("plain, Return") << false << Qt::Key_Return << "accepted";
        QTest::newRow("plain, Escape") << false << Qt::Key_Escape << "cancelled";
    }

    void anAlertAnswersReturnWithItsDefaultButton()
    {
        QFETCH(bool, destructive);
        QFETCH(Qt::Key, key);
        QFETCH(QString, answer);
        ScreenScene scene;
        scene.setAppearance(AppearanceMode::light);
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
        QCOMPARE(scene.focusName(), destructive ? QStringLiteral("cancelButton") : QStringLiteral("confirmButton"));
        const QColor label = scene.find(QStringLiteral("confirmButton"))
                                 ->property("contentItem")
                                 .value<QQuickItem *>()
                                 ->property("color")
                                 .value<QColor>();
        QCOMPARE(label == QColor(0xC4, 0x1E, 0x3A), destructive);

        scene.press(key);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "alert"); }));
        QCOMPARE(scene.root()->property("answer").toString(), answer);
    }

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
        QCOMPARE(scene.focusName(), QStringLiteral("cancelButton"));
        scene.press(Qt::Key_Backtab);
        QCOMPARE(scene.focusName(), QStringLiteral("action1"));
        QVERIFY(scene.find(QStringLiteral("action1"))->property("destructive").toBool());
        scene.click(scene.find(QStringLiteral("action0")));
        QCOMPARE(scene.root()->property("chosen").toInt(), 0);
        QVERIFY(ScreenScene::waitFor([&] { return !isOpen(scene, "dialog"); }));
    }

    void dialogsShareOneLayout_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("destroying");
        QTest::addColumn<int>("appearance");
        for (const AppearanceMode::Value mode : { AppearanceMode::light, AppearanceMode::dark }) {
            const QByteArray suffix = mode == AppearanceMode::light ? " light" : " dark";
            QTest::newRow(QByteArray("alert" + suffix).constData())
                << QStringLiteral("AlertDialog { objectName: \"dialog\"; title: \"Abmelden?\";"
                                  " message: \"Die Quelle wird entfernt.\"; confirmText: \"Abmelden\";"
                                  " cancelText: \"Abbrechen\"; destructive: true; Component.onCompleted: open() }")
                << QStringLiteral("confirmButton") << int(mode);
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
        QVERIFY2(scene.loadQml(("import QtQuick\nimport Ondivo.Shared\nItem {\n    " + dialog + "\n}\n").toUtf8()),
            qPrintable(scene.errors()));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(scene, "dialog"); }));
        QCOMPARE(scene.focusName(), QStringLiteral("cancelButton"));

        QQuickItem *title = scene.find(QStringLiteral("dialogTitle"));
        QCOMPARE(title->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));
        QQuickItem *cancel = scene.find(QStringLiteral("cancelButton"));
        QQuickItem *destroys = scene.find(destroying);
        const QRectF cancelArea = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
        const QRectF destroysArea = destroys->mapRectToScene(QRectF(0, 0, destroys->width(), destroys->height()));
        QCOMPARE(cancelArea.center().y(), destroysArea.center().y());
        QVERIFY(cancelArea.right() < destroysArea.left());
        const QRectF titleArea = title->mapRectToScene(QRectF(0, 0, title->width(), title->height()));
        QVERIFY(titleArea.bottom() <= cancelArea.top());
        QVERIFY2(qAbs(destroysArea.right() - titleArea.right()) <= 1,
            qPrintable(QStringLiteral("%1 against %2").arg(destroysArea.right()).arg(titleArea.right())));

        scene.press(Qt::Key_Tab);
        QCOMPARE(scene.focusName(), destroying);
        const QColor label = destroys->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>();
        const QColor fill = destroys->property("background").value<QQuickItem *>()->property("color").value<QColor>();
        QVERIFY2(ScreenScene::contrast(label, fill) >= 4.5,
            qPrintable(QStringLiteral("%1 on %2: %3:1")
                           .arg(label.name(), fill.name())
                           .arg(ScreenScene::contrast(label, fill))));
    }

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
        QCOMPARE(scene.focusName(), QStringLiteral("control"));
        scene.press(Qt::Key_Left);
        QCOMPARE(scene.root()->property("index").toInt(), 0);
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Right);
        scene.press(Qt::Key_Right);
        QCOMPARE(scene.root()->property("index").toInt(), 2);
        scene.click(scene.find(QStringLiteral("segment1")));
        QCOMPARE(scene.root()->property("index").toInt(), 1);
    }
};

QTEST_MAIN(SharedComponentsTest)
#include "SharedComponentsTest.moc"
