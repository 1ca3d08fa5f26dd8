/*
 * Builds number maps from plain hashes and checks lookups by id, by number and by rank, then the
 * edits made through give(). Expected answers come either from sorting the hash's own entries or
 * from a fixed text that described() has to reproduce. The table-driven tests take their rows from
 * the function of the same name ending in _data. The last test applies 600 edits to a map and to a
 * hash side by side and compares the two after each one. Every test builds its own map, so they
 * share no state and can run in any order.
 */
#include "Data/Catalog/ChannelNumberMap.h"

#include <QtTest>

#include <algorithm>

// The compact number map against what a plain hash of the same entries answers: ids that share
// prefixes or leave ASCII, numbers shared by several channels, and edits that move a number's
// place in the order of numbers.

using Numbers = QHash<QString, qint64>;

namespace {

// "a=1 b=2" as a map; ids hold no spaces or equal signs here.
Numbers parsed(const QString &text)
{
    Numbers result;
    for (const QString &member : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Cuts at the last equal sign: "m3u-1=2" gives the id "m3u-1" and the number 2. Text that
        // is no number becomes 0, and a repeated id keeps its last number.
        const qsizetype separator = member.lastIndexOf(QLatin1Char('='));
        result.insert(member.left(separator), member.mid(separator + 1).toLongLong());
    }
    return result;
}

// Every id with its number in id order, then every held number with its holder, lowest first:
// "a=3 b=2 | 2:b 3:a".
QString described(const ChannelNumberMap &map)
{
    const Numbers all = map.toHash();
    QStringList ids = all.keys();
    // The hash has no fixed order, so the ids are sorted. QString compares UTF-16 code units, not
    // by locale: "W" comes before "a", and "ä" before "€".
    std::sort(ids.begin(), ids.end());
    QStringList parts;
    for (const QString &id : ids)
        parts.append(id + QLatin1Char('=') + QString::number(all.value(id)));
    parts.append(QStringLiteral("|"));
    // A shared number fills one rank only, so this half can be shorter than the list of ids.
    for (qsizetype rank = 0; rank < map.heldCount(); ++rank)
        parts.append(QString::number(map.heldNumber(rank)) + QLatin1Char(':') + map.heldBy(rank));
    return parts.join(QLatin1Char(' '));
}

} // namespace

class ChannelNumberMapTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answersAsAHashOfTheSameEntries_data()
    {
        QTest::addColumn<Numbers>("numbers");
        QTest::addColumn<QStringList>("missing");
        QTest::newRow("empty") << Numbers() << QStringList({ QString(), QStringLiteral("a") });
        // "m3u-1" is a prefix of two other ids and "m3u-" of all three, so a lookup has to compare
        // whole ids. The missing ones differ by a shorter or longer end, by case or by a trailing
        // space.
        QTest::newRow("shared prefixes") << Numbers({ { QStringLiteral("m3u-1"), 3 }, { QStringLiteral("m3u-10"), 1 },
            { QStringLiteral("m3u-1a"), 2 }, { QStringLiteral("m3u-"), 40 }, { QString(), 7 } })
                                         << QStringList({ QStringLiteral("m3u"), QStringLiteral("m3u-100"),
                                                QStringLiteral("m3u-1A"), QStringLiteral("m3u-2"),
                                                QStringLiteral("m3u-1 ") });
        // All four ids fit in one byte per character. Two of the missing ids hold characters that
        // do not (U+0308 and U+0178) and one adds "€"; none may be matched through a lossy
        // conversion.
        QTest::newRow("Latin-1 beyond ASCII")
            << Numbers({ { QStringLiteral("Zürich"), 5 }, { QStringLiteral("Zurich"), 6 },
                   { QStringLiteral("zürich"), 7 }, { QStringLiteral("\u00ff"), 8 } })
            << QStringList({ QStringLiteral("Zuerich"), QStringLiteral("Z\u0308urich"), QStringLiteral("Zürich€"),
                   QStringLiteral("\u0178") });
        // A lone surrogate and U+FFFD must stay two different ids, though a conversion to UTF-8
        // would turn the first into the second. The ligature U+FB01 must likewise not be found as
        // "fi".
        QTest::newRow("beyond Latin-1") << Numbers({ { QStringLiteral("Zürich"), 5 }, { QStringLiteral("€uro"), 6 },
            { QStringLiteral("TV \U0001F4FA"), 7 }, { QStringLiteral("TV \uFFFD"), 8 },
            { QStringLiteral("TV ") + QChar(0xD83D), 9 }, { QStringLiteral("\uFB01"), 10 } })
                                        << QStringList({ QStringLiteral("uro"), QStringLiteral("TV"),
                                               QStringLiteral("TV \U0001F4FB"), QStringLiteral("fi"),
                                               QStringLiteral("Zurich") });
        // Both ends of the qint64 range are in use here, which is why the neighbour checks in the
        // test guard against overflow.
        QTest::newRow("numbers beyond the usual range") << Numbers({ { QStringLiteral("a"), -3 },
            { QStringLiteral("b"), 0 }, { QStringLiteral("c"), std::numeric_limits<qint64>::max() },
            { QStringLiteral("d"), std::numeric_limits<qint64>::min() }, { QStringLiteral("e"), 12000 } })
                                                        << QStringList({ QStringLiteral("f") });
        // Six channels but three held numbers: 1 by d, 4 by a and 9 by e.
        QTest::newRow("shared numbers") << parsed(QStringLiteral("c=4 b=4 a=4 d=1 e=9 f=9"))
                                        << QStringList({ QStringLiteral("g") });
    }

    void answersAsAHashOfTheSameEntries()
    {
        QFETCH(Numbers, numbers);
        QFETCH(QStringList, missing);
        const ChannelNumberMap map(numbers);
        QCOMPARE(map.size(), numbers.size());
        QCOMPARE(map.isEmpty(), numbers.isEmpty());
        QCOMPARE(map.toHash(), numbers);
        for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
            QCOMPARE(map.number(it.key()), std::optional<qint64>(it.value()));
        for (const QString &id : missing)
            QCOMPARE(map.number(id), std::nullopt);

        // One holder per number, lowest number first; of several channels sharing a number the
        // one whose id sorts first.
        QList<qint64> distinct = numbers.values();
        // std::unique drops only neighbouring duplicates, so the sort has to come first: 4 4 4 1 9
        // 9 becomes 1 4 4 4 9 9 and then 1 4 9.
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        QCOMPARE(map.heldCount(), distinct.size());
        for (qsizetype rank = 0; rank < distinct.size(); ++rank) {
            const qint64 number = distinct[rank];
            // Finds every id with this number. The list is never empty, because the number was
            // taken from the same hash.
            QStringList sharing = numbers.keys(number);
            std::sort(sharing.begin(), sharing.end());
            QCOMPARE(map.heldNumber(rank), number);
            QCOMPARE(map.heldBy(rank), sharing.first());
            QCOMPARE(map.holder(number), std::optional<QString>(sharing.first()));
            // Probes the gaps next to each held number: for 1, 4 and 9 these are 0, 2, 3, 5, 8 and
            // 10. Subtracting from the smallest qint64 would overflow, so that end is left out.
            if (number > std::numeric_limits<qint64>::min() && !distinct.contains(number - 1))
                QCOMPARE(map.holder(number - 1), std::nullopt);
            if (number < std::numeric_limits<qint64>::max() && !distinct.contains(number + 1))
                QCOMPARE(map.holder(number + 1), std::nullopt);
        }
    }

    void givingANumberSwapsOrFreesIt_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        // The channel takes the number and the former holder gets the channel's old one: c moves
        // from 3 to 1, a from 1 to 3.
        QTest::newRow("swap with the holder") << QStringLiteral("a=1 b=2 c=3") << QStringLiteral("c") << qint64(1)
                                              << QStringLiteral("a=3 b=2 c=1 | 1:c 2:b 3:a");
        QTest::newRow("a free number above all") << QStringLiteral("a=1 b=2 c=3") << QStringLiteral("a") << qint64(10)
                                                 << QStringLiteral("a=10 b=2 c=3 | 2:b 3:c 10:a");
        // No one has 3, so nobody else changes. The channel moves from the last rank to the middle
        // one, and 9 disappears from the held numbers.
        QTest::newRow("a free number between others") << QStringLiteral("a=1 b=5 c=9") << QStringLiteral("c")
                                                      << qint64(3) << QStringLiteral("a=1 b=5 c=3 | 1:a 3:c 5:b");
        QTest::newRow("a free number below all") << QStringLiteral("a=4 b=5 c=9") << QStringLiteral("c") << qint64(1)
                                                 << QStringLiteral("a=4 b=5 c=1 | 1:c 4:a 5:b");
        // Giving 4 up does not free it while b still has it; b becomes the holder.
        QTest::newRow("the freed number stays with another that shares it") << QStringLiteral(
            "a=4 b=4 c=7") << QStringLiteral("a") << qint64(9) << QStringLiteral("a=9 b=4 c=7 | 4:b 7:c 9:a");
        // The entries are listed out of order so that the next holder, b, has to be found by id
        // and not by position.
        QTest::newRow("the freed number goes to the first of the others by id")
            << QStringLiteral("e=4 c=4 a=4 d=4 b=4") << QStringLiteral("a") << qint64(9)
            << QStringLiteral("a=9 b=4 c=4 d=4 e=4 | 4:b 9:a");
        QTest::newRow("a sharer that does not hold the number leaves") << QStringLiteral(
            "a=4 b=4 c=7") << QStringLiteral("b") << qint64(9) << QStringLiteral("a=4 b=9 c=7 | 4:a 7:c 9:b");
        // Only the holder swaps. a gets 7, b keeps 4, and c joins b on 4, where b is the holder
        // because its id sorts first, even though c was the one given the number.
        QTest::newRow("swap with the holder of a shared number") << QStringLiteral(
            "a=4 b=4 c=7") << QStringLiteral("c") << qint64(4) << QStringLiteral("a=7 b=4 c=4 | 4:b 7:a");
        QTest::newRow("swap by a sharer that does not hold its number") << QStringLiteral(
            "a=4 b=4 c=7") << QStringLiteral("b") << qint64(7) << QStringLiteral("a=4 b=7 c=4 | 4:a 7:b");
        // The holder b gets 7 while c keeps 4. a now shares 4 with c and sorts before it, so a
        // holds it.
        QTest::newRow("swap into a shared number that the channel then holds") << QStringLiteral(
            "b=4 c=4 a=7") << QStringLiteral("a") << qint64(4) << QStringLiteral("a=4 b=7 c=4 | 4:a 7:b");
        // The number handed back can change hands too: a receives 5, which x still has, and
        // becomes its holder.
        QTest::newRow("swap by the holder of a shared number with a later id") << QStringLiteral(
            "w=5 x=5 a=7") << QStringLiteral("w") << qint64(7) << QStringLiteral("a=5 w=7 x=5 | 5:a 7:w");
        QTest::newRow("ids beyond Latin-1") << QStringLiteral("€1=1 €2=2 ä=3") << QStringLiteral("ä") << qint64(1)
                                            << QStringLiteral("ä=1 €1=3 €2=2 | 1:ä 2:€2 3:€1");
        QTest::newRow("its own number") << QStringLiteral("a=1 b=2") << QStringLiteral("a") << qint64(1)
                                        << QStringLiteral("a=1 b=2 | 1:a 2:b");
        // give() does not add channels. "ab" stays unknown, although it begins with the known id
        // "a".
        QTest::newRow("a channel without a number")
            << QStringLiteral("a=1 b=2") << QStringLiteral("ab") << qint64(5) << QStringLiteral("a=1 b=2 | 1:a 2:b");
    }

    void givingANumberSwapsOrFreesIt()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, channel);
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        ChannelNumberMap map(parsed(numbers));
        // Copied before the edit, to show that give() changes only the map it is called on.
        const ChannelNumberMap before = map;
        map.give(channel, number);
        QCOMPARE(described(map), expected);
        // A copy taken before keeps what it had.
        QCOMPARE(described(before), described(ChannelNumberMap(parsed(numbers))));
    }

    // After every step the map answers as one built afresh from its entries, which is what the
    // store gives on the next start: the holder of a shared number is the id that sorts first,
    // whichever way the number got there.
    void agreesWithAFreshMapAfterEveryStep_data()
    {
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        QTest::newRow("swap by a sharer that does not hold its number")
            << QStringLiteral("W=5 X=5 Y=7") << QStringLiteral("X=7") << QStringLiteral("W=5 X=7 Y=5 | 5:W 7:X");
        // The swaps run W=5 X=7 Y=5, then W=7 X=5 Y=5, then W=5 X=5 Y=7, then W=7 X=5 Y=5, and end
        // at W=5 X=7 Y=5.
        QTest::newRow("swap back and forth through a shared number") << QStringLiteral(
            "W=5 X=5 Y=7") << QStringLiteral("X=7 X=5 Y=7 W=7 W=5") << QStringLiteral("W=5 X=7 Y=5 | 5:W 7:X");
        QTest::newRow("both numbers shared")
            << QStringLiteral("a=1 c=1 b=2 d=2") << QStringLiteral("c=2 d=1 b=1 a=2 c=1")
            << QStringLiteral("a=2 b=2 c=1 d=1 | 1:c 2:a");
        QTest::newRow("the holder moves to a free number and back") << QStringLiteral(
            "b=3 c=3 d=3") << QStringLiteral("b=9 c=9 b=3 d=9 c=3") << QStringLiteral("b=3 c=3 d=9 | 3:b 9:d");
        // After the first two steps no channel has 3, so it drops out of the order and has to come
        // back when c takes it.
        QTest::newRow("every sharer leaves") << QStringLiteral("a=3 b=3 c=8") << QStringLiteral("b=4 a=5 c=3")
                                             << QStringLiteral("a=5 b=4 c=3 | 3:c 4:b 5:a");
        QTest::newRow("ids that begin alike and leave Latin-1")
            << QStringLiteral("m3u-1=2 m3u-1a=2 m3u-=2 €=5 ä=5") << QStringLiteral("€=2 m3u-=5 ä=2 m3u-1=5 m3u-1a=5")
            << QStringLiteral("m3u-=2 m3u-1=5 m3u-1a=5 ä=2 €=2 | 2:m3u- 5:m3u-1");
        QTest::newRow("its own number and a channel without one")
            << QStringLiteral("a=1 b=1") << QStringLiteral("b=1 z=1 a=1") << QStringLiteral("a=1 b=1 | 1:a");
    }

    void agreesWithAFreshMapAfterEveryStep()
    {
        QFETCH(QString, numbers);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        ChannelNumberMap map(parsed(numbers));
        // Steps are applied one by one and may name a channel repeatedly. parsed() would lose both
        // their order and the repeats.
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            const qsizetype separator = step.lastIndexOf(QLatin1Char('='));
            map.give(step.left(separator), step.mid(separator + 1).toLongLong());
            QCOMPARE(described(map), described(ChannelNumberMap(map.toHash())));
            // Goes from rank to number and back to the holder, so the two ways of finding a holder
            // have to agree.
            for (qsizetype rank = 0; rank < map.heldCount(); ++rank)
                QCOMPARE(map.holder(map.heldNumber(rank)), std::optional<QString>(map.heldBy(rank)));
        }
        // A fresh map shows only that the state is consistent; the fixed text shows that the steps
        // led to the right numbers.
        QCOMPARE(described(map), expected);
    }

    // Edits one after another keep every lookup in step with the plain hash they amount to.
    void manyEditsKeepTheOrderOfNumbers()
    {
        Numbers numbers;
        // Ids run from "m3u-0" to "m3u-8b" in base 36. Numbers wrap after 250, so 1 to 50 start
        // out shared by two channels each.
        for (int i = 0; i < 300; ++i)
            numbers.insert(QStringLiteral("m3u-%1").arg(i, 0, 36), i % 250 + 1);
        ChannelNumberMap map(numbers);
        for (int step = 0; step < 600; ++step) {
            // 7 and 300 have no common divisor, so 600 steps visit each channel exactly twice.
            const QString channel = QStringLiteral("m3u-%1").arg(step * 7 % 300, 0, 36);
            // Every third step asks for a number above 999 that was never used, which is a plain
            // move. The others choose among twenty numbers from 1 to 248, so they meet holders and
            // sharers.
            const qint64 number = step % 3 == 0 ? 1000 + step : step * 13 % 260 + 1;
            const qint64 former = numbers.value(channel);
            // Former number and holder are read before give(), which changes both. In step 1,
            // "m3u-7" goes from 8 to 14, and "m3u-7b", the holder of 14, gets 8.
            const std::optional<QString> holder = map.holder(number);
            map.give(channel, number);
            if (former != number) {
                // The hash repeats the swap by hand. Without a holder the number was free, and
                // only the channel's own entry changes.
                if (holder)
                    numbers.insert(*holder, former);
                numbers.insert(channel, number);
                // The channel holds the number unless stored data gave it to one that sorts first.
                QStringList sharing = numbers.keys(number);
                std::sort(sharing.begin(), sharing.end());
                QCOMPARE(map.holder(number), std::optional<QString>(sharing.first()));
            }
            QCOMPARE(map.toHash(), numbers);
            QList<qint64> distinct = numbers.values();
            std::sort(distinct.begin(), distinct.end());
            distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
            QCOMPARE(map.heldCount(), distinct.size());
            for (qsizetype rank = 0; rank < map.heldCount(); ++rank) {
                QCOMPARE(map.heldNumber(rank), distinct[rank]);
                QCOMPARE(map.number(map.heldBy(rank)), std::optional<qint64>(distinct[rank]));
            }
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QTEST_MAIN(ChannelNumberMapTest)
#include "ChannelNumberMapTest.moc"
