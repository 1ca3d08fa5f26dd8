/*
 * Drives the settings pages with key presses and clicks and checks what reaches the settings
 * model, the store, the session and the signals of the page. A test usually calls loadPage(),
 * which starts a session through startSession(), wraps the named page in a small QML stack and
 * waits until an item has focus; the other helpers then look items up by object name. A changed
 * setting is in SettingsModel at once, but in the store only after a quiet period that ManualClock
 * ends on demand. init() builds the clock, stores and model anew for each run, and cleanup() takes
 * the scene down before the objects it points to.
 */
#include "Core/Records/AppSettings.h"
#include "Core/Runtime/Text.h"
#include "UI/App/AppModel.h"
#include "UI/App/ProfileSession.h"
#include "UI/Settings/SettingsChoices.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shell/AppShell.h"
#include "tests/support/FakeSyncMonitor.h"
#include "tests/support/ManualClock.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/UserDataStores.h"
#include "tests/support/screens/ScreenScene.h"
#include "tests/support/shell/ShellFixture.h"

#include <QQmlListReference>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <functional>
#include <memory>

// The settings pages over the real settings model and store in a temporary folder, with the
// session and application model of the program's root object over fakes. Each page stands on a
// stack, as the settings screen pushes it.

namespace {

// Wraps a pointer to a derived class as a plain QObject pointer, so the settings, session and
// model objects all go into the initial properties of a scene as the same variant type.
QVariant object(QObject *value)
{
    return QVariant::fromValue(value);
}

// One field of the stored record, named as the page's rows change it.
QVariant field(const AppSettings &settings, const QString &name)
{
    // Raw values stand in for the enum-like types, so a data row can give its expected value as a
    // plain string or number. A row that changes a further setting needs an entry here under the
    // name used in its "field" column.
    const QHash<QString, std::function<QVariant(const AppSettings &)>> fields {
        { QStringLiteral("showsChannelNames"), [](const AppSettings &s) { return QVariant(s.showsChannelNames); } },
        { QStringLiteral("tileSize"), [](const AppSettings &s) { return QVariant(s.tileSize.rawValue()); } },
        { QStringLiteral("aspect"), [](const AppSettings &s) { return QVariant(s.aspect.rawValue()); } },
        { QStringLiteral("bufferSeconds"), [](const AppSettings &s) { return QVariant(s.bufferSeconds); } },
        { QStringLiteral("resumeLastChannelOnLaunch"),
            [](const AppSettings &s) { return QVariant(s.resumeLastChannelOnLaunch); } },
        { QStringLiteral("autoPlayNextEpisode"), [](const AppSettings &s) { return QVariant(s.autoPlayNextEpisode); } },
        { QStringLiteral("epgOffsetMinutes"), [](const AppSettings &s) { return QVariant(s.epgOffsetMinutes); } },
        { QStringLiteral("timeZoneID"),
            [](const AppSettings &s) { return s.timeZoneID ? QVariant(*s.timeZoneID) : QVariant(); } },
        { QStringLiteral("autoRefresh"), [](const AppSettings &s) { return QVariant(s.autoRefresh); } },
    };
    // An unknown name yields an empty std::function, and calling that throws
    // std::bad_function_call instead of returning an empty variant. An empty variant therefore
    // means just one thing here: no time zone is stored.
    return fields.value(name)(settings);
}

// The key sequence of one data row, in a type of its own so that it can be a column of the test
// table.
struct Keys
{
    QList<Qt::Key> keys;
};

} // namespace

// QTest::addColumn() and QFETCH need a registered metatype. The macro has to stand at global
// scope, which is why it comes after the unnamed namespace has closed.
Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(SyncStatus)

class SettingsPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the first test. The path has to be set before any QSettings object is
    // made, because setPath() doesn't affect existing ones. The locale is fixed because the tests
    // compare formatted text such as "2.5 s".
    void initTestCase()
    {
        QVERIFY(m_defaults.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_defaults.path());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the settings another one left in the store.
    void init()
    {
        // The stores, the settings model and later the shell fixture share this one clock, so a
        // single advance() moves time for all of them.
        m_clock = std::make_shared<ManualClock>();
        m_stores = std::make_unique<UserDataStores>(m_clock);
        // The last argument is the quiet period in seconds. The tests step to 0.39 and then to
        // 0.4, so a change here has to be carried over to them.
        m_settings = std::make_unique<SettingsModel>(m_stores->settings, m_clock, 0.4);
        // Loading is finished before a test changes anything, so a late load can't overwrite a
        // value that the test has set.
        awaitTask(m_settings->load());
    }

    // The order matters: the QML items hold plain pointers to the session, the application model
    // and the settings model, so the scene goes first.
    void cleanup()
    {
        m_scene.reset();
        // Items released with deleteLater() wait for an event loop. Delivering their deletion here
        // destroys them while the session and the models still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.reset();
        m_settings.reset();
        m_stores.reset();
    }

    // "downs" counts the presses of Down from the first row of the page to the row under test.
    // "before" is the value in a fresh store and "after" the one expected once the keys have been
    // pressed.
    void eachRowReachesTheStoreByKeyboard_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("downs");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<QVariant>("after");
        const Keys toggle { { Qt::Key_Space } };
        // Return opens the picker on the checked choice, Down moves to the one below and the
        // second Return takes it. For the buffer this leads from 4 to 8 seconds.
        const Keys nextChoice { { Qt::Key_Return, Qt::Key_Down, Qt::Key_Return } };
        QTest::newRow("channel names") << "AppearancePage"
                                       << "channelNamesRow" << 0 << toggle << "showsChannelNames" << QVariant(true)
                                       << QVariant(false);
        QTest::newRow("tile size") << "AppearancePage"
                                   << "tileSizeRow" << 1 << nextChoice << "tileSize" << QVariant("regular")
                                   << QVariant("large");
        QTest::newRow("aspect") << "PlaybackPage"
                                << "aspectRow" << 0 << nextChoice << "aspect" << QVariant("fit") << QVariant("fill");
        QTest::newRow("buffer") << "PlaybackPage"
                                << "bufferRow" << 1 << nextChoice << "bufferSeconds" << QVariant(4.0) << QVariant(8.0);
        QTest::newRow("start") << "PlaybackPage"
                               << "startRow" << 2 << nextChoice << "resumeLastChannelOnLaunch" << QVariant(false)
                               << QVariant(true);
        QTest::newRow("next episode") << "PlaybackPage"
                                      << "autoPlayRow" << 3 << toggle << "autoPlayNextEpisode" << QVariant(true)
                                      << QVariant(false);
        QTest::newRow("guide offset") << "GuidePage"
                                      << "offsetRow" << 0 << nextChoice << "epgOffsetMinutes" << QVariant(0)
                                      << QVariant(30);
        // The empty variant is the device's own zone, the first entry of the list. One step down
        // is Europe/Zurich, the first named zone.
        QTest::newRow("time zone") << "GuidePage"
                                   << "timeZoneRow" << 1 << nextChoice << "timeZoneID" << QVariant()
                                   << QVariant("Europe/Zurich");
        QTest::newRow("refresh") << "DataPage"
                                 << "autoRefreshRow" << 0 << toggle << "autoRefresh" << QVariant(true)
                                 << QVariant(false);
    }

    // Follows one change all the way: keyboard to row, row to model, and model to store once the
    // quiet period is over.
    void eachRowReachesTheStoreByKeyboard()
    {
        QFETCH(QString, page);
        QFETCH(QString, row);
        QFETCH(int, downs);
        QFETCH(Keys, keys);
        QFETCH(QString, field);
        QFETCH(QVariant, before);
        QFETCH(QVariant, after);
        QVERIFY(loadPage(page, 1));

        // loadPage() leaves the focus on the first row, so zero presses are right for the rows at
        // the top of a page.
        for (int i = 0; i < downs; ++i)
            m_scene->press(Qt::Key_Down);
        QCOMPARE(m_scene->focusName(), row);
        // Only sequences of several keys open a picker, so the wait follows the first key of those
        // alone. Without it, Down could arrive before a choice has the focus and move between the
        // rows of the page instead.
        for (qsizetype i = 0; i < keys.keys.size(); ++i) {
            m_scene->press(keys.keys.at(i));
            // A picker opens on its checked row.
            if (i == 0 && keys.keys.size() > 1)
                QVERIFY(
                    ScreenScene::waitFor([&] { return m_scene->focusName().startsWith(QStringLiteral("choice")); }));
        }
        // The local variable from the "field" column hides the function of the same name, hence
        // the leading colons. The model already has the new value here, with the clock not yet
        // moved.
        QCOMPARE(::field(m_settings->settings(), field), after);

        // Nothing is written before the quiet period ends.
        m_clock->advance(0.39);
        // Reading through the store rather than the model shows what is really saved: 0.39 of 0.4
        // seconds have passed, so the old value must still be there.
        QCOMPARE(::field(awaitTask(m_stores->settings->loadSettings()), field), before);
        // This completes the 0.4 seconds. The save then runs as a task of its own, so the store
        // may be read only after the model reports that nothing is pending.
        m_clock->advance(0.01);
        QVERIFY(ScreenScene::waitFor([&] { return !m_settings->hasPendingSave(); }));
        QCOMPARE(::field(awaitTask(m_stores->settings->loadSettings()), field), after);
        // The keyboard is back on the row.
        QVERIFY(ScreenScene::waitFor([&] { return m_scene->focusName() == row; }));
    }

    // A stored value that no choice offers must still be shown and selected. Each picker inserts
    // it in its list, and the index of the row points to the inserted entry.
    void valuesOutsideTheListsShowAsRowsOfTheirOwn()
    {
        m_settings->setBufferSeconds(2.5);
        m_settings->setEpgOffsetMinutes(45);
        m_settings->setTimeZoneID(QStringLiteral("America/Argentina/Buenos_Aires"));
        QVERIFY(loadPage(QStringLiteral("PlaybackPage"), 1));
        // 2.5 lies between 1.5 and 4, so it becomes the second entry. It is written with the
        // decimal point of the Swiss locale, while the title of the named choice has a comma.
        QCOMPARE(options(QStringLiteral("bufferRow")).mid(0, 3),
            (QStringList { QStringLiteral("Klein (1,5 s)"), QStringLiteral("2.5 s"), QStringLiteral("Normal (4 s)") }));
        QCOMPARE(m_scene->find(QStringLiteral("bufferRow"))->property("value").toString(), QStringLiteral("2.5 s"));

        // The second page replaces the scene but keeps the session and the settings model, so the
        // values set above still apply.
        QVERIFY(loadPage(QStringLiteral("GuidePage"), 1));
        const QStringList offsets = options(QStringLiteral("offsetRow"));
        // The regular list has 49 entries, from -12 to +12 hours in steps of 30 minutes. The 45
        // minutes add one more.
        QCOMPARE(offsets.size(), 50);
        // Entry 25 is 25 x 30 - 720 = 30 minutes. The 45 minutes follow as entry 26 and push the
        // full hour to 27.
        QCOMPARE(offsets.mid(25, 3),
            (QStringList {
                QStringLiteral("+0 Std. 30 Min."), QStringLiteral("+0 Std. 45 Min."), QStringLiteral("+1 Std.") }));
        QCOMPARE(offsets.constFirst(), QStringLiteral("\u221212 Std."));
        QCOMPARE(m_scene->find(QStringLiteral("offsetRow"))->property("currentIndex").toInt(), 26);
        const QStringList zones = options(QStringLiteral("timeZoneRow"));
        // The foreign zone comes directly after the device's entry and ahead of the regular zones,
        // shown with a space in place of the underscore of its identifier.
        QCOMPARE(zones.mid(0, 3),
            (QStringList { SettingsChoices::deviceTimeZoneTitle(Text::fromUtf8(QTimeZone::systemTimeZoneId())),
                QStringLiteral("America/Argentina/Buenos Aires"), QStringLiteral("Europe/Zurich") }));
        QCOMPARE(m_scene->find(QStringLiteral("timeZoneRow"))->property("currentIndex").toInt(), 1);
    }

    // Choosing the device's entry must clear the stored zone, not save the identifier that the
    // device has at the moment.
    void theDeviceZoneStoresNone()
    {
        m_settings->setTimeZoneID(QStringLiteral("Asia/Tokyo"));
        // Tokyo is saved first, so that the empty value found at the end can only come from the
        // choice made below and not from a fresh store.
        m_clock->advance(0.4);
        QVERIFY(ScreenScene::waitFor([&] { return !m_settings->hasPendingSave(); }));
        QVERIFY(loadPage(QStringLiteral("GuidePage"), 1));
        m_scene->press(Qt::Key_Down);
        m_scene->press(Qt::Key_Return);
        // Tokyo is the tenth zone, after the device's row.
        QVERIFY(ScreenScene::waitFor([&] { return m_scene->focusName() == QStringLiteral("choice10"); }));
        for (int i = 0; i < 10; ++i)
            m_scene->press(Qt::Key_Up);
        QCOMPARE(m_scene->focusName(), QStringLiteral("choice0"));
        m_scene->press(Qt::Key_Return);
        m_clock->advance(0.4);
        QVERIFY(ScreenScene::waitFor([&] { return !m_settings->hasPendingSave(); }));
        QCOMPARE(awaitTask(m_stores->settings->loadSettings()).timeZoneID, std::nullopt);
        QCOMPARE(m_scene->find(QStringLiteral("timeZoneRow"))->property("currentIndex").toInt(), 0);
    }

    // An entry's index is (minutes + 720) / 30. For the 600 minutes set here that is 1320 / 30 =
    // 44.
    void theLongOffsetListOpensOnItsRowAndTakesTheMouse()
    {
        m_settings->setEpgOffsetMinutes(600);
        QVERIFY(loadPage(QStringLiteral("GuidePage"), 1));
        m_scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return m_scene->focusName() == QStringLiteral("choice44"); }));
        QVERIFY(inView(QStringLiteral("choice44"), QStringLiteral("offsetPickerList")));
        // The first entry must be out of view; otherwise the list would be short enough to show
        // everything, and opening at the right place would prove nothing.
        QVERIFY(!inView(QStringLiteral("choice0"), QStringLiteral("offsetPickerList")));
        // Down past the last shown row scrolls it into view.
        for (int i = 0; i < 4; ++i)
            m_scene->press(Qt::Key_Down);
        QCOMPARE(m_scene->focusName(), QStringLiteral("choice48"));
        QVERIFY(inView(QStringLiteral("choice48"), QStringLiteral("offsetPickerList")));

        // Entry 46 stands for 46 x 30 - 720 = 660 minutes. A click both takes the value and closes
        // the picker.
        m_scene->click(m_scene->find(QStringLiteral("choice46")));
        QCOMPARE(m_settings->epgOffsetMinutes(), 660);
        QVERIFY(ScreenScene::waitFor([&] { return !shown(QStringLiteral("offsetPicker")); }));
    }

    // With a single source the page hides its removal row, and the context menu is the way to ask
    // for removal.
    void oneSource()
    {
        QVERIFY(loadPage(QStringLiteral("SourcesPage"), 1));
        // The signal is declared in the QML text of loadPage() and has no C++ member to point to,
        // so the spy has to take its signature as a string.
        QSignalSpy removals(m_scene->root(), SIGNAL(removal(QString, QString)));
        QCOMPARE(m_scene->focusName(), QStringLiteral("sourceRow0"));
        QVERIFY(!m_scene->find(QStringLiteral("removeActiveSourceRow"))->isVisible());
        QVERIFY(m_scene->find(QStringLiteral("addSourceRow"))->isVisible());

        // The menu key, then Shift+F10 and a right click, offer "Entfernen" for the active source too.
        m_scene->press(Qt::Key_Menu);
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("sourceMenu0")); }));
        m_scene->press(Qt::Key_Down);
        m_scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return removals.size() == 1; }));
        QCOMPARE(removals.at(0), (QVariantList { session()->profileID(), QStringLiteral("Zuhause") }));

        // The menu must be closed before the next way of opening it is tried. Otherwise the wait
        // for it to show could be met by the one still closing.
        QVERIFY(ScreenScene::waitFor([&] { return !shown(QStringLiteral("sourceMenu0")); }));
        m_scene->press(Qt::Key_F10, Qt::ShiftModifier);
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("sourceMenu0")); }));
        m_scene->press(Qt::Key_Escape);
        QVERIFY(ScreenScene::waitFor([&] { return !shown(QStringLiteral("sourceMenu0")); }));
        m_scene->click(m_scene->find(QStringLiteral("sourceRow0")), Qt::RightButton);
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("sourceMenu0")); }));
        m_scene->press(Qt::Key_Escape);

        // Adding a source asks for the sign-in; nothing is removed.
        m_scene->find(QStringLiteral("addSourceRow"))->forceActiveFocus();
        m_scene->press(Qt::Key_Return);
        QCOMPARE(m_fixture->appModel->phaseCase(), AppPhase::Case::needsLogin);
        QCOMPARE(removals.size(), 1);
    }

    void twoSources()
    {
        // The second profile is the active one: the mark follows the session, not the first row.
        QVERIFY(loadPage(QStringLiteral("SourcesPage"), 2, 1));
        QSignalSpy removals(m_scene->root(), SIGNAL(removal(QString, QString)));
        const QList<Profile> profiles = m_fixture->appModel->profiles();
        QCOMPARE(session()->profileID(), m_fixture->appModel->liveProfileID());
        QCOMPARE(session()->profileName(), QStringLiteral("Unterwegs"));
        QCOMPARE(label(QStringLiteral("sourceRow0")), QStringLiteral("Zuhause"));
        QCOMPARE(label(QStringLiteral("sourceRow1")), QStringLiteral("Unterwegs"));
        QVERIFY(!markShown(QStringLiteral("sourceRow0")));
        QVERIFY(markShown(QStringLiteral("sourceRow1")));
        QVERIFY(m_scene->find(QStringLiteral("removeActiveSourceRow"))->isVisible());

        // Choosing the active source again keeps its session.
        ProfileSession *before = session();
        const int made = m_fixture->sessionsMade;
        m_scene->press(Qt::Key_Down);
        QCOMPARE(m_scene->focusName(), QStringLiteral("sourceRow1"));
        m_scene->press(Qt::Key_Return);
        // Handles events that are already queued, so a session change triggered by the key press
        // would have its chance to show before the comparison.
        QCoreApplication::processEvents();
        QCOMPARE(m_fixture->sessionsMade, made);
        QCOMPARE(m_fixture->shell->session(), before);

        m_scene->press(Qt::Key_Down);
        m_scene->press(Qt::Key_Down);
        QCOMPARE(m_scene->focusName(), QStringLiteral("removeActiveSourceRow"));
        m_scene->press(Qt::Key_Space);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(removals.at(0), (QVariantList { session()->profileID(), QStringLiteral("Unterwegs") }));
        // The page only asks for the removal. Nothing in this test answers the signal, so both
        // profiles are still there.
        QCOMPARE(m_fixture->appModel->profiles().size(), 2);
    }

    // The page reports the request and is told through isClearing when the work runs. The test
    // plays the owner here and sets that state itself.
    void theDataPageWaitsWhileClearing()
    {
        QVERIFY(loadPage(QStringLiteral("DataPage"), 1));
        QSignalSpy requests(m_scene->root(), SIGNAL(clearRequest()));
        QQuickItem *button = m_scene->find(QStringLiteral("clearCacheRow"));
        QCOMPARE(button->property("label").toString(), QStringLiteral("Cache leeren"));
        QVERIFY(!m_scene->find(QStringLiteral("clearCacheSpinner"))->isVisible());
        m_scene->press(Qt::Key_Down);
        m_scene->press(Qt::Key_Return);
        QCOMPARE(requests.size(), 1);

        // Set on the stack and handed to the page by its isClearing binding. The request alone
        // changes nothing, since nobody else sets this property.
        m_scene->root()->setProperty("clearing", true);
        QVERIFY(!button->isEnabled());
        QVERIFY(m_scene->find(QStringLiteral("clearCacheSpinner"))->isVisible());
        // The row keeps saying what runs.
        QCOMPARE(button->property("label").toString(), QStringLiteral("Cache leeren"));
        // Neither the key nor the click may get through while the row is disabled, so the count
        // stays at one.
        m_scene->press(Qt::Key_Return);
        m_scene->click(button);
        QCOMPARE(requests.size(), 1);

        m_scene->root()->setProperty("clearing", false);
        QVERIFY(button->isEnabled());
        m_scene->click(button);
        QCOMPARE(requests.size(), 2);
    }

    // The switch is hidden only where sync is unavailable, and the privacy note shows only while
    // sync is on, even after a failure. The row for the last sync needs a date, which is why "up
    // to date" comes in two forms.
    void theSyncSectionFollowsItsMonitor_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<bool>("privacyNote");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("lastSync");
        const QString stays = QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät.");
        QTest::newRow("unavailable") << SyncStatus::unavailable() << QStringLiteral("In dieser Version nicht verfügbar")
                                     << false << false << stays << false;
        QTest::newRow("disabled") << SyncStatus::disabled() << QStringLiteral("Ausgeschaltet") << true << false << stays
                                  << false;
        QTest::newRow("up to date without a date")
            << SyncStatus::upToDate() << QStringLiteral("Aktuell") << true << true << QString() << false;
        QTest::newRow("up to date") << SyncStatus::upToDate(Instant(1'735'734'600)) << QStringLiteral("Aktuell") << true
                                    << true << QString() << true;
        QTest::newRow("failed with a message")
            << SyncStatus::failed(SyncProblem::other(QStringLiteral("Der Server antwortet nicht.")))
            << QStringLiteral("Abgleich fehlgeschlagen") << true << true
            << QStringLiteral("Der Server antwortet nicht.") << false;
    }

    void theSyncSectionFollowsItsMonitor()
    {
        QFETCH(SyncStatus, status);
        QVERIFY(loadPage(QStringLiteral("SyncPage"), 1));
        // The fixture's session carries a fake monitor, whose status the test can set. The check
        // stops the test here if the session has another kind.
        auto *monitor = qobject_cast<FakeSyncMonitor *>(session()->syncMonitor());
        QVERIFY(monitor);
        // Shown: the monitor is asked again.
        QVERIFY(monitor->refreshes >= 1);
        // The status changes after the page has been loaded, so the section has to follow the
        // monitor's notifications and can't pass by reading the status once.
        monitor->setStatus(status);

        // QTEST compares with the column of that name in the current data row, so these columns
        // need no QFETCH.
        QTEST(m_scene->find(QStringLiteral("syncStatusRow"))->property("value").toString(), "title");
        QTEST(m_scene->find(QStringLiteral("syncSwitchRow"))->isVisible(), "switchShown");
        QTEST(m_scene->find(QStringLiteral("privacyNote"))->isVisible(), "privacyNote");
        QTEST(m_scene->find(QStringLiteral("statusDetail"))->property("text").toString(), "detail");
        QQuickItem *detail = m_scene->find(QStringLiteral("statusDetail"));
        // The line hides itself when it has nothing to say, as for "up to date", where the
        // expected text is empty.
        QCOMPARE(detail->isVisible(), !detail->property("text").toString().isEmpty());
        QTEST(m_scene->find(QStringLiteral("lastSyncRow"))->isVisible(), "lastSync");
        QVERIFY(!m_scene->find(QStringLiteral("restartNote"))->isVisible());
    }

    // The note depends on the switch differing from its state at the start: one press shows it and
    // a second press takes it away again.
    void theSyncSwitchNotesTheRestart()
    {
        QVERIFY(loadPage(QStringLiteral("SyncPage"), 1));
        QCOMPARE(m_scene->focusName(), QStringLiteral("syncSwitchRow"));
        QQuickItem *note = m_scene->find(QStringLiteral("restartNote"));
        QVERIFY(!note->isVisible());
        m_scene->press(Qt::Key_Space);
        QVERIFY(note->isVisible());
        QCOMPARE(
            note->property("text").toString(), QStringLiteral("Die Änderung wirkt nach dem nächsten Start der App."));
        // A default QSettings object reads the same user scope that the switch writes to,
        // redirected to the temporary folder in initTestCase(). Comparing text works whether the
        // value comes back as a bool or as a string.
        QCOMPARE(
            QSettings().value(QStringLiteral("ch.zuvo.ondivo.iCloudSyncEnabled")).toString(), QStringLiteral("false"));
        m_scene->press(Qt::Key_Space);
        QVERIFY(!note->isVisible());
    }

    // Loads the section alone, without its page, so nothing answers its request. That makes it
    // possible to look at the busy state for as long as needed.
    void clearingTheHistoryWaitsForItsOwner()
    {
        QVERIFY(startSession(1));
        m_scene = std::make_unique<ScreenScene>();
        QQuickItem *section = m_scene->loadQml("import QtQuick\n"
                                               "import Ondivo.Settings\n"
                                               "SyncSettingsSection {\n"
                                               "    anchors.fill: parent\n"
                                               "}\n",
            { { QStringLiteral("sync"), object(session()->syncMonitor()) } });
        // A QML error leaves no item, and the message then carries the errors of the scene.
        QVERIFY2(section, qPrintable(m_scene->errors()));
        QSignalSpy requests(section, SIGNAL(clearHistoryRequested()));
        QQuickItem *button = m_scene->find(QStringLiteral("clearHistoryRow"));
        button->forceActiveFocus();

        m_scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("clearHistoryDialog")); }));
        // Focus starts on "Abbrechen": cancelling clears nothing.
        m_scene->press(Qt::Key_Return);
        QVERIFY(ScreenScene::waitFor([&] { return !shown(QStringLiteral("clearHistoryDialog")); }));
        QCOMPARE(section->property("confirmsClearing").toBool(), false);
        QCOMPARE(requests.size(), 0);

        m_scene->click(button);
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("clearHistoryDialog")); }));
        m_scene->click(m_scene->find(QStringLiteral("action0")));
        QCOMPARE(requests.size(), 1);
        // Busy until the owner says the run has ended, however long it takes.
        QTest::qWait(50);
        QVERIFY(section->property("isClearing").toBool());
        QVERIFY(!button->isEnabled());
        QVERIFY(m_scene->find(QStringLiteral("clearHistorySpinner"))->isVisible());
        // This button gives up its label while the spinner shows, unlike the cache row of the data
        // page, which keeps its text.
        QCOMPARE(button->property("label").toString(), QString());
        m_scene->click(button);
        QCOMPARE(requests.size(), 1);

        // The owner's answer is a function of the QML section, so it has to be called by name.
        QMetaObject::invokeMethod(section, "historyCleared");
        QVERIFY(!section->property("isClearing").toBool());
        QVERIFY(button->isEnabled());
        QCOMPARE(button->property("label").toString(), QStringLiteral("Wiedergabeverlauf löschen"));
    }

    // The counterpart with the whole page: here the session does the clearing, and its end must
    // reach the section without help from the test.
    void theSyncPageClearsTheSessionsHistory()
    {
        QVERIFY(loadPage(QStringLiteral("SyncPage"), 1));
        // Both spies exist before the click, so a run that ends quickly can't slip past them.
        QSignalSpy cleared(session(), &ProfileSession::watchHistoryCleared);
        QObject *section = m_scene->findObject(QStringLiteral("syncSection"));
        QSignalSpy busy(section, SIGNAL(isClearingChanged()));
        m_scene->click(m_scene->find(QStringLiteral("clearHistoryRow")));
        QVERIFY(ScreenScene::waitFor([&] { return shown(QStringLiteral("clearHistoryDialog")); }));
        m_scene->click(m_scene->find(QStringLiteral("action0")));
        // isClearing changes twice, to true and back to false. Waiting for both changes shows that
        // the section was busy in between, which its final value alone couldn't tell.
        QVERIFY(ScreenScene::waitFor([&] { return cleared.size() == 1 && busy.size() == 2; }));
        QVERIFY(!section->property("isClearing").toBool());
    }

    // "model" names a property that the session and the pushed view both have; the view must hold
    // the session's own object.
    void theListLinksPushTheirPages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("model");
        QTest::newRow("lists") << "ListsPage"
                               << "listEditorLink" << 0 << "Meine Listen"
                               << "organization";
        QTest::newRow("favourites") << "ListsPage"
                                    << "organizationLink" << 1 << "Favoriten & Ordner"
                                    << "organization";
        QTest::newRow("channel numbers") << "ListsPage"
                                         << "channelNumbersLink" << 2 << "Kanalnummern"
                                         << "live";
        QTest::newRow("parental control") << "ParentalPage"
                                          << "parentalLink" << 0 << "Kindersicherung"
                                          << "parental";
    }

    void theListLinksPushTheirPages()
    {
        QFETCH(QString, page);
        QFETCH(QString, link);
        QFETCH(int, downs);
        QFETCH(QString, title);
        QFETCH(QString, model);
        QVERIFY(loadPage(page, 1));
        for (int i = 0; i < downs; ++i)
            m_scene->press(Qt::Key_Down);
        QCOMPARE(m_scene->focusName(), link);
        m_scene->press(Qt::Key_Return);
        // The page itself is the first level of the stack and the view pushed by the link is the
        // second.
        QCOMPARE(m_scene->root()->property("depth").toInt(), 2);
        auto *pushed = m_scene->root()->property("currentItem").value<QQuickItem *>();
        QVERIFY(pushed);
        QCOMPARE(pushed->property("title").toString(), title);
        QCOMPARE(pushed->property(qPrintable(model)).value<QObject *>(),
            session()->property(qPrintable(model)).value<QObject *>());
        // The settings' bar shows the title; the pushed view leaves out its own.
        QCOMPARE(pushed->property("showsHeader"), QVariant(false));
        // The list editor serves several pages, so its link also has to choose the right one and
        // leave out the means to close it.
        if (link == QStringLiteral("listEditorLink")) {
            QCOMPARE(pushed->property("shownPage").toString(), QStringLiteral("categories"));
            QCOMPARE(pushed->property("closable").toBool(), false);
        }
    }

    // The text is read again from the same section after the PIN is set, so it has to change in
    // place without the page being loaded anew.
    void theParentalFooterFollowsThePIN()
    {
        QVERIFY(loadPage(QStringLiteral("ParentalPage"), 1));
        QObject *section = m_scene->findObject(QStringLiteral("parentalSection"));
        ParentalControl *parental = session()->parental();
        QVERIFY(ScreenScene::waitFor([&] { return !parental->hasPIN(); }));
        QCOMPARE(
            section->property("footer").toString(), QStringLiteral("Mit einer PIN lassen sich Kategorien sperren."));
        QVERIFY(parental->setPIN(QStringLiteral("4711")));
        QVERIFY(ScreenScene::waitFor([&] { return parental->hasPIN(); }));
        QCOMPARE(section->property("footer").toString(), QStringLiteral("Kindersicherung ist aktiv."));
    }

private:
    // The program's root object over `profiles` stored profiles, the one at `active` shown; made
    // once per test.
    bool startSession(int profiles, int active = 0)
    {
        // Later calls in the same test keep the first session and ignore their arguments.
        // cleanup() drops the fixture, so the next test can ask for other profiles.
        if (m_fixture)
            return true;
        QList<Profile> stored { ShellFixture::profileNamed(QStringLiteral("Zuhause")) };
        if (profiles > 1)
            stored.append(ShellFixture::profileNamed(QStringLiteral("Unterwegs")));
        m_fixture = std::make_unique<ShellFixture>(stored, m_clock);
        // The active profile is chosen before start(), which reads it to decide whose session to
        // open.
        m_fixture->activeProfile->setActiveProfileID(stored.at(active).id);
        awaitTask(m_fixture->appModel->start());
        return ScreenScene::waitFor([&] { return m_fixture->shell->session() != nullptr; });
    }

    // The page on a stack over `profiles` stored profiles, the one at `active` shown.
    bool loadPage(const QString &page, int profiles, int active = 0)
    {
        // The old page is destroyed completely before the new one is built, so no lookup or
        // binding can meet items of both.
        m_scene.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!startSession(profiles, active))
            return false;
        m_scene = std::make_unique<ScreenScene>();
        // Each page gets the same bindings and handlers, so a page type tested here has to declare
        // all of them; QML refuses to create an object with an unknown property. The handlers pass
        // the page's signals on to the stack, where a test can spy on them through root().
        const QByteArray qml = "import QtQuick\n"
                               "import QtQuick.Templates as T\n"
                               "import Ondivo.Settings\n"
                               "import Ondivo.App\n"
                               "T.StackView {\n"
                               "    id: stack\n"
                               "    required property SettingsModel settings\n"
                               "    required property ProfileSession session\n"
                               "    required property AppModel appModel\n"
                               "    property bool clearing: false\n"
                               "    signal removal(string profileID, string profileName)\n"
                               "    signal clearRequest\n"
                               "    focus: true\n"
                               "    initialItem: "
            + page.toUtf8()
            + " {\n"
              "        settings: stack.settings\n"
              "        session: stack.session\n"
              "        appModel: stack.appModel\n"
              "        isClearing: stack.clearing\n"
              "        focus: true\n"
              "        onRemoveProfileRequested: (profileID, profileName) => stack.removal(profileID, profileName)\n"
              "        onClearCacheRequested: stack.clearRequest()\n"
              "    }\n"
              "}\n";
        // Required properties must have their values at creation, so they are passed along with
        // the source and not set afterwards.
        QQuickItem *root = m_scene->loadQml(qml,
            { { QStringLiteral("settings"), object(m_settings.get()) },
                { QStringLiteral("session"), object(m_fixture->shell->session()) },
                { QStringLiteral("appModel"), object(m_fixture->appModel.get()) } });
        if (!root) {
            qWarning("%s", qPrintable(m_scene->errors()));
            return false;
        }
        // The stack and the page both ask for focus, so forcing it on the root leads down into the
        // page. Key presses mean nothing until some item has it, hence the wait.
        root->forceActiveFocus();
        return ScreenScene::waitFor([&] { return !m_scene->focusName().isEmpty(); });
    }

    // Needs a started session fixture. The shell owns the session, so callers ask again rather
    // than keep the pointer across a change of profile.
    ProfileSession *session() const { return m_fixture->shell->session(); }

    // Items and popups alike.
    bool shown(const QString &name) const
    {
        // A name that isn't found counts as hidden, so a wait for closing ends whether the popup
        // is only hidden or already destroyed.
        const QObject *found = m_scene->findObject(name);
        return found && found->property("visible").toBool();
    }

    QStringList options(const QString &row) const { return m_scene->find(row)->property("options").toStringList(); }

    QString label(const QString &row) const { return m_scene->find(row)->property("label").toString(); }

    bool markShown(const QString &row) const
    {
        // Every source row has a mark of the same name, so the search starts from the given row
        // and not from the scene.
        const auto *mark = m_scene->find(row)->findChild<QQuickItem *>(QStringLiteral("activeMark"));
        return mark && mark->isVisible();
    }

    // Whether the item lies wholly inside the visible part of the list.
    bool inView(const QString &item, const QString &list) const
    {
        QQuickItem *shown = m_scene->find(item);
        QQuickItem *view = m_scene->find(list);
        // A list view creates items only near its visible part. An entry without an item is
        // therefore out of view, not an error.
        if (!shown || !view)
            return false;
        // The corners are mapped to the list's own coordinates, where the visible part runs from 0
        // to its height. Half a pixel is allowed for rounding: a top at -0.3 still counts as
        // inside, one at -10 doesn't.
        const QRectF area = shown->mapRectToItem(view, QRectF(0, 0, shown->width(), shown->height()));
        return area.top() >= -0.5 && area.bottom() <= view->height() + 0.5;
    }

    // Lives as long as the test object, so preferences written by one test stay in the folder for
    // the next. The stores, by contrast, are new each time.
    QTemporaryDir m_defaults;
    // Members are destroyed in reverse order, so the scene goes first and the clock outlives its
    // users, in line with cleanup().
    std::shared_ptr<ManualClock> m_clock;
    std::unique_ptr<UserDataStores> m_stores;
    std::unique_ptr<SettingsModel> m_settings;
    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<ScreenScene> m_scene;
};

// Supplies main() with the application object that the scenes need. The include below it brings in
// the moc output, which a Q_OBJECT class defined in a source file needs after its definition.
QTEST_MAIN(SettingsPagesTest)
#include "SettingsPagesTest.moc"
