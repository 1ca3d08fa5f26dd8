/*
 * Checks the text matching of TextSearch: which spellings count as the same, and that folding
 * gives the same result whichever way a text is processed. The table behind contains() runs pairs
 * of text and query through the search, while the other two tests look at folded() directly.
 * Expected values are partly literals and partly the results of folded() on a longer text, so the
 * special cases are measured against the general one.
 */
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
        // Here the umlaut is a plain u followed by the combining mark U+0308, and it must equal
        // the single letter in the query.
        QTest::newRow("decomposed umlaut") << QStringLiteral("Zu\u0308rich") << QStringLiteral("zürich") << true;
        QTest::newRow("accents") << QStringLiteral("Télé Genève") << QStringLiteral("tele geneve") << true;
        // The text holds the single character U+FB03, which has to come apart into "ffi" to match.
        QTest::newRow("ligature") << QStringLiteral("Oﬃce") << QStringLiteral("office") << true;
        QTest::newRow("middle of a word") << QStringLiteral("Tagesschau") << QStringLiteral("gessch") << true;
        // The sharp s is not widened to "ss", so this pair stays apart.
        QTest::newRow("sharp s") << QStringLiteral("Straße") << QStringLiteral("STRASSE") << false;
        QTest::newRow("other letters") << QStringLiteral("Bern") << QStringLiteral("Basel") << false;
        // U+1D400 is a bold capital A stored as a surrogate pair, so folding must work on whole
        // code points to reach "a".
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
        // Folding twice must change nothing more, so text that is already folded can be folded
        // again without harm.
        QCOMPARE(TextSearch::folded(once), once);
    }

    // Plain ASCII and Latin-1 fold on roads of their own; every character of theirs comes out as
    // it does out of the general road, which a letter from beyond Latin-1 behind it makes the
    // text take ("Ā" folds to "a").
    void asciiAndLatin1FoldAsTheGeneralRoad()
    {
        QString ascii;
        for (char16_t unit = 0; unit < 0x80; ++unit)
            ascii.append(QChar(unit));
        // Starts from the ASCII text, so this one covers all 256 characters from U+0000 to U+00FF,
        // with the NUL included.
        QString latin1 = ascii;
        for (char16_t unit = 0x80; unit < 0x100; ++unit)
            latin1.append(QChar(unit));
        QCOMPARE(TextSearch::folded(ascii) + QStringLiteral("a"), TextSearch::folded(ascii + QStringLiteral("Ā")));
        QCOMPARE(TextSearch::folded(latin1) + QStringLiteral("a"), TextSearch::folded(latin1 + QStringLiteral("Ā")));
        // The added letter folds to one "a", which chopped(1) takes off again before the
        // comparison.
        QCOMPARE(TextSearch::folded(QStringLiteral("Grüezi ZÜRICH, Straße ½")),
            TextSearch::folded(QStringLiteral("Grüezi ZÜRICH, Straße ½Ā")).chopped(1));
        QCOMPARE(TextSearch::folded(QStringLiteral("SRF zwei HD")), QStringLiteral("srf zwei hd"));
        QCOMPARE(TextSearch::folded(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TextSearchTest)
#include "TextSearchTest.moc"
