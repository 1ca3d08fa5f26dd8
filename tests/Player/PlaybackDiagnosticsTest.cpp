#include "Player/Controller/PlaybackDiagnostics.h"

#include "tests/support/ManualClock.h"

#include <QtTest>

class PlaybackDiagnosticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineHasTimeEventAndDetail()
    {
        // 2024-03-01T12:00:00.75Z: the fraction is dropped.
        const auto clock = std::make_shared<ManualClock>(Instant(1'709'294'400.75));
        PlaybackDiagnostics diagnostics(clock);
        diagnostics.log(QStringLiteral("select"));
        clock->advance(61);
        diagnostics.log(QStringLiteral("retry"), QStringLiteral("attempt=1 wait=6s"));
        QCOMPARE(diagnostics.entries(),
            QStringList({ QStringLiteral("2024-03-01T12:00:00Z select"),
                QStringLiteral("2024-03-01T12:01:01Z retry attempt=1 wait=6s") }));
    }

    void keepsTheNewestTwoHundred()
    {
        PlaybackDiagnostics diagnostics(std::make_shared<ManualClock>());
        for (int i = 1; i <= 200; ++i)
            diagnostics.log(QStringLiteral("line"), QString::number(i));
        QCOMPARE(diagnostics.entries().size(), 200);
        QVERIFY(diagnostics.entries().first().endsWith(QLatin1String(" line 1")));

        diagnostics.log(QStringLiteral("line"), QStringLiteral("201"));
        QCOMPARE(diagnostics.entries().size(), 200);
        QVERIFY(diagnostics.entries().first().endsWith(QLatin1String(" line 2")));
        QVERIFY(diagnostics.entries().last().endsWith(QLatin1String(" line 201")));
    }
};

QTEST_GUILESS_MAIN(PlaybackDiagnosticsTest)
#include "PlaybackDiagnosticsTest.moc"
