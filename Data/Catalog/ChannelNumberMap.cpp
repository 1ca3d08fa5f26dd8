#include "Data/Catalog/ChannelNumberMap.h"

#include <QHashFunctions>
#include <QLatin1String>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr quint32 kEmpty = std::numeric_limits<quint32>::max();

} // namespace

struct ChannelNumberMap::Data : QSharedData
{
    // The ids one after another: in narrow when every id is Latin-1, else in wide. Id i runs
    // from starts[i] to starts[i + 1]; numbers[i] is its number.
    QByteArray narrow;
    QString wide;
    bool isWide = false;
    std::vector<quint32> starts { 0 };
    std::vector<qint64> numbers;
    // Entry positions by the hash of their id, kEmpty where none; linear probing. A quarter
    // more slots than entries keeps the probes short. Below 2^24 entries the top byte of a slot
    // holds bits of the id's hash, so that a probe rarely reads an id that cannot match.
    std::vector<quint32> slots;
    quint32 tagMask = 0;
    size_t seed = 0;
    // One position per number held, ordered by numbers[position].
    std::vector<quint32> holders;

    qsizetype size() const { return qsizetype(numbers.size()); }

    QString idAt(quint32 entry) const
    {
        const qsizetype from = starts[entry];
        const qsizetype length = starts[entry + 1] - from;
        return isWide ? wide.mid(from, length) : QString::fromLatin1(narrow.constData() + from, length);
    }

    bool isAt(quint32 entry, QStringView id) const
    {
        const qsizetype from = starts[entry];
        const qsizetype length = starts[entry + 1] - from;
        if (length != id.size())
            return false;
        if (isWide)
            return std::memcmp(wide.constData() + from, id.data(), size_t(length) * sizeof(QChar)) == 0;
        const char *text = narrow.constData() + from;
        for (qsizetype i = 0; i < length; ++i) {
            if (id[i].unicode() != uchar(text[i]))
                return false;
        }
        return true;
    }

    // Whether the id at a sorts before the id at b, by UTF-16 code units.
    bool sortsBefore(quint32 a, quint32 b) const
    {
        const qsizetype fromA = starts[a];
        const qsizetype fromB = starts[b];
        const qsizetype lengthA = starts[a + 1] - fromA;
        const qsizetype lengthB = starts[b + 1] - fromB;
        if (isWide)
            return QStringView(wide).mid(fromA, lengthA).compare(QStringView(wide).mid(fromB, lengthB)) < 0;
        const auto *textA = reinterpret_cast<const uchar *>(narrow.constData() + fromA);
        const auto *textB = reinterpret_cast<const uchar *>(narrow.constData() + fromB);
        return std::lexicographical_compare(textA, textA + lengthA, textB, textB + lengthB);
    }

    // Of the entries with the number, the one whose id sorts first; kEmpty when none has it.
    quint32 firstWith(qint64 number) const
    {
        quint32 first = kEmpty;
        for (quint32 i = 0; i < quint32(numbers.size()); ++i) {
            if (numbers[i] == number && (first == kEmpty || sortsBefore(i, first)))
                first = i;
        }
        return first;
    }

    struct Probe
    {
        size_t slot;
        quint32 tag;
    };

    Probe probeOf(QStringView id) const
    {
        const quint64 hash = quint64(qHash(id, seed));
        // The low half scaled into the table by multiplication, so that its size needs no power
        // of two; the tag from the high half.
        return Probe { size_t(((hash & 0xFFFFFFFFu) * quint64(slots.size())) >> 32), quint32(hash >> 32) & tagMask };
    }

    size_t next(size_t slot) const { return slot + 1 == slots.size() ? 0 : slot + 1; }

    std::optional<quint32> find(QStringView id) const
    {
        if (numbers.empty())
            return std::nullopt;
        const Probe probe = probeOf(id);
        for (size_t slot = probe.slot;; slot = next(slot)) {
            const quint32 value = slots[slot];
            if (value == kEmpty)
                return std::nullopt;
            const quint32 entry = value & ~tagMask;
            if ((value & tagMask) == probe.tag && isAt(entry, id))
                return entry;
        }
    }

    // The first rank whose number is not below the number.
    template <class Holders> static auto rankFrom(Holders &holders, const std::vector<qint64> &numbers, qint64 number)
    {
        return std::partition_point(
            holders.begin(), holders.end(), [&](quint32 entry) { return numbers[entry] < number; });
    }
};

ChannelNumberMap::ChannelNumberMap()
    : d(new Data)
{ }

ChannelNumberMap::ChannelNumberMap(const QHash<QString, qint64> &numbers)
    : d(new Data)
{
    Data &map = *d;
    qsizetype characters = 0;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        characters += it.key().size();
        if (!map.isWide) {
            const QString &id = it.key();
            map.isWide = std::any_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        }
    }
    // A stored map is read from one SQLite value, which holds far less than this.
    Q_ASSERT(characters < qsizetype(std::numeric_limits<quint32>::max()));
    const size_t count = size_t(numbers.size());
    if (map.isWide) {
        map.wide.reserve(characters);
    } else {
        // Reserved first: a resize alone would round the block up to the next power of two.
        map.narrow.reserve(characters);
        map.narrow.resize(characters);
    }
    char *narrowEnd = map.narrow.data();
    map.starts.reserve(count + 1);
    map.numbers.reserve(count);
    map.seed = QHashSeed::globalSeed();
    map.slots.assign(count == 0 ? 0 : count + count / 4 + 1, kEmpty);
    // With fewer entries than 2^24 no entry position reaches the top byte, and no tagged slot
    // equals kEmpty.
    map.tagMask = count < (size_t(1) << 24) ? 0xFF000000u : 0;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        const QString &id = it.key();
        const quint32 entry = quint32(map.numbers.size());
        if (map.isWide) {
            map.wide.append(id);
            map.starts.push_back(quint32(map.wide.size()));
        } else {
            for (const QChar c : id)
                *narrowEnd++ = char(c.unicode());
            map.starts.push_back(quint32(narrowEnd - map.narrow.constData()));
        }
        map.numbers.push_back(it.value());
        const Data::Probe probe = map.probeOf(id);
        size_t slot = probe.slot;
        while (map.slots[slot] != kEmpty)
            slot = map.next(slot);
        map.slots[slot] = entry | probe.tag;
    }

    // Of the ids that share a number, the first in code-unit order holds it. Sorted as pairs,
    // which keeps the comparisons in one contiguous block.
    std::vector<std::pair<qint64, quint32>> byNumber(count);
    for (quint32 i = 0; i < quint32(count); ++i)
        byNumber[i] = { map.numbers[i], i };
    std::sort(byNumber.begin(), byNumber.end(), [&](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first < b.first;
        return map.sortsBefore(a.second, b.second);
    });
    map.holders.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        if (i == 0 || byNumber[i].first != byNumber[i - 1].first)
            map.holders.push_back(byNumber[i].second);
    }
    byNumber = {};
    map.holders.shrink_to_fit();
}

ChannelNumberMap::~ChannelNumberMap() = default;
ChannelNumberMap::ChannelNumberMap(const ChannelNumberMap &) = default;
ChannelNumberMap::ChannelNumberMap(ChannelNumberMap &&) noexcept = default;
ChannelNumberMap &ChannelNumberMap::operator=(const ChannelNumberMap &) = default;
ChannelNumberMap &ChannelNumberMap::operator=(ChannelNumberMap &&) noexcept = default;

qsizetype ChannelNumberMap::size() const
{
    return d->size();
}

std::optional<qint64> ChannelNumberMap::number(QStringView channelID) const
{
    const std::optional<quint32> entry = d->find(channelID);
    if (!entry)
        return std::nullopt;
    return d->numbers[*entry];
}

std::optional<QString> ChannelNumberMap::holder(qint64 number) const
{
    const auto rank = Data::rankFrom(d->holders, d->numbers, number);
    if (rank == d->holders.cend() || d->numbers[*rank] != number)
        return std::nullopt;
    return d->idAt(*rank);
}

qsizetype ChannelNumberMap::heldCount() const
{
    return qsizetype(d->holders.size());
}

qint64 ChannelNumberMap::heldNumber(qsizetype rank) const
{
    return d->numbers[d->holders[size_t(rank)]];
}

QString ChannelNumberMap::heldBy(qsizetype rank) const
{
    return d->idAt(d->holders[size_t(rank)]);
}

void ChannelNumberMap::give(QStringView channelID, qint64 number)
{
    const Data &data = *std::as_const(d);
    const std::optional<quint32> found = data.find(channelID);
    if (!found || data.numbers[*found] == number)
        return;
    Data &map = *d;
    const quint32 entry = *found;
    const qint64 former = map.numbers[entry];
    // Every number present has a holder, the channel's own among them.
    const auto formerRank = Data::rankFrom(map.holders, map.numbers, former);
    const auto rank = Data::rankFrom(map.holders, map.numbers, number);
    if (rank != map.holders.end() && map.numbers[*rank] == number) {
        // A swap: both numbers stay held, so no rank moves; but either may be shared by stored
        // data, and each goes to the first of its channels by id, as when the map was built.
        const quint32 swapped = *rank;
        const quint32 formerHolder = *formerRank;
        map.numbers[swapped] = former;
        map.numbers[entry] = number;
        // The swapped channel sorted before every other channel with the number; the channel
        // comes before all of them when it comes before the swapped one.
        *rank = map.sortsBefore(entry, swapped) ? entry : map.firstWith(number);
        if (formerHolder != entry) {
            // The former holder still has the number and sorted before all the others.
            *formerRank = map.sortsBefore(swapped, formerHolder) ? swapped : formerHolder;
        } else {
            *formerRank = map.sortsBefore(swapped, entry) ? swapped : map.firstWith(former);
        }
        return;
    }
    map.numbers[entry] = number;
    if (*formerRank == entry) {
        // The former number stays held when stored data gave it to other channels as well; the
        // first of them by id, as when the map was built.
        const quint32 other = map.firstWith(former);
        if (other != kEmpty)
            *formerRank = other;
        else
            map.holders.erase(formerRank);
    }
    map.holders.insert(Data::rankFrom(map.holders, map.numbers, number), entry);
}

QHash<QString, qint64> ChannelNumberMap::toHash() const
{
    QHash<QString, qint64> result;
    result.reserve(d->size());
    for (quint32 i = 0; i < quint32(d->size()); ++i)
        result.insert(d->idAt(i), d->numbers[i]);
    return result;
}
