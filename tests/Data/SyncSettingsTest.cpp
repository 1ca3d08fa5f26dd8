#include "Data/Sync/StaticSyncMonitor.h"
#include "Data/Sync/SyncPreference.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(SyncStatus)

class SyncSettingsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titlesAndDetails_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<QString>>("detail");
        const std::optional<QString> none;
        const std::optional<QString> local(
            QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät."));
        const std::optional<QString> later(QStringLiteral(
            "Bis iCloud wieder verfügbar ist, wird alles auf diesem Gerät gespeichert und danach abgeglichen."));
        QTest::newRow("up to date") << SyncStatus::upToDate() << QStringLiteral("Aktuell") << none;
        QTest::newRow("up to date with date")
            << SyncStatus::upToDate(Instant::fromMSecsSinceEpoch(1000)) << QStringLiteral("Aktuell") << none;
        QTest::newRow("network")
            << SyncStatus::failed(SyncProblem::network()) << QStringLiteral("Keine Verbindung zu iCloud")
            << std::optional<QString>(QStringLiteral(
                   "Änderungen werden gespeichert und abgeglichen, sobald wieder eine Verbindung besteht."));
        QTest::newRow("quota") << SyncStatus::failed(SyncProblem::quotaExceeded())
                               << QStringLiteral("iCloud-Speicher ist voll")
                               << std::optional<QString>(
                                      QStringLiteral("Gib iCloud-Speicher frei, damit neue Änderungen "
                                                     "abgeglichen werden. Auf diesem Gerät bleibt alles gespeichert."));
        QTest::newRow("rate limited") << SyncStatus::failed(SyncProblem::rateLimited())
                                      << QStringLiteral("iCloud ist ausgelastet")
                                      << std::optional<QString>(
                                             QStringLiteral("Der Abgleich wird später automatisch wiederholt."));
        QTest::newRow("account changed") << SyncStatus::failed(SyncProblem::accountChanged())
                                         << QStringLiteral("iCloud-Konto prüfen")
                                         << std::optional<QString>(
                                                QStringLiteral("Das iCloud-Konto wurde geändert oder ist abgemeldet. "
                                                               "Daten verschiedener Konten werden nicht vermischt."));
        QTest::newRow("other") << SyncStatus::failed(SyncProblem::other(QStringLiteral("Zone \"x\" fehlt.")))
                               << QStringLiteral("Abgleich fehlgeschlagen")
                               << std::optional<QString>(QStringLiteral("Zone \"x\" fehlt."));
        QTest::newRow("unavailable") << SyncStatus::unavailable() << QStringLiteral("In dieser Version nicht verfügbar")
                                     << local;
        QTest::newRow("disabled") << SyncStatus::disabled() << QStringLiteral("Ausgeschaltet") << local;
        QTest::newRow("checking") << SyncStatus::checking() << QStringLiteral("Wird geprüft …") << none;
        QTest::newRow("no account") << SyncStatus::noAccount() << QStringLiteral("Nicht bei iCloud angemeldet")
                                    << std::optional<QString>(QStringLiteral(
                                           "Melde dich in den Systemeinstellungen bei iCloud an, um auf deinen Geräten "
                                           "weiterzuschauen. Bis dahin bleibt alles auf diesem Gerät."));
        QTest::newRow("restricted") << SyncStatus::restricted() << QStringLiteral("Durch Einschränkungen gesperrt")
                                    << later;
        QTest::newRow("temporarily unavailable")
            << SyncStatus::temporarilyUnavailable() << QStringLiteral("iCloud vorübergehend nicht verfügbar") << later;
        QTest::newRow("syncing") << SyncStatus::syncing() << QStringLiteral("Wird abgeglichen …") << none;
    }

    void titlesAndDetails()
    {
        QFETCH(SyncStatus, status);
        QFETCH(QString, title);
        QFETCH(std::optional<QString>, detail);
        QCOMPARE(status.title(), title);
        QCOMPARE(status.detail(), detail);
        QCOMPARE(status.hasDetailLine(), detail.has_value());
    }

    void staticMonitorNeverChanges()
    {
        StaticSyncMonitor monitor(SyncStatus::disabled());
        QSignalSpy changed(&monitor, &SyncMonitoring::statusChanged);
        auto stream = monitor.changes();
        QVERIFY(!stream.nextBlocking());
        auto refresh = monitor.refresh();
        QCoro::waitFor(refresh);
        QCOMPARE(monitor.status(), SyncStatus::disabled());
        QCOMPARE(changed.count(), 0);
    }

    void storedSwitch_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("nothing") << QVariant() << true;
        QTest::newRow("on") << QVariant(true) << true;
        QTest::newRow("off") << QVariant(false) << false;
        QTest::newRow("off as settings text") << QVariant(QStringLiteral("false")) << false;
        QTest::newRow("number") << QVariant(0) << true;
        QTest::newRow("other text") << QVariant(QStringLiteral("nein")) << true;
    }

    void storedSwitch()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, enabled);
        QCOMPARE(SyncPreference::isEnabled(stored), enabled);
    }

    void switchIsReadOncePerProcess()
    {
        // The settings of the run stay in a folder of the test.
        QTemporaryDir folder;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
        QSettings().setValue(SyncPreference::key(), false);
        QVERIFY(!SyncPreference::isEnabled());
        QSettings().setValue(SyncPreference::key(), true);
        QVERIFY(SyncPreference::isEnabled(SyncPreference::storedValue()));
        QVERIFY(!SyncPreference::isEnabled());
    }
};

QTEST_GUILESS_MAIN(SyncSettingsTest)
#include "SyncSettingsTest.moc"
