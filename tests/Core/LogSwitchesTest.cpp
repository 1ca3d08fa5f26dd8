/*
 * Checks that a comma-separated list of log switches turns into the rule text QLoggingCategory
 * understands, and that Qt acts on that text. One test compares exact rule strings from a table;
 * the other installs rules for a whole area and watches a category below it change state.
 */
#include "Core/Runtime/LogSwitches.h"

#include <QtTest>

class LogSwitchesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchesBecomeRules_data()
    {
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QString>("rules");
        QTest::newRow("area alone is debug") << QStringLiteral("playback.vlc")
                                             << QStringLiteral("ch.zuvo.ondivo.playback.vlc*.debug=true\n"
                                                               "ch.zuvo.ondivo.playback.vlc*.info=true");
        QTest::newRow("info, two areas") << QStringLiteral("network=info, live=debug")
                                         << QStringLiteral("ch.zuvo.ondivo.network*.debug=false\n"
                                                           "ch.zuvo.ondivo.network*.info=true\n"
                                                           "ch.zuvo.ondivo.live*.debug=true\n"
                                                           "ch.zuvo.ondivo.live*.info=true");
        QTest::newRow("all, warnings only") << QStringLiteral("all=warning")
                                            << QStringLiteral("ch.zuvo.ondivo.*.debug=false\n"
                                                              "ch.zuvo.ondivo.*.info=false");
        // An entry without an area name adds no rule, even when a level follows the equals sign.
        QTest::newRow("empty entries") << QStringLiteral(",,=debug,") << QString();
    }

    void switchesBecomeRules()
    {
        QFETCH(QString, switches);
        QFETCH(QString, rules);
        QCOMPARE(LogSwitches::rulesFor(switches), rules);
    }

    void rulesSwitchTheEngineDetailOn()
    {
        // The category starts at warning level, so info stays off until a rule enables it. The
        // playback rule reaches playback.vlc through its trailing wildcard.
        QLoggingCategory category("ch.zuvo.ondivo.playback.vlc", QtWarningMsg);
        QVERIFY(!category.isInfoEnabled());
        QLoggingCategory::setFilterRules(LogSwitches::rulesFor(QStringLiteral("playback=debug")));
        QVERIFY(category.isInfoEnabled());
        QVERIFY(category.isDebugEnabled());
        // Filter rules apply to the whole process, so clearing them returns the category to its
        // warning default.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!category.isInfoEnabled());
    }
};

QTEST_GUILESS_MAIN(LogSwitchesTest)
#include "LogSwitchesTest.moc"
