/*
 * Pins down the text helpers of Text and the time stamps of Instant, mostly through tables of
 * input and expected result. The number and date readers are strict: they return an empty optional
 * for anything outside their format, so the tables hold refused inputs next to accepted ones.
 * Decoding, ordering, trimming and UUID text are checked against exact strings, because small
 * differences such as a dropped mark or another order would otherwise go unnoticed.
 */
#include "Core/Runtime/Text.h"

#include "Core/Runtime/Instant.h"

#include <QtTest>

#include <algorithm>
#include <cstring>
#include <limits>

class TextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strictInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("plain") << "42" << true << qint64(42);
        QTest::newRow("plus") << "+7" << true << qint64(7);
        QTest::newRow("minus") << "-7" << true << qint64(-7);
        QTest::newRow("leading zeros") << "007" << true << qint64(7);
        QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
        // The smallest value has no positive counterpart in 64 bits, so a reader that collects the
        // digits first and negates afterwards would overflow here.
        QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
        QTest::newRow("overflow") << "9223372036854775808" << false << qint64(0);
        QTest::newRow("underflow") << "-9223372036854775809" << false << qint64(0);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("sign only") << "-" << false << qint64(0);
        QTest::newRow("blank before") << " 1" << false << qint64(0);
        QTest::newRow("blank after") << "1 " << false << qint64(0);
        QTest::newRow("decimal point") << "1.0" << false << qint64(0);
        QTest::newRow("two signs") << "+-1" << false << qint64(0);
        // U+0661 and U+FF11 are digits to Unicode, and QChar::isDigit() says so too. Only the
        // ASCII digits may count.
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("\u0661") << false << qint64(0);
        QTest::newRow("fullwidth digit") << QString::fromUtf8("\uFF11") << false << qint64(0);
    }

    void strictInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const auto read = Text::strictInteger(text);
        QCOMPARE(read.has_value(), valid);
        // Refused rows carry a 0 that is not compared. Reading the optional there would be
        // undefined.
        if (valid)
            QCOMPARE(*read, value);
    }

    void strictDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        QTest::newRow("integer") << "3" << true << 3.0;
        QTest::newRow("fraction") << "-2.5" << true << -2.5;
        QTest::newRow("plus") << "+0.25" << true << 0.25;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("comma") << "2,5" << false << 0.0;
        QTest::newRow("blank") << " 2" << false << 0.0;
        // The C library's strtod() reads "inf" and "nan" as numbers, but here they must be
        // refused.
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        // The largest double is about 1.8e308, so this text is well formed but has no finite
        // value.
        QTest::newRow("overflow") << "1e999" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("double sign") << "--1" << false << 0.0;
    }

    void strictDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        const auto read = Text::strictDecimal(text);
        QCOMPARE(read.has_value(), valid);
        if (valid)
            QCOMPARE(*read, value);
    }

    void decodingKeepsALeadingMark_data()
    {
        QTest::addColumn<QByteArray>("utf8");
        QTest::addColumn<QString>("expected");
        // EF BB BF is U+FEFF in UTF-8, which QString::fromUtf8() drops at the start of a text. The
        // letters behind the escapes must not be hex digits, because a C++ \x escape takes in as
        // many as follow.
        QTest::newRow("mark first") << QByteArray("\xEF\xBB\xBFxyz") << QStringLiteral("\uFEFFxyz");
        QTest::newRow("mark alone") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("\uFEFF");
        QTest::newRow("two marks") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFz") << QStringLiteral("\uFEFF\uFEFFz");
        QTest::newRow("mark inside") << QByteArray("z\xEF\xBB\xBFy") << QStringLiteral("z\uFEFFy");
        // The byte FF cannot occur in UTF-8, so it becomes U+FFFD while the mark before it stays.
        QTest::newRow("mark then malformed") << QByteArray("\xEF\xBB\xBF\xFF") << QStringLiteral("\uFEFF\uFFFD");
        QTest::newRow("no mark") << QByteArray("Z\xC3\xBCri") << QStringLiteral("Z\u00FCri");
        QTest::newRow("empty") << QByteArray() << QString();
    }

    void decodingKeepsALeadingMark()
    {
        QFETCH(QByteArray, utf8);
        QFETCH(QString, expected);
        QCOMPARE(Text::fromUtf8(utf8), expected);
        // The overload with pointer and length must agree with the one taking a QByteArray.
        QCOMPARE(Text::fromUtf8(utf8.constData(), utf8.size()), expected);
    }

    void codePointOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << QStringLiteral("DEVICE") << QStringLiteral("DEVICE") << 0;
        QTest::newRow("both empty") << QString() << QString() << 0;
        QTest::newRow("prefix first") << QStringLiteral("A") << QStringLiteral("AB") << -1;
        QTest::newRow("ASCII") << QStringLiteral("b") << QStringLiteral("B") << 1;
        // UTF-16 units would put the first of each of these pairs before the second.
        QTest::newRow("beyond U+FFFF after U+FFFD") << QStringLiteral("\U0001F600") << QStringLiteral("\uFFFD") << 1;
        // U+10000 is stored as D800 DC00, and D800 is less than E000. Comparing units would give
        // -1 where the code points give 1.
        QTest::newRow("beyond U+FFFF after U+E000") << QStringLiteral("x\U00010000") << QStringLiteral("x\uE000") << 1;
        // Both share the high surrogate D83D, so the low ones, DE00 and DE01, decide.
        QTest::newRow("two beyond U+FFFF") << QStringLiteral("\U0001F600") << QStringLiteral("\U0001F601") << -1;
        QTest::newRow("below the surrogates") << QStringLiteral("\uD7FF") << QStringLiteral("\U00010000") << -1;
    }

    void codePointOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(Text::compareCodePoints(a, b), expected);
        // Swapping the arguments must flip the sign, and equal texts stay at 0.
        QCOMPARE(Text::compareCodePoints(b, a), -expected);
        // The order of the bytes of UTF-8, as the stores compare text.
        const int bytes = std::memcmp(
            a.toUtf8().constData(), b.toUtf8().constData(), size_t(std::min(a.toUtf8().size(), b.toUtf8().size()) + 1));
        // memcmp() promises only a sign, so it is reduced to -1, 0 or 1. The extra byte in its
        // length takes in the terminating NUL of the shorter text, which puts "A" before "AB".
        QCOMPARE(bytes < 0 ? -1 : (bytes > 0 ? 1 : 0), expected);
    }

    void trimming()
    {
        // The blanks around the text are a tab, a no-break space, an em space, plain spaces and an
        // ideographic space. The blank between the letters has to stay.
        const QString text = QStringLiteral("\t\u00A0\u2003 a b \u3000\t");
        QCOMPARE(Text::trimmedBlanks(text), QStringLiteral("a b"));
        // Blanks leave line breaks alone; the other helper removes them too.
        QCOMPARE(Text::trimmedBlanks(QStringLiteral("\n a \r\n")), QStringLiteral("\n a \r\n"));
        // U+2028, U+0085 and the vertical tab U+000B count as line breaks here, next to CR and LF.
        QCOMPARE(Text::trimmedWhitespaceAndNewlines(QStringLiteral("\r\n\u2028 a\u0085\u000B")), QStringLiteral("a"));
        QCOMPARE(Text::trimmedWhitespaceAndNewlines(QStringLiteral(" \n ")), QString());
    }

    void uuidText()
    {
        const QUuid uuid(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
        QCOMPARE(Text::uuidString(uuid), QStringLiteral("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
        QCOMPARE(Text::uuidFromString(u"6ba7b810-9dad-11d1-80b4-00c04fd430c8"), std::optional<QUuid>(uuid));
        // QUuid reads the form with braces itself, but this reader takes only the bare form, in
        // either case of letters.
        QVERIFY(!Text::uuidFromString(u"{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));
        QVERIFY(!Text::uuidFromString(u"6ba7b810-9dad-11d1-80b4-00c04fd430cg"));
    }

    void instantIso8601_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch") << 0.0 << "1970-01-01T00:00:00Z";
        // 2000-02-29 is day 11016 after the epoch, and 11016 * 86400 = 951782400.
        QTest::newRow("leap day") << 951782400.0 << "2000-02-29T00:00:00Z";
        QTest::newRow("fraction dropped") << 1700000000.75 << "2023-11-14T22:13:20Z";
        // The fraction is dropped downwards: -1.5 becomes -2, which is 23:59:58. Cutting towards
        // zero would give 23:59:59.
        QTest::newRow("before 1970") << -1.5 << "1969-12-31T23:59:58Z";
    }

    void instantIso8601()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Instant(seconds).toIso8601(), text);
        // The text has whole seconds only, so reading it back gives the floor: 1700000000.75
        // returns as 1700000000.
        QCOMPARE(Instant::fromIso8601(text), std::optional<Instant>(Instant(std::floor(seconds))));
    }

    void instantParsing()
    {
        // An offset is subtracted to reach UTC, so 12:00 at +01:30 is 10:30.
        QCOMPARE(Instant::fromIso8601(QStringLiteral("2024-03-01T12:00:00+01:30")),
            Instant::fromIso8601(QStringLiteral("2024-03-01T10:30:00Z")));
        QCOMPARE(Instant::fromIso8601(QStringLiteral("2024-03-01T12:00:00.250Z"))->secondsSince1970,
            Instant::fromIso8601(QStringLiteral("2024-03-01T12:00:00Z"))->secondsSince1970 + 0.25);
        // These are two days that do not exist, a blank in place of the T, a missing zone, hour
        // 24, a trailing character and an empty text.
        for (const char *bad : { "2024-02-30T00:00:00Z", "2023-02-29T00:00:00Z", "2024-03-01 12:00:00Z",
                 "2024-03-01T12:00:00", "2024-03-01T24:00:00Z", "2024-03-01T12:00:00Zx", "" })
            QVERIFY2(!Instant::fromIso8601(QString::fromLatin1(bad)), bad);
    }

    void instantEqualityIsExact()
    {
        QVERIFY(Instant(1.0) != Instant(1.0 + 1e-9));
        // 0.0 and -0.0 compare equal as doubles although their bits differ, so equal instants need
        // a hash that treats the two alike.
        QCOMPARE(qHash(Instant(0.0)), qHash(Instant(-0.0)));
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "TextTest.moc"
