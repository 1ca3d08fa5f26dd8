/*
 * Checks the playlist parsers and the classifier on a directory of playlists, driven by a
 * tab-separated table of expected results. expectations() turns the table into a map, which one
 * test compares with the files on disk and the other walks row by row. For each row the stream
 * parser reads the file while its entries are classified, the totals are compared, and a parallel
 * parse must then give the same result. A row may instead state that parsing has to fail.
 */
#include "Network/M3U/M3UMediaClassifier.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UParseError.h"
#include "Network/M3U/M3UStreamParser.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QtTest>

// Every real-world playlist under tests/data/real, read by the parser and the classifier, against
// counts made by other means (tests/data/m3u/real-counts.tsv).
class M3URealPlaylistsTest : public QObject
{
    Q_OBJECT

private:
    struct Expected
    {
        // When set, counts stays empty and the parse has to throw M3UParseError.
        bool missingHeader = false;
        QList<qint64> counts; // entries, skipped, live, movies, episodes
    };

    // The map keeps its keys sorted, which everyPlaylistHasAnExpectation() relies on. A file named
    // twice keeps its last row.
    static QMap<QString, Expected> expectations()
    {
        QMap<QString, Expected> expected;
        const QByteArray table = TestSupport::readFile(TestSupport::dataPath("m3u/real-counts.tsv"));
        for (const QByteArray &line : table.split('\n')) {
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QList<QByteArray> fields = line.split('\t');
            Expected row;
            row.missingHeader = fields.value(1) == "missingHeader";
            // Field 0 is the file name, so the counts begin at 1. Fields 5, 1, 2, 2, 1 mean five
            // entries and one skipped; the last three add up to the first, since each entry
            // delivered is put into one kind.
            for (qsizetype i = 1; !row.missingHeader && i < fields.size(); ++i)
                row.counts.append(fields.at(i).toLongLong());
            expected.insert(QString::fromUtf8(fields.at(0)), row);
        }
        return expected;
    }

private Q_SLOTS:
    // A new shared playlist without an expectation fails here instead of going unread.
    void everyPlaylistHasAnExpectation()
    {
        const QString root = TestSupport::realDataPath("m3u");
        QStringList files;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        // Without a lower bound, an empty directory and an empty table would compare equal.
        QVERIFY(files.size() > 300);
        QCOMPARE(files, expectations().keys());
    }

    void counts_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("missingHeader");
        QTest::addColumn<QList<qint64>>("counts");
        const QMap<QString, Expected> expected = expectations();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key() << it->missingHeader << it->counts;
    }

    void counts()
    {
        QFETCH(QString, file);
        QFETCH(bool, missingHeader);
        QFETCH(QList<qint64>, counts);
        const QString path = TestSupport::realDataPath("m3u/" + file);
        qint64 kinds[3] = { 0, 0, 0 };
        try {
            const M3UParseResult result = M3UStreamParser::parseFile(path, [&kinds](PlaylistEntry &&entry) {
                const M3UMediaClassifier::Kind kind = M3UMediaClassifier::classify(entry);
                ++kinds[std::holds_alternative<M3UMediaClassifier::Live>(kind)    ? 0
                        : std::holds_alternative<M3UMediaClassifier::Movie>(kind) ? 1
                                                                                  : 2];
            });
            QVERIFY(!missingHeader);
            // The extra parentheses keep the commas inside the braces from being read as
            // separators of macro arguments.
            QCOMPARE((QList<qint64> { result.entryCount, result.skippedCount, kinds[0], kinds[1], kinds[2] }), counts);

            // Small blocks, so that even these files are cut into many.
            qint64 delivered = 0;
            const M3UParseResult parallel = M3UParallelParser::parseFile<int>(
                path, [](PlaylistEntry &&) { return std::optional<int>(1); }, [&delivered](int &&) { ++delivered; },
                CancellationToken(), { 3, 512 });
            QCOMPARE(parallel, result);
            QCOMPARE(delivered, result.entryCount);
        } catch (const M3UParseError &) {
            // A parse error passes only for a row marked missingHeader; for a row with counts it
            // fails the test.
            QVERIFY(missingHeader);
        }
    }
};

QTEST_GUILESS_MAIN(M3URealPlaylistsTest)
#include "M3URealPlaylistsTest.moc"
