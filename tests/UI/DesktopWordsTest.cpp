/*
 * Drives the shell's QML root view through its tabs, settings pages, dialogs and sign-in, and
 * compares the texts found in the item tree with fixed German wording. A Window holds the fixture,
 * the scene loaded over it and the list of texts read so far; read() adds to that list, while
 * shows() and shownTexts() look only at the present moment. A screen has to be opened and waited
 * for before it is read, because hidden items are skipped. The walk over the screens judges its
 * texts after the last one is read, and the translation test needs no window.
 */
#include "Core/Runtime/Text.h"
#include "UI/App/ProfileSession.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Settings/SettingsHubTiles.h"
#include "UI/Shell/AppShell.h"
#include "UI/Shell/MainTab.h"
#include "UI/Shell/MainTabModel.h"
#include "UI/Theme/QtTranslations.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Words of platforms this program does not run on: a vendor's cloud, its voice assistant and
// remote, a touch surface and the tapping on it.
const QStringList kForeignWords { QStringLiteral("iCloud"), QStringLiteral("Siri"), QStringLiteral("Apple"),
    QStringLiteral("Touch-Pad"), QStringLiteral("Tippe") };

// Every text the window draws now: the items that are shown, popups included (they live in the
// window's overlay), each with where it was read.
void collectTexts(const QQuickItem *item, const QString &screen, QList<QPair<QString, QString>> &texts)
{
    // Stops the descent, so the whole subtree of a hidden or fully transparent item is left out.
    // isVisible() already takes the parents into account, but opacity() is the item's own value,
    // and only this early return carries a parent's zero opacity down to its children.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    // Reading the property by name works for every item type. An item without one gives an invalid
    // variant, and the type check also drops text properties that are not strings. A control and
    // its inner label may both carry the same text, so an entry can occur twice.
    const QVariant text = item->property("text");
    if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
        texts.append({ screen, text.toString() });
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, screen, texts);
}

// The window as the program shows it over the sources "Heim" (active) and "Büro", or over none
// (the sign-in).
struct Window
{
    explicit Window(QList<Profile> profiles)
        : fixture(std::move(profiles))
    { }

    ~Window()
    {
        scene.reset();
        // Members are destroyed only after this body, so the deferred deletions queued by the
        // scene run here while the fixture and its shell still exist. The null receiver delivers
        // them for all objects, not just for one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The shell goes in as a plain pointer and stays owned by the fixture. Load errors are printed
    // before returning false, since the QVERIFY at the call site would only show that loading
    // failed.
    bool load()
    {
        if (!scene->load(QStringLiteral("Ondivo.Shell"), QStringLiteral("RootView"),
                { { QStringLiteral("shell"), QVariant::fromValue(fixture.shell.get()) } })) {
            qWarning("%s", qPrintable(scene->errors()));
            return false;
        }
        return true;
    }

    // Looks for a plain QObject and reads "visible" by name, so that it also serves objects that
    // are not items. An unknown name counts as not shown, which means that a wait for something to
    // disappear also ends when the object no longer exists.
    bool isShown(const QString &name) const
    {
        const QObject *item = scene->findObject(name);
        return item && item->property("visible").toBool();
    }

    QString settingsTitle() const
    {
        // Without a title item the result is an empty string, so a wait that compares titles goes
        // on polling instead of following a null pointer.
        const QQuickItem *title = scene->find(QStringLiteral("settingsTitle"));
        return title ? title->property("text").toString() : QString();
    }

    // Lets the screen settle (lists filled, transitions run), then reads it.
    void read(const QString &screen)
    {
        // The condition is never true, so this wait uses up its whole limit of 400 on each screen.
        ScreenScene::waitFor([] { return false; }, 400);
        collectTexts(scene->window()->contentItem(), screen, texts);
    }

    // Whether a shown item carries exactly this text.
    bool shows(const QString &text) const
    {
        // Collects into a list of its own, so polling this from a wait adds nothing to the texts
        // recorded for the final check. The comparison is for equality: a longer text that
        // contains the word does not count.
        QList<QPair<QString, QString>> now;
        collectTexts(scene->window()->contentItem(), QString(), now);
        return std::any_of(now.cbegin(), now.cend(), [&](const auto &entry) { return entry.second == text; });
    }

    QStringList shownTexts() const
    {
        QList<QPair<QString, QString>> now;
        collectTexts(scene->window()->contentItem(), QString(), now);
        QStringList result;
        for (const auto &entry : now)
            result.append(entry.second);
        return result;
    }

    // Declared before the scene, so it is built first and destroyed last; the QML works on its
    // shell.
    ShellFixture fixture;
    std::unique_ptr<ScreenScene> scene = std::make_unique<ScreenScene>(QSize(1280, 720));
    // Pairs of screen name and text, in reading order. The screen name is there only for the
    // failure message.
    QList<QPair<QString, QString>> texts;
};

QList<Profile> twoSources()
{
    return { ShellFixture::profileNamed(QStringLiteral("Heim")), ShellFixture::profileNamed(QStringLiteral("Büro")) };
}

} // namespace

// What a user of this desktop reads: no screen speaks of a cloud, a remote or a touch surface
// the machine does not have, the hints say how it is done with a mouse and a keyboard, and Qt's
// own dialogs speak German as the program does.
class DesktopWordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Reads every tab, then every settings page from the hub, then the sign-in. Two checks follow:
    // no foreign word anywhere, and a list of sentences that must have been read. The second is
    // needed because a screen the walk missed would pass the first one unnoticed.
    void noScreenSpeaksOfAnotherPlatform()
    {
        // Created before the window, so it hears the messages of loading too. The comparison at
        // the end runs while both windows are still open, so it does not cover their teardown.
        QtMessageRecorder warnings;
        Window window(twoSources());
        QVERIFY(window.load());
        QVERIFY(ScreenScene::waitFor([&] { return window.fixture.shell->session() != nullptr; }));
        ProfileSession *session = window.fixture.shell->session();
        // As the program's composition builds it: nothing is mirrored here.
        qobject_cast<FakeSyncMonitor *>(session->syncMonitor())->setStatus(SyncStatus::unavailable());
        // An empty folder, so that its editor shows how channels get into it.
        awaitTask(session->organization()->createFolder(QStringLiteral("Abends"), std::nullopt));
        MainTabModel *tabs = window.fixture.shell->tabs();

        for (const MainTab::Tab &tab : MainTab::tabs()) {
            tabs->setSelection(tab.identifier);
            window.read(QStringLiteral("tab ") + tab.identifier);
        }

        tabs->openSettingsSheet();
        QVERIFY(ScreenScene::waitFor([&] { return window.isShown(QStringLiteral("settingsHubGrid")); }));
        window.read(QStringLiteral("settings hub"));
        const QList<SettingsHubTiles::Tile> tiles = SettingsHubTiles::table();
        for (qsizetype index = 0; index < tiles.size(); ++index) {
            const QString title = QString::fromUtf8(tiles.at(index).title);
            // As a QByteArray the page name is compared by its characters in the conditions below.
            const QByteArray page(tiles.at(index).page);
            // Looked up again in each round, so no pointer is kept across the page changes. Focus,
            // index and Return open the tile as a keyboard user would.
            QQuickItem *grid = window.scene->find(QStringLiteral("settingsHubGrid"));
            grid->forceActiveFocus(Qt::TabFocusReason);
            grid->setProperty("currentIndex", int(index));
            window.scene->press(Qt::Key_Return);
            QVERIFY2(ScreenScene::waitFor([&] { return window.settingsTitle() == title; }), qPrintable(title));
            window.read(QStringLiteral("settings page ") + title);

            if (page == "ListsPage.qml") {
                window.scene->find(QStringLiteral("organizationLink"))->forceActiveFocus(Qt::TabFocusReason);
                window.scene->press(Qt::Key_Return);
                QVERIFY(ScreenScene::waitFor([&] { return window.isShown(QStringLiteral("favoritesHint")); }));
                window.read(QStringLiteral("favourites and folders"));
                // The row's object name is built from the folder's id. constFirst() needs a list
                // that is not empty, which the folder created at the start provides.
                QQuickItem *folder = window.scene->find(
                    QStringLiteral("folder-") + Text::uuidString(session->organization()->folders().constFirst().id));
                QVERIFY(folder);
                folder->forceActiveFocus(Qt::TabFocusReason);
                window.scene->press(Qt::Key_Return);
                QVERIFY(ScreenScene::waitFor([&] { return window.isShown(QStringLiteral("folderHint")); }));
                window.read(QStringLiteral("folder editor"));
            }
            if (page == "SyncPage.qml") {
                QCOMPARE(window.scene->find(QStringLiteral("syncStatusRow"))->property("value").toString(),
                    QStringLiteral("In dieser Version nicht verfügbar"));
                QVERIFY(!window.isShown(QStringLiteral("syncSwitchRow")));
                window.scene->click(window.scene->find(QStringLiteral("clearHistoryRow")));
                QVERIFY(ScreenScene::waitFor([&] { return window.isShown(QStringLiteral("clearHistoryDialog")); }));
                window.read(QStringLiteral("clearing the history"));
                window.scene->press(Qt::Key_Escape);
                // The dialog must be gone before the way back begins, or the next Escape could go
                // to it instead of the page. Escape also leaves the history uncleared.
                QVERIFY(ScreenScene::waitFor([&] { return !window.isShown(QStringLiteral("clearHistoryDialog")); }));
            }
            // Pages lie at different depths, so Escape is repeated until the hub's title is back.
            // If a press only reaches a page in between, the wait runs out after 1000 and the next
            // press follows. The limit of four ends a walk that is stuck, and the QCOMPARE below
            // then reports the title it stopped at.
            for (int back = 0; back < 4 && window.settingsTitle() != QStringLiteral("Einstellungen"); ++back) {
                window.scene->press(Qt::Key_Escape);
                ScreenScene::waitFor([&] { return window.settingsTitle() == QStringLiteral("Einstellungen"); }, 1000);
            }
            QCOMPARE(window.settingsTitle(), QStringLiteral("Einstellungen"));
        }

        // An empty list of profiles leads to the sign-in. The first window stays alive beside it,
        // since its texts are joined with these below.
        Window signIn(QList<Profile> {});
        QVERIFY(signIn.load());
        QVERIFY(ScreenScene::waitFor([&] { return signIn.isShown(QStringLiteral("loginForm")); }));
        signIn.read(QStringLiteral("sign-in"));

        const QList<QPair<QString, QString>> texts = window.texts + signIn.texts;
        QStringList foreign;
        for (const auto &[screen, text] : texts) {
            for (const QString &word : kForeignWords) {
                // Searches for a part of the text, so "Tippe" also finds "Tippen".
                if (text.contains(word))
                    foreign.append(screen + QStringLiteral(": ") + text);
            }
        }
        QCOMPARE(foreign, QStringList());

        // The walk reached the screens that once spoke of them, and they say it in this desktop's terms.
        QStringList read;
        for (const auto &entry : texts)
            read.append(entry.second);
        // Whole texts are compared, so any change of wording or punctuation in the interface has
        // to be repeated here. Adjacent literals form one string without a line break.
        for (const QString &expected : {
                 QStringLiteral("Suche nach Sendern, Filmen, Serien und Sendungen. Gib den Suchbegriff über die "
                                "Tastatur ein."),
                 QStringLiteral("Klicke auf eine Quelle, um zu ihr zu wechseln."),
                 QStringLiteral("Noch keine Favoriten. Klicke mit der rechten Maustaste auf einen Sender (Tastatur: "
                                "Menütaste) und wähle «Zu Favoriten»."),
                 QStringLiteral("Leer. Klicke mit der rechten Maustaste auf einen Sender (Tastatur: Menütaste) und "
                                "wähle «Zu Ordner hinzufügen»."),
                 QStringLiteral("Sync"),
                 QStringLiteral("Per Backup übertragen"),
                 QStringLiteral("Abgleich"),
                 QStringLiteral("In dieser Version nicht verfügbar"),
                 QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät."),
                 QStringLiteral("Fortschritt, «Weiterschauen» und der zuletzt gesehene Sender dieser Quelle werden "
                                "auf diesem Computer entfernt."),
                 QStringLiteral("Das Backup enthält Einstellungen, Favoriten, Ordner und Wiedergabestand, aber keine "
                                "Zugangsdaten und keine PIN. Speichere die Datei z. B. auf einem USB-Stick, um sie auf "
                                "einen anderen Computer mitzunehmen."),
             })
            QVERIFY2(read.contains(expected), qPrintable(expected));
        // Without the cloud there is nothing to switch and no note about the next start.
        QVERIFY(!read.contains(QStringLiteral("Die Änderung wirkt nach dem nächsten Start der App.")));
        QCOMPARE(warnings.messages(), QStringList());
    }

    void fileDialogsSpeakGerman_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("accept");
        // Only the save dialog asks for a name.
        QTest::addColumn<bool>("nameField");
        // QtTest turns these plain literals into QString, reading them as UTF-8, to match the
        // column type.
        QTest::newRow("saving the backup") << "backupExportDialog"
                                           << "Speichern" << true;
        QTest::newRow("opening a backup") << "backupImportDialog"
                                          << "Öffnen" << false;
    }

    // Qt's own file dialog, as the backup page opens it, in the program's language: the accept
    // button says what it does.
    void fileDialogsSpeakGerman()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, accept);
        QFETCH(bool, nameField);
        Window window(twoSources());
        QVERIFY(window.load());
        QVERIFY(ScreenScene::waitFor([&] { return window.fixture.shell->session() != nullptr; }));
        window.fixture.shell->tabs()->openSettingsSheet();
        QVERIFY(ScreenScene::waitFor([&] { return window.isShown(QStringLiteral("settingsHubGrid")); }));

        // Found by object name while the settings hub is showing, so the test does not have to
        // walk to the backup page first.
        QObject *fileDialog = window.scene->findObject(dialog);
        QVERIFY(fileDialog);
        QVERIFY(QMetaObject::invokeMethod(fileDialog, "open"));
        // Finds the button's text only if the dialog is drawn as items inside this window. If it
        // never appears, the message lists everything that was shown.
        QVERIFY2(
            ScreenScene::waitFor([&] { return window.shows(accept); }), qPrintable(window.shownTexts().join(u'|')));
        const QStringList shown = window.shownTexts();
        QVERIFY2(shown.contains(QStringLiteral("Abbrechen")), qPrintable(shown.join(u'|')));
        // Checked in both directions: the field's label must be there when saving and must be
        // missing when opening.
        QCOMPARE(shown.contains(QStringLiteral("Dateiname")), nameField);
        for (const QString &english :
            { QStringLiteral("Open"), QStringLiteral("Save"), QStringLiteral("Cancel"), QStringLiteral("File name") })
            QVERIFY2(!shown.contains(english), qPrintable(english));
        QVERIFY(QMetaObject::invokeMethod(fileDialog, "reject"));
        QVERIFY(ScreenScene::waitFor([&] { return !window.shows(accept); }));
    }

    void translationsComeFromQtsFolder()
    {
        const QLocale swissGerman(QLocale::German, QLocale::Switzerland);
        // install() returns the catalogues it installed, so equality means that none was missing.
        // This needs Qt's German translations on the machine that runs the test.
        QCOMPARE(QtTranslations::install(swissGerman), QtTranslations::catalogues());

        // Without the translations package: nothing installed, Qt stays English, a note says why.
        QTemporaryDir empty;
        // Each expected message must really arrive, otherwise QtTest fails the test. The pattern
        // is fixed at its start only, because the temporary folder's path that follows differs
        // from run to run.
        for (const QString &catalogue : QtTranslations::catalogues())
            QTest::ignoreMessage(QtInfoMsg,
                QRegularExpression(
                    QStringLiteral("^Keine Übersetzung von Qt gefunden: %1 für de_CH in ").arg(catalogue)));
        QCOMPARE(QtTranslations::install(swissGerman, empty.path()), QStringList());
    }
};

QTEST_MAIN(DesktopWordsTest)
#include "DesktopWordsTest.moc"
