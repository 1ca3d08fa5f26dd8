#include "tests/TV/ProgramHome.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The program as a user starts it, on a fresh home folder: its window draws a first frame, and
// nothing on the way there complains about the views.
class WindowStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstFrameComesWithoutAViewWarning()
    {
        ProgramHome home;
        QProcess program;
        home.start(program);
        QVERIFY(program.waitForStarted());

        QByteArray log;
        QTRY_VERIFY_WITH_TIMEOUT(
            (log += program.readAll(), log.contains("Erstes Bild nach") || program.state() == QProcess::NotRunning),
            30000);
        program.kill();
        program.waitForFinished();
        log += program.readAll();
        QVERIFY2(log.contains("Erstes Bild nach"), log.constData());

        static const QRegularExpression viewWarning(
            QStringLiteral("qml|binding loop|TypeError|ReferenceError"), QRegularExpression::CaseInsensitiveOption);
        QStringList warnings;
        for (const QString &line : QString::fromUtf8(log).split(u'\n')) {
            if (viewWarning.match(line).hasMatch())
                warnings.append(line);
        }
        QCOMPARE(warnings, QStringList());
    }
};

QTEST_MAIN(WindowStartTest)
#include "WindowStartTest.moc"
