/*
 * Keeps one catalogue per profile and kind in a hash. An import takes its turn for that key, fills
 * a separate catalogue from the stream and stores it in one step at the end, so readers see the
 * earlier contents until then. Queries walk the stored catalogue in stream order and return
 * copies. Each asynchronous operation starts by checking the configured failure.
 */
#include "tests/support/FakeVODRepository.h"

#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/Text.h"

#include <algorithm>

FakeVODRepository::FakeVODRepository(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{ }

QString FakeVODRepository::scope(QUuid profileID, VODKind kind)
{
    return Text::uuidString(profileID) + QLatin1Char(':') + kind.rawValue();
}

void FakeVODRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

bool FakeVODRepository::isImporting(QUuid profileID, VODKind kind) const
{
    return m_imports.isBusy(scope(profileID, kind));
}

// The pointer refers into m_catalogues, so it must not be kept across a suspension, an insert or a
// removal. It is null when nothing has been imported.
const FakeVODRepository::Catalogue *FakeVODRepository::current(QUuid profileID, VODKind kind) const
{
    const auto found = m_catalogues.constFind(scope(profileID, kind));
    return found == m_catalogues.constEnd() ? nullptr : &*found;
}

QCoro::Task<> FakeVODRepository::importItems(QUuid profileID, VODKind kind, Stream<VODItem> items)
{
    throwIfFailing();
    const QString key = scope(profileID, kind);
    // A named local keeps the turn alive until the coroutine ends, by return or by exception.
    const FakeImportQueue::Turn turn = co_await m_imports.turn(key);
    Catalogue catalogue;
    QHash<QString, qsizetype> groupPositions;
    while (std::optional<VODItem> item = co_await items.next()) {
        // Maps a group name to its index in catalogue.groups, which keeps groups in order of first
        // appearance. Items from groups A, B, A give A with 2 and B with 1.
        const auto position = groupPositions.constFind(item->groupName);
        if (position == groupPositions.constEnd()) {
            groupPositions.insert(item->groupName, catalogue.groups.size());
            catalogue.groups.append({ item->groupName, 1 });
        } else {
            ++catalogue.groups[*position].channelCount;
        }
        catalogue.items.append(std::move(*item));
    }
    // The failure may have been set while the stream was awaited. Throwing here leaves the earlier
    // catalogue in place.
    throwIfFailing();
    catalogue.updatedAt = m_clock->now();
    // Replaces the whole catalogue, so an empty stream leaves an empty one that still has an
    // update time.
    m_catalogues.insert(key, std::move(catalogue));
}

QCoro::Task<QList<ChannelGroup>> FakeVODRepository::groups(QUuid profileID, VODKind kind)
{
    throwIfFailing();
    const Catalogue *catalogue = current(profileID, kind);
    co_return catalogue ? catalogue->groups : QList<ChannelGroup>();
}

QCoro::Task<QList<VODItem>> FakeVODRepository::itemsInGroup(
    QUuid profileID, VODKind kind, QString groupName, qint64 limit)
{
    throwIfFailing();
    QList<VODItem> result;
    if (const Catalogue *catalogue = current(profileID, kind)) {
        for (const VODItem &item : catalogue->items) {
            // Tested before appending, so a limit of zero or less gives an empty list.
            if (result.size() >= limit)
                break;
            if (item.groupName == groupName)
                result.append(item);
        }
    }
    co_return result;
}

QCoro::Task<> FakeVODRepository::deleteAll(QUuid profileID)
{
    throwIfFailing();
    for (const VODKind kind : VODKind::allCases())
        m_catalogues.remove(scope(profileID, kind));
    co_return;
}

QCoro::Task<QList<VODItem>> FakeVODRepository::searchItems(QUuid profileID, VODKind kind, QString query, qint64 limit)
{
    throwIfFailing();
    QList<VODItem> result;
    if (const Catalogue *catalogue = current(profileID, kind)) {
        // Both sides are folded alike before comparing. An empty folded query is contained in
        // every name.
        const QString folded = TextSearch::folded(query);
        for (const VODItem &item : catalogue->items) {
            if (result.size() >= limit)
                break;
            if (TextSearch::folded(item.name).contains(folded))
                result.append(item);
        }
    }
    co_return result;
}

QCoro::Task<std::optional<Instant>> FakeVODRepository::lastUpdated(QUuid profileID, VODKind kind)
{
    throwIfFailing();
    const Catalogue *catalogue = current(profileID, kind);
    co_return catalogue ? std::optional<Instant>(catalogue->updatedAt) : std::nullopt;
}

QCoro::Task<std::optional<VODItem>> FakeVODRepository::item(QUuid profileID, VODKind kind, qint64 sourceID)
{
    throwIfFailing();
    if (const Catalogue *catalogue = current(profileID, kind)) {
        for (const VODItem &item : catalogue->items) {
            if (item.sourceID == sourceID)
                co_return item;
        }
    }
    co_return std::nullopt;
}

QCoro::Task<QList<VODItem>> FakeVODRepository::recentlyAdded(QUuid profileID, VODKind kind, qint64 limit)
{
    throwIfFailing();
    QList<VODItem> result;
    if (const Catalogue *catalogue = current(profileID, kind)) {
        for (const VODItem &item : catalogue->items) {
            if (item.addedAt)
                result.append(item);
        }
    }
    // Only items with a date were collected, so the dereference holds. Stability keeps stream
    // order among equal dates.
    std::stable_sort(
        result.begin(), result.end(), [](const VODItem &a, const VODItem &b) { return *a.addedAt > *b.addedAt; });
    if (result.size() > limit)
        result.resize(std::max<qint64>(limit, 0));
    co_return result;
}
