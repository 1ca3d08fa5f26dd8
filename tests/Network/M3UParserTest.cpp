#include "Network/M3UAttributes.h"

#include <QtTest>

using Attributes = QHash<QString, QString>;

class M3UParserTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenizer_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipsLeadingField");
        QTest::addColumn<Attributes>("attributes");
        QTest::addColumn<bool>("hasTitle");
        QTest::addColumn<QString>("title");

        QTest::newRow("comma inside quotes")
            << "-1 tvg-id=\"a.b\" Group-Title=\"News, Sport\" tvg-chno=7,My Channel" << true
            << Attributes { { "tvg-id", "a.b" }, { "group-title", "News, Sport" }, { "tvg-chno", "7" } } << true
            << "My Channel";
        QTest::newRow("duration only") << "-1" << true << Attributes() << false << "";
        QTest::newRow("empty title") << "-1," << true << Attributes() << true << "";
        QTest::newRow("title trimmed of blanks")
            << QStringLiteral("-1 ,\t\u00A0 Title A \u3000") << true << Attributes() << true << "Title A";
        QTest::newRow("title keeps later commas") << "-1,A, B" << true << Attributes() << true << "A, B";
        QTest::newRow("unterminated quote swallows the rest")
            << "-1 tvg-name=\"Foo, Bar,Baz" << true << Attributes { { "tvg-name", "Foo, Bar,Baz" } } << false << "";
        QTest::newRow("attribute right after a closing quote")
            << "-1 a=\"x\"b=\"y\",T" << true << Attributes { { "a", "x" }, { "b", "y" } } << true << "T";
        QTest::newRow("word without value ignored")
            << "-1 radio tvg-id=1,T" << true << Attributes { { "tvg-id", "1" } } << true << "T";
        QTest::newRow("word ended by a comma starts the title")
            << "-1 word,Title" << true << Attributes() << true << "Title";
        QTest::newRow("unquoted value ended by a comma")
            << "-1 a=1,Title" << true << Attributes { { "a", "1" } } << true << "Title";
        QTest::newRow("last of a repeated key wins")
            << "-1 a=\"1\" A=\"2\"" << true << Attributes { { "a", "2" } } << false << "";
        QTest::newRow("unfinished key dropped")
            << "-1 tvg-id=\"x\" dangling" << true << Attributes { { "tvg-id", "x" } } << false << "";
        QTest::newRow("empty value at the end") << "-1 a=" << true << Attributes { { "a", "" } } << false << "";
        QTest::newRow("backslash is no escape")
            << "-1 a=\"x\\\"y\",T" << true << Attributes { { "a", "x\\" } } << true << "T";
        QTest::newRow("tab is an ordinary character") << "-1\ta=1,T" << true << Attributes() << true << "T";
        QTest::newRow("quoted spaces kept")
            << "-1 tvg-name=\"  Spaced  \"" << true << Attributes { { "tvg-name", "  Spaced  " } } << false << "";
        QTest::newRow("quote inside a key is ordinary")
            << "-1 \"a\"=1" << true << Attributes { { "\"a\"", "1" } } << false << "";
        QTest::newRow("header form has no leading field")
            << " url-tvg=\"a,b\" x-tvg-url=c" << false << Attributes { { "url-tvg", "a,b" }, { "x-tvg-url", "c" } }
            << false << "";
        QTest::newRow("header form, comma first") << ",Name" << false << Attributes() << true << "Name";
    }

    void tokenizer()
    {
        QFETCH(QString, text);
        QFETCH(bool, skipsLeadingField);
        QFETCH(Attributes, attributes);
        QFETCH(bool, hasTitle);
        QFETCH(QString, title);
        const M3UAttributes parsed = parseM3UAttributes(text, skipsLeadingField);
        QCOMPARE(parsed.attributes, attributes);
        QCOMPARE(parsed.title.has_value(), hasTitle);
        if (hasTitle)
            QCOMPARE(*parsed.title, title);
    }
};

QTEST_GUILESS_MAIN(M3UParserTest)
#include "M3UParserTest.moc"
