/*
 * Checks the texts and flags that SyncSettingsState derives from a monitor's status, and its
 * switch for syncing. The rows hand over one status each, another test lets a refresh change the
 * status, and the last follows the stored preference. A FakeSyncMonitor supplies the statuses, and
 * initTestCase fixes the settings folder and the locale before anything is read.
 */
#include "UI/Settings/SyncSettingsState.h"

#include "Data/Sync/SyncPreference.h"
#include "tests/support/FakeSyncMonitor.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Lets the status travel in a QVariant, which test data columns are built on.
Q_DECLARE_METATYPE(SyncStatus)

// What the iCloud section shows for each state of the monitor, and the switch for the next
// launch, over user defaults in a folder of their own.
class SyncSettingsStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_defaults.isValid());
        // Has to come before the first QSettings object, as existing ones keep their path.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_defaults.path());
        // The expected date text, such as "1. Jan., 13:30", depends on this locale and not on that
        // of the machine.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Switzerland));
    }

    void rows_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<bool>("privacyNote");
        QTest::addColumn<QString>("lastSync");
        // Shared by the two rows in which nothing is synced.
        const QString stays = QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät.");
        QTest::newRow("unavailable") << SyncStatus::unavailable() << QStringLiteral("In dieser Version nicht verfügbar")
                                     << stays << false << false << QString();
        // Differs from the row above in offering the switch, as syncing can be turned on again
        // here.
        QTest::newRow("disabled") << SyncStatus::disabled() << QStringLiteral("Ausgeschaltet") << stays << true << false
                                  << QString();
        QTest::newRow("up to date, no date")
            << SyncStatus::upToDate() << QStringLiteral("Aktuell") << QString() << true << true << QString();
        // 2025-01-01 12:30 UTC is 13:30 in Zurich.
        QTest::newRow("up to date") << SyncStatus::upToDate(Instant(1'735'734'600)) << QStringLiteral("Aktuell")
                                    << QString() << true << true << QStringLiteral("1. Jan., 13:30");
        // The text of the problem is passed on as the detail, under a general title.
        QTest::newRow("failed with a message")
            << SyncStatus::failed(SyncProblem::other(QStringLiteral("Zeitüberschreitung beim Abgleich")))
            << QStringLiteral("Abgleich fehlgeschlagen") << QStringLiteral("Zeitüberschreitung beim Abgleich") << true
            << true << QString();
        QTest::newRow("syncing") << SyncStatus::syncing() << QStringLiteral("Wird abgeglichen …") << QString() << true
                                 << true << QString();
    }

    void rows()
    {
        QFETCH(SyncStatus, status);
        // Declared before the state, which is given a pointer to it, and so destroyed after it.
        FakeSyncMonitor monitor(status);
        SyncSettingsState state;
        // Fixed, so that the hour shown does not depend on where the test runs.
        state.setZone(QTimeZone("Europe/Zurich"));
        state.setMonitor(&monitor);
        QTEST(state.statusTitle(), "title");
        QTEST(state.statusDetail(), "detail");
        QTEST(state.showsSwitch(), "switchShown");
        QTEST(state.showsPrivacyNote(), "privacyNote");
        QTEST(state.lastSyncText(), "lastSync");
    }

    void followsTheMonitor()
    {
        FakeSyncMonitor monitor(SyncStatus::checking());
        // Takes the place of "checking" once a refresh has been asked for.
        monitor.statusAfterRefresh = SyncStatus::failed(SyncProblem::network());
        SyncSettingsState state;
        state.setMonitor(&monitor);
        // Attached after the monitor is set, so only changes from the refresh are counted.
        QSignalSpy changes(&state, &SyncSettingsState::statusChanged);
        state.refresh();
        // Waits for both: the monitor was asked once, and the state has announced the new status.
        QVERIFY(QTest::qWaitFor([&] { return monitor.refreshes == 1 && !changes.isEmpty(); }));
        QCOMPARE(state.statusTitle(), QStringLiteral("Keine Verbindung zu iCloud"));
        QCOMPARE(state.statusDetail(),
            QStringLiteral("Änderungen werden gespeichert und abgeglichen, sobald wieder eine Verbindung besteht."));
    }

    void switchCountsFromTheNextLaunch()
    {
        // Nothing stored: on, as at this launch.
        QVERIFY(SyncPreference::isEnabled());
        SyncSettingsState state;
        QVERIFY(state.syncEnabled());
        QVERIFY(!state.showsRestartNote());

        // Counts real changes only; setting the same value again below must not add one.
        QSignalSpy changes(&state, &SyncSettingsState::syncEnabledChanged);
        state.setSyncEnabled(false);
        QCOMPARE(changes.size(), 1);
        // With an argument the stored value is judged, and without one the value this launch runs
        // with. The two now differ, and that is what the restart note tells.
        QVERIFY(!SyncPreference::isEnabled(QSettings().value(SyncPreference::key())));
        QVERIFY(state.showsRestartNote());
        // The launch's value stays.
        QVERIFY(SyncPreference::isEnabled());

        state.setSyncEnabled(false);
        QCOMPARE(changes.size(), 1);
        state.setSyncEnabled(true);
        // Stored value and launch agree again, so there is nothing to restart for.
        QVERIFY(!state.showsRestartNote());
        QVERIFY(SyncPreference::isEnabled(QSettings().value(SyncPreference::key())));
    }

private:
    // Kept as a member, so the folder lasts for all tests and is removed with the test object.
    QTemporaryDir m_defaults;
};

// No window is opened, so the core application is enough.
QTEST_GUILESS_MAIN(SyncSettingsStateTest)
#include "SyncSettingsStateTest.moc"
