#include "Data/Catalog/ChannelNumberMap.h"

#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

// A profile's channel numbers, then edits of them, checked after every edit against a plain hash
// that does the same edits and against a map built afresh from the entries, which is what the
// store gives on the next start. Few ids and few numbers, so that channels share numbers often.
// The first byte counts the starting entries, two bytes each (id, number); every later pair of
// bytes gives a channel a number.

namespace {

const QList<QString> &ids()
{
    static const QList<QString> list { QString(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab"),
        QStringLiteral("B"), QStringLiteral("m3u-1"), QStringLiteral("m3u-1a"), QStringLiteral("m3u-10"),
        QStringLiteral("Zürich"), QStringLiteral("\u00ff"), QStringLiteral("€uro"), QStringLiteral("TV \U0001F4FA"),
        QStringLiteral("TV \uFFFD"), QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") };
    return list;
}

QString idOf(uint8_t byte)
{
    return ids()[byte % ids().size()];
}

// Numbers from -1 to 8; a step may name one nobody holds.
qint64 numberOf(uint8_t byte)
{
    return qint64(byte % 10) - 1;
}

// The id that holds the number by the rule of the map: the first in UTF-16 code-unit order.
std::optional<QString> expectedHolder(const QHash<QString, qint64> &numbers, qint64 number)
{
    std::optional<QString> holder;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        if (it.value() == number && (!holder || QStringView(it.key()).compare(QStringView(*holder)) < 0))
            holder = it.key();
    }
    return holder;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkAgainst(const ChannelNumberMap &map, const QHash<QString, qint64> &numbers)
{
    check(map.toHash() == numbers);
    QList<qint64> distinct = numbers.values();
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    check(map.heldCount() == distinct.size());
    const ChannelNumberMap fresh(map.toHash());
    check(fresh.heldCount() == distinct.size());
    for (qsizetype rank = 0; rank < distinct.size(); ++rank) {
        const std::optional<QString> holder = expectedHolder(numbers, distinct[rank]);
        check(map.heldNumber(rank) == distinct[rank] && map.heldBy(rank) == *holder);
        check(fresh.heldNumber(rank) == distinct[rank] && fresh.heldBy(rank) == *holder);
    }
    for (qint64 number = -2; number <= 9; ++number)
        check(map.holder(number) == expectedHolder(numbers, number));
    for (const QString &id : ids())
        check(map.number(id) == (numbers.contains(id) ? std::optional<qint64>(numbers.value(id)) : std::nullopt));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t entries = std::min<size_t>(data[0] % 16, (size - 1) / 2);
    QHash<QString, qint64> numbers;
    for (size_t i = 0; i < entries; ++i)
        numbers.insert(idOf(data[1 + 2 * i]), numberOf(data[2 + 2 * i]));
    ChannelNumberMap map(numbers);
    checkAgainst(map, numbers);

    for (size_t at = 1 + 2 * entries; at + 1 < size; at += 2) {
        const QString id = idOf(data[at]);
        const qint64 number = numberOf(data[at + 1]);
        const ChannelNumberMap before = map;
        const QHash<QString, qint64> numbersBefore = numbers;
        // The plain form of an edit: the channel takes the number and its holder, if any, takes
        // the channel's former number; a channel without a number is left as it is.
        if (numbers.contains(id) && numbers.value(id) != number) {
            if (const std::optional<QString> holder = expectedHolder(numbers, number))
                numbers.insert(*holder, numbers.value(id));
            numbers.insert(id, number);
        }
        map.give(id, number);
        checkAgainst(map, numbers);
        // A copy taken before the edit keeps what it had.
        checkAgainst(before, numbersBefore);
    }
    return 0;
}
