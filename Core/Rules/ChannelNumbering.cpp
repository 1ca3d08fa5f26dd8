#include "Core/Rules/ChannelNumbering.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// n + 1, or none when that lies beyond the 64-bit range.
std::optional<qint64> successor(qint64 n)
{
    qint64 result;
    if (__builtin_add_overflow(n, qint64(1), &result))
        return std::nullopt;
    return result;
}

struct Assignment
{
    QHash<QString, qint64> &numbers;
    QSet<qint64> used;
    qint64 largest = 0;

    bool has(const QString &id) const { return numbers.contains(id); }
    bool isFree(qint64 number) const { return !used.contains(number); }

    void give(const QString &id, qint64 number)
    {
        numbers.insert(id, number);
        used.insert(number);
        largest = std::max(largest, number);
    }

    void takeFromMap(const QList<ChannelNumbering::Candidate> &candidates, const QHash<QString, qint64> &map)
    {
        if (map.isEmpty())
            return;
        for (const auto &candidate : candidates) {
            const auto found = map.constFind(candidate.id);
            if (found == map.cend())
                continue;
            const qint64 number = *found;
            if (number >= 1 && !has(candidate.id) && isFree(number))
                give(candidate.id, number);
        }
    }
};

} // namespace

ChannelNumbering::Result ChannelNumbering::assign(
    const QList<Candidate> &candidates, const QHash<QString, qint64> &stored, const QHash<QString, qint64> &priority)
{
    Result result;
    result.numbers.reserve(candidates.size());
    Assignment assignment { result.numbers, {}, 0 };
    assignment.used.reserve(candidates.size());

    assignment.takeFromMap(candidates, priority);
    assignment.takeFromMap(candidates, stored);

    QList<const QString *> waiting;
    waiting.reserve(candidates.size());
    for (const auto &candidate : candidates) {
        if (assignment.has(candidate.id))
            continue;
        const auto source = candidate.sourceNumber;
        if (source && *source >= 1) {
            if (assignment.isFree(*source)) {
                assignment.give(candidate.id, *source);
                continue;
            }
            ++result.duplicateCount;
        }
        waiting.append(&candidate.id);
    }

    // On a first import the waiting channels fill the lowest free numbers. Once numbers were
    // handed out before, new channels go after all numbers in use and gaps stay open.
    // The cursor only moves forward, which keeps the fill linear; it is empty once the next
    // number would not fit in 64 bits, and every channel still waiting then stays unnumbered.
    std::optional<qint64> next = 1;
    if (!stored.isEmpty() || !priority.isEmpty())
        next = successor(assignment.largest);
    for (const QString *id : std::as_const(waiting)) {
        if (assignment.has(*id))
            continue;
        while (next && !assignment.isFree(*next))
            next = successor(*next);
        if (!next)
            break;
        assignment.give(*id, *next);
        next = successor(*next);
    }
    return result;
}
