/*
 * Compares the picker lists and German labels from SettingsChoices, and the start folder of the
 * backup dialogs, with results written out by hand. Most functions come in pairs: the one ending
 * in _data lists named rows of inputs and expected results, and Qt Test runs its partner once for
 * each row. The lists that depend on a current value share one rule: if the fixed entries lack
 * that value it is added, so a picker can always show what is set.
 */
#include "UI/Settings/SettingsChoices.h"

#include "UI/Settings/BackupFiles.h"

#include <QtTest>

// The value lists of the settings pages' pickers and how their rows read.
class SettingsChoicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void buffers_data()
    {
        // QFETCH finds a column by the name of its variable, so these names must match those in
        // buffers(), and each row has to give its values in this order.
        QTest::addColumn<double>("current");
        QTest::addColumn<QList<double>>("choices");
        QTest::addColumn<QStringList>("labels");
        // Presets have a name and a decimal comma. Any other value is shown as a bare number with
        // a point.
        const QStringList presets { QStringLiteral("Klein (1,5 s)"), QStringLiteral("Normal (4 s)"),
            QStringLiteral("Gross (8 s)"), QStringLiteral("Sehr gross (15 s)") };
        QTest::newRow("a preset") << 4.0 << QList<double> { 1.5, 4, 8, 15 } << presets;
        // 2.5 is no preset, so it goes in between 1.5 and 4 and makes five choices out of four.
        QTest::newRow("between presets") << 2.5 << QList<double> { 1.5, 2.5, 4, 8, 15 }
                                         << QStringList { presets[0], QStringLiteral("2.5 s"), presets[1], presets[2],
                                                presets[3] };
        QTest::newRow("whole seconds keep a point")
            << 6.0 << QList<double> { 1.5, 4, 6, 8, 15 }
            << QStringList { presets[0], presets[1], QStringLiteral("6.0 s"), presets[2], presets[3] };
        QTest::newRow("above every preset")
            << 30.25 << QList<double> { 1.5, 4, 8, 15, 30.25 } << (presets + QStringList { QStringLiteral("30.25 s") });
        QTest::newRow("below every preset")
            << 0.1 << QList<double> { 0.1, 1.5, 4, 8, 15 } << (QStringList { QStringLiteral("0.1 s") } + presets);
        // Close to a preset is not the preset.
        QTest::newRow("nearly a preset") << 4.0000001 << QList<double> { 1.5, 4, 4.0000001, 8, 15 }
                                         << QStringList { presets[0], presets[1], QStringLiteral("4.0000001 s"),
                                                presets[2], presets[3] };
    }

    void buffers()
    {
        QFETCH(double, current);
        QFETCH(QList<double>, choices);
        QFETCH(QStringList, labels);
        QCOMPARE(SettingsChoices::bufferChoices(current), choices);
        // The labels are made from the expected choices, which the comparison above has just shown
        // to equal the real ones.
        QStringList shown;
        for (const double seconds : choices)
            shown.append(SettingsChoices::bufferLabel(seconds));
        QCOMPARE(shown, labels);
    }

    void offsetLabels_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("label");
        QTest::newRow("none") << 0 << QStringLiteral("Kein Versatz");
        QTest::newRow("one hour") << 60 << QStringLiteral("+1 Std.");
        QTest::newRow("an hour and a half") << 90 << QStringLiteral("+1 Std. 30 Min.");
        // The hours are written even when there are none.
        QTest::newRow("under an hour") << 45 << QStringLiteral("+0 Std. 45 Min.");
        // The sign belongs to the whole offset: -30 minutes split into 0 hours and 30 minutes, and
        // a 0 could not carry the minus itself. The label uses the minus sign U+2212, not a
        // hyphen.
        QTest::newRow("half an hour back") << -30 << QStringLiteral("\u22120 Std. 30 Min.");
        QTest::newRow("the earliest") << -720 << QStringLiteral("\u221212 Std.");
        QTest::newRow("the latest") << 720 << QStringLiteral("+12 Std.");
        // 1441 = 24 × 60 + 1. A value outside the picker's range is still labelled in full and not
        // cut down to 12 hours.
        QTest::newRow("beyond the range") << -1441 << QStringLiteral("\u221224 Std. 1 Min.");
    }

    void offsetLabels()
    {
        QFETCH(int, minutes);
        QFETCH(QString, label);
        QCOMPARE(SettingsChoices::offsetLabel(minutes), label);
    }

    void offsetChoices_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        // From -720 to 720 in steps of 30 there are 1440 / 30 + 1 = 49 choices, and 0 stands at
        // 720 / 30 = 24.
        QTest::newRow("a step") << 0 << 49 << 24;
        QTest::newRow("the first step") << -720 << 49 << 0;
        // 30 has the index (30 + 720) / 30 = 25, so 45 follows at 26 and the list grows to 50.
        QTest::newRow("between 30 and 60") << 45 << 50 << 26;
        // A value below the range goes ahead of -720 and is not dropped.
        QTest::newRow("before the first step") << -750 << 50 << 0;
    }

    void offsetChoices()
    {
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, index);
        const QList<int> choices = SettingsChoices::offsetChoices(current);
        QCOMPARE(choices.size(), count);
        QCOMPARE(choices.indexOf(current), index);
        QVERIFY(std::is_sorted(choices.begin(), choices.end()));
        // Adding the current value must neither double a step nor push out the last one.
        QCOMPARE(choices.count(30), 1);
        QCOMPARE(choices.count(720), 1);
    }

    void timeZones_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("firstTitles");
        QTest::addColumn<int>("count");
        // With no zone chosen, the list is the 15 fixed zones and nothing else.
        QTest::newRow("device") << QString()
                                << QStringList { QStringLiteral("Europe/Zurich"), QStringLiteral("Europe/Berlin") }
                                << 15;
        QTest::newRow("a fixed zone") << QStringLiteral(
            "Asia/Tokyo") << QStringList { QStringLiteral("Europe/Zurich"), QStringLiteral("Europe/Berlin") }
                                      << 15;
        // A zone that is not in the list goes to the front, which makes 16. Titles show a space
        // where the id has an underscore.
        QTest::newRow("another zone") << QStringLiteral("America/Argentina/Buenos_Aires")
                                      << QStringList { QStringLiteral("America/Argentina/Buenos Aires"),
                                             QStringLiteral("Europe/Zurich") }
                                      << 16;
    }

    void timeZones()
    {
        QFETCH(QString, current);
        QFETCH(QStringList, firstTitles);
        QFETCH(int, count);
        const QStringList choices = SettingsChoices::timeZoneChoices(current);
        QCOMPARE(choices.size(), count);
        QStringList titles;
        for (const QString &zone : choices)
            titles.append(SettingsChoices::timeZoneTitle(zone));
        QCOMPARE(titles.mid(0, 2), firstTitles);
        // An added zone shifts the rest back by one, so the end is reckoned from the count: index
        // 11 of 15 or 12 of 16.
        QCOMPARE(titles.mid(count - 4),
            (QStringList { QStringLiteral("America/New York"), QStringLiteral("America/Chicago"),
                QStringLiteral("America/Los Angeles"), QStringLiteral("UTC") }));
    }

    // These are ids, so the underscores stay. The order is compared too, since it is the order in
    // which the picker offers them.
    void fixedZones()
    {
        QCOMPARE(SettingsChoices::fixedTimeZones(),
            (QStringList { QStringLiteral("Europe/Zurich"), QStringLiteral("Europe/Berlin"),
                QStringLiteral("Europe/London"), QStringLiteral("Europe/Lisbon"), QStringLiteral("Europe/Athens"),
                QStringLiteral("Europe/Istanbul"), QStringLiteral("Europe/Moscow"), QStringLiteral("Asia/Dubai"),
                QStringLiteral("Asia/Kolkata"), QStringLiteral("Asia/Tokyo"), QStringLiteral("Australia/Sydney"),
                QStringLiteral("America/New_York"), QStringLiteral("America/Chicago"),
                QStringLiteral("America/Los_Angeles"), QStringLiteral("UTC") }));
        QCOMPARE(SettingsChoices::deviceTimeZoneTitle(QStringLiteral("Europe/Zurich")),
            QStringLiteral("Gerät (Europe/Zurich)"));
    }

    void languageNames_data()
    {
        QTest::addColumn<QStringList>("localizations");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("name");
        const QLocale swiss(QLocale::German, QLocale::Switzerland);
        QTest::newRow("the program's language")
            << SettingsChoices::preferredLocalizations() << swiss << QStringLiteral("Deutsch");
        // With no localization at all, the name falls back to German.
        QTest::newRow("none") << QStringList() << swiss << QStringLiteral("Deutsch");
        QTest::newRow("in another locale")
            << QStringList { QStringLiteral("de") } << QLocale(QLocale::English) << QStringLiteral("German");
        // French writes the names of languages in lower case, so the first letter has to be
        // raised.
        QTest::newRow("capitalised") << QStringList { QStringLiteral("de") } << QLocale(QLocale::French)
                                     << QStringLiteral("Allemand");
        QTest::newRow("each word capitalised") << QStringList { QStringLiteral("de_CH") } << QLocale(QLocale::French)
                                               << QStringLiteral("Allemand (Suisse)");
        // A code that has no name comes back as it is, without a capital.
        QTest::newRow("a code without a name") << QStringList { QStringLiteral("qq") } << swiss << QStringLiteral("qq");
    }

    void languageNames()
    {
        QFETCH(QStringList, localizations);
        QFETCH(QLocale, locale);
        QFETCH(QString, name);
        QCOMPARE(SettingsChoices::languageName(localizations, locale), name);
    }

    // The backup's file dialogs open in the home folder, as the playlist chooser does, whether
    // or not the desktop made a documents folder there.
    void backupDialogsStartInTheHomeFolder()
    {
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        // On Linux the user-dirs.dirs file in this folder can say where the documents folder is.
        // Pointing it into the temporary home keeps the machine's own entry out of the result.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        const QUrl withoutDocuments = BackupFiles::folder();
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Documents")));
        const QUrl withDocuments = BackupFiles::folder();
        const QUrl proposal = BackupFiles::proposedFile();
        // The environment is put back before the first comparison, because a failing QCOMPARE
        // returns at once and would leave later tests with the temporary home.
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);

        QCOMPARE(withoutDocuments, QUrl::fromLocalFile(home.path()));
        QCOMPARE(withDocuments, QUrl::fromLocalFile(home.path()));
        QCOMPARE(proposal, QUrl::fromLocalFile(home.path() + QStringLiteral("/Ondivo+-Backup")));
    }
};

// A QCoreApplication is enough here, as nothing under test opens a window.
QTEST_GUILESS_MAIN(SettingsChoicesTest)
#include "SettingsChoicesTest.moc"
