/*
 * Checks that M3ULineReader turns a stream of bytes into the same lines however the stream is cut.
 * The table rows give bytes and expected lines, and splitsLines runs each row once per piece size
 * through readAll, which appends a piece, takes out what is complete and goes on. An unterminated
 * last line comes out after finish(), so the reader is emptied once more at the end. The other two
 * tests call append, nextLine and finish by hand to check when a line becomes available.
 */
#include "Network/M3U/M3ULineReader.h"

#include <QtTest>

class M3ULineReaderTest : public QObject
{
    Q_OBJECT

private:
    // Feeds the bytes in pieces of pieceSize and collects every line.
    static QStringList readAll(const QByteArray &bytes, qsizetype pieceSize)
    {
        M3ULineReader reader;
        QStringList lines;
        // Each line becomes a QString of its own before the reader is called again, so the list
        // does not depend on how long the reader's result stays valid.
        const auto drain = [&] {
            while (const auto line = reader.nextLine())
                lines.append(line->toString());
        };
        // Empty input skips the loop, so the reader then sees nothing but finish(). The last piece
        // may be shorter, because mid() stops at the end of the array.
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize) {
            reader.append(bytes.mid(at, pieceSize));
            drain();
        }
        reader.finish();
        drain();
        return lines;
    }

private Q_SLOTS:
    void splitsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("LF") << QByteArray("a\nbb\n") << QStringList { "a", "bb" };
        QTest::newRow("CR LF") << QByteArray("a\r\nbb\r\n") << QStringList { "a", "bb" };
        QTest::newRow("CR") << QByteArray("a\rbb\r") << QStringList { "a", "bb" };
        QTest::newRow("mixed") << QByteArray("a\rb\nc\r\nd") << QStringList { "a", "b", "c", "d" };
        // The first CR ends "a"; the second CR and the LF form one break that ends an empty line.
        QTest::newRow("CR CR LF is two breaks") << QByteArray("a\r\r\nb") << QStringList { "a", "", "b" };
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList { "a", "", "b" };
        QTest::newRow("no final break") << QByteArray("#EXTM3U\nlast") << QStringList { "#EXTM3U", "last" };
        // LF, CR LF and CR make three empty lines. Nothing follows the last CR, so finish() adds
        // no fourth.
        QTest::newRow("breaks only") << QByteArray("\n\r\n\r") << QStringList { "", "", "" };
        QTest::newRow("byte order mark kept")
            << QByteArray("\xEF\xBB\xBF#EXTM3U\n") << QStringList { QStringLiteral("\uFEFF#EXTM3U") };
        QTest::newRow("multi-byte characters") << QByteArray("\xE5\xA4\xAE\xE8\xA7\x86\r\n\xF0\x9F\x93\xBA")
                                               << QStringList { QStringLiteral("央视"), QStringLiteral("📺") };
        // The literal is split after \xFF because a hex escape takes in each hex digit that
        // follows, and b is one.
        QTest::newRow("invalid UTF-8") << QByteArray("a\xFF"
                                                     "b\n")
                                       << QStringList { QStringLiteral("a\uFFFDb") };
        QTest::newRow("vertical tab and NEL do not break") << QByteArray("a\x0B"
                                                                         "b\xC2\x85"
                                                                         "c\n")
                                                           << QStringList { QStringLiteral("a\u000Bb\u0085c") };
        // An incomplete sequence at the very end decodes as it would within the text.
        QTest::newRow("last line an incomplete sequence") << QByteArray(
            "#EXTM3U\n\xE2\x82") << QStringList { QStringLiteral("#EXTM3U"), QStringLiteral("\uFFFD\uFFFD") };
        // Each byte of the cut-off sequence gives one U+FFFD: three for F0 9F 93, as E2 82 in the
        // row above gives two.
        QTest::newRow("last line ends in an incomplete sequence")
            << QByteArray("a\r\nb\xF0\x9F\x93") << QStringList { "a", QStringLiteral("b\uFFFD\uFFFD\uFFFD") };
        QTest::newRow("incomplete sequence before a break")
            << QByteArray("b\xE2\x82\nc") << QStringList { QStringLiteral("b\uFFFD\uFFFD"), "c" };
    }

    // Every piece size, so that each break (a CR LF pair above all) and each multi-byte
    // character also falls across two pieces.
    void splitsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        // With no bytes the bound would be 0 and the "empty" row would check nothing; qMax keeps
        // one run. The largest size hands over the input in one piece.
        for (qsizetype pieceSize = 1; pieceSize <= qMax<qsizetype>(1, bytes.size()); ++pieceSize)
            QCOMPARE(readAll(bytes, pieceSize), lines);
    }

    void givesCompleteLinesBeforeTheEnd()
    {
        M3ULineReader reader;
        reader.append("one\ntw");
        QCOMPARE(reader.nextLine()->toString(), QStringLiteral("one"));
        QVERIFY(!reader.nextLine());
        // The CR alone completes the line; the reader must not wait to see whether an LF follows.
        reader.append("o\r");
        QCOMPARE(reader.nextLine()->toString(), QStringLiteral("two"));
        // The LF of a CR LF pair that arrives later is not an empty line.
        reader.append("\nthree");
        QVERIFY(!reader.nextLine());
        reader.finish();
        QCOMPARE(reader.nextLine()->toString(), QStringLiteral("three"));
        QVERIFY(!reader.nextLine());
    }

    void longLineAcrossManyPieces()
    {
        // 3 MiB in pieces of 4096 bytes makes 768 appends, each followed by a request that must
        // find no line.
        const QByteArray line(3 * 1024 * 1024, 'x');
        M3ULineReader reader;
        for (qsizetype at = 0; at < line.size(); at += 4096) {
            reader.append(line.mid(at, 4096));
            QVERIFY(!reader.nextLine());
        }
        reader.append("\nnext\n");
        // Sizes can be compared directly because each ASCII byte becomes one UTF-16 unit.
        QCOMPARE(reader.nextLine()->size(), line.size());
        QCOMPARE(reader.nextLine()->toString(), QStringLiteral("next"));
    }
};

QTEST_GUILESS_MAIN(M3ULineReaderTest)
#include "M3ULineReaderTest.moc"
