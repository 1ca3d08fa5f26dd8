#include "Core/Rules/TextSearch.h"

#include <QtTest>

class TextSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("capitals") << QStringLiteral("SRF ZWEI") << QStringLiteral("zwei") << true;
        QTest::newRow("umlaut in the text") << QStringLiteral("Radio Zürich") << QStringLiteral("zurich") << true;
        QTest::newRow("umlaut in the query") << QStringLiteral("ZURICH") << QStringLiteral("zürich") << true;
        QTest::newRow("decomposed umlaut") << QStringLiteral("Zu\u0308rich") << QStringLiteral("zürich") << true;
        QTest::newRow("accents") << QStringLiteral("Télé Genève") << QStringLiteral("tele geneve") << true;
        QTest::newRow("ligature") << QStringLiteral("Oﬃce") << QStringLiteral("office") << true;
        QTest::newRow("middle of a word") << QStringLiteral("Tagesschau") << QStringLiteral("gessch") << true;
        QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("STRASSE") << false;
        QTest::newRow("other letters") << QStringLiteral("Bern") << QStringLiteral("Basel") << false;
        QTest::newRow("outside the basic plane")
            << QStringLiteral("Kanal \U0001D400") << QStringLiteral("kanal a") << true;
        QTest::newRow("empty query") << QStringLiteral("Bern") << QString() << true;
    }

    void contains()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(bool, found);
        QCOMPARE(TextSearch::contains(text, query), found);
    }

    void foldedIsStable()
    {
        const QString once = TextSearch::folded(QStringLiteral("Crème BRÛLÉE"));
        QCOMPARE(once, QStringLiteral("creme brulee"));
        QCOMPARE(TextSearch::folded(once), once);
    }

    // Plain ASCII folds on a road of its own; every ASCII character comes out of it as it does out
    // of the general road, which a letter with an accent behind it takes.
    void asciiFoldsAsTheGeneralRoad()
    {
        QString ascii;
        for (char16_t unit = 0; unit < 0x80; ++unit)
            ascii.append(QChar(unit));
        const QString general = TextSearch::folded(ascii + QStringLiteral("É"));
        QCOMPARE(TextSearch::folded(ascii) + QStringLiteral("e"), general);
        QCOMPARE(TextSearch::folded(QStringLiteral("SRF zwei HD")), QStringLiteral("srf zwei hd"));
        QCOMPARE(TextSearch::folded(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "TextSearchTest.moc"
