#include "Data/Catalog/ChannelNumberMap.h"

#include <QLatin1String>

#include <algorithm>
#include <limits>
#include <vector>

struct ChannelNumberMap::Data : QSharedData
{
    // The ids in ascending order of their UTF-16 code units, one after another: in narrow when
    // every id is Latin-1, else in wide. Id i runs from starts[i] to starts[i + 1].
    QByteArray narrow;
    QString wide;
    bool isWide = false;
    std::vector<quint32> starts { 0 };
    // numbers[i] is the number of id i.
    std::vector<qint64> numbers;
    // One position per number held, ordered by numbers[position].
    std::vector<quint32> holders;

    qsizetype size() const { return qsizetype(numbers.size()); }

    QString idAt(quint32 entry) const
    {
        const qsizetype from = starts[entry];
        const qsizetype length = starts[entry + 1] - from;
        return isWide ? wide.mid(from, length) : QString::fromLatin1(narrow.constData() + from, length);
    }

    // Below, at or above zero as the id at the entry sorts before, equal to or after the id.
    int compare(quint32 entry, QStringView id) const
    {
        const qsizetype from = starts[entry];
        const qsizetype length = starts[entry + 1] - from;
        if (isWide)
            return QStringView(wide).mid(from, length).compare(id);
        return -id.compare(QLatin1String(narrow.constData() + from, length));
    }

    std::optional<quint32> find(QStringView id) const
    {
        quint32 low = 0;
        quint32 high = quint32(numbers.size());
        while (low < high) {
            const quint32 middle = low + (high - low) / 2;
            const int order = compare(middle, id);
            if (order == 0)
                return middle;
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        return std::nullopt;
    }

    // The first rank whose number is not below the number.
    std::vector<quint32>::iterator rankFrom(qint64 number)
    {
        return std::partition_point(
            holders.begin(), holders.end(), [&](quint32 entry) { return numbers[entry] < number; });
    }
    std::vector<quint32>::const_iterator rankFrom(qint64 number) const
    {
        return std::partition_point(
            holders.cbegin(), holders.cend(), [&](quint32 entry) { return numbers[entry] < number; });
    }
};

ChannelNumberMap::ChannelNumberMap()
    : d(new Data)
{ }

ChannelNumberMap::ChannelNumberMap(const QHash<QString, qint64> &numbers)
    : d(new Data)
{
    std::vector<QHash<QString, qint64>::const_iterator> entries;
    entries.reserve(size_t(numbers.size()));
    qsizetype characters = 0;
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it) {
        entries.push_back(it);
        characters += it.key().size();
        if (!d->isWide) {
            const QString &id = it.key();
            d->isWide = std::any_of(id.cbegin(), id.cend(), [](QChar c) { return c.unicode() > 0xFF; });
        }
    }
    // A stored map is read from one SQLite value, which holds far less than this.
    Q_ASSERT(characters <= qsizetype(std::numeric_limits<quint32>::max()));
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.key() < b.key(); });

    if (d->isWide)
        d->wide.reserve(characters);
    else
        d->narrow.reserve(characters);
    d->starts.reserve(entries.size() + 1);
    d->numbers.reserve(entries.size());
    for (const auto &entry : entries) {
        if (d->isWide)
            d->wide.append(entry.key());
        else {
            for (const QChar c : entry.key())
                d->narrow.append(char(c.unicode()));
        }
        d->starts.push_back(quint32(d->isWide ? d->wide.size() : d->narrow.size()));
        d->numbers.push_back(entry.value());
    }
    entries = {};

    // Positions are in id order, so a stable sort by number leaves the first id of each number
    // in front of the others that share it.
    std::vector<quint32> byNumber(d->numbers.size());
    for (quint32 i = 0; i < quint32(byNumber.size()); ++i)
        byNumber[i] = i;
    const std::vector<qint64> &values = d->numbers;
    std::stable_sort(byNumber.begin(), byNumber.end(), [&](quint32 a, quint32 b) { return values[a] < values[b]; });
    byNumber.erase(
        std::unique(byNumber.begin(), byNumber.end(), [&](quint32 a, quint32 b) { return values[a] == values[b]; }),
        byNumber.end());
    byNumber.shrink_to_fit();
    d->holders = std::move(byNumber);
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
    const auto rank = d->rankFrom(number);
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
    const auto formerRank = map.rankFrom(former);
    const auto rank = map.rankFrom(number);
    if (rank != map.holders.end() && map.numbers[*rank] == number) {
        // A swap: both numbers stay held, so no rank moves.
        const quint32 swapped = *rank;
        map.numbers[swapped] = former;
        map.numbers[entry] = number;
        *rank = entry;
        *formerRank = swapped;
        return;
    }
    map.numbers[entry] = number;
    if (*formerRank == entry) {
        // The former number stays held when stored data gave it to another channel as well.
        const auto other = std::find(map.numbers.cbegin(), map.numbers.cend(), former);
        if (other != map.numbers.cend())
            *formerRank = quint32(other - map.numbers.cbegin());
        else
            map.holders.erase(formerRank);
    }
    map.holders.insert(map.rankFrom(number), entry);
}

QHash<QString, qint64> ChannelNumberMap::toHash() const
{
    QHash<QString, qint64> result;
    result.reserve(d->size());
    for (quint32 i = 0; i < quint32(d->size()); ++i)
        result.insert(d->idAt(i), d->numbers[i]);
    return result;
}
