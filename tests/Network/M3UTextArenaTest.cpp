#include "Network/M3U/M3UTextArena.h"

#include <QtTest>

#include <memory>

class M3UTextArenaTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesAreOrdinaryStrings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("ascii") << QStringLiteral("http://line.example.net:8080/live/u/p/1.ts");
        QTest::newRow("beyond ASCII") << QStringLiteral("Fernsehen 央视 📺");
        QTest::newRow("one character") << QStringLiteral("x");
        QTest::newRow("longest shared") << QString(M3UTextArena::kLongestShared, u'a');
        QTest::newRow("longer than shared") << QString(M3UTextArena::kLongestShared + 1, u'b');
    }

    // Each copy equals its text, ends with a null as QString's own data does, outlives the
    // arena and its neighbours, and writing to one leaves the others as they were.
    void copiesAreOrdinaryStrings()
    {
        QFETCH(QString, text);
        QList<QString> copies;
        {
            M3UTextArena arena;
            // Enough copies to fill several chunks, so that copies of a finished chunk and of
            // the current one are both seen.
            const qsizetype rounds = 3 * M3UTextArena::kChunkCharacters / (text.size() + 1) + 2;
            for (qsizetype i = 0; i < rounds; ++i) {
                copies.append(arena.copy(text));
                copies.append(arena.copy(QString::number(i)));
            }
        }
        for (qsizetype i = 0; i < copies.size(); i += 2) {
            QCOMPARE(copies.at(i), text);
            QCOMPARE(copies.at(i).utf16()[text.size()], u'\0');
            QCOMPARE(copies.at(i + 1), QString::number(i / 2));
        }
        // Written to while the chunk is shared: a copy of its own; the neighbours keep theirs.
        copies[0].append(u"-changed");
        copies[2].prepend(u'>');
        copies[1].replace(0, 1, u'#');
        QCOMPARE(copies.at(0), text + QStringLiteral("-changed"));
        QCOMPARE(copies.at(2), u'>' + text);
        QCOMPARE(copies.at(1), QStringLiteral("#"));
        QCOMPARE(copies.at(3), QStringLiteral("1"));
        QCOMPARE(copies.at(4), text);
        // The last holder of a chunk may write in place.
        QString last = copies.takeLast();
        const QString expected = last + QStringLiteral("tail");
        copies.clear();
        last.append(QStringLiteral("tail"));
        QCOMPARE(last, expected);
        QCOMPARE(last.utf16()[last.size()], u'\0');
    }

    void sharedTextsAreCopiedOnce()
    {
        auto arena = std::make_unique<M3UTextArena>();
        const QString news = arena->shared(u"DE | News");
        const QString sport = arena->shared(u"DE | Sport");
        const QString again = arena->shared(QStringLiteral("DE | News"));
        QCOMPARE(again, QStringLiteral("DE | News"));
        QCOMPARE(sport, QStringLiteral("DE | Sport"));
        QCOMPARE(again.constData(), news.constData());
        QVERIFY(arena->shared(u"").isEmpty());
        // A copy of the arena shares nothing with it.
        M3UTextArena other(*arena);
        QVERIFY(other.shared(u"DE | News").constData() != news.constData());
        arena.reset();
        QCOMPARE(news, QStringLiteral("DE | News"));
    }
};

QTEST_GUILESS_MAIN(M3UTextArenaTest)
#include "M3UTextArenaTest.moc"
