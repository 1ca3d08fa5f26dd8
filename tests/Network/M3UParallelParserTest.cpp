/*
 * Checks that M3UParallelParser delivers the same entries in the same order, and the same result,
 * as M3UStreamParser does for the same file, whatever the number of threads and the block size.
 * Playlists are built in memory and written to a temporary directory; sequential() reads one for
 * the expected outcome, and parallel() and inBatches() read it again for the actual one. Further
 * tests cover a missing or late header, a transform that throws halfway and a token cancelled
 * beforehand.
 */
#include "Network/M3U/M3UParallelParser.h"

#include "Core/Records/PlaylistEntry.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Entries stand in the order in which they were delivered, so comparing two lists also compares
// the order.
struct Parsed
{
    QList<PlaylistEntry> entries;
    M3UParseResult result;
};

Parsed sequential(const QString &path)
{
    Parsed parsed;
    parsed.result = M3UStreamParser::parseFile(path, [&](PlaylistEntry &&entry) { parsed.entries.append(entry); });
    return parsed;
}

// The transform passes each entry through unchanged, which leaves the parser's own work to
// compare. The delivery callback appends to a list without a lock, so it relies on not being
// called from two threads at once.
Parsed parallel(const QString &path, int threads, qsizetype blockSize)
{
    Parsed parsed;
    parsed.result = M3UParallelParser::parseFile<PlaylistEntry>(
        path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
        [&](PlaylistEntry &&entry) { parsed.entries.append(entry); }, CancellationToken(), { threads, blockSize });
    return parsed;
}

// The same handed on in batches, whose sizes land in sizes.
Parsed inBatches(const QString &path, int threads, qsizetype blockSize, QList<qsizetype> &sizes)
{
    Parsed parsed;
    parsed.result = M3UParallelParser::parseFileInBatches<PlaylistEntry>(
        path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
        [&](std::vector<PlaylistEntry> &batch) {
            sizes.append(qsizetype(batch.size()));
            // The batch comes as a non-const reference, so its entries can be moved out. The
            // vector keeps its size and is left with moved-from elements.
            for (PlaylistEntry &entry : batch)
                parsed.entries.append(std::move(entry));
        },
        CancellationToken(), { threads, blockSize });
    return parsed;
}

// Entries whose state crosses lines in every way the parser knows: groups, dropped entries,
// addresses without entry, blank and comment lines, the three line ends, a line far longer than
// a block.
QByteArray trickyPlaylist()
{
    // The header is only the third line, after an empty one and one of spaces, and follows a byte
    // order mark.
    QByteArray text = "\n  \r\n\xEF\xBB\xBF#EXTM3U url-tvg=\"http://g/x.xml\"\r\n";
    for (int i = 0; i < 300; ++i) {
        const QByteArray n = QByteArray::number(i);
        // The line end goes by i % 3 and the kind of entry by i % 7. As 3 and 7 share no factor,
        // each kind meets each line end within 21 rounds.
        const char *end = i % 3 == 0 ? "\n" : (i % 3 == 1 ? "\r\n" : "\r");
        switch (i % 7) {
        case 0:
            text += "#EXTINF:-1 tvg-id=\"id" + n + "\" group-title=\"G" + QByteArray::number(i % 4) + "\",Name " + n
                + end + "http://h/live/u/p/" + n + ".ts" + end;
            break;
        case 1:
            // A group line, a comment and an empty line stand between the #EXTINF and its address,
            // so a block edge can separate the two at several places.
            text += "#EXTINF:-1,Grouped " + n + end + "#EXTGRP:Extra" + end + "# comment" + end + end + "http://h/" + n
                + ".m3u8" + end;
            break;
        case 2:
            // The second #EXTINF comes before any address for the first. Its title after the comma
            // is empty, which leaves tvg-name as the only name.
            text += "#EXTINF:-1,Dropped " + n + end + "#EXTINF:-1 tvg-name=\"Kept " + n + "\"," + end + "rtmp://h/app/"
                + n + end;
            break;
        case 3:
            // Here both the address and the group line stand without an open entry, right before
            // the #EXTINF of the next round.
            text += "http://h/orphan/" + n + end + "#EXTGRP:Nobody" + end;
            break;
        case 4:
            text += "#EXTINF:-1,Bad " + n + end + "not an address" + end;
            break;
        case 5:
            // With 600 bytes of logo address this line is longer than the blocks of 333 bytes and
            // less, so some blocks lie wholly inside it.
            text += "#EXTINF:-1 tvg-logo=\"http://l/" + QByteArray(600, 'x') + ".png\",Long " + n + end
                + "http://h/long/" + n + end;
            break;
        default:
            // The QByteArray around end is needed because two plain char pointers cannot be added.
            text += "#EXTVLCOPT:http-user-agent=x" + QByteArray(end) + "#EXTINF:-1,Opt " + n + end
                + "#EXTVLCOPT:http-referrer=http://r/" + end + "http://h/opt/" + n + end;
            break;
        }
    }
    // The last #EXTINF has no address when the file ends, so the parser finishes with an entry
    // still open.
    return text + "#EXTINF:-1,Pending at the end\n";
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. Opening for writing empties an existing file, so rows
    // can reuse a name, and the file is closed when the function returns, before anything parses
    // it.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

class M3UParallelParserTest : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files written while the rows are set up still exist
    // when the rows run.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Block edges fall on every kind of line and inside CR LF pairs; the result must not move.
    void sameAsOneThread_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("threads");
        QTest::addColumn<qsizetype>("blockSize");
        // One file serves all 15 combinations of block size and thread count.
        const QString tricky = writeFile(m_dir, "tricky.m3u", trickyPlaylist());
        for (const qsizetype blockSize : { 1, 7, 64, 333, 4096 }) {
            for (const int threads : { 1, 2, 5 })
                QTest::addRow("tricky, %d threads, blocks of %lld", threads, qint64(blockSize))
                    << tricky << threads << blockSize;
        }
        QTest::newRow("real playlist") << TestSupport::realDataPath("m3u/free-tv_playlist.m3u8") << 4
                                       << qsizetype(2048);
    }

    void sameAsOneThread()
    {
        QFETCH(QString, path);
        QFETCH(int, threads);
        QFETCH(qsizetype, blockSize);
        const Parsed expected = sequential(path);
        // Guards against an empty comparison: two parsers that find nothing would agree as well.
        QVERIFY(expected.entries.size() > 100);
        // The generated playlist must also make the parser skip something, so that skippedCount is
        // compared with a value above 0. The .m3u8 file is exempt.
        QVERIFY(expected.result.skippedCount > 0 || path.endsWith(".m3u8"));
        const Parsed actual = parallel(path, threads, blockSize);
        QCOMPARE(actual.result, expected.result);
        QCOMPARE(actual.entries.size(), expected.entries.size());
        QCOMPARE(actual.entries, expected.entries);

        QList<qsizetype> sizes;
        const Parsed batched = inBatches(path, threads, blockSize, sizes);
        QCOMPARE(batched.result, expected.result);
        QCOMPARE(batched.entries, expected.entries);
        // An empty batch must not be handed on, not even for blocks that yield no entry.
        QVERIFY(!sizes.contains(0));
        // With one thread the batch size has an upper limit. max_element needs a non-empty list,
        // which the equal, non-empty entries above ensure.
        if (threads == 1)
            QVERIFY(*std::max_element(sizes.cbegin(), sizes.cend()) <= qsizetype(M3UParallelParser::kPlainBatch));
    }

    // Lines longer than several blocks, and blocks that hold no line start at all or end with
    // the CR of a CR LF pair, in a file that the blocks cut into many pieces.
    void blockEdgesInsideLongLines_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        // Even the largest block size used below, 1000, has to be passed three times to cover this
        // name.
        const QByteArray longName(3000, 'n');
        QTest::newRow("long title") << "#EXTM3U\n#EXTINF:-1," + longName + "\nhttp://h/1\n#EXTINF:-1,B\nhttp://h/2\n"
                + QByteArray(900, '\n');
        QTest::newRow("long address") << "#EXTM3U\r\n#EXTINF:-1,A\r\nhttp://h/" + longName
                + "\r\n#EXTINF:-1,B\r\nhttp://h/2\r\n" + QByteArray(900, ' ') + "\r\n";
        QByteArray pairs = "#EXTM3U\r\n";
        // The numbers grow from one digit to three, which shifts the CR LF pairs against the block
        // edges.
        for (int i = 0; i < 200; ++i)
            pairs += "#EXTINF:-1,C" + QByteArray::number(i) + "\r\nhttp://h/c/" + QByteArray::number(i) + "\r\n";
        QTest::newRow("CR LF everywhere") << pairs;
    }

    void blockEdgesInsideLongLines()
    {
        QFETCH(QByteArray, playlist);
        const QString path = writeFile(m_dir, "edges.m3u", playlist);
        const Parsed expected = sequential(path);
        // Both the entry with the long line and the one after it must be present, or the
        // comparison would miss a lost follower.
        QVERIFY(expected.entries.size() >= 2);
        for (const qsizetype blockSize : { 2, 3, 5, 16, 100, 1000 }) {
            const Parsed actual = parallel(path, 3, blockSize);
            QCOMPARE(actual.result, expected.result);
            QCOMPARE(actual.entries, expected.entries);
        }
    }

    void missingHeader_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        // The header comes about fifty blocks after the entry. A header found that late must not
        // make up for its absence at the start.
        QTest::newRow("entries first") << "#EXTINF:-1,A\nhttp://h/a\n" + QByteArray(5000, '\n') + "#EXTM3U\n";
        // Blank lines decide nothing: the first line with content is the #EXTINF, so the header
        // counts as missing.
        QTest::newRow("blank blocks, then an entry") << QByteArray(5000, '\n') + "#EXTINF:-1,A\nhttp://h/a\n#EXTM3U\n";
        QTest::newRow("blank blocks only") << QByteArray(5000, '\n');
    }

    void missingHeader()
    {
        QFETCH(QByteArray, playlist);
        // The added line ends bring each row to at least 100 blocks of 100 bytes, enough work for
        // three threads.
        const QString path = writeFile(m_dir, "noheader.m3u", playlist + QByteArray(5000, '\n'));
        qint64 delivered = 0;
        QVERIFY_THROWS_EXCEPTION(M3UParseError,
            M3UParallelParser::parseFile<PlaylistEntry>(
                path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
                [&](PlaylistEntry &&) { ++delivered; }, CancellationToken(), { 3, 100 }));
        // Nothing may be handed on before the header is known to be there, even if an entry has
        // already been read from some block.
        QCOMPARE(delivered, qint64(0));
    }

    void headerAfterBlankBlocks()
    {
        // The counterpart to missingHeader: fifty blocks of blank lines are skipped, and the
        // header after them is accepted.
        const QString path
            = writeFile(m_dir, "late.m3u", QByteArray(5000, '\n') + "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a\n");
        const Parsed parsed = parallel(path, 3, 100);
        QCOMPARE(parsed.entries.size(), 1);
    }

    void failureKeepsOrder_data()
    {
        QTest::addColumn<bool>("batches");
        QTest::addColumn<int>("threads");
        QTest::newRow("one by one") << false << 4;
        QTest::newRow("in batches") << true << 4;
        QTest::newRow("in batches, one thread") << true << 1;
    }

    // A failing transform ends the parse after every entry before it has been delivered.
    void failureKeepsOrder()
    {
        QFETCH(bool, batches);
        QFETCH(int, threads);
        const QString path = writeFile(m_dir, "fail.m3u", trickyPlaylist());
        const Parsed all = sequential(path);
        // The failing entry is found again by its address. That works because each address in the
        // generated playlist contains its own number, so no earlier entry triggers the throw.
        const qsizetype failAt = all.entries.size() / 2;
        const QString failing = all.entries.at(failAt).url.text();
        // The transform only reads the captured string, so several threads can run it at the same
        // time.
        const auto transform = [&failing](PlaylistEntry &&entry) -> std::optional<QString> {
            if (entry.url.text() == failing)
                throw CancelledError();
            return entry.url.text();
        };
        QList<QString> delivered;
        // Blocks of 256 bytes cut the playlist into many, so later blocks may already be parsed
        // when the transform throws.
        const M3UParallelParser::Options options { threads, 256 };
        if (batches) {
            QVERIFY_THROWS_EXCEPTION(CancelledError,
                M3UParallelParser::parseFileInBatches<QString>(
                    path, transform,
                    [&](std::vector<QString> &urls) {
                        for (QString &url : urls)
                            delivered.append(url);
                    },
                    CancellationToken(), options));
        } else {
            QVERIFY_THROWS_EXCEPTION(CancelledError,
                M3UParallelParser::parseFile<QString>(
                    path, transform, [&](QString &&url) { delivered.append(url); }, CancellationToken(), options));
        }
        // Exactly the entries before the failing one: none from later blocks, and none lost from a
        // batch that was still filling up.
        QCOMPARE(delivered.size(), failAt);
        for (qsizetype i = 0; i < failAt; ++i)
            QCOMPARE(delivered.at(i), all.entries.at(i).url.text());
    }

    void cancelled()
    {
        const QString path = writeFile(m_dir, "cancel.m3u", trickyPlaylist());
        CancellationSource source;
        // Cancelling before the parse starts makes the outcome independent of timing.
        source.cancel();
        QVERIFY_THROWS_EXCEPTION(CancelledError,
            M3UParallelParser::parseFile<PlaylistEntry>(
                path, [](PlaylistEntry &&entry) { return std::optional<PlaylistEntry>(std::move(entry)); },
                [](PlaylistEntry &&) {}, source.token(), { 3, 256 }));
    }
};

QTEST_GUILESS_MAIN(M3UParallelParserTest)
#include "M3UParallelParserTest.moc"
