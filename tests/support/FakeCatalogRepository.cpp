/*
 * Keeps each profile's channels and groups in one hash and its channel numbers in another, and
 * joins the two only when a channel is handed out. An import builds its catalog on the side while
 * it reads the stream and stores it in one step at the end, so reads in the meantime answer from
 * the previous one. Numbers can be edited without touching the catalog, and a number whose channel
 * is not in the catalog leads to no answer.
 */
#include "tests/support/FakeCatalogRepository.h"

#include "Core/Rules/ChannelNumbering.h"
#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/Text.h"

#include <algorithm>
#include <limits>

FakeCatalogRepository::FakeCatalogRepository(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{ }

// Called first in the operations, all of them coroutines, so the exception is kept in the returned
// task and reaches the caller when it awaits that task.
void FakeCatalogRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

bool FakeCatalogRepository::isImporting(QUuid profileID) const
{
    return m_imports.isBusy(Text::uuidString(profileID));
}

// The pointer leads into m_catalogs and holds only until that hash changes, so it must not be kept
// across a co_await. Null means that the profile has no catalog, which differs from an empty one.
const FakeCatalogRepository::Catalog *FakeCatalogRepository::current(QUuid profileID) const
{
    const auto found = m_catalogs.constFind(profileID);
    return found == m_catalogs.constEnd() ? nullptr : &*found;
}

Channel FakeCatalogRepository::numbered(Channel channel, QUuid profileID) const
{
    // A profile without stored numbers gives an empty hash here, and its channels then come out
    // unnumbered.
    const QHash<QString, qint64> numbers = m_numbers.value(profileID);
    const auto found = numbers.constFind(channel.id);
    channel.number = found == numbers.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    return channel;
}

std::optional<Channel> FakeCatalogRepository::lookUp(const QString &channelID, QUuid profileID) const
{
    const Catalog *catalog = current(profileID);
    if (!catalog)
        return std::nullopt;
    for (const Channel &channel : catalog->channels) {
        if (channel.id == channelID)
            return numbered(channel, profileID);
    }
    return std::nullopt;
}

QCoro::Task<> FakeCatalogRepository::importChannels(QUuid profileID, Stream<Channel> channels)
{
    throwIfFailing();
    // The turn must stay a named local: it is dropped when the coroutine ends, by return or by
    // exception, and only then may the profile's next import begin. As a discarded temporary it
    // would be dropped at once.
    const FakeImportQueue::Turn turn = co_await m_imports.turn(Text::uuidString(profileID));

    Catalog catalog;
    QList<ChannelNumbering::Candidate> candidates;
    QHash<QString, qsizetype> groupPositions;
    while (std::optional<Channel> channel = co_await channels.next()) {
        channel->number.reset();
        // Has to run before the reset below, because the candidate is the only place where the
        // source number is kept.
        candidates.append({ channel->id, channel->sourceNumber });
        channel->sourceNumber.reset();
        const auto position = groupPositions.constFind(channel->groupName);
        // Groups stand in the order of their first channel. Channels of the groups A, B, A give A
        // with 2 channels and B with 1.
        if (position == groupPositions.constEnd()) {
            groupPositions.insert(channel->groupName, catalog.groups.size());
            catalog.groups.append({ channel->groupName, 1 });
        } else {
            ++catalog.groups[*position].channelCount;
        }
        // The move comes last in the loop body, since the steps above still read the channel's id
        // and group name.
        catalog.channels.append(std::move(*channel));
    }
    // Stands before the first write, so a failure set while this import waited or read leaves both
    // the catalog and the numbers untouched.
    throwIfFailing();

    // Read only now, so that numbers edited while the stream was read carry over.
    const QHash<QString, qint64> stored = m_numbers.value(profileID);
    m_numbers.insert(profileID, ChannelNumbering::assign(candidates, stored, {}).numbers);
    catalog.updatedAt = m_clock->now();
    m_catalogs.insert(profileID, std::move(catalog));
}

QCoro::Task<QList<ChannelGroup>> FakeCatalogRepository::groups(QUuid profileID)
{
    throwIfFailing();
    const Catalog *catalog = current(profileID);
    co_return catalog ? catalog->groups : QList<ChannelGroup>();
}

QCoro::Task<QList<Channel>> FakeCatalogRepository::channelsInGroup(QUuid profileID, QString groupName, qint64 limit)
{
    throwIfFailing();
    QList<Channel> result;
    if (const Catalog *catalog = current(profileID)) {
        for (const Channel &channel : catalog->channels) {
            if (result.size() >= limit)
                break;
            if (channel.groupName == groupName)
                result.append(numbered(channel, profileID));
        }
    }
    const auto key = [](const Channel &channel) { return channel.number.value_or(std::numeric_limits<qint64>::max()); };
    // Numbers ascend and channels without one follow: 5, none, 2 becomes 2, 5, none. Comparing the
    // presence of a number first keeps even the largest qint64 ahead of an unnumbered channel. Two
    // unnumbered channels compare as equal, so the stable sort leaves them in stream order.
    const auto unnumberedLast = [&](const Channel &a, const Channel &b) {
        if (a.number.has_value() != b.number.has_value())
            return a.number.has_value();
        return key(a) < key(b);
    };
    std::stable_sort(result.begin(), result.end(), unnumberedLast);
    co_return result;
}

QCoro::Task<std::optional<Channel>> FakeCatalogRepository::channel(QString channelID, QUuid profileID)
{
    throwIfFailing();
    co_return lookUp(channelID, profileID);
}

QCoro::Task<> FakeCatalogRepository::deleteAll(QUuid profileID)
{
    throwIfFailing();
    m_catalogs.remove(profileID);
    // The numbers go too, so the next import does not start from the old ones.
    m_numbers.remove(profileID);
    // Makes this function a coroutine, as it awaits nothing.
    co_return;
}

QCoro::Task<QSet<QString>> FakeCatalogRepository::epgChannelIDs(QUuid profileID)
{
    throwIfFailing();
    QSet<QString> result;
    if (const Catalog *catalog = current(profileID)) {
        for (const Channel &channel : catalog->channels) {
            if (channel.epgChannelID)
                result.insert(*channel.epgChannelID);
        }
    }
    co_return result;
}

QCoro::Task<QList<Channel>> FakeCatalogRepository::searchChannels(QUuid profileID, QString query, qint64 limit)
{
    throwIfFailing();
    QList<Channel> result;
    if (const Catalog *catalog = current(profileID)) {
        const QString folded = TextSearch::folded(query);
        for (const Channel &channel : catalog->channels) {
            // Checked before a channel is added, so a limit of zero or less gives an empty list.
            if (result.size() >= limit)
                break;
            if (TextSearch::folded(channel.name).contains(folded))
                result.append(numbered(channel, profileID));
        }
    }
    co_return result;
}

QCoro::Task<QHash<QString, Channel>> FakeCatalogRepository::channelsWithIDs(QStringList epgChannelIDs, QUuid profileID)
{
    throwIfFailing();
    QHash<QString, Channel> result;
    if (const Catalog *catalog = current(profileID)) {
        for (const QString &wanted : epgChannelIDs) {
            // An id asked for twice is looked up once more only if the first search found nothing.
            if (result.contains(wanted))
                continue;
            for (const Channel &channel : catalog->channels) {
                // The first channel in stream order wins when several share a guide id. A channel
                // without a guide id equals no wanted id, and a wanted id without a channel is
                // left out of the answer.
                if (channel.epgChannelID == wanted) {
                    result.insert(wanted, numbered(channel, profileID));
                    break;
                }
            }
        }
    }
    co_return result;
}

QCoro::Task<std::optional<Instant>> FakeCatalogRepository::lastUpdated(QUuid profileID)
{
    throwIfFailing();
    const Catalog *catalog = current(profileID);
    co_return catalog ? std::optional<Instant>(catalog->updatedAt) : std::nullopt;
}

QCoro::Task<std::optional<Channel>> FakeCatalogRepository::channelWithNumber(qint64 number, QUuid profileID)
{
    throwIfFailing();
    const QHash<QString, qint64> numbers = m_numbers.value(profileID);
    for (auto it = numbers.constBegin(); it != numbers.constEnd(); ++it) {
        if (it.value() == number)
            co_return lookUp(it.key(), profileID);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<Channel>> FakeCatalogRepository::firstNumberedChannel(QUuid profileID)
{
    throwIfFailing();
    const QHash<QString, qint64> numbers = m_numbers.value(profileID);
    // With no numbers, min_element would return the end iterator, which has no key to read.
    if (numbers.isEmpty())
        co_return std::nullopt;
    // Dereferencing a QHash iterator gives the value, so this compares the numbers and not the
    // ids.
    const auto lowest = std::min_element(numbers.constBegin(), numbers.constEnd());
    // Only the lowest number is tried: when its channel has left the catalog there is no answer.
    co_return lookUp(lowest.key(), profileID);
}

// Swaps numbers so that none is lost or doubled: with A on 3 and B on 7, giving A the 7 moves B to
// 3. Nothing happens for a number below 1, for a channel that has no number yet, or when the
// channel already has that number.
QCoro::Task<> FakeCatalogRepository::setChannelNumber(qint64 number, QString channelID, QUuid profileID)
{
    throwIfFailing();
    QHash<QString, qint64> numbers = m_numbers.value(profileID);
    const auto own = numbers.constFind(channelID);
    if (number < 1 || own == numbers.constEnd() || *own == number)
        co_return;
    // Copied out first, because numbers.begin() may detach the shared hash, and own would then no
    // longer point into it.
    const qint64 old = *own;
    for (auto it = numbers.begin(); it != numbers.end(); ++it) {
        if (it.value() == number) {
            it.value() = old;
            break;
        }
    }
    numbers.insert(channelID, number);
    m_numbers.insert(profileID, numbers);
}

// Numbers the whole catalog from 1 without gaps, group after group. The named groups come first in
// the given order, then the others in their stored order; names the catalog lacks are ignored.
// With stored groups A, B, C, the names C, X give the order C, A, B.
QCoro::Task<> FakeCatalogRepository::renumberByGroups(QStringList groupNames, QUuid profileID)
{
    throwIfFailing();
    const Catalog *catalog = current(profileID);
    if (!catalog)
        co_return;
    QStringList stored;
    for (const ChannelGroup &group : catalog->groups)
        stored.append(group.name);
    QStringList order;
    for (const QString &name : groupNames) {
        if (stored.contains(name))
            order.append(name);
    }
    for (const QString &name : stored) {
        if (!groupNames.contains(name))
            order.append(name);
    }

    const QHash<QString, qint64> old = m_numbers.value(profileID);
    QHash<QString, qint64> renumbered;
    qint64 next = 1;
    for (const QString &name : order) {
        QStringList ids;
        for (const Channel &channel : catalog->channels) {
            if (channel.groupName == name)
                ids.append(channel.id);
        }
        // Within a group the old numbers decide the order, and unnumbered channels follow by id.
        // With b on 7, c on 2 and a unnumbered, the order is c, b, a.
        std::sort(ids.begin(), ids.end(), [&](const QString &a, const QString &b) {
            const auto numberA = old.constFind(a);
            const auto numberB = old.constFind(b);
            const bool hasA = numberA != old.constEnd();
            const bool hasB = numberB != old.constEnd();
            if (hasA != hasB)
                return hasA;
            if (hasA && *numberA != *numberB)
                return *numberA < *numberB;
            // Compares by code point. QString's own order goes by UTF-16 units and would put
            // U+1F600, which starts with the unit D83D, before U+FF5E.
            return a.toUcs4() < b.toUcs4();
        });
        for (const QString &id : ids) {
            // An id that already has its number uses up no other, so a group named twice or an id
            // streamed twice leaves no gap.
            if (!renumbered.contains(id))
                renumbered.insert(id, next++);
        }
    }
    // Replaces the whole set, so numbers of channels that are not in the catalog are dropped here.
    m_numbers.insert(profileID, renumbered);
}
