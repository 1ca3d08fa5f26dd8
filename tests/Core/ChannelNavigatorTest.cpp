/*
 * Pins down the rules for moving through the channels of a group and through the groups, and for
 * typing a channel number. load sorts the items and picks a current channel, moves then update the
 * current and previous IDs, and typed digits wait until commitDigits returns them as a number. The
 * tests set the public fields directly to reach a state, and compare with a copy taken beforehand
 * to show that a call changed nothing.
 */
#include "Core/Rules/ChannelNavigator.h"

#include <QtTest>

#include <limits>

namespace {

using Item = ChannelNavigator::Item;

// A null QString in a data row stands for "none".
std::optional<QString> optionalText(const QString &text)
{
    // Tests for null, not for empty: an empty but non-null text stays a present value.
    return text.isNull() ? std::nullopt : std::optional<QString>(text);
}

QString idOf(const std::optional<Item> &item)
{
    return item ? item->id : QString();
}

QStringList idsOf(const QList<Item> &items)
{
    QStringList ids;
    for (const Item &item : items)
        ids.append(item.id);
    return ids;
}

// Channels "1", "2", "3" numbered alike, with the given current and previous channel.
ChannelNavigator threeChannels(const std::optional<QString> &current, const std::optional<QString> &previous)
{
    // load sorts the items to 1, 2, 3 and sets the current ID itself, so the two IDs have to be
    // assigned after it. They are taken as given, even when no item has them, as with "elsewhere"
    // in step_data.
    ChannelNavigator navigator({ QStringLiteral("A") });
    navigator.load(QStringLiteral("A"), { { "3", 3 }, { "1", 1 }, { "2", 2 } });
    navigator.currentID = current;
    navigator.previousID = previous;
    return navigator;
}

} // namespace

class ChannelNavigatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newNavigatorIsEmpty()
    {
        ChannelNavigator navigator({ "A", "B", "C" });
        QCOMPARE(navigator.groups, QStringList({ "A", "B", "C" }));
        QVERIFY(navigator == ChannelNavigator(navigator.groups));
        QVERIFY(!navigator.currentGroup && navigator.items.isEmpty() && !navigator.currentID && !navigator.previousID);
        QVERIFY(navigator.digits.isEmpty() && !navigator.lastDigitAt);
        QVERIFY(!navigator.current());
        QVERIFY(!navigator.step(1));
        QVERIFY(!navigator.hasPendingDigits());
        QVERIFY(!navigator.digitDeadline());
    }

    // An absent preferred ID counts like none: the first item after sorting, "y" with number 2,
    // becomes current, not the first one passed in.
    void loadSortsStablyAndChoosesCurrent_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("current");
        QTest::newRow("no preferred id") << QString() << "y";
        QTest::newRow("preferred id present") << "z"
                                              << "z";
        QTest::newRow("preferred id absent") << "q"
                                             << "y";
    }

    void loadSortsStablyAndChoosesCurrent()
    {
        QFETCH(QString, preferred);
        QFETCH(QString, current);
        ChannelNavigator navigator({ "News" });
        // Sorting by number puts y (2) first; x and z share 5 and keep the order they came in.
        const auto chosen
            = navigator.load(QStringLiteral("News"), { { "x", 5 }, { "y", 2 }, { "z", 5 } }, optionalText(preferred));
        QCOMPARE(idsOf(navigator.items), QStringList({ "y", "x", "z" }));
        QCOMPARE(navigator.currentGroup, std::optional<QString>(QStringLiteral("News")));
        QCOMPARE(idOf(chosen), current);
        QCOMPARE(navigator.currentID, std::optional<QString>(current));
        QCOMPARE(navigator.current(), chosen);
        QVERIFY(!navigator.previousID);
    }

    void loadKeepsChannelWhenGroupIsEmptyOrSame()
    {
        ChannelNavigator navigator({ "A", "B" });
        navigator.load(QStringLiteral("A"), { { "a1", 1 }, { "a2", 2 } });
        navigator.step(1);

        // An empty list still changes group and items, but both IDs stay and the preferred "a1" is
        // ignored. current() then finds no item for a2.
        QVERIFY(!navigator.load(QStringLiteral("B"), {}, QStringLiteral("a1")));
        QCOMPARE(navigator.currentGroup, std::optional<QString>(QStringLiteral("B")));
        QVERIFY(navigator.items.isEmpty());
        QCOMPARE(navigator.currentID, std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("a1")));
        QVERIFY(!navigator.current());

        // Reloading with the current channel preferred does not make it its own predecessor.
        navigator.load(QStringLiteral("A"), { { "a2", 2 }, { "a1", 1 } }, QStringLiteral("a2"));
        QCOMPARE(navigator.currentID, std::optional<QString>(QStringLiteral("a2")));
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("a1")));
    }

    // There are three items, so offsets count modulo 3: -7 from "1" is two rounds back and one
    // more, which lands on "3".
    void step_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("expected");
        QTest::newRow("forward from last wraps") << "3" << qint64(1) << "1";
        QTest::newRow("backward from first wraps") << "1" << qint64(-1) << "3";
        QTest::newRow("forward past a full round") << "1" << qint64(4) << "2";
        QTest::newRow("backward past two rounds") << "1" << qint64(-7) << "3";
        QTest::newRow("zero stays") << "2" << qint64(0) << "2";
        QTest::newRow("a full round stays") << "2" << qint64(3) << "2";
        // The largest value, 2^63 - 1, leaves 1 when divided by 3 and so acts like +1. The
        // smallest, -2^63, acts like -2, which from "1" also ends on "2".
        QTest::newRow("largest offset") << "1" << std::numeric_limits<qint64>::max() << "2";
        QTest::newRow("smallest offset") << "1" << std::numeric_limits<qint64>::min() << "2";
        // Without a current channel in the list the offset plays no part: 5 and -1 both give the
        // first item.
        QTest::newRow("no current, forward") << QString() << qint64(5) << "1";
        QTest::newRow("other group, backward gives first") << "elsewhere" << qint64(-1) << "1";
    }

    void step()
    {
        QFETCH(QString, current);
        QFETCH(qint64, offset);
        QFETCH(QString, expected);
        ChannelNavigator navigator = threeChannels(optionalText(current), QStringLiteral("before"));
        QCOMPARE(idOf(navigator.step(offset)), expected);
        QCOMPARE(navigator.currentID, std::optional<QString>(expected));
        // The previous ID moves only when the channel changes; rows that stay put keep "before".
        // With no current channel at all, the previous ID is overwritten with none.
        const auto previous = expected == current ? QStringLiteral("before") : current;
        QCOMPARE(navigator.previousID, optionalText(previous));
    }

    void stepOnSingleItemChangesNothing()
    {
        ChannelNavigator navigator({ "A" });
        navigator.load(QStringLiteral("A"), { { "only", 7 } });
        navigator.previousID = QStringLiteral("gone");
        const ChannelNavigator before = navigator;
        for (const qint64 offset : { 1, -1, 5, 0 }) {
            QCOMPARE(navigator.step(offset), std::optional<Item>(Item { "only", 7 }));
            QVERIFY(navigator == before);
        }
    }

    void makeCurrentWithoutItemOrSameItemChangesNothing()
    {
        ChannelNavigator navigator = threeChannels(QStringLiteral("2"), QStringLiteral("1"));
        const ChannelNavigator before = navigator;
        QVERIFY(!navigator.makeCurrent(std::nullopt));
        // Choosing the current channel again returns the item but must not make it its own
        // predecessor, so the previous ID stays "1".
        QCOMPARE(navigator.makeCurrent(Item { "2", 2 }), std::optional<Item>(Item { "2", 2 }));
        QVERIFY(navigator == before);
    }

    void selectAndGoBack()
    {
        ChannelNavigator navigator = threeChannels(std::nullopt, std::nullopt);
        QVERIFY(!navigator.selectPrevious());

        navigator.select(QStringLiteral("1"));
        navigator.step(1);
        // After the step, 2 is current and 1 previous. Each selectPrevious swaps the two, so
        // repeating it switches back and forth.
        QCOMPARE(idOf(navigator.selectPrevious()), QStringLiteral("1"));
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(idOf(navigator.selectPrevious()), QStringLiteral("2"));
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("1")));

        const ChannelNavigator before = navigator;
        QVERIFY(!navigator.select(QStringLiteral("missing")));
        QVERIFY(navigator == before);

        // The previous channel belongs to another group: it cannot be selected from here.
        navigator.load(QStringLiteral("B"), { { "b1", 1 } });
        // Makes a1 current and b1 previous. b1 is not among the items now loaded, and
        // selectPrevious looks only there.
        navigator.load(QStringLiteral("A"), { { "a1", 1 } });
        const ChannelNavigator inA = navigator;
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("b1")));
        QVERIFY(!navigator.selectPrevious());
        QVERIFY(navigator == inA);
    }

    // Positions count from 1. Without a known current group, a forward offset counts from just
    // before the first group and a backward one from just after the last. An offset of 0 counts as
    // forward and so lands on the last group, C.
    void groupPosition_data()
    {
        QTest::addColumn<QString>("currentGroup");
        QTest::addColumn<qint64>("offset");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qsizetype>("position");
        QTest::newRow("none, +1 is the first") << QString() << qint64(1) << "A" << qsizetype(1);
        QTest::newRow("none, -1 is the last") << QString() << qint64(-1) << "C" << qsizetype(3);
        QTest::newRow("none, 0 is the last") << QString() << qint64(0) << "C" << qsizetype(3);
        QTest::newRow("none, +4 wraps") << QString() << qint64(4) << "A" << qsizetype(1);
        QTest::newRow("none, -4 wraps") << QString() << qint64(-4) << "C" << qsizetype(3);
        QTest::newRow("unknown, +1") << "X" << qint64(1) << "A" << qsizetype(1);
        QTest::newRow("unknown, -1") << "X" << qint64(-1) << "C" << qsizetype(3);
        // Names are compared with case: "b" is unknown and gives C, where "B" would give A.
        QTest::newRow("case differs, -1") << "b" << qint64(-1) << "C" << qsizetype(3);
        QTest::newRow("B, +1") << "B" << qint64(1) << "C" << qsizetype(3);
        QTest::newRow("B, +2 wraps") << "B" << qint64(2) << "A" << qsizetype(1);
        QTest::newRow("B, -1") << "B" << qint64(-1) << "A" << qsizetype(1);
        QTest::newRow("B, 0") << "B" << qint64(0) << "B" << qsizetype(2);
        // Adding 2^63 - 1 to an index of 1 would overflow, so the offset has to be reduced first:
        // the remainder 1 takes B to C. The smallest value leaves -2, which wraps from B to C as
        // well.
        QTest::newRow("B, largest offset") << "B" << std::numeric_limits<qint64>::max() << "C" << qsizetype(3);
        QTest::newRow("B, smallest offset") << "B" << std::numeric_limits<qint64>::min() << "C" << qsizetype(3);
        QTest::newRow("none, largest offset") << QString() << std::numeric_limits<qint64>::max() << "A" << qsizetype(1);
        QTest::newRow("none, smallest offset")
            << QString() << std::numeric_limits<qint64>::min() << "B" << qsizetype(2);
    }

    void groupPosition()
    {
        QFETCH(QString, currentGroup);
        QFETCH(qint64, offset);
        QFETCH(QString, name);
        QFETCH(qsizetype, position);
        ChannelNavigator navigator({ "A", "B", "C" });
        navigator.currentGroup = optionalText(currentGroup);
        const ChannelNavigator before = navigator;
        QCOMPARE(navigator.groupPosition(offset),
            std::optional<ChannelNavigator::GroupPosition>({ name, position, qsizetype(3) }));
        QVERIFY(navigator == before);
    }

    void groupPositionWithoutGroups()
    {
        ChannelNavigator navigator;
        navigator.currentGroup = QStringLiteral("A");
        // With no groups there is nothing to wrap around, even though a current group is set.
        QVERIFY(!navigator.groupPosition(1));
        QVERIFY(!navigator.currentGroupPosition());
    }

    void currentGroupPosition()
    {
        ChannelNavigator navigator({ "A", "B", "C" });
        QVERIFY(!navigator.currentGroupPosition());
        navigator.currentGroup = QStringLiteral("B");
        QCOMPARE(navigator.currentGroupPosition(),
            std::optional<ChannelNavigator::GroupPosition>({ "B", qsizetype(2), qsizetype(3) }));
        // Unlike groupPosition(0), which falls back to the last group, an unknown group has no
        // position here.
        navigator.currentGroup = QStringLiteral("X");
        QVERIFY(!navigator.currentGroupPosition());
    }

    void typing_data()
    {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<QString>("digits");
        // Index of the press whose time sets the deadline; -1 for no deadline.
        QTest::addColumn<int>("timedPress");
        QTest::newRow("leading zeros ignored") << QList<int> { 0, 0, 4, 2 } << "42" << 3;
        QTest::newRow("zeros after the first digit kept") << QList<int> { 1, 0, 0, 0 } << "1000" << 3;
        // The fifth digit is dropped but still extends the wait: it is pressed at second 4, so the
        // deadline is second 6.
        QTest::newRow("fifth digit dropped, time kept") << QList<int> { 1, 2, 3, 4, 5 } << "1234" << 4;
        QTest::newRow("largest number") << QList<int> { 9, 9, 9, 9, 9, 9 } << "9999" << 5;
        // A zero before the first digit neither counts nor starts a deadline.
        QTest::newRow("lone zero") << QList<int> { 0 } << "" << -1;
        QTest::newRow("not a digit") << QList<int> { 10, -1 } << "" << -1;
        // Values outside 0 to 9 do not extend the wait: the deadline stays at second 2. The last
        // press comes exactly then and the 7 is still pending, so appendDigit does not expire
        // digits itself.
        QTest::newRow("not a digit keeps the time") << QList<int> { 7, 10, -1 } << "7" << 0;
    }

    void typing()
    {
        QFETCH(QList<int>, presses);
        QFETCH(QString, digits);
        QFETCH(int, timedPress);
        ChannelNavigator navigator = threeChannels(QStringLiteral("2"), QStringLiteral("1"));
        // Press i comes i seconds after this start. Quarter seconds are exact in a double, so the
        // deadlines can be compared for equality.
        const Instant start(1'700'000'000.25);
        for (qsizetype i = 0; i < presses.size(); ++i)
            navigator.appendDigit(presses.at(i), start.addingSeconds(double(i)));

        QCOMPARE(navigator.digits, digits);
        QCOMPARE(navigator.hasPendingDigits(), !digits.isEmpty());
        const std::optional<Instant> deadline
            = timedPress < 0 ? std::nullopt : std::optional<Instant>(start.addingSeconds(double(timedPress) + 2.0));
        QCOMPARE(navigator.digitDeadline(), deadline);
        // Typing never touches the channel.
        QCOMPARE(navigator.currentID, std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(navigator.previousID, std::optional<QString>(QStringLiteral("1")));

        const std::optional<qint64> number
            = digits.isEmpty() ? std::nullopt : std::optional<qint64>(digits.toLongLong());
        QCOMPARE(navigator.commitDigits(), number);
        QVERIFY(navigator.digits.isEmpty());
        QVERIFY(!navigator.digitDeadline());
    }

    void deadlineIsTwoSecondsAfterLastDigit()
    {
        ChannelNavigator navigator;
        const auto noon = Instant::fromIso8601(QStringLiteral("2024-03-01T12:00:00.000Z"));
        navigator.appendDigit(4, *noon);
        QCOMPARE(navigator.digitDeadline(), Instant::fromIso8601(QStringLiteral("2024-03-01T12:00:02.000Z")));
        // The second digit restarts the two seconds: 1.5 + 2 = 3.5.
        navigator.appendDigit(2, noon->addingSeconds(1.5));
        QCOMPARE(navigator.digitDeadline(), std::optional<Instant>(noon->addingSeconds(3.5)));
        QCOMPARE(navigator.commitDigits(), std::optional<qint64>(42));
        QVERIFY(!navigator.digitDeadline());
    }

    void commitAndClearWithoutDigits()
    {
        ChannelNavigator navigator;
        // Typing does not leave a time without digits; it is set by hand to show that commitDigits
        // clears it even when it returns nothing.
        navigator.lastDigitAt = Instant(10);
        QVERIFY(!navigator.commitDigits());
        QVERIFY(!navigator.lastDigitAt);

        navigator.appendDigit(3, Instant(20));
        navigator.clearDigits();
        QVERIFY(navigator.digits.isEmpty());
        QVERIFY(!navigator.lastDigitAt);
        QVERIFY(!navigator.commitDigits());
    }
};

QTEST_GUILESS_MAIN(ChannelNavigatorTest)
#include "ChannelNavigatorTest.moc"
