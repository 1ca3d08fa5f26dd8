#include "Core/Rules/ChannelNavigator.h"

#include "Core/Runtime/Text.h"

#include <QHashFunctions>

#include <algorithm>
#include <utility>

namespace {

// (index + offset) wrapped into [0, count) both ways. The offset is reduced first so that an
// offset near the ends of the 64-bit range cannot overflow the sum; the result is the same.
qsizetype wrapped(qsizetype index, qint64 offset, qsizetype count)
{
    const qint64 sum = qint64(index) + offset % count;
    return qsizetype(((sum % count) + count) % count);
}

} // namespace

std::optional<ChannelNavigator::Item> ChannelNavigator::current() const
{
    if (!currentID)
        return std::nullopt;
    for (const Item &item : items) {
        if (item.id == *currentID)
            return item;
    }
    return std::nullopt;
}

std::optional<ChannelNavigator::Item> ChannelNavigator::load(
    std::optional<QString> group, QList<Item> newItems, const std::optional<QString> &preferredID)
{
    currentGroup = std::move(group);
    items = std::move(newItems);
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.number < b.number; });

    if (items.isEmpty())
        return std::nullopt;
    const Item *chosen = &items.first();
    if (preferredID) {
        const auto found
            = std::find_if(items.cbegin(), items.cend(), [&](const Item &item) { return item.id == *preferredID; });
        if (found != items.cend())
            chosen = &*found;
    }
    return makeCurrent(*chosen);
}

std::optional<ChannelNavigator::Item> ChannelNavigator::makeCurrent(const std::optional<Item> &item)
{
    if (!item)
        return std::nullopt;
    if (item->id != currentID) {
        previousID = std::move(currentID);
        currentID = item->id;
    }
    return item;
}

std::optional<ChannelNavigator::Item> ChannelNavigator::step(qint64 offset)
{
    if (items.isEmpty())
        return std::nullopt;
    qsizetype index = -1;
    if (currentID) {
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).id == *currentID) {
                index = i;
                break;
            }
        }
    }
    // A channel from another group is no place to step from: start the group at its top,
    // whichever way the user pressed.
    if (index < 0)
        return makeCurrent(items.first());
    if (items.size() == 1)
        return items.first();
    return makeCurrent(items.at(wrapped(index, offset, items.size())));
}

std::optional<ChannelNavigator::Item> ChannelNavigator::select(const QString &id)
{
    for (const Item &item : std::as_const(items)) {
        if (item.id == id)
            return makeCurrent(item);
    }
    return std::nullopt;
}

std::optional<ChannelNavigator::Item> ChannelNavigator::selectPrevious()
{
    if (!previousID)
        return std::nullopt;
    // A copy: makeCurrent overwrites previousID.
    const QString id = *previousID;
    return select(id);
}

std::optional<ChannelNavigator::GroupPosition> ChannelNavigator::groupPosition(qint64 offset) const
{
    const qsizetype count = groups.size();
    if (count == 0)
        return std::nullopt;
    const qsizetype current = currentGroup ? groups.indexOf(*currentGroup) : -1;
    qsizetype index;
    if (current >= 0)
        index = wrapped(current, offset, count);
    else
        // Without a current group, +1 means the first group and -1 the last.
        index = offset >= 0 ? wrapped(0, offset - 1, count) : wrapped(0, offset, count);
    return GroupPosition { groups.at(index), index + 1, count };
}

std::optional<ChannelNavigator::GroupPosition> ChannelNavigator::currentGroupPosition() const
{
    if (!currentGroup)
        return std::nullopt;
    const qsizetype index = groups.indexOf(*currentGroup);
    if (index < 0)
        return std::nullopt;
    return GroupPosition { groups.at(index), index + 1, groups.size() };
}

void ChannelNavigator::appendDigit(int digit, Instant at)
{
    if (digit < 0 || digit > 9)
        return;
    if (digit == 0 && digits.isEmpty())
        return;
    if (digits.size() < maxDigits)
        digits.append(QChar(char16_t(u'0' + digit)));
    // A press beyond the fourth digit adds nothing but still shows the user is typing.
    lastDigitAt = at;
}

std::optional<Instant> ChannelNavigator::digitDeadline() const
{
    if (!lastDigitAt)
        return std::nullopt;
    return lastDigitAt->addingSeconds(digitTimeout);
}

std::optional<qint64> ChannelNavigator::commitDigits()
{
    const std::optional<qint64> number = Text::strictInteger(digits);
    clearDigits();
    return number;
}

void ChannelNavigator::clearDigits()
{
    digits.clear();
    lastDigitAt.reset();
}

size_t qHash(const ChannelNavigator::Item &item, size_t seed) noexcept
{
    return qHashMulti(seed, item.id, item.number);
}
