#include "Core/Records/SyncStatus.h"

#include <QtTest>

Q_DECLARE_METATYPE(SyncStatus)

class SyncStatusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("detailLine");
        QTest::newRow("upToDate") << SyncStatus::upToDate(Instant(10)) << QStringLiteral("Aktuell") << false;
        QTest::newRow("upToDate, no date") << SyncStatus::upToDate() << QStringLiteral("Aktuell") << false;
        QTest::newRow("unavailable") << SyncStatus::unavailable() << QStringLiteral("In dieser Version nicht verfügbar")
                                     << true;
        QTest::newRow("disabled") << SyncStatus::disabled() << QStringLiteral("Ausgeschaltet") << true;
        QTest::newRow("checking") << SyncStatus::checking() << QStringLiteral("Wird geprüft …") << false;
        QTest::newRow("noAccount") << SyncStatus::noAccount() << QStringLiteral("Nicht bei iCloud angemeldet") << true;
        QTest::newRow("restricted") << SyncStatus::restricted() << QStringLiteral("Durch Einschränkungen gesperrt")
                                    << true;
        QTest::newRow("temporarilyUnavailable")
            << SyncStatus::temporarilyUnavailable() << QStringLiteral("iCloud vorübergehend nicht verfügbar") << true;
        QTest::newRow("syncing") << SyncStatus::syncing() << QStringLiteral("Wird abgeglichen …") << false;
        // A failed sync shows its problem's title.
        QTest::newRow("failed, other") << SyncStatus::failed(SyncProblem::other(QStringLiteral("Zeitüberschreitung")))
                                       << QStringLiteral("Abgleich fehlgeschlagen") << true;
        QTest::newRow("failed, network") << SyncStatus::failed(SyncProblem::network())
                                         << QStringLiteral("Keine Verbindung zu iCloud") << true;
        QTest::newRow("failed, quotaExceeded")
            << SyncStatus::failed(SyncProblem::quotaExceeded()) << QStringLiteral("iCloud-Speicher ist voll") << true;
        QTest::newRow("failed, rateLimited")
            << SyncStatus::failed(SyncProblem::rateLimited()) << QStringLiteral("iCloud ist ausgelastet") << true;
        QTest::newRow("failed, accountChanged")
            << SyncStatus::failed(SyncProblem::accountChanged()) << QStringLiteral("iCloud-Konto prüfen") << true;
    }

    void titles()
    {
        QFETCH(SyncStatus, status);
        QFETCH(QString, title);
        QFETCH(bool, detailLine);
        QCOMPARE(status.title(), title);
        QCOMPARE(status.hasDetailLine(), detailLine);
    }

    void details_data()
    {
        QTest::addColumn<SyncStatus>("status");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("detail");
        const QString staysHere
            = QStringLiteral("Wiedergabestand, Favoriten und Einstellungen bleiben auf diesem Gerät.");
        const QString untilBack = QStringLiteral(
            "Bis iCloud wieder verfügbar ist, wird alles auf diesem Gerät gespeichert und danach abgeglichen.");
        QTest::newRow("upToDate") << SyncStatus::upToDate(Instant(10)) << false << QString();
        QTest::newRow("checking") << SyncStatus::checking() << false << QString();
        QTest::newRow("syncing") << SyncStatus::syncing() << false << QString();
        QTest::newRow("unavailable") << SyncStatus::unavailable() << true << staysHere;
        QTest::newRow("disabled") << SyncStatus::disabled() << true << staysHere;
        QTest::newRow("noAccount") << SyncStatus::noAccount() << true
                                   << QStringLiteral(
                                          "Melde dich in den Systemeinstellungen bei iCloud an, um auf deinen Geräten "
                                          "weiterzuschauen. Bis dahin bleibt alles auf diesem Gerät.");
        QTest::newRow("restricted") << SyncStatus::restricted() << true << untilBack;
        QTest::newRow("temporarilyUnavailable") << SyncStatus::temporarilyUnavailable() << true << untilBack;
        QTest::newRow("failed, network") << SyncStatus::failed(SyncProblem::network()) << true
                                         << QStringLiteral("Änderungen werden gespeichert und "
                                                           "abgeglichen, sobald wieder eine Verbindung "
                                                           "besteht.");
        QTest::newRow("failed, quotaExceeded")
            << SyncStatus::failed(SyncProblem::quotaExceeded()) << true
            << QStringLiteral("Gib iCloud-Speicher frei, damit neue Änderungen abgeglichen werden. Auf "
                              "diesem Gerät bleibt alles gespeichert.");
        QTest::newRow("failed, rateLimited") << SyncStatus::failed(SyncProblem::rateLimited()) << true
                                             << QStringLiteral("Der Abgleich wird später automatisch "
                                                               "wiederholt.");
        QTest::newRow("failed, accountChanged")
            << SyncStatus::failed(SyncProblem::accountChanged()) << true
            << QStringLiteral("Das iCloud-Konto wurde geändert oder ist abgemeldet. Daten verschiedener "
                              "Konten werden nicht vermischt.");
        // The message of another failure is shown as it came, even an empty one.
        QTest::newRow("failed, other") << SyncStatus::failed(SyncProblem::other(QStringLiteral("Zeitüberschreitung")))
                                       << true << QStringLiteral("Zeitüberschreitung");
        QTest::newRow("failed, other without text")
            << SyncStatus::failed(SyncProblem::other(QString())) << true << QString();
    }

    void details()
    {
        QFETCH(SyncStatus, status);
        QFETCH(bool, present);
        QFETCH(QString, detail);
        QCOMPARE(status.detail().has_value(), present);
        QCOMPARE(status.detail().value_or(QString()), detail);
    }

    void equality()
    {
        QCOMPARE(SyncStatus::upToDate(), SyncStatus::upToDate());
        QCOMPARE(SyncStatus::upToDate(Instant(1.5)), SyncStatus::upToDate(Instant(1.5)));
        QVERIFY(SyncStatus::upToDate(Instant(1.5)) != SyncStatus::upToDate(Instant(1.5000001)));
        QVERIFY(SyncStatus::upToDate() != SyncStatus::upToDate(Instant(0)));
        QCOMPARE(SyncStatus::failed(SyncProblem::other(QStringLiteral("a"))),
            SyncStatus::failed(SyncProblem::other(QStringLiteral("a"))));
        QVERIFY(SyncStatus::failed(SyncProblem::other(QStringLiteral("a")))
            != SyncStatus::failed(SyncProblem::other(QStringLiteral("b"))));
        QVERIFY(SyncStatus::failed(SyncProblem::network()) != SyncStatus::failed(SyncProblem::rateLimited()));
        QVERIFY(SyncStatus::disabled() != SyncStatus::unavailable());
        QCOMPARE(
            SyncStatus::failed(SyncProblem::network()).problem(), std::optional<SyncProblem>(SyncProblem::network()));
        QVERIFY(!SyncStatus::syncing().problem());
        QCOMPARE(
            SyncProblem::other(QStringLiteral("Zeitüberschreitung")).message(), QStringLiteral("Zeitüberschreitung"));
    }
};

QTEST_GUILESS_MAIN(SyncStatusTest)
#include "SyncStatusTest.moc"
