#include "tests/TV/ProgramHome.h"

#include <QElapsedTimer>
#include <QtTest>

// Two starts of the program on one home: the second hands its link to the first and ends.
class LinkHandoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartHandsItsLinkToTheRunningProgram()
    {
        ProgramHome home;
        QProcess first;
        home.start(first);
        QVERIFY(first.waitForStarted());
        QByteArray log;
        QVERIFY2(ProgramHome::waitForLine(first, log, "Erstes Bild nach"), log.constData());

        const QString link = QStringLiteral("zuvotv://play?item=movie%3A42");
        QProcess second;
        home.start(second, { link });
        QVERIFY(second.waitForFinished(30000));
        const QByteArray secondLog = second.readAll();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        // The output holds what made a start fail, a sanitizer's report included.
        QVERIFY2(second.exitCode() == 0, secondLog.constData());
        QVERIFY2(!secondLog.contains("Erstes Bild"), "the second start drew a window");
        QVERIFY2(ProgramHome::waitForLine(first, log, "Link übernommen: " + link.toUtf8()), log.constData());

        // A link of another scheme is handed over too, but not opened.
        QProcess third;
        home.start(third, { QStringLiteral("https://example.org/play?item=1") });
        QVERIFY(third.waitForFinished(30000));
        QVERIFY2(third.exitCode() == 0, third.readAll().constData());
        QVERIFY2(ProgramHome::waitForLine(first, log, "Link nicht geöffnet: https://example.org/play?item=1"),
            log.constData());

        first.terminate();
        QVERIFY(first.waitForFinished(30000));
        log += first.readAll();
        QVERIFY2(first.exitCode() == 0, log.constData());
        QCOMPARE(ProgramHome::warnings(log), QStringList());
    }
};

QTEST_MAIN(LinkHandoverTest)
#include "LinkHandoverTest.moc"
