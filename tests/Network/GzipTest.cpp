#include "Network/Http/Gzip.h"

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>
#include <zlib.h>

Q_DECLARE_METATYPE(GzipError::Case)

namespace {

QByteArray rawDeflate(const QByteArray &data)
{
    z_stream z {};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2");
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate");
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

QByteArray littleEndian32(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray trailer(const QByteArray &data)
{
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size()));
    return littleEndian32(quint32(crc)) + littleEndian32(quint32(data.size()));
}

// One gzip member; headerFields is what follows the 10 fixed bytes (extra, name, comment, CRC16).
QByteArray member(const QByteArray &data, char flags = 0, const QByteArray &headerFields = {})
{
    QByteArray header("\x1f\x8b\x08", 3);
    header.append(flags);
    header.append(QByteArray(5, '\0'));
    header.append('\x03');
    return header + headerFields + rawDeflate(data) + trailer(data);
}

QByteArray sampleContent(qsizetype size)
{
    // Words from a small vocabulary: compressible like a guide, but not a single repeated run.
    static const char *const words[] = { "<programme ", "channel=\"a\" ", "start=\"20240101120000 +0100\">", "<title>",
        "Nachrichten", "</title>", "\n", "<desc>", "Wetter", "</desc>" };
    QRandomGenerator random(42);
    QByteArray data;
    while (data.size() < size)
        data.append(words[random.bounded(int(std::size(words)))]);
    data.truncate(size);
    return data;
}

} // namespace

class GzipTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    // Inflates and returns the destination's bytes with the error case, if any.
    std::pair<QByteArray, std::optional<GzipError::Case>> inflate(
        const QString &source, qint64 limit = Gzip::kMaxInflatedBytes)
    {
        const QString destination = m_dir.filePath(QStringLiteral("out"));
        std::optional<GzipError::Case> failure;
        try {
            Gzip::decompress(source, destination, limit);
        } catch (const GzipError &error) {
            failure = error.errorCase();
        }
        return { TestSupport::readFile(destination), failure };
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void isGzip_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("expected");
        QTest::newRow("signature then garbage") << QByteArray("\x1f\x8bgarbage") << true;
        QTest::newRow("signature alone") << QByteArray("\x1f\x8b") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("one byte 1F") << QByteArray("\x1f") << false;
        QTest::newRow("xml") << QByteArray("<?xml version=\"1.0\"?>") << false;
        QTest::newRow("bytes swapped") << QByteArray("\x8b\x1f\x08") << false;
    }

    void isGzip()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, expected);
        QCOMPARE(Gzip::isGzip(write(QStringLiteral("probe"), bytes)), expected);
    }

    void missingFilesFailWithFileErrors()
    {
        const QString missing = m_dir.filePath(QStringLiteral("missing.gz"));
        QVERIFY_THROWS_EXCEPTION(FileError, Gzip::isGzip(missing));
        try {
            Gzip::decompress(missing, m_dir.filePath(QStringLiteral("out")));
            QFAIL("no error");
        } catch (const FileError &error) {
            QCOMPARE(error.operation(), FileError::Operation::open);
            QCOMPARE(error.path(), missing);
            QVERIFY(!error.reason().isEmpty());
        }
        const QString source = write(QStringLiteral("ok.gz"), member("x"));
        QVERIFY_THROWS_EXCEPTION(
            FileError, Gzip::decompress(source, m_dir.filePath(QStringLiteral("no/such/dir/out"))));
    }

    void headerVariants_data()
    {
        QTest::addColumn<char>("flags");
        QTest::addColumn<QByteArray>("fields");
        QTest::newRow("plain") << char(0) << QByteArray();
        QTest::newRow("text flag and reserved bits ignored") << char(0x01 | 0xE0) << QByteArray();
        QTest::newRow("name") << char(8) << QByteArray("guide.xml\0", 10);
        QTest::newRow("comment") << char(16) << QByteArray("from the portal\0", 16);
        QTest::newRow("empty extra") << char(4) << QByteArray("\0\0", 2);
        QTest::newRow("extra of 5") << char(4) << QByteArray("\x05\0abcde", 7);
        QTest::newRow("extra of 300") << char(4) << QByteArray("\x2c\x01", 2) + QByteArray(300, 'x');
        QTest::newRow("header crc, any bytes") << char(2) << QByteArray("\xde\xad", 2);
        QTest::newRow("all fields") << char(2 | 4 | 8
            | 16) << QByteArray("\x02\0ab", 4) + QByteArray("n\0", 2) + QByteArray("c\0", 2) + QByteArray("\0\0", 2);
    }

    void headerVariants()
    {
        QFETCH(char, flags);
        QFETCH(QByteArray, fields);
        const QByteArray content = "<tv>\n  <programme/>\n</tv>\n";
        const auto [inflated, failure] = inflate(write(QStringLiteral("in.gz"), member(content, flags, fields)));
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(inflated, content);
    }

    void invalidHeaders_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray valid = member("content");
        QByteArray method7 = valid;
        method7[2] = 7;
        QTest::newRow("method 07") << method7;
        QTest::newRow("nine bytes") << valid.left(9);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("not gzip") << QByteArray("<?xml version=\"1.0\"?><tv/>");
        QTest::newRow("extra length cut short") << QByteArray("\x1f\x8b\x08\x04\0\0\0\0\0\x03\x05", 11);
    }

    void invalidHeaders()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(inflate(write(QStringLiteral("in.gz"), bytes)).second, GzipError::Case::invalidHeader);
    }

    // Fixtures: a stored block cut after 40 of its bytes, a member without the end of its trailer,
    // a wrong CRC-32 and a wrong length.
    void damagedFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<GzipError::Case>("expected");
        QTest::addColumn<int>("inflatedPrefix");
        QTest::newRow("body cut") << "body-cut.gz" << GzipError::Case::truncated << 40;
        QTest::newRow("trailer cut") << "trailer-cut.gz" << GzipError::Case::truncated << -1;
        QTest::newRow("bad crc") << "bad-crc.gz" << GzipError::Case::decompressionFailed << -1;
        QTest::newRow("bad length") << "bad-length.gz" << GzipError::Case::decompressionFailed << -1;
    }

    void damagedFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(GzipError::Case, expected);
        QFETCH(int, inflatedPrefix);
        const QByteArray content = TestSupport::readFile(TestSupport::dataPath(QStringLiteral("gzip/single.xml")));
        const auto [inflated, failure] = inflate(TestSupport::dataPath(QStringLiteral("gzip/") + fixture));
        QCOMPARE(failure, expected);
        // What was inflated before the failure stays in the destination.
        QCOMPARE(inflated, inflatedPrefix < 0 ? content : content.left(inflatedPrefix));
    }

    void cutAnywhereNeverSucceeds()
    {
        const QByteArray content = sampleContent(200000);
        const QByteArray whole = member(content);
        for (const qsizetype cut :
            { qsizetype(11), qsizetype(100), whole.size() / 2, whole.size() - 9, whole.size() - 1 }) {
            const auto [inflated, failure] = inflate(write(QStringLiteral("cut.gz"), whole.left(cut)));
            QVERIFY2(failure.has_value(), qPrintable(QString::number(cut)));
            QVERIFY(content.startsWith(inflated));
        }
    }

    void corruptBodyFails()
    {
        // A DEFLATE block of the reserved type 3.
        QByteArray bytes = member("content");
        bytes[10] = char(0x07);
        QCOMPARE(inflate(write(QStringLiteral("in.gz"), bytes)).second, GzipError::Case::decompressionFailed);
    }

    void everyMemberIsInflated()
    {
        const auto [inflated, failure] = inflate(TestSupport::dataPath(QStringLiteral("gzip/two-members.gz")));
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(inflated, QByteArray("first member\nsecond member\n"));

        const QByteArray third = sampleContent(70000);
        const auto [three, threeFailure]
            = inflate(write(QStringLiteral("three.gz"), member("a") + member(QByteArray()) + member(third)));
        QCOMPARE(threeFailure, std::nullopt);
        QCOMPARE(three, "a" + third);
    }

    void damagedSecondMemberFails()
    {
        QByteArray second = member("second");
        second[2] = 7;
        QCOMPARE(
            inflate(write(QStringLiteral("in.gz"), member("first") + second)).second, GzipError::Case::invalidHeader);
        QCOMPARE(inflate(write(QStringLiteral("in.gz"), member("first") + member("second").chopped(2))).second,
            GzipError::Case::truncated);
    }

    void paddingAfterTheLastMemberIsIgnored()
    {
        const auto [inflated, failure] = inflate(TestSupport::dataPath(QStringLiteral("gzip/trailing-zeros.gz")));
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(inflated, TestSupport::readFile(TestSupport::dataPath(QStringLiteral("gzip/single.xml"))));
    }

    void largeContentInflatesByteForByte()
    {
        // Highly compressible data fills several 64 KiB output blocks from one input block.
        const QByteArray content = sampleContent(3 * 1024 * 1024 + 17);
        const auto [inflated, failure] = inflate(write(QStringLiteral("large.gz"), member(content)));
        QCOMPARE(failure, std::nullopt);
        QCOMPARE(inflated.size(), content.size());
        QVERIFY(inflated == content);
    }

    void existingDestinationIsReplaced()
    {
        const QString destination = write(QStringLiteral("out"), QByteArray(100000, 'z'));
        Gzip::decompress(TestSupport::dataPath(QStringLiteral("gzip/two-members.gz")), destination);
        QCOMPARE(TestSupport::readFile(destination), QByteArray("first member\nsecond member\n"));
    }

    void sizeLimit()
    {
        const QByteArray content = sampleContent(200000);
        const QString source = write(QStringLiteral("in.gz"), member(content));
        QCOMPARE(inflate(source, content.size()).second, std::nullopt);
        const auto [inflated, failure] = inflate(source, content.size() - 1);
        QCOMPARE(failure, GzipError::Case::decompressionFailed);
        QVERIFY(inflated.size() < content.size());
        // The limit counts every member together.
        const QString twoMembers = write(QStringLiteral("two.gz"), member(content) + member(content));
        QCOMPARE(inflate(twoMembers, content.size() + 10).second, GzipError::Case::decompressionFailed);
    }

    void errorEqualityAndHash()
    {
        const GzipError a(GzipError::Case::truncated);
        QCOMPARE(a, GzipError(GzipError::Case::truncated));
        QVERIFY(!(a == GzipError(GzipError::Case::invalidHeader)));
        QCOMPARE(qHash(a), qHash(GzipError(GzipError::Case::truncated)));
        QCOMPARE(a.userMessage(), AppError::genericMessage());
    }
};

QTEST_GUILESS_MAIN(GzipTest)
#include "GzipTest.moc"
