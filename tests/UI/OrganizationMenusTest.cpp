/*
 * Loads a small QML scene holding a channel menu, a group menu and the sheets over one real
 * OrganizationModel, then checks what the menus show and what their entries do. Organization
 * builds the model over fake repositories; a test reloads it, loads kMenus into a ScreenScene and
 * works through the helpers. shownEntries opens a menu with key presses as a user would, whereas
 * entry and trigger reach an entry without opening anything. Model edits are asynchronous, so
 * their results are polled with the QTRY macros. Each test starts recording Qt messages before it
 * loads QML and compares them at its end.
 */
#include "Data/UserData/UserDefaults.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Multiview/MultiviewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A channel's menu and a group's menu over one organization model, with the sheets attached as
// a screen attaches them.
const QByteArray kMenus = "import QtQuick\n"
                          "import Ondivo.Shared\n"
                          "import Ondivo.Organization\n"
                          "Item {\n"
                          "    id: root\n"
                          "    required property OrganizationModel organization\n"
                          "    property var multiview: null\n"
                          "    Item { id: anchor; x: 40; y: 40; width: 176; height: 99 }\n"
                          "    function openMenu(menu) { menu.openBelow(anchor); }\n"
                          "    ChannelContextMenu {\n"
                          "        objectName: 'channelMenu'\n"
                          "        organization: root.organization\n"
                          "        multiview: root.multiview\n"
                          "        channelID: 'a'\n"
                          "    }\n"
                          "    GroupContextMenu {\n"
                          "        objectName: 'groupMenu'\n"
                          "        organization: root.organization\n"
                          "        groupName: 'Sport'\n"
                          "        area: GroupArea.Live\n"
                          "        groupNames: ['Sport', 'News', 'Kino']\n"
                          "    }\n"
                          "    OrganizationSheets { organization: root.organization }\n"
                          "}\n";

// Goes through the meta-object because the menu is known here only as a QObject. The pointer
// starts null, so a call that cannot be made gives null rather than a stray address.
QQuickItem *itemAt(QObject *menu, int index)
{
    QQuickItem *item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
    return item;
}

// A popup counts as opened only while no enter or exit transition runs, so it turns false as soon
// as closing begins. Tests that need a sheet to be gone altogether therefore wait for "visible" to
// turn false instead.
bool isOpen(QObject *menu)
{
    return menu->property("opened").toBool();
}

// The texts of the entries a menu shows, a submenu by its title, read while it is open as the
// user sees it. The folder menu is reached from the channel menu by the keyboard: down to its
// entry, then right. The menus are closed again by Escape.
QStringList shownEntries(ScreenScene &scene, const QString &name)
{
    // The folder menu cannot be opened by itself here; its parent is opened first and stays in
    // top, while menu is the one whose texts are read. For the other names both are the same
    // object.
    const bool isSubmenu = name == QStringLiteral("folderMenu");
    QObject *top = scene.findObject(isSubmenu ? QStringLiteral("channelMenu") : name);
    // An untyped parameter of a QML function is passed as a QVariant, so the pointer has to be
    // wrapped.
    QMetaObject::invokeMethod(scene.root(), "openMenu", Q_ARG(QVariant, QVariant::fromValue(top)));
    // QVERIFY cannot be used in a function that returns a value. The marker text makes the
    // caller's comparison fail and says why.
    if (!ScreenScene::waitFor([&] { return isOpen(top); }))
        return { QStringLiteral("(menu did not open)") };
    // The submenu is among the entries made when the menu opened.
    QObject *menu = isSubmenu ? scene.findObject(name) : top;
    if (!menu)
        return { QStringLiteral("(no submenu)") };
    // Skipped for a top menu, where menu and top are equal. Otherwise each round moves down one
    // entry and looks whether that entry leads to the wanted submenu. Without a multiview one Down
    // from "Zu Favoriten" is enough. The limit of eight ends the search when the entry is never
    // reached.
    for (int step = 0; menu != top && step < 8 && !isOpen(menu); ++step) {
        scene.press(Qt::Key_Down);
        QQuickItem *current = itemAt(top, top->property("currentIndex").toInt());
        // An entry without a submenu gives null here, which cannot match because menu was checked
        // above.
        if (current && current->property("subMenu").value<QObject *>() == menu) {
            scene.press(Qt::Key_Right);
            // The result needs no check: the loop condition asks again whether the submenu is
            // open.
            ScreenScene::waitFor([&] { return isOpen(menu); });
        }
    }
    QStringList texts;
    const int count = menu->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *item = itemAt(menu, index);
        // The count includes hidden entries, such as the multiview one when there is no multiview,
        // so visibility decides what the user sees.
        if (item && item->isVisible())
            texts.append(item->property("text").toString());
    }
    // A submenu and its parent may take one Escape each, hence up to three presses. The short wait
    // ends as soon as either of the two is closed, and the loop then looks at the top menu again.
    for (int step = 0; step < 3 && isOpen(top); ++step) {
        scene.press(Qt::Key_Escape);
        ScreenScene::waitFor([&] { return !isOpen(menu) || !isOpen(top); }, 1000);
    }
    // The next call opens the same menu again, so it must not start while this one is still open.
    ScreenScene::waitFor([&] { return !isOpen(top); });
    return texts;
}

// An entry of the menu, as if it had been opened (a menu makes its entries when it first opens).
QQuickItem *entry(QObject *menu, const QString &text)
{
    // Runs on each lookup, also for a menu that was opened before. Entries must not double by
    // that: the first test compares the full folder menu after such a call.
    QMetaObject::invokeMethod(menu, "makeEntries");
    const int count = menu->property("count").toInt();
    for (int index = 0; index < count; ++index) {
        QQuickItem *item = itemAt(menu, index);
        // Hidden entries are found too, unlike in shownEntries. The first match wins, so texts
        // within one menu need to differ.
        if (item && item->property("text").toString() == text)
            return item;
    }
    return nullptr;
}

// Emits the entry's signal with the menu closed. A null entry fails the test here, but QVERIFY
// returns only from this helper, so the calling test runs on to its next line.
void trigger(QQuickItem *item)
{
    QVERIFY(item);
    QMetaObject::invokeMethod(item, "triggered");
}

// One profile with two channels in the group "Sport", and the model over it. The model starts
// unloaded: a test adds its folders first and then calls reload. The fakes stay reachable, so a
// test can make the store fail after a good load.
struct Organization
{
    Organization()
    {
        profile.id = QUuid::createUuid();
        profile.name = QStringLiteral("Zuhause");
        // The channel menu in kMenus is bound to the id "a", so that channel has to be in the
        // catalog.
        awaitTask(catalog->importChannels(profile.id,
            FakeStreams::of(QList<Channel> { RecordBuilders::channel(QStringLiteral("a"), QStringLiteral("Sport")),
                RecordBuilders::channel(QStringLiteral("b"), QStringLiteral("Sport")) })));
        // The fakes have their initializers run before this body although they are declared below
        // it, so they can be handed over here.
        model = std::make_unique<OrganizationModel>(profile, store, catalog);
    }

    // Writes to the store behind the model's back, so the folder shows only after the next reload.
    // A new id each time keeps two folders of the same name apart.
    void addFolder(const QString &name)
    {
        ChannelFolder folder;
        folder.id = QUuid::createUuid();
        folder.name = name;
        awaitTask(store->saveFolder(folder, profile.id));
    }

    Profile profile;
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>();
    std::shared_ptr<FakeOrganizationRepository> store = std::make_shared<FakeOrganizationRepository>();
    // Declared last and so destroyed first, while the repositories it was given are still held
    // here.
    std::unique_ptr<OrganizationModel> model;
};

} // namespace

// The slots share no members: each one builds its own Organization and scene, so they can run
// alone and in any order.
class OrganizationMenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows channel "a" through the smallest menu: the entries, the favourite entry that changes
    // its text and symbol, and a first folder made through the name sheet.
    void channelMenuWithoutFoldersOrMultiview()
    {
        // Declared before the scene so that messages from loading the QML are recorded as well.
        QtMessageRecorder warnings;
        Organization organization;
        awaitTask(organization.model->reload());
        // Declared after the organization, so the scene is torn down first and its bindings do not
        // outlive the model they read.
        ScreenScene scene;
        // The root of kMenus declares organization as a required property, so the scene cannot be
        // created unless it is given here.
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        QObject *menu = scene.findObject(QStringLiteral("channelMenu"));
        // A screen holds its menus from the start; their entries are made when one first opens.
        QCOMPARE(menu->property("count").toInt(), 0);
        QVERIFY(!scene.findObject(QStringLiteral("folderMenu")));
        QCOMPARE(shownEntries(scene, QStringLiteral("channelMenu")),
            (QStringList { QStringLiteral("Zu Favoriten"), QStringLiteral("Zu Ordner hinzufügen"),
                QStringLiteral("Sender umbenennen …"), QStringLiteral("Ausblenden") }));
        QCOMPARE(entry(menu, QStringLiteral("Zu Favoriten"))->property("symbol").toString(), QStringLiteral("star"));
        // With no folders stored, the submenu is still there and offers just the way to make one.
        QCOMPARE(shownEntries(scene, QStringLiteral("folderMenu")), QStringList { QStringLiteral("Ordner anlegen …") });
        QVERIFY(entry(menu, QStringLiteral("Ausblenden"))->property("destructive").toBool());

        trigger(entry(menu, QStringLiteral("Zu Favoriten")));
        // The macro evaluates the expression anew on each try, so the menu is opened and closed
        // again until the asynchronous toggle shows in its first entry.
        QTRY_COMPARE(
            shownEntries(scene, QStringLiteral("channelMenu")).first(), QStringLiteral("Aus Favoriten entfernen"));
        QCOMPARE(entry(menu, QStringLiteral("Aus Favoriten entfernen"))->property("symbol").toString(),
            QStringLiteral("star.slash"));
        QVERIFY(organization.model->isFavorite(QStringLiteral("a")));

        // A new folder: the sheet starts empty, "Sichern" waits for a name, the name is stored
        // trimmed with the channel in it.
        trigger(entry(scene.findObject(QStringLiteral("folderMenu")), QStringLiteral("Ordner anlegen …")));
        QObject *sheet = scene.findObject(QStringLiteral("nameSheet"));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("title").toString(), QStringLiteral("Neuer Ordner"));
        QCOMPARE(sheet->property("name").toString(), QString());
        // The field is labelled "Name" at its left, both inside the sheet.
        QQuickItem *label = scene.find(QStringLiteral("nameLabel"));
        QQuickItem *field = scene.find(QStringLiteral("nameField"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->property("text").toString(), QStringLiteral("Name"));
        // Label, field and sheet are compared in scene coordinates, since their own coordinates
        // depend on where their parents stand.
        const QRectF labelArea = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        const QRectF fieldArea = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
        // A popup is not an item and has no area to map, so its background stands for the area of
        // the sheet.
        const auto *background = sheet->property("background").value<QQuickItem *>();
        const QRectF sheetArea = background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
        // A label of zero width would lie left of the field too, so its width is checked as well.
        QVERIFY(labelArea.width() > 0 && labelArea.right() < fieldArea.left());
        QVERIFY(sheetArea.contains(labelArea) && sheetArea.contains(fieldArea));
        QQuickItem *save = scene.find(QStringLiteral("saveButton"));
        QVERIFY(!save->isEnabled());
        // Setting the property stands for typing. White space alone, a tab included, counts as no
        // name.
        sheet->setProperty("name", QStringLiteral(" \t "));
        QVERIFY(!save->isEnabled());
        sheet->setProperty("name", QStringLiteral("  Filme  "));
        QVERIFY(save->isEnabled());
        scene.click(save);
        // Waits for "visible", which stays true until the closing transition has ended.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        // A finished edit must leave nothing pending.
        QCOMPARE(organization.model->pendingEditID(), QString());
        // The folder arrives after the sheet has closed. The size is compared first because
        // first() must not be called on an empty list.
        QTRY_COMPARE(organization.model->folders().size(), 1);
        QCOMPARE(organization.model->folders().first().name, QStringLiteral("Filme"));
        // The folder menu belongs to channel "a", and the new folder takes that channel in at
        // once.
        QCOMPARE(organization.model->folders().first().channelIDs, QStringList { QStringLiteral("a") });
        // The open scene follows the model: the new folder stands before the entry that makes
        // another one.
        QTRY_COMPARE(shownEntries(scene, QStringLiteral("folderMenu")),
            (QStringList { QStringLiteral("Filme"), QStringLiteral("Ordner anlegen …") }));
        // QML errors such as a broken binding are only printed as messages, so without this
        // comparison they would pass unnoticed.
        QCOMPARE(warnings.messages(), QStringList());
    }

    void channelMenuWithFoldersAndMultiview()
    {
        QtMessageRecorder warnings;
        Organization organization;
        organization.addFolder(QStringLiteral("Kinder"));
        // Qt Quick Controls can read an ampersand in a label as a mnemonic. The name has to stay
        // whole here, both in the shown text and for the lookup by entry.
        organization.addFolder(QStringLiteral("Sport & Spiel"));
        awaitTask(organization.model->reload());
        // Keeps the multiview's settings out of the user's own. Declared before the multiview, so
        // the directory is removed only after that is gone.
        QTemporaryDir folder;
        auto clock = std::make_shared<ManualClock>();
        auto credentials = std::make_shared<FakeCredentialStore>();
        MultiviewModel multiview(
            organization.profile, credentials, organization.catalog,
            [clock] {
                // Both halves of the engine are fakes on one manual clock, so presenting the
                // multiview plays nothing. The lambda holds its own share of the clock and can be
                // called at any later time.
                return std::make_shared<HybridPlaybackEngine>(
                    std::make_unique<FakePlaybackEngine>(clock), std::make_unique<FakePlaybackEngine>(clock), nullptr);
            },
            clock, UserDefaults::inFile(folder.filePath(QStringLiteral("defaults.ini"))));
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) },
                         { QStringLiteral("multiview"), QVariant::fromValue<QObject *>(&multiview) } }),
            qPrintable(scene.errors()));
        QObject *menu = scene.findObject(QStringLiteral("channelMenu"));
        // With a multiview given, its entry comes first and the other four follow in the same
        // order as without one.
        QCOMPARE(shownEntries(scene, QStringLiteral("channelMenu")),
            (QStringList { QStringLiteral("Im Multiview ansehen"), QStringLiteral("Zu Favoriten"),
                QStringLiteral("Zu Ordner hinzufügen"), QStringLiteral("Sender umbenennen …"),
                QStringLiteral("Ausblenden") }));
        QObject *folders = scene.findObject(QStringLiteral("folderMenu"));
        QCOMPARE(shownEntries(scene, QStringLiteral("folderMenu")),
            (QStringList {
                QStringLiteral("Kinder"), QStringLiteral("Sport & Spiel"), QStringLiteral("Ordner anlegen …") }));

        trigger(entry(folders, QStringLiteral("Sport & Spiel")));
        // Menu and model list the folders in the same order, so "Sport & Spiel" is at index 1 in
        // both.
        QTRY_COMPARE(organization.model->folders().at(1).channelIDs, QStringList { QStringLiteral("a") });

        trigger(entry(menu, QStringLiteral("Im Multiview ansehen")));
        QTRY_VERIFY(multiview.isPresented());

        trigger(entry(menu, QStringLiteral("Ausblenden")));
        QTRY_VERIFY(organization.model->isHidden(QStringLiteral("a")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Opened by the keyboard the menu starts on its first entry; the texts of entries with and
    // without a symbol start at one x; the submenu stands clear of its parent's border.
    void aMenuFromTheKeyboardStartsOnItsFirstEntry()
    {
        QtMessageRecorder warnings;
        Organization organization;
        organization.addFolder(QStringLiteral("Kinder"));
        awaitTask(organization.model->reload());
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        QObject *menu = scene.findObject(QStringLiteral("channelMenu"));
        // Opened directly and left open, since shownEntries would close the menu again before its
        // layout could be measured.
        QMetaObject::invokeMethod(scene.root(), "openMenu", Q_ARG(QVariant, QVariant::fromValue(menu)));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(menu); }));
        // The multiview entry is hidden without a multiview: the first shown is "Zu Favoriten".
        QVERIFY(ScreenScene::waitFor([&] { return menu->property("currentIndex").toInt() >= 0; }));
        // The index counts hidden entries too, so the first one shown need not be at 0.
        const int first = menu->property("currentIndex").toInt();
        QCOMPARE(itemAt(menu, first)->property("text").toString(), QStringLiteral("Zu Favoriten"));
        QVERIFY(itemAt(menu, first)->property("highlighted").toBool());

        // The entries lay themselves out once drawn.
        QTest::qWait(50);
        // The two lists run in step: the start at an index belongs to the text at the same index,
        // which the failure message relies on.
        QList<double> starts;
        QStringList texts;
        for (int index = 0; index < menu->property("count").toInt(); ++index) {
            QQuickItem *item = itemAt(menu, index);
            if (!item || !item->isVisible())
                continue;
            for (QQuickItem *child : item->property("contentItem").value<QQuickItem *>()->childItems()) {
                // QQuickText is the C++ class behind a QML Text. Other children, such as a symbol,
                // are passed over.
                if (child->inherits("QQuickText")) {
                    starts.append(child->mapToScene(QPointF(0, 0)).x());
                    texts.append(child->property("text").toString());
                }
            }
        }
        QCOMPARE(texts.first(), QStringLiteral("Zu Favoriten"));
        // Four entries are shown, so this also proves that each gave exactly one text.
        QCOMPARE(texts.size(), 4);
        for (qsizetype index = 1; index < starts.size(); ++index)
            QVERIFY2(qFuzzyCompare(starts.at(index), starts.first()),
                qPrintable(QStringLiteral("%1 at %2, %3 at %4")
                               .arg(texts.at(index))
                               .arg(starts.at(index))
                               .arg(texts.first())
                               .arg(starts.first())));

        // Down to "Zu Ordner hinzufügen", Right into its folders.
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Right);
        QObject *folders = scene.findObject(QStringLiteral("folderMenu"));
        QVERIFY(ScreenScene::waitFor([&] { return isOpen(folders); }));
        // Gives a popup's area in scene coordinates by way of its background, so that two popups
        // can be compared.
        const auto area = [](QObject *popup) {
            auto *background = popup->property("background").value<QQuickItem *>();
            return background->mapRectToScene(QRectF(0, 0, background->width(), background->height()));
        };
        // Edges that just touch still count as clear: with the parent ending at 200, a submenu
        // starting at 200 passes and one at 199 does not.
        QVERIFY2(area(folders).left() >= area(menu).right(),
            qPrintable(QStringLiteral("%1 within %2").arg(area(folders).left()).arg(area(menu).right())));
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Takes one name sheet through its ways out: saving a name, Escape, saving an empty name and
    // "Abbrechen".
    void renamingThroughTheSheet()
    {
        QtMessageRecorder warnings;
        Organization organization;
        awaitTask(organization.model->reload());
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        QObject *sheet = scene.findObject(QStringLiteral("nameSheet"));
        // Built with the same arguments as the imported channel, so it gives the name the catalog
        // holds.
        const QString providerName = RecordBuilders::channel(QStringLiteral("a"), QStringLiteral("Sport")).name;

        trigger(entry(scene.findObject(QStringLiteral("channelMenu")), QStringLiteral("Sender umbenennen …")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("title").toString(), QStringLiteral("Umbenennen"));
        QCOMPARE(sheet->property("name").toString(), providerName);
        // A channel can fall back to the provider's name, so an empty field is a valid answer
        // here, unlike for a new folder.
        QVERIFY(sheet->property("allowsEmpty").toBool());
        sheet->setProperty("name", QStringLiteral("Kanal Eins"));
        scene.click(scene.find(QStringLiteral("saveButton")));
        QTRY_COMPARE(organization.model->pendingEditText(), QString());
        // No favourite is set in this test, so value() returns the channel built here. Only its
        // own name, looked up by the model, matters for the result.
        QTRY_COMPARE(organization.model->displayName(organization.model->favorites().value(
                         0, RecordBuilders::channel(QStringLiteral("a"), QStringLiteral("Sport")))),
            QStringLiteral("Kanal Eins"));

        // Reopened, the sheet starts from the own name; closing by Escape clears the edit.
        trigger(entry(scene.findObject(QStringLiteral("channelMenu")), QStringLiteral("Sender umbenennen …")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        QCOMPARE(sheet->property("name").toString(), QStringLiteral("Kanal Eins"));
        scene.press(Qt::Key_Escape);
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(organization.model->pendingEditID(), QString());

        // An empty name brings the provider's back.
        trigger(entry(scene.findObject(QStringLiteral("channelMenu")), QStringLiteral("Sender umbenennen …")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        sheet->setProperty("name", QString());
        // Enabled although the field is empty, which follows from allowsEmpty.
        QVERIFY(scene.find(QStringLiteral("saveButton"))->isEnabled());
        scene.click(scene.find(QStringLiteral("saveButton")));
        QTRY_COMPARE(
            organization.model->displayName(RecordBuilders::channel(QStringLiteral("a"), QStringLiteral("Sport"))),
            providerName);

        // "Abbrechen" closes too and changes nothing.
        trigger(entry(scene.findObject(QStringLiteral("groupMenu")), QStringLiteral("Gruppe umbenennen …")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        // The same sheet serves groups; it starts from the group's name as the menu in kMenus
        // gives it.
        QCOMPARE(sheet->property("name").toString(), QStringLiteral("Sport"));
        scene.click(scene.find(QStringLiteral("cancelButton")));
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QCOMPARE(organization.model->pendingEditID(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // An edit asked for while no sheet was there to show it never comes up later, out of
    // context, when the sheets appear.
    void anEditAskedForBeforeTheSheetsIsDropped()
    {
        QtMessageRecorder warnings;
        Organization organization;
        awaitTask(organization.model->reload());
        // No scene exists yet, so the model holds an edit that nothing can show.
        organization.model->editChannelName(QStringLiteral("a"));
        QVERIFY(!organization.model->pendingEditID().isEmpty());
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        // Compared without waiting: the edit has to be gone by the time the scene is loaded, or
        // the sheet could still open.
        QCOMPARE(organization.model->pendingEditID(), QString());
        QVERIFY(!scene.findObject(QStringLiteral("nameSheet"))->property("visible").toBool());

        // The next edit shows as always.
        trigger(entry(scene.findObject(QStringLiteral("channelMenu")), QStringLiteral("Sender umbenennen …")));
        QTRY_VERIFY(scene.findObject(QStringLiteral("nameSheet"))->property("opened").toBool());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // Uses the group "Sport", which kMenus places first of three, to cover a move that cannot
    // happen, one that can, and hiding.
    void groupMenuMovesRenamesAndHides()
    {
        QtMessageRecorder warnings;
        Organization organization;
        awaitTask(organization.model->reload());
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        QObject *menu = scene.findObject(QStringLiteral("groupMenu"));
        QCOMPARE(shownEntries(scene, QStringLiteral("groupMenu")),
            (QStringList { QStringLiteral("Nach oben schieben"), QStringLiteral("Nach unten schieben"),
                QStringLiteral("Gruppe umbenennen …"), QStringLiteral("Gruppe ausblenden") }));
        // The same names in the same order as groupNames in kMenus, so the order the model gives
        // can be compared with what the menu acted on.
        const QStringList names { QStringLiteral("Sport"), QStringLiteral("News"), QStringLiteral("Kino") };

        // Sport is first: up changes nothing.
        const qint64 revision = organization.model->revision();
        trigger(entry(menu, QStringLiteral("Nach oben schieben")));
        QCOMPARE(organization.model->orderedGroupNames(GroupArea::live, names), names);
        QCOMPARE(organization.model->revision(), revision);

        // One step down swaps "Sport" at index 0 with "News" at index 1; "Kino" stays last.
        trigger(entry(menu, QStringLiteral("Nach unten schieben")));
        QTRY_COMPARE(organization.model->orderedGroupNames(GroupArea::live, names),
            (QStringList { QStringLiteral("News"), QStringLiteral("Sport"), QStringLiteral("Kino") }));

        trigger(entry(menu, QStringLiteral("Gruppe ausblenden")));
        // Hiding takes the area along with the name, since a group of that name in another area is
        // a different one.
        QTRY_VERIFY(organization.model->isGroupHidden(QStringLiteral("Sport"), GroupArea::live));
        QCOMPARE(organization.model->errorMessage(), QString());
        QCOMPARE(warnings.messages(), QStringList());
    }

    // The sheet does not wait for the store, so a failure has to be told by a separate alert.
    void aFailedSaveAfterTheSheetClosedShowsTheNotice()
    {
        QtMessageRecorder warnings;
        Organization organization;
        awaitTask(organization.model->reload());
        ScreenScene scene;
        QVERIFY2(scene.loadQml(kMenus,
                     { { QStringLiteral("organization"), QVariant::fromValue<QObject *>(organization.model.get()) } }),
            qPrintable(scene.errors()));
        QObject *sheet = scene.findObject(QStringLiteral("nameSheet"));
        // Set after the reload, so loading succeeds and just the later save fails.
        organization.store->failWith(FakeError::make());
        trigger(entry(scene.findObject(QStringLiteral("groupMenu")), QStringLiteral("Gruppe umbenennen …")));
        QTRY_VERIFY(sheet->property("opened").toBool());
        sheet->setProperty("name", QStringLiteral("Fussball"));
        scene.click(scene.find(QStringLiteral("saveButton")));
        QTRY_VERIFY(!sheet->property("visible").toBool());

        QObject *alert = scene.findObject(QStringLiteral("noticeAlert"));
        QTRY_VERIFY(alert->property("opened").toBool());
        QCOMPARE(alert->property("title").toString(), QStringLiteral("Hinweis"));
        QCOMPARE(alert->property("message").toString(), OrganizationModel::saveFailedMessage());
        scene.press(Qt::Key_Return);
        QTRY_VERIFY(!alert->property("visible").toBool());
        // Answering the alert clears the message in the model; if it stayed, there would be no
        // change to show for the next failure.
        QCOMPARE(organization.model->errorMessage(), QString());
        // The failed save is logged once, so this test expects exactly one message where the
        // others expect none.
        QCOMPARE(warnings.messages().size(), 1);
    }
};

// Supplies main() with an application object and runs the slots. The .moc below is needed because
// the Q_OBJECT class lives in this source file and not in a header.
QTEST_MAIN(OrganizationMenusTest)
#include "OrganizationMenusTest.moc"
