/*
 * Checks how channels get their numbers. The rows show passes that run over the candidate list in
 * turn: priority numbers, stored numbers, numbers from the source, then a fill for channels still
 * without one. Within a pass the earlier candidate wins a contested number, and a channel numbered
 * in one pass is skipped in later ones. The duplicate count covers only source numbers that were
 * already taken when a channel asked for them.
 */
#include "Core/Rules/ChannelNumbering.h"

#include <QtTest>

#include <limits>

namespace {

using Candidates = QList<ChannelNumbering::Candidate>;
using Numbers = QHash<QString, qint64>;

constexpr qint64 kMax = std::numeric_limits<qint64>::max();

ChannelNumbering::Candidate candidate(const char *id, std::optional<qint64> sourceNumber = std::nullopt)
{
    return { QString::fromLatin1(id), sourceNumber };
}

} // namespace

class ChannelNumberingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void assign_data()
    {
        QTest::addColumn<Candidates>("candidates");
        QTest::addColumn<Numbers>("stored");
        QTest::addColumn<Numbers>("priority");
        QTest::addColumn<Numbers>("numbers");
        QTest::addColumn<qint64>("duplicates");

        QTest::newRow("no candidates") << Candidates {} << Numbers { { "a", 3 } } << Numbers {} << Numbers {}
                                       << qint64(0);
        // a takes 5; b wants the same 5, which counts as one duplicate. With no stored or priority
        // numbers the fill starts at 1 and uses gaps, so b gets 1 and c gets 2.
        QTest::newRow("first import fills from 1")
            << Candidates { candidate("a", 5), candidate("b", 5), candidate("c") } << Numbers {} << Numbers {}
            << Numbers { { "a", 5 }, { "b", 1 }, { "c", 2 } } << qint64(1);
        QTest::newRow("first import fills gaps")
            << Candidates { candidate("a", 1), candidate("b", 3), candidate("c"), candidate("d") } << Numbers {}
            << Numbers {} << Numbers { { "a", 1 }, { "b", 3 }, { "c", 2 }, { "d", 4 } } << qint64(0);
        // With stored numbers the fill starts after the largest one in use: a keeps 7, so c gets 8
        // although 1 is free. The source number 2 of a is not claimed and goes to b.
        QTest::newRow("stored number kept, new ones after the largest")
            << Candidates { candidate("a", 2), candidate("b", 2), candidate("c") } << Numbers { { "a", 7 } }
            << Numbers {} << Numbers { { "a", 7 }, { "b", 2 }, { "c", 8 } } << qint64(0);
        // b loses 7 twice, as a stored and as a source number, but only the second loss counts.
        QTest::newRow("stored clash is not counted, source clash is")
            << Candidates { candidate("a"), candidate("b", 7) } << Numbers { { "a", 7 }, { "b", 7 } } << Numbers {}
            << Numbers { { "a", 7 }, { "b", 8 } } << qint64(1);
        QTest::newRow("stored clash falls back to a free source number")
            << Candidates { candidate("a"), candidate("b", 3) } << Numbers { { "a", 7 }, { "b", 7 } } << Numbers {}
            << Numbers { { "a", 7 }, { "b", 3 } } << qint64(0);
        QTest::newRow("stored number beats a source number")
            << Candidates { candidate("b", 9), candidate("a", 1) } << Numbers { { "a", 9 } } << Numbers {}
            << Numbers { { "a", 9 }, { "b", 10 } } << qint64(1);
        // Nothing in the stored map is usable, yet the map is not empty, so the fill goes on after
        // 2, the number of c, and does not go back to 1.
        QTest::newRow("numbers below 1 ignored and not counted")
            << Candidates { candidate("a", 0), candidate("b", -1), candidate("c", 2) }
            << Numbers { { "a", 0 }, { "b", -3 } } << Numbers {} << Numbers { { "a", 3 }, { "b", 4 }, { "c", 2 } }
            << qint64(0);
        // z is no candidate, so its 50 does not raise the start.
        QTest::newRow("map of other channels only, nothing used: start at 1")
            << Candidates { candidate("a"), candidate("b") } << Numbers { { "z", 50 } } << Numbers {}
            << Numbers { { "a", 1 }, { "b", 2 } } << qint64(0);
        // a has no source number at first but gets 4 from its repeat, so the 4 of b is the clash.
        // c keeps 2 and its 3 stays unused.
        QTest::newRow("repeated ids get one number")
            << Candidates { candidate("a"), candidate("a", 4), candidate("c", 2), candidate("c", 3), candidate("b", 4) }
            << Numbers {} << Numbers {} << Numbers { { "a", 4 }, { "c", 2 }, { "b", 1 } } << qint64(1);
        QTest::newRow("repeated id takes the earliest pass")
            << Candidates { candidate("a", 2), candidate("a", 5) } << Numbers { { "a", 9 } } << Numbers {}
            << Numbers { { "a", 9 } } << qint64(0);
        QTest::newRow("no upper limit") << Candidates { candidate("a", 12000), candidate("b") } << Numbers {}
                                        << Numbers {} << Numbers { { "a", 12000 }, { "b", 1 } } << qint64(0);
        QTest::newRow("priority beats stored")
            << Candidates { candidate("b", 5), candidate("a"), candidate("c") } << Numbers { { "b", 3 } }
            << Numbers { { "a", 3 } } << Numbers { { "a", 3 }, { "b", 5 }, { "c", 6 } } << qint64(0);
        QTest::newRow("priority map alone moves the fill")
            << Candidates { candidate("a"), candidate("b") } << Numbers {} << Numbers { { "a", 4 } }
            << Numbers { { "a", 4 }, { "b", 5 } } << qint64(0);
        QTest::newRow("largest source number on first import")
            << Candidates { candidate("a", kMax), candidate("b") } << Numbers {} << Numbers {}
            << Numbers { { "a", kMax }, { "b", 1 } } << qint64(0);
        // No number follows kMax, so b and d are missing from the result instead of wrapping
        // round; the clash of d over 5 still counts.
        QTest::newRow("largest stored number leaves new channels unnumbered")
            << Candidates { candidate("a"), candidate("b"), candidate("c", 5), candidate("d", 5) }
            << Numbers { { "a", kMax } } << Numbers {} << Numbers { { "a", kMax }, { "c", 5 } } << qint64(1);
        QTest::newRow("fill runs up to the largest number")
            << Candidates { candidate("a"), candidate("b"), candidate("c"), candidate("d") }
            << Numbers { { "a", kMax - 2 } } << Numbers {}
            << Numbers { { "a", kMax - 2 }, { "b", kMax - 1 }, { "c", kMax } } << qint64(0);
    }

    void assign()
    {
        QFETCH(Candidates, candidates);
        QFETCH(Numbers, stored);
        QFETCH(Numbers, priority);
        QFETCH(Numbers, numbers);
        QFETCH(qint64, duplicates);
        const auto result = ChannelNumbering::assign(candidates, stored, priority);
        QCOMPARE(result.numbers, numbers);
        QCOMPARE(result.duplicateCount, duplicates);
        const QList<qint64> values = result.numbers.values();
        // A set drops repeated values, so equal sizes mean that no two channels share a number.
        QCOMPARE(QSet<qint64>(values.cbegin(), values.cend()).size(), values.size());
    }
};

QTEST_GUILESS_MAIN(ChannelNumberingTest)
#include "ChannelNumberingTest.moc"
