#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// The program as a user starts it, on a fresh home folder: its window draws a first frame, and
// nothing on the way there complains about the views.
class WindowStartTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theFirstFrameComesWithoutAViewWarning()
    {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QStringLiteral(ONDIVO_PROGRAM), {});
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
