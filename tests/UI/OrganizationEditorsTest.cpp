/*
 * Tests the editors for favourites, folders, groups, channels and the home layout against
 * persistent stores, so what a page shows can be compared with what was saved. Before each test,
 * init opens the stores in a temporary folder, fills the catalog and builds the models. Tests act
 * through QML scenes or directly on the models, read the store past the model, and call reopen()
 * or reopenSettings() to see what a new session would load. Two thin wrappers around the real
 * stores add delays and failures on request. Because writes and bindings settle later, most
 * results are polled.
 */
#include "Core/Records/PreferenceKey.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Store/StoreConfiguration.h"
#include "Data/UserData/PersistedOrganizationRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "UI/ListEditor/ChannelEditorModel.h"
#include "UI/ListEditor/ListEditorOpener.h"
#include "UI/Organization/FolderChannelList.h"
#include "UI/Organization/GroupOrderList.h"
#include "UI/Organization/HiddenItemList.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/DragReorder.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"

#include <QAbstractItemModelTester>
#include <QQmlListReference>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

// The favourites and folders page, the folder editor and the list editor's pages over the real
// organization, catalog and settings stores in a temporary folder.

namespace {

// The profile added in init. Preferences, folders and channels are stored under it.
const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2a34-0000-4000-8000-00000000e001"));
// What a dragged row carries as text is one of these prefixes followed by the row's id, for
// example the group prefix and "Film 4". The prefix keeps a row of one list apart from a row of
// another.
const QString kGroupPrefix = QStringLiteral("ch.zuvo.ondivo.group:");
const QString kHomePrefix = QStringLiteral("ch.zuvo.ondivo.home:");

// The real catalog, except that the channels of one group arrive only when the test lets them
// and those of another fail.
class GatedCatalog : public PersistedCatalogRepository
{
public:
    using PersistedCatalogRepository::PersistedCatalogRepository;

    // The two names are set by a test before it chooses the group. Left unset, they match none of
    // the groups in the catalog.
    QString slowGroup;
    QString failingGroup;
    // A clock of its own, so releasing the held load does not also move the time of the settings
    // model.
    ManualClock gate;

    // Holds the slow group back first, then fails the failing one, and otherwise asks the real
    // catalog. The parameters are taken by value because the coroutine can outlive the call:
    // references to the caller's strings could dangle after the wait.
    QCoro::Task<QList<Channel>> channelsInGroup(QUuid profileID, QString groupName, qint64 limit) override
    {
        if (groupName == slowGroup)
            co_await gate.sleep(1);
        // Thrown inside the coroutine, the error reaches whoever awaits the task and not the code
        // that started it.
        if (groupName == failingGroup)
            throw FakeError(QStringLiteral("catalog unreadable"));
        co_return co_await PersistedCatalogRepository::channelsInGroup(profileID, groupName, limit);
    }
};

// The real organization store, whose writes fail while the test says so.
class BreakableStore : public OrganizationRepository
{
public:
    explicit BreakableStore(std::shared_ptr<OrganizationRepository> real)
        : m_real(std::move(real))
    { }

    // Looked at when a write begins. The four single writes obey it; reads and deleteAll go
    // through regardless, so the model can still load what is stored.
    bool failWrites = false;

    // Passes the real store's task on without awaiting it, since there is nothing to add before or
    // after.
    QCoro::Task<QHash<QString, Preference>> preferences(QUuid profileID) override
    {
        return m_real->preferences(profileID);
    }
    // Throws before the real store is touched, so a failed write leaves the old state complete.
    // The other writes below follow the same pattern.
    QCoro::Task<> savePreference(Preference preference, QUuid profileID) override
    {
        if (failWrites)
            throw FakeError(QStringLiteral("disk full"));
        co_await m_real->savePreference(std::move(preference), profileID);
    }
    QCoro::Task<> reorderFavorites(QStringList channelIDs, QUuid profileID) override
    {
        if (failWrites)
            throw FakeError(QStringLiteral("disk full"));
        co_await m_real->reorderFavorites(std::move(channelIDs), profileID);
    }
    QCoro::Task<QList<ChannelFolder>> folders(QUuid profileID) override { return m_real->folders(profileID); }
    QCoro::Task<> saveFolder(ChannelFolder folder, QUuid profileID) override
    {
        if (failWrites)
            throw FakeError(QStringLiteral("disk full"));
        co_await m_real->saveFolder(std::move(folder), profileID);
    }
    QCoro::Task<> deleteFolder(QUuid folderID, QUuid profileID) override
    {
        if (failWrites)
            throw FakeError(QStringLiteral("disk full"));
        co_await m_real->deleteFolder(folderID, profileID);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override { return m_real->deleteAll(profileID); }

    // Reads the real store and blocks until the answer is there. Comparing with this instead of
    // the model shows that a change was really saved.
    QHash<QString, Preference> stored() { return awaitTask(m_real->preferences(kProfile)); }
    QList<ChannelFolder> storedFolders() { return awaitTask(m_real->folders(kProfile)); }
    // Writes past both the model and failWrites. A model that is already loaded does not learn of
    // it, so a reload has to follow.
    void put(Preference preference) { awaitTask(m_real->savePreference(std::move(preference), kProfile)); }

private:
    std::shared_ptr<OrganizationRepository> m_real;
};

// Rows whose id and title are both the group's name. The count is the single extra value and fills
// the one role named in the RowList's constructor.
QList<RowList::Row> groupRows(const QStringList &names, qint64 count = 5)
{
    QList<RowList::Row> rows;
    for (const QString &name : names) {
        RowList::Row row;
        row.id = name;
        row.title = name;
        row.extra = { count };
        rows.append(row);
    }
    return rows;
}

// The ids in list order, for comparing a whole order in one step.
QStringList idsOf(const RowList *list)
{
    QStringList ids;
    for (const RowList::Row &row : list->rows())
        ids.append(row.id);
    return ids;
}

// Counts from 1 and includes the last number: "Film " with 12 gives "Film 1" to "Film 12".
QStringList numbered(const QString &stem, int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(stem + QString::number(i));
    return names;
}

// Turns a pointer to a derived model into a QObject pointer first, so the variant holds the same
// type for each model.
QVariant object(QObject *object)
{
    return QVariant::fromValue(object);
}

} // namespace

// The members live for one test: init makes them and cleanup takes them down in a fixed order. The
// models hold raw or shared access to the stores, which is why the order of both matters.
class OrganizationEditorsTest : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_folder;
    // The user data store. The organization store and the settings store are both made from it, so
    // it has to be open before them and closed after them.
    std::optional<PersistedProfileRepository> m_profiles;
    // Kept by its concrete type so that tests can reach failWrites and the direct reads. The model
    // gets the same object and sees the failures at once.
    std::shared_ptr<BreakableStore> m_store;
    std::shared_ptr<GatedCatalog> m_catalog;
    // The settings model's time, which stands still until a test moves it.
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<OrganizationModel> m_organization;
    std::unique_ptr<SettingsModel> m_settings;
    // The group lists as the provider orders them. The editors read them, while the user's own
    // order is stored separately as preferences.
    std::unique_ptr<RowList> m_liveGroups;
    std::unique_ptr<RowList> m_movieGroups;
    std::unique_ptr<RowList> m_seriesGroups;

    OrganizationModel &organization() { return *m_organization; }
    BreakableStore &store() { return *m_store; }

    // Both databases go into the same temporary folder and are told apart by name.
    StoreConfiguration configuration(const QString &name) const
    {
        StoreConfiguration made;
        made.name = name;
        made.folder = m_folder->path();
        return made;
    }

    // A new model over the same stores, as the next session reads them.
    void reopen()
    {
        // The old model goes first, so nothing is left over from it and the new one knows just
        // what was stored. A scene loaded earlier had pointers to the old model, so a test that
        // goes on with a page loads a new scene.
        m_organization.reset();
        Profile profile;
        profile.id = kProfile;
        profile.name = QStringLiteral("Zuhause");
        // Takes the existing store and catalog. Reopening replaces the model and not the data.
        m_organization = std::make_unique<OrganizationModel>(profile, m_store, m_catalog);
        awaitTask(m_organization->reload());
    }

    void reopenSettings()
    {
        // The same for the settings: a fresh repository over the user data store and a fresh
        // model, loaded before the call returns.
        m_settings.reset();
        m_settings
            = std::make_unique<SettingsModel>(std::make_shared<PersistedSettingsRepository>(*m_profiles), m_clock, 0.4);
        awaitTask(m_settings->load());
    }

    // Puts a hidden flag straight into the store under a group or channel key. The tests call
    // reopen() afterwards so that the model sees it.
    void hide(const QString &key)
    {
        Preference preference;
        preference.key = key;
        preference.isHidden = true;
        store().put(preference);
    }

    // The names must match the properties of the QML pages. The pointers are not owned by the map,
    // and the organization in it is valid until the next reopen().
    QVariantMap editorModels() const
    {
        return { { QStringLiteral("organization"), object(m_organization.get()) },
            { QStringLiteral("liveGroups"), object(m_liveGroups.get()) },
            { QStringLiteral("movieGroups"), object(m_movieGroups.get()) },
            { QStringLiteral("seriesGroups"), object(m_seriesGroups.get()) } };
    }

    // The page on a stack, as the settings push it.
    QQuickItem *loadSettingsPage(ScreenScene &scene)
    {
        // The stack is needed because a folder's row pushes its editor, and the test for folders
        // reads the stack's depth. Its required properties carry the same names as the models
        // passed in and are forwarded to the page.
        return scene.loadQml("import QtQuick\n"
                             "import QtQuick.Templates as T\n"
                             "import Ondivo.Shared\n"
                             "import Ondivo.Organization\n"
                             "T.StackView {\n"
                             "    id: stack\n"
                             "    required property OrganizationModel organization\n"
                             "    required property RowList liveGroups\n"
                             "    required property RowList movieGroups\n"
                             "    required property RowList seriesGroups\n"
                             "    initialItem: OrganizationSettingsView {\n"
                             "        organization: stack.organization\n"
                             "        liveGroups: stack.liveGroups\n"
                             "        movieGroups: stack.movieGroups\n"
                             "        seriesGroups: stack.seriesGroups\n"
                             "    }\n"
                             "}\n",
            editorModels());
    }

    // Items and popups alike.
    static bool visible(ScreenScene &scene, const QString &name)
    {
        // Reads the property by name because a popup has no isVisible() of an item. A missing
        // object counts as not visible, so a negated check does not tell hidden from never made.
        const QObject *item = scene.findObject(name);
        return item && item->property("visible").toBool();
    }

    // Whether the entry of the menu of the button is enabled.
    static bool menuEntryEnabled(ScreenScene &scene, const QString &button, const QString &entry)
    {
        // Looks for the entry by object name among the menu's contents. An entry that is not found
        // also gives false, so the tests check the same name on a different row, where it has to
        // be enabled.
        QObject *menu = scene.find(button)->findChild<QObject *>(QStringLiteral("groupActions"));
        QQmlListReference items(menu, "contentData");
        for (qsizetype i = 0; i < items.count(); ++i) {
            if (items.at(i)->objectName() == entry)
                return items.at(i)->property("enabled").toBool();
        }
        return false;
    }

    // Focus on the item and Return, as the keyboard reaches it wherever the page is scrolled.
    static void activate(ScreenScene &scene, const QString &name, Qt::Key key = Qt::Key_Return)
    {
        // The reason says that focus came by keyboard, as it would with Tab. A click would need
        // the item inside the visible part of the page; focus does not.
        scene.find(name)->forceActiveFocus(Qt::TabFocusReason);
        scene.press(key);
    }

    // A property of a named object as text, or an empty string if the object is missing, so it can
    // be polled before the page has made it.
    static QString text(ScreenScene &scene, const QString &name, const char *property)
    {
        const QObject *item = scene.findObject(name);
        return item ? item->property(property).toString() : QString();
    }

private Q_SLOTS:
    // Runs before each test and each data row. It goes from the folder to the stores, then the
    // channels and group lists, and last the models, which load while being made and so need the
    // data in place.
    void init()
    {
        m_folder.emplace();
        QVERIFY(m_folder->isValid());
        m_clock = std::make_shared<ManualClock>();
        m_profiles = PersistedProfileRepository::open(configuration(QStringLiteral("UserData")));
        // The profile is stored before anything is saved under its id.
        awaitTask(m_profiles->addProfile(Profile { kProfile, QStringLiteral("Zuhause"), ProfileKind::m3u, {} }));
        // The wrapper goes around the real store here, once, so the model and the test share the
        // same switch for failures.
        m_store = std::make_shared<BreakableStore>(std::make_shared<PersistedOrganizationRepository>(*m_profiles));
        // GatedCatalog inherits its base's constructors, so it can be built on the actor of a
        // repository that was opened in the usual way.
        m_catalog = std::make_shared<GatedCatalog>(
            PersistedCatalogRepository::open(configuration(QStringLiteral("Catalog"))).actor());

        // Sport: ten channels; News: three; Kinder: 450; Doku: two.
        QList<Channel> channels;
        // Ids join stem and number, names join group and number: "sport-2" is called "Sport 2".
        // The tests look for that name when a channel is renamed or hidden.
        const auto add = [&](const QString &group, const QString &stem, int count) {
            for (int i = 1; i <= count; ++i) {
                const QString id = stem + QString::number(i);
                channels.append(RecordBuilders::channel(
                    id, group, std::nullopt, std::nullopt, group + QLatin1Char(' ') + QString::number(i)));
            }
        };
        add(QStringLiteral("Sport"), QStringLiteral("sport-"), 10);
        add(QStringLiteral("News"), QStringLiteral("news-"), 3);
        // More than the 300 channels that the editor takes from one group, so the limit can be
        // seen.
        add(QStringLiteral("Kinder"), QStringLiteral("kinder-"), 450);
        add(QStringLiteral("Doku"), QStringLiteral("doku-"), 2);
        awaitTask(m_catalog->importChannels(kProfile, FakeStreams::of(channels)));

        m_liveGroups = std::make_unique<RowList>(QList<QByteArray> { QByteArrayLiteral("channelCount") });
        QList<RowList::Row> live;
        // The live list is taken from the catalog, so its counts and its order, Sport, News,
        // Kinder, Doku, are those of the import. The film and series lists are made up, as no
        // films or series are imported.
        for (const ChannelGroup &group : awaitTask(m_catalog->groups(kProfile)))
            live.append(groupRows({ group.name }, group.channelCount));
        m_liveGroups->setRows(live);
        m_movieGroups = std::make_unique<RowList>(QList<QByteArray> { QByteArrayLiteral("count") });
        // Twelve groups, so that "Film 10" to "Film 12" would show an alphabetical order at once:
        // sorted as text they would come before "Film 2".
        m_movieGroups->setRows(groupRows(numbered(QStringLiteral("Film "), 12)));
        m_seriesGroups = std::make_unique<RowList>(QList<QByteArray> { QByteArrayLiteral("count") });
        // A single group, for the page that offers an order only where there are at least two.
        m_seriesGroups->setRows(groupRows({ QStringLiteral("Krimi") }));
        reopen();
        reopenSettings();
    }

    // Takes things down from the top: models before the stores they use, the stores before the
    // user data they were made from, and the folder last, when the files in it are no longer in
    // use.
    void cleanup()
    {
        m_organization.reset();
        m_settings.reset();
        m_liveGroups.reset();
        m_movieGroups.reset();
        m_seriesGroups.reset();
        m_catalog.reset();
        m_store.reset();
        m_profiles.reset();
        m_folder.reset();
    }

    // The rows agree with content width less 80, kept between 320 and 820, and height less 152,
    // kept between 280 and 760. For 1200 x 900 the width is capped and the height is 900 - 152 =
    // 748. At 400 x 432 the subtraction meets the floor exactly, which covers the border between
    // both cases. Without a size the largest sheet is used.
    void theSheetTakesItsSizeFromTheWindow_data()
    {
        QTest::addColumn<std::optional<QSizeF>>("content");
        QTest::addColumn<QSizeF>("sheet");
        QTest::newRow("a large window is capped") << std::optional(QSizeF(1200, 900)) << QSizeF(820, 748);
        QTest::newRow("a middle one keeps its margins") << std::optional(QSizeF(600, 500)) << QSizeF(520, 348);
        QTest::newRow("a small one gets the smallest sheet") << std::optional(QSizeF(380, 400)) << QSizeF(320, 280);
        QTest::newRow("exactly at the floor") << std::optional(QSizeF(400, 432)) << QSizeF(320, 280);
        QTest::newRow("without a window") << std::optional<QSizeF>() << QSizeF(820, 760);
    }

    void theSheetTakesItsSizeFromTheWindow()
    {
        QFETCH(std::optional<QSizeF>, content);
        QFETCH(QSizeF, sheet);
        QCOMPARE(ListEditorOpener::sheetSize(content), sheet);
    }

    void anOpenerOpensOnlyPagesItKnows()
    {
        ListEditorOpener opener;
        // The default opener does nothing.
        opener.open(QStringLiteral("home"));
        // Collects the raw names of the pages for which the handler was called, in order.
        QStringList opened;
        opener.setOpen([&](ListEditorPage page) { opened.append(page.rawValue()); });
        opener.open(QStringLiteral("home"));
        // Names are compared with upper and lower case kept apart, so "Home" is as unknown as the
        // empty string. Both calls leave the list alone.
        opener.open(QStringLiteral("Home"));
        opener.open(QString());
        opener.open(ListEditorPage::channels);
        QCOMPARE(opened, QStringList({ "home", "channels" }));
        // The names and the titles are parallel lists: the same index means the same page.
        QCOMPARE(opener.pages(), QStringList({ "categories", "channels", "home" }));
        QCOMPARE(opener.pageTitles(), QStringList({ "Kategorien", "Sender", "Jetzt" }));
        // An unknown name falls back to the first page, where open() would have ignored it.
        QCOMPARE(ListEditorOpener::pageOrFirst(QStringLiteral("nirgends")), QStringLiteral("categories"));
    }

    void theEditorStartsOnItsPageAndMakesEachPageAfresh()
    {
        ScreenScene scene;
        // Used twice: first without a page name and closable, then with both for the sheet.
        QVariantMap models = editorModels();
        models.insert(QStringLiteral("settings"), object(m_settings.get()));
        // As a settings page: categories first, no "Fertig".
        QVERIFY2(scene.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("ListEditorView"), models),
            qPrintable(scene.errors()));
        QVERIFY(visible(scene, QStringLiteral("categoryEditor")));
        QVERIFY(!visible(scene, QStringLiteral("doneButton")));

        ScreenScene sheet;
        models.insert(QStringLiteral("page"), QStringLiteral("channels"));
        models.insert(QStringLiteral("closable"), true);
        QQuickItem *view = sheet.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("ListEditorView"), models);
        QVERIFY2(view, qPrintable(sheet.errors()));
        // The view is known here as a plain QQuickItem, which has no such signal in C++. The
        // connection therefore goes by name.
        QSignalSpy closing(view, SIGNAL(closeRequested()));
        QVERIFY(visible(sheet, QStringLiteral("channelEditor")));
        QVERIFY(visible(sheet, QStringLiteral("doneButton")));

        // Choosing a group, going to "Jetzt" by keyboard and back starts again on the favourites.
        auto *channels = sheet.find<QObject>(QStringLiteral("channelEditorModel"));
        // Source 0 is the favourites, so 1 is the first group, Sport. Leaving the default is what
        // makes the later return to it visible.
        QMetaObject::invokeMethod(channels, "chooseSource", Q_ARG(int, 1));
        QVERIFY(channels->property("isGroupSource").toBool());
        sheet.find(QStringLiteral("pagePicker"))->forceActiveFocus();
        sheet.press(Qt::Key_Right);
        // Right moves on from "Sender" to "Jetzt", and Left comes back. The waits are there
        // because the page is exchanged after the key press.
        QVERIFY(ScreenScene::waitFor([&] { return visible(sheet, QStringLiteral("homeLayoutEditor")); }));
        sheet.press(Qt::Key_Left);
        QVERIFY(ScreenScene::waitFor([&] { return visible(sheet, QStringLiteral("channelEditor")); }));
        // Looked up again because the page was made anew. The earlier pointer belonged to the page
        // that was left.
        channels = sheet.find<QObject>(QStringLiteral("channelEditorModel"));
        QVERIFY(!channels->property("isGroupSource").toBool());
        QCOMPARE(text(sheet, QStringLiteral("channelMessage"), "text"), ChannelEditorModel::noFavoritesMessage());
        // Nothing has been marked as a favourite, so both the visible count and the total are
        // zero.
        QCOMPARE(text(sheet, QStringLiteral("channelSection"), "header"), QStringLiteral("0 von 0 sichtbar"));

        sheet.click(sheet.find(QStringLiteral("doneButton")));
        QCOMPARE(closing.count(), 1);
    }

    // Follows the film groups through hiding, renaming and dragging, checks the result in a new
    // session and then resets it. Counts and positions build on the steps before.
    void categoriesHideRenameReorderAndReset()
    {
        for (const QString &name : { QStringLiteral("Film 2"), QStringLiteral("Film 5"), QStringLiteral("Film 9") })
            hide(PreferenceKey::group(GroupArea::movie, name));
        // The hidden flags were written past the model, so it is loaded again before the page is
        // shown.
        reopen();
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("CategoryEditor"), editorModels()),
            qPrintable(scene.errors()));
        auto *groups = scene.find<GroupOrderList>(QStringLiteral("groupOrder"));
        // Checks the model's signals and indexes on each change from here on and fails the test if
        // they do not agree. It is declared after the scene and so goes before the model does.
        QAbstractItemModelTester tester(groups, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(idsOf(groups), QStringList({ "Sport", "News", "Kinder", "Doku" }));

        // The area picker by keyboard: Return opens it, Down and Return choose "Filme".
        scene.find(QStringLiteral("areaPicker"))->forceActiveFocus();
        scene.press(Qt::Key_Return);
        // The list of choices takes the focus when it has opened. A Down sent earlier would go to
        // the closed picker.
        QVERIFY(ScreenScene::waitFor([&] { return scene.focusName() == QStringLiteral("choice0"); }));
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return groups->count() == 12; }));
        // Twelve film groups less the three hidden ones. Hidden groups remain in the editor's
        // list, or there would be no way to show them again.
        QCOMPARE(text(scene, QStringLiteral("groupSection"), "header"), QStringLiteral("9 von 12 sichtbar"));
        QCOMPARE(scene.find(QStringLiteral("category-Film 5"))->property("dimmed").toBool(), true);
        // The label names what a press would do and not the present state: a hidden group offers
        // "Einblenden".
        QCOMPARE(scene.find(QStringLiteral("eye-Film 5"))->property("accessibleName").toString(),
            QStringLiteral("Einblenden"));
        QCOMPARE(scene.find(QStringLiteral("eye-Film 1"))->property("symbol").toString(), QStringLiteral("eye.fill"));
        // The hidden groups have no effect on this button; it depends on a stored order, and there
        // is none yet.
        QVERIFY(!visible(scene, QStringLiteral("resetGroupOrder")));

        // The eye by keyboard: Space on a focused eye hides the group, and the store keeps it.
        scene.find(QStringLiteral("eye-Film 1"))->forceActiveFocus();
        scene.press(Qt::Key_Space);
        QVERIFY(ScreenScene::waitFor([&] { return groups->hiddenCount() == 4; }));
        // Read from the store, so a change that had reached only the model would fail here.
        QVERIFY(store().stored().value(PreferenceKey::group(GroupArea::movie, QStringLiteral("Film 1"))).isHidden);
        QCOMPARE(scene.find(QStringLiteral("eye-Film 1"))->property("symbol").toString(), QStringLiteral("eye.slash"));
        QCOMPARE(text(scene, QStringLiteral("groupSection"), "header"), QStringLiteral("8 von 12 sichtbar"));

        // Rename through the row's menu and the name sheet.
        groups->rename(QStringLiteral("Film 3"));
        // Renaming does not change the group yet. It leaves a pending edit on the organization
        // model, which a name sheet would show. This scene has no such sheet, so the test saves
        // the edit itself.
        QCOMPARE(organization().pendingEditKind(), OrganizationModel::EditKind::renameGroup);
        organization().savePendingEdit(QStringLiteral("Klassiker"));
        // Index 2 is still "Film 3", because neither hiding nor renaming moves a row.
        QVERIFY(ScreenScene::waitFor([&] { return groups->rows().at(2).title == QStringLiteral("Klassiker"); }));
        // The provider's name stays as the subtitle, and the row's id does not change with the
        // title.
        QCOMPARE(groups->rows().at(2).subtitle, QStringLiteral("Film 3"));

        // "Nach oben" is off on the first row, "Nach unten" on the last.
        QVERIFY(!menuEntryEnabled(scene, QStringLiteral("actions-Film 1"), QStringLiteral("moveUp")));
        // The same two entries are checked at both ends of the list, so a misspelled name, which
        // reads as disabled, would be noticed.
        QVERIFY(menuEntryEnabled(scene, QStringLiteral("actions-Film 1"), QStringLiteral("moveDown")));
        QVERIFY(menuEntryEnabled(scene, QStringLiteral("actions-Film 12"), QStringLiteral("moveUp")));
        QVERIFY(!menuEntryEnabled(scene, QStringLiteral("actions-Film 12"), QStringLiteral("moveDown")));

        // Dragging "Film 4" onto "Film 1" puts it first; the order survives a new session.
        QVERIFY(scene.dropText(scene.find(QStringLiteral("category-Film 1")), kGroupPrefix + QStringLiteral("Film 4")));
        QVERIFY(ScreenScene::waitFor([&] { return groups->rows().first().id == QStringLiteral("Film 4"); }));
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("resetGroupOrder")); }));
        // The position is optional, and having one is what marks a group as placed by the user.
        QVERIFY(store().stored().value(PreferenceKey::group(GroupArea::movie, QStringLiteral("Film 4"))).sortIndex);

        ScreenScene again;
        reopen();
        QVERIFY(again.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("CategoryEditor"), editorModels()));
        auto *reopened = again.find<GroupOrderList>(QStringLiteral("groupOrder"));
        // Set through the property this time, as a number, since the way by keyboard has been
        // covered above.
        again.find(QStringLiteral("categoryEditor"))->setProperty("area", int(GroupArea::movie));
        // "Film 4" moves to the front and the others keep their order behind it.
        QCOMPARE(idsOf(reopened).mid(0, 4), QStringList({ "Film 4", "Film 1", "Film 2", "Film 3" }));
        // The model's order is not enough: the rows on the page have to be laid out in it too, so
        // their vertical positions are compared.
        QVERIFY(ScreenScene::waitFor([&] {
            return again.find(QStringLiteral("category-Film 4"))->position().y()
                < again.find(QStringLiteral("category-Film 1"))->position().y();
        }));

        // The reset brings the provider's order back and goes.
        activate(again, QStringLiteral("resetGroupOrder"));
        QVERIFY(ScreenScene::waitFor([&] { return idsOf(reopened) == numbered(QStringLiteral("Film "), 12); }));
        QVERIFY(ScreenScene::waitFor([&] { return !visible(again, QStringLiteral("resetGroupOrder")); }));
        // The reset removes the stored position. It does not save the provider's order as a new
        // one.
        QVERIFY(!store().stored().value(PreferenceKey::group(GroupArea::movie, QStringLiteral("Film 4"))).sortIndex);
    }

    void channelsOfAGroupAreShownHiddenAndReordered()
    {
        // Channels 3 and 7 of ten are hidden, so the header has to count 8 visible ones.
        hide(PreferenceKey::channel(QStringLiteral("sport-3")));
        hide(PreferenceKey::channel(QStringLiteral("sport-7")));
        reopen();
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("ChannelEditor"),
                     { { QStringLiteral("organization"), object(m_organization.get()) },
                         { QStringLiteral("groups"), object(m_liveGroups.get()) } }),
            qPrintable(scene.errors()));
        auto *channels = scene.find<ChannelEditorModel>(QStringLiteral("channelEditorModel"));
        QAbstractItemModelTester tester(channels, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The favourites take index 0 and the groups follow in their own order. The indexes given
        // to chooseSource below refer to this list: 1 is Sport, 3 is Kinder.
        QCOMPARE(channels->sourceTitles(), QStringList({ "Favoriten", "Sport", "News", "Kinder", "Doku" }));

        // The source picker by keyboard.
        scene.find(QStringLiteral("sourcePicker"))->forceActiveFocus();
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return scene.focusName() == QStringLiteral("choice0"); }));
        scene.press(Qt::Key_Down);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return channels->count() == 10; }));
        QCOMPARE(text(scene, QStringLiteral("channelSection"), "header"), QStringLiteral("8 von 10 sichtbar"));
        QCOMPARE(scene.find(QStringLiteral("channel-sport-3"))->property("dimmedOpacity").toDouble(), 0.55);
        QVERIFY(scene.find(QStringLiteral("channel-sport-3"))->property("dimmed").toBool());
        // Offered because two channels of this group are hidden.
        QVERIFY(visible(scene, QStringLiteral("unhideAll")));

        // Star and eye.
        scene.click(scene.find(QStringLiteral("star-sport-5")));
        // The star is written through the organization, so the icon and the favourites follow from
        // one state.
        QVERIFY(ScreenScene::waitFor([&] { return organization().isFavorite(QStringLiteral("sport-5")); }));
        QCOMPARE(
            scene.find(QStringLiteral("star-sport-5"))->property("symbol").toString(), QStringLiteral("star.fill"));
        scene.click(scene.find(QStringLiteral("eye-sport-1")));
        // Eight were visible, and hiding sport-1 leaves seven.
        QVERIFY(ScreenScene::waitFor([&] { return channels->visibleCount() == 7; }));

        // Renaming shows the own name with the provider's below.
        channels->rename(QStringLiteral("sport-2"));
        // Unlike the rename of a group above, the pending edit is not checked at once but polled.
        QVERIFY(ScreenScene::waitFor(
            [&] { return organization().pendingEditKind() == OrganizationModel::EditKind::renameChannel; }));
        organization().savePendingEdit(QStringLiteral("Arena"));
        // sport-2 is still at index 1, although sport-1 before it has been hidden.
        QVERIFY(ScreenScene::waitFor([&] { return channels->rows().at(1).title == QStringLiteral("Arena"); }));
        QCOMPARE(channels->rows().at(1).subtitle, QStringLiteral("Sport 2"));

        // A drag stores the positions of the group's channels; a new session lists them so.
        QVERIFY(scene.dropText(
            scene.find(QStringLiteral("channel-sport-1")), DragReorder::channelPrefix() + QStringLiteral("sport-6")));
        QVERIFY(ScreenScene::waitFor([&] { return channels->rows().first().id == QStringLiteral("sport-6"); }));
        // Dragging gives the channel a position of its own in the store, separate from an order of
        // favourites.
        QVERIFY(store().stored().value(PreferenceKey::channel(QStringLiteral("sport-6"))).sortIndex);

        // All shown again; the section goes.
        activate(scene, QStringLiteral("unhideAll"));
        QVERIFY(ScreenScene::waitFor([&] { return channels->visibleCount() == 10; }));
        QVERIFY(ScreenScene::waitFor([&] { return !visible(scene, QStringLiteral("unhideAll")); }));

        ScreenScene again;
        reopen();
        QVERIFY(again.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("ChannelEditor"),
            { { QStringLiteral("organization"), object(m_organization.get()) },
                { QStringLiteral("groups"), object(m_liveGroups.get()) } }));
        auto *reopened = again.find<ChannelEditorModel>(QStringLiteral("channelEditorModel"));
        // The new page starts on the favourites, and the star set before is the only entry.
        QCOMPARE(idsOf(reopened), QStringList({ "sport-5" }));
        reopened->chooseSource(1);
        QVERIFY(ScreenScene::waitFor([&] { return reopened->count() == 10; }));
        // sport-6 was dropped on sport-1 and goes before it; the rest keep their order. The
        // channels shown again in between are back at their places.
        QCOMPARE(idsOf(reopened).mid(0, 3), QStringList({ "sport-6", "sport-1", "sport-2" }));

        // At most 300 channels of a group.
        reopened->chooseSource(3);
        // Kinder has 450 channels, and the editor stops at 300.
        QVERIFY(ScreenScene::waitFor([&] { return reopened->count() == 300; }));
    }

    void favouritesAreReorderedByDrag()
    {
        // Each toggle is awaited before the next, so the order of the favourites is certain to be
        // news-1, news-2, news-3.
        for (const QString &id : { QStringLiteral("news-1"), QStringLiteral("news-2"), QStringLiteral("news-3") })
            awaitTask(organization().toggleFavorite(awaitTask(m_catalog->channel(id, kProfile)).value()));
        ScreenScene scene;
        QVERIFY(scene.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("ChannelEditor"),
            { { QStringLiteral("organization"), object(m_organization.get()) },
                { QStringLiteral("groups"), object(m_liveGroups.get()) } }));
        auto *channels = scene.find<ChannelEditorModel>(QStringLiteral("channelEditorModel"));
        QCOMPARE(idsOf(channels), QStringList({ "news-1", "news-2", "news-3" }));
        QVERIFY(!visible(scene, QStringLiteral("channelMessage")));
        // Dropping the last row on the first puts it in front and moves the other two down by one.
        QVERIFY(scene.dropText(
            scene.find(QStringLiteral("channel-news-1")), DragReorder::channelPrefix() + QStringLiteral("news-3")));
        QVERIFY(ScreenScene::waitFor([&] { return idsOf(channels) == QStringList({ "news-3", "news-1", "news-2" }); }));
        reopen();
        // A new model reads the order from the store, so it was not just the page that changed.
        QCOMPARE(idsOf(organization().favoriteRows()), QStringList({ "news-3", "news-1", "news-2" }));
    }

    // One group's channels never stand under another's title: the shown channels go at once,
    // and a slower earlier load writes nothing.
    void aSlowEarlierLoadNeverShowsUnderALaterSource()
    {
        // Set before a source is chosen, since the name is compared when the load begins. Sport is
        // source 1 and Doku is source 4.
        m_catalog->slowGroup = QStringLiteral("Sport");
        m_catalog->failingGroup = QStringLiteral("Doku");
        // The model is used on its own, because the test is about the order in which loads finish
        // and not about the page.
        ChannelEditorModel channels;
        channels.setOrganization(m_organization.get());
        channels.setGroups(m_liveGroups.get());

        // News loads without a delay and fills the list, so there is something that could wrongly
        // stay.
        channels.chooseSource(2);
        QVERIFY(ScreenScene::waitFor([&] { return channels.count() == 3; }));
        channels.chooseSource(1);
        // Checked without a wait: the News rows must be gone as soon as Sport is chosen, while its
        // load is still held.
        QCOMPARE(channels.count(), 0);
        QCOMPARE(channels.message(), ChannelEditorModel::emptyGroupMessage());
        // Back to News while the Sport load is still waiting, which makes that load outdated.
        channels.chooseSource(2);
        QVERIFY(ScreenScene::waitFor([&] { return channels.count() == 3; }));
        // Lets the Sport load finish now, after News is already shown. This is the moment at which
        // its ten channels could replace the right ones.
        m_catalog->gate.advance(1);
        // The expected result is that nothing changes, and that cannot be polled. Running the
        // event loop for a while gives the late load its chance to do harm.
        QTest::qWait(50);
        QCOMPARE(idsOf(&channels), QStringList({ "news-1", "news-2", "news-3" }));
        QCOMPARE(channels.sourceIndex(), 2);

        // A failed load says so and keeps the rows; the favourites then show without it.
        channels.chooseSource(4);
        // The error from the catalog arrives as a state of the model and does not escape from
        // chooseSource.
        QVERIFY(ScreenScene::waitFor([&] { return channels.failed(); }));
        QCOMPARE(channels.message(), ChannelEditorModel::loadFailedMessage());
        channels.chooseSource(0);
        // The failure belongs to the source that was left. It is cleared in the same call, since
        // the favourites need no load from the catalog.
        QVERIFY(!channels.failed());
        QCOMPARE(channels.message(), ChannelEditorModel::noFavoritesMessage());
    }

    void aFailedWriteShowsTheNoticeAndWhatIsStored()
    {
        ScreenScene scene;
        QVariantMap models = editorModels();
        // ListEditorView also needs the settings, for its home page, so they are added to the
        // shared set.
        models.insert(QStringLiteral("settings"), object(m_settings.get()));
        models.insert(QStringLiteral("closable"), true);
        // The sheet under the main view's name sheet and alert, as the shell lays them.
        QVERIFY(scene.loadQml("import QtQuick\n"
                              "import Ondivo.Shared\n"
                              "import Ondivo.Settings\n"
                              "import Ondivo.Organization\n"
                              "import Ondivo.ListEditor\n"
                              "Item {\n"
                              "    id: root\n"
                              "    width: 900\n"
                              "    height: 800\n"
                              "    required property SettingsModel settings\n"
                              "    required property OrganizationModel organization\n"
                              "    required property RowList liveGroups\n"
                              "    required property RowList movieGroups\n"
                              "    required property RowList seriesGroups\n"
                              "    required property bool closable\n"
                              "    ListEditorView {\n"
                              "        anchors.fill: parent\n"
                              "        settings: root.settings\n"
                              "        organization: root.organization\n"
                              "        liveGroups: root.liveGroups\n"
                              "        movieGroups: root.movieGroups\n"
                              "        seriesGroups: root.seriesGroups\n"
                              "        closable: root.closable\n"
                              "    }\n"
                              "    OrganizationSheets { organization: root.organization }\n"
                              "}\n",
            models));
        auto *groups = scene.find<GroupOrderList>(QStringLiteral("groupOrder"));
        // Switched on after loading, so the page starts from a normal state and just the coming
        // write fails.
        store().failWrites = true;
        // Has to come before the click. It accepts the expected critical message, and the test
        // fails if that message is not logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(OrganizationModel::saveFailedMessage()));
        scene.click(scene.find(QStringLiteral("eye-News")));
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("noticeAlert")); }));
        QCOMPARE(organization().errorMessage(), OrganizationModel::saveFailedMessage());
        // The group counts as visible again: the list shows what is stored and not what was
        // attempted.
        QCOMPARE(groups->hiddenCount(), 0);
        // The throw came before the real store was reached, so there is not even an entry for the
        // group.
        QVERIFY(!store().stored().contains(PreferenceKey::group(GroupArea::live, QStringLiteral("News"))));
    }

    void homeRowsHideReorderAndReset()
    {
        // A value other than the default, to see later that the reset of the home layout does not
        // touch it.
        m_settings->setTileSize(TileSize::Value::large);
        {
            // The inner block ends the first scene before reopenSettings() destroys the model that
            // the scene shows.
            ScreenScene scene;
            QVERIFY2(scene.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("HomeLayoutEditor"),
                         { { QStringLiteral("settings"), object(m_settings.get()) } }),
                qPrintable(scene.errors()));
            QVERIFY(!visible(scene, QStringLiteral("resetHomeLayout")));

            // The names switch by keyboard; the preview follows.
            QVERIFY(visible(scene, QStringLiteral("previewName")));
            scene.find(QStringLiteral("namesSwitch"))->forceActiveFocus();
            scene.press(Qt::Key_Space);
            QVERIFY(!m_settings->showsChannelNames());
            QVERIFY(ScreenScene::waitFor([&] { return !visible(scene, QStringLiteral("previewName")); }));
            QQuickItem *artwork = scene.find(QStringLiteral("previewArtwork"));
            // Large tiles are 220 wide. At 16:9 the height is 123.75, which gives the expected
            // 124.
            QVERIFY(ScreenScene::waitFor([&] { return artwork->width() == 220 && artwork->height() == 124; }));

            // Hiding "Titelbild" dims its row and offers the reset; showing it again takes that back.
            scene.click(scene.find(QStringLiteral("eye-hero")));
            QVERIFY(m_settings->settings().hiddenHomeSections.contains(HomeSection::hero));
            QVERIFY(scene.find(QStringLiteral("home-hero"))->property("dimmed").toBool());
            QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("resetHomeLayout")); }));
            scene.click(scene.find(QStringLiteral("eye-hero")));
            // The reset depends on whether the layout differs from the default and not on whether
            // it has been touched: hiding and showing again cancel out.
            QVERIFY(ScreenScene::waitFor([&] { return !visible(scene, QStringLiteral("resetHomeLayout")); }));

            // Dragging "Favoriten" onto "Titelbild" puts it first; it is saved and shown again later.
            activate(scene, QStringLiteral("eye-movies"), Qt::Key_Space);
            // The films row was hidden just before by keyboard. That and the new order are both
            // looked at again in the next session.
            QVERIFY(scene.dropText(scene.find(QStringLiteral("home-hero")), kHomePrefix + QStringLiteral("favorites")));
            QCOMPARE(m_settings->settings().homeOrder.first(), HomeSection::favorites);
            // The model changes at once but saves with a delay on the manual clock, so time has to
            // be moved before anything reaches the store.
            m_clock->advance(1);
            // A second repository over the same store reads what was saved, independently of the
            // model.
            PersistedSettingsRepository saved(*m_profiles);
            // The write finishes some time after the clock has moved, so the read is repeated
            // until it shows the new order.
            QTRY_COMPARE(awaitTask(saved.loadSettings()).homeOrder.first(), HomeSection::favorites);
        }
        reopenSettings();
        ScreenScene again;
        QVERIFY(again.load(QStringLiteral("Ondivo.ListEditor"), QStringLiteral("HomeLayoutEditor"),
            { { QStringLiteral("settings"), object(m_settings.get()) } }));
        QCOMPARE(m_settings->homeSectionRows()->rows().first().id, QStringLiteral("favorites"));
        // The page has to lay the rows out in the saved order, and not only list them so in the
        // model.
        QVERIFY(again.find(QStringLiteral("home-favorites"))->position().y()
            < again.find(QStringLiteral("home-hero"))->position().y());
        QVERIFY(again.find(QStringLiteral("home-movies"))->property("dimmed").toBool());

        // The reset leaves the tiles alone.
        activate(again, QStringLiteral("resetHomeLayout"));
        // The default order is that of allCases, and the reset takes effect without a wait.
        QCOMPARE(m_settings->settings().homeOrder, HomeSection::allCases());
        QVERIFY(m_settings->settings().hiddenHomeSections.isEmpty());
        QCOMPARE(m_settings->tileSize(), TileSize::Value::large);
        // The names were switched off in the first session. They are stored with the settings and
        // stay off through the reset.
        QVERIFY(!m_settings->showsChannelNames());
        QVERIFY(ScreenScene::waitFor([&] { return !visible(again, QStringLiteral("resetHomeLayout")); }));
    }

    // A key is made of "group", the area and the name, joined by colons. Just the first colon
    // after the area separates, so "group:movie:A:B" has the name "A:B". If the area is unknown or
    // the name is empty or missing, no label can be made and the key comes back unchanged.
    void theHiddenGroupLabel_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::newRow("a live group") << "group:live:News" << QStringLiteral("Live TV \u00B7 News");
        QTest::newRow("colons stay in the name") << "group:movie:A:B" << QStringLiteral("Filme \u00B7 A:B");
        QTest::newRow("a doubled colon before the area")
            << "group::series:Krimi" << QStringLiteral("Serien \u00B7 Krimi");
        QTest::newRow("an empty name") << "group:live:"
                                       << "group:live:";
        QTest::newRow("an unknown area") << "group:radio:Jazz"
                                         << "group:radio:Jazz";
        QTest::newRow("no name at all") << "group:live"
                                        << "group:live";
    }

    void theHiddenGroupLabel()
    {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QCOMPARE(HiddenItemList::hiddenGroupLabel(key), label);
    }

    void favouritesAndHiddenItemsOnTheSettingsPage()
    {
        // Tall enough for the hidden section's buttons to take a click.
        ScreenScene scene(QSize(1280, 1800));
        QVERIFY2(loadSettingsPage(scene), qPrintable(scene.errors()));
        // Found by its type, since the list is an object inside the page and is not looked up by
        // name.
        auto *hidden = scene.root()->findChild<HiddenItemList *>();
        QVERIFY(hidden);
        QAbstractItemModelTester tester(hidden, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(visible(scene, QStringLiteral("favoritesHint")));
        QVERIFY(visible(scene, QStringLiteral("hiddenHint")));
        // An area with one group has no order section; two or more have one.
        QVERIFY(visible(scene, QStringLiteral("orderSection-0")));
        QVERIFY(visible(scene, QStringLiteral("orderSection-1")));
        QVERIFY(!visible(scene, QStringLiteral("orderSection-2")));

        // news-2 is added first on purpose, so news-1 is second and has something to move past.
        organization().toggleFavorite(QStringLiteral("news-2"));
        organization().toggleFavorite(QStringLiteral("news-1"));
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("favorite-news-1")); }));
        QVERIFY(!visible(scene, QStringLiteral("favoritesHint")));
        // The row's menu by keyboard: Return opens it on its first entry, "Nach oben", which
        // moves the favourite.
        QQuickItem *row = scene.find(QStringLiteral("favorite-news-1"));
        row->forceActiveFocus();
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor(
            [&] { return row->findChild<QObject *>(QStringLiteral("actionsMenu"))->property("opened").toBool(); }));
        // The first entry is current as soon as the menu is open, so a single Return is enough to
        // choose it.
        QCOMPARE(row->findChild<QObject *>(QStringLiteral("actionsMenu"))->property("currentIndex").toInt(), 0);
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] {
            return idsOf(organization().favoriteRows()) == QStringList({ "news-1", "news-2" });
        }));

        // A group moved through its menu offers the provider's order again.
        QVERIFY(!visible(scene, QStringLiteral("resetOrder-0")));
        // Doku is last of the four live groups and moves one place towards the front. The visible
        // order is passed in because the positions are worked out from it.
        organization().moveGroupByName(QStringLiteral("Doku"), GroupArea::Value::live, idsOf(m_liveGroups.get()), -1);
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("resetOrder-0")); }));
        activate(scene, QStringLiteral("resetOrder-0"));
        QVERIFY(ScreenScene::waitFor([&] { return !visible(scene, QStringLiteral("resetOrder-0")); }));

        // Hidden channels show under the provider's name, hidden groups under their label.
        organization().renameChannel(QStringLiteral("sport-4"), QStringLiteral("Arena"));
        // The channel has just been renamed to "Arena". The hidden list must still call it "Sport
        // 4", as the label below shows.
        organization().setChannelHidden(true, QStringLiteral("sport-4"));
        organization().setGroupHiddenByName(true, QStringLiteral("Doku"), GroupArea::Value::live);
        // The object names of the rows contain the whole preference key, so a channel and a group
        // of the same name would not collide.
        const QString channelKey = PreferenceKey::channel(QStringLiteral("sport-4"));
        const QString groupKey = PreferenceKey::group(GroupArea::live, QStringLiteral("Doku"));
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("hidden-") + groupKey); }));
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("hidden-") + channelKey); }));
        QCOMPARE(text(scene, QStringLiteral("hidden-") + channelKey, "label"), QStringLiteral("Sport 4"));
        QCOMPARE(text(scene, QStringLiteral("hidden-") + groupKey, "label"), QStringLiteral("Live TV \u00B7 Doku"));
        QVERIFY(!visible(scene, QStringLiteral("hiddenHint")));
        // Clicks land where the last frame drew.
        scene.grab();
        // The channel is shown again with its button and the group by keyboard, so both ways are
        // covered.
        scene.click(scene.find(QStringLiteral("unhide-") + channelKey));
        QVERIFY(ScreenScene::waitFor([&] { return !organization().isHidden(QStringLiteral("sport-4")); }));
        scene.find(QStringLiteral("hidden-") + groupKey)->forceActiveFocus();
        scene.press(Qt::Key_Return);
        // The hint returns when the last hidden item is gone, which makes it the sign that both
        // were removed.
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("hiddenHint")); }));
        QVERIFY(!store().stored().value(groupKey).isHidden);
    }

    // Takes a folder from creation to deletion through the page on its stack. Names are saved
    // through the pending edit, as the scene has no name sheet.
    void aFolderIsCreatedRenamedAndDeleted()
    {
        ScreenScene scene;
        QQuickItem *stack = loadSettingsPage(scene);
        QVERIFY2(stack, qPrintable(scene.errors()));
        activate(scene, QStringLiteral("newFolder"));
        QCOMPARE(organization().pendingEditKind(), OrganizationModel::EditKind::newFolder);
        organization().savePendingEdit(QStringLiteral("Krimi"));
        QVERIFY(ScreenScene::waitFor([&] { return organization().folders().size() == 1; }));
        QCOMPARE(store().storedFolders().first().name, QStringLiteral("Krimi"));
        // The id is made when the folder is saved, so it is read from the rows. The object names
        // of the folder's row are built from it.
        const QString folderID = organization().folderRows()->rows().first().id;
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("folder-") + folderID); }));

        // The row pushes the editor, by keyboard.
        scene.find(QStringLiteral("folder-") + folderID)->forceActiveFocus();
        scene.press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("folderEditor")); }));
        QCOMPARE(text(scene, QStringLiteral("folderTitle"), "title"), QStringLiteral("Krimi"));
        QVERIFY(visible(scene, QStringLiteral("folderHint")));
        // The list belongs to the editor page that was just pushed and disappears with it when the
        // page is popped.
        auto *channels = scene.find(QStringLiteral("folderEditor"))->findChild<FolderChannelList *>();
        QVERIFY(channels);
        // Optional so that the tester can be ended before the folder is deleted. Deleting takes
        // away the page and the model that it watches.
        std::optional<QAbstractItemModelTester> tester;
        tester.emplace(channels, QAbstractItemModelTester::FailureReportingMode::QtTest);

        // The folder was empty, so the hint was visible. One channel is enough to replace it.
        organization().addToFolder(QStringLiteral("news-1"), folderID);
        QVERIFY(ScreenScene::waitFor([&] { return visible(scene, QStringLiteral("folderChannel-news-1")); }));
        QVERIFY(!visible(scene, QStringLiteral("folderHint")));

        // Laid out, not only made.
        QVERIFY(ScreenScene::waitFor([&] { return scene.find(QStringLiteral("folderChannel-news-1"))->width() > 0; }));
        activate(scene, QStringLiteral("renameFolder"));
        QCOMPARE(organization().pendingEditKind(), OrganizationModel::EditKind::renameFolder);
        organization().savePendingEdit(QStringLiteral("Spannung"));
        QVERIFY(ScreenScene::waitFor(
            [&] { return text(scene, QStringLiteral("folderTitle"), "title") == QStringLiteral("Spannung"); }));
        QCOMPARE(store().storedFolders().first().name, QStringLiteral("Spannung"));

        // The editor goes with its list.
        tester.reset();
        activate(scene, QStringLiteral("deleteFolder"));
        // A depth of 1 means the editor has left the stack and the settings page is on top again.
        // It closes itself when its folder is gone.
        QVERIFY(ScreenScene::waitFor([&] { return stack->property("depth").toInt() == 1; }));
        QVERIFY(store().storedFolders().isEmpty());
        // The row is removed from the page altogether, so the search is expected to find nothing.
        QVERIFY(ScreenScene::waitFor([&] { return !scene.find(QStringLiteral("folder-") + folderID); }));
    }

    void aFolderWhoseChannelsAreGoneShowsItsHint()
    {
        // The folder lists two channel ids that the catalog does not contain. It is not empty in
        // the store, but there is nothing to show.
        ChannelFolder folder { QUuid::createUuid(), QStringLiteral("Alt"),
            { QStringLiteral("weg-1"), QStringLiteral("weg-2") } };
        awaitTask(m_store->saveFolder(folder, kProfile));
        // The folder was saved directly in the store, so the model has to be loaded again to know
        // it.
        reopen();
        ScreenScene scene;
        QVERIFY2(scene.load(QStringLiteral("Ondivo.Organization"), QStringLiteral("FolderEditor"),
                     { { QStringLiteral("organization"), object(m_organization.get()) },
                         { QStringLiteral("folderID"), folder.id.toString(QUuid::WithoutBraces) } }),
            qPrintable(scene.errors()));
        // The hint depends on the channels that were found and not on the number of ids in the
        // folder.
        QVERIFY(visible(scene, QStringLiteral("folderHint")));
        QCOMPARE(text(scene, QStringLiteral("folderTitle"), "title"), QStringLiteral("Alt"));

        // A folder that is not there: the title "Ordner" and an empty form.
        ScreenScene missing;
        // A new random id belongs to no folder, yet the page has to load without an error.
        QVERIFY(missing.load(QStringLiteral("Ondivo.Organization"), QStringLiteral("FolderEditor"),
            { { QStringLiteral("organization"), object(m_organization.get()) },
                { QStringLiteral("folderID"), QUuid::createUuid().toString(QUuid::WithoutBraces) } }));
        QCOMPARE(text(missing, QStringLiteral("folderTitle"), "title"), QStringLiteral("Ordner"));
        // The hint would invite the user to fill a folder that does not exist, and there is
        // nothing to delete, so neither is shown.
        QVERIFY(!visible(missing, QStringLiteral("folderHint")));
        QVERIFY(!visible(missing, QStringLiteral("deleteFolder")));
    }
};

// Makes the test's main function. The moc include has to stay at the end of the file, after the
// class with Q_OBJECT that it describes.
QTEST_MAIN(OrganizationEditorsTest)
#include "OrganizationEditorsTest.moc"
