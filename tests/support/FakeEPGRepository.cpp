/*
 * Holds one guide per profile and answers each query by scanning it in stream order, filtering by
 * time and then sorting by start. An import collects the whole stream first and replaces the guide
 * only at the end, so queries in the meantime see the previous guide, and an import that fails or
 * brings nothing leaves it in place.
 */
#include "tests/support/FakeEPGRepository.h"

#include "Core/Rules/TextSearch.h"
#include "Core/Runtime/EmptyAnswerError.h"
#include "Core/Runtime/Text.h"

#include <QSet>

#include <algorithm>

namespace {

// Both ends are exclusive. For a window from 10:00 to 12:00, a programme from 9:30 to 10:30
// counts, while one that stops at 10:00 or starts at 12:00 does not.
bool overlaps(const EPGProgramme &programme, Instant from, Instant to)
{
    return programme.stop > from && programme.start < to;
}

void sortByStart(QList<EPGProgramme> &programmes)
{
    // Stable, so programmes with the same start stay in stream order.
    std::stable_sort(programmes.begin(), programmes.end(),
        [](const EPGProgramme &a, const EPGProgramme &b) { return a.start < b.start; });
}

} // namespace

FakeEPGRepository::FakeEPGRepository(std::shared_ptr<Clock> clock)
    : m_clock(std::move(clock))
{ }

void FakeEPGRepository::throwIfFailing() const
{
    if (m_failure)
        std::rethrow_exception(m_failure);
}

bool FakeEPGRepository::isImporting(QUuid profileID) const
{
    return m_imports.isBusy(Text::uuidString(profileID));
}

QList<EPGProgramme> FakeEPGRepository::window(
    QUuid profileID, const QStringList &channelIDs, Instant from, Instant to) const
{
    QList<EPGProgramme> result;
    const auto found = m_guides.constFind(profileID);
    if (found == m_guides.constEnd())
        return result;
    // As a set, a channel id given twice does not yield its programmes twice.
    const QSet<QString> wanted(channelIDs.cbegin(), channelIDs.cend());
    for (const EPGProgramme &programme : found->programmes) {
        if (wanted.contains(programme.channelID) && overlaps(programme, from, to))
            result.append(programme);
    }
    sortByStart(result);
    return result;
}

QCoro::Task<> FakeEPGRepository::importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes)
{
    throwIfFailing();
    // Held until the coroutine ends, also when it throws, so the profile's next import waits until
    // this guide is stored or given up.
    const FakeImportQueue::Turn turn = co_await m_imports.turn(Text::uuidString(profileID));
    Guide guide;
    while (std::optional<EPGProgramme> programme = co_await programmes.next())
        guide.programmes.append(std::move(*programme));
    if (guide.programmes.isEmpty())
        throw EmptyAnswerError(EmptyAnswerError::Case::noProgrammes);
    throwIfFailing();
    guide.updatedAt = m_clock->now();
    m_guides.insert(profileID, std::move(guide));
}

QCoro::Task<QList<EPGProgramme>> FakeEPGRepository::programmes(
    QUuid profileID, QStringList channelIDs, Instant from, Instant to)
{
    throwIfFailing();
    co_return window(profileID, channelIDs, from, to);
}

QCoro::Task<QHash<QString, NowNext>> FakeEPGRepository::nowNext(QUuid profileID, QStringList channelIDs, Instant at)
{
    throwIfFailing();
    // The window opens at the asked moment, so a programme still running then is included and one
    // that stops exactly then is not.
    co_return nowNextOf(window(profileID, channelIDs, at, at.addingSeconds(kNowNextWindow)), at);
}

QCoro::Task<std::optional<Instant>> FakeEPGRepository::lastUpdated(QUuid profileID)
{
    throwIfFailing();
    const auto found = m_guides.constFind(profileID);
    co_return found == m_guides.constEnd() ? std::nullopt : std::optional<Instant>(found->updatedAt);
}

QCoro::Task<> FakeEPGRepository::deleteAll(QUuid profileID)
{
    throwIfFailing();
    m_guides.remove(profileID);
    co_return;
}

QCoro::Task<QList<EPGProgramme>> FakeEPGRepository::searchProgrammes(
    QUuid profileID, QString query, Instant from, Instant to, qint64 limit)
{
    throwIfFailing();
    QList<EPGProgramme> result;
    const auto found = m_guides.constFind(profileID);
    if (found == m_guides.constEnd())
        co_return result;
    const QString folded = TextSearch::folded(query);
    for (const EPGProgramme &programme : found->programmes) {
        if (overlaps(programme, from, to) && TextSearch::folded(programme.title).contains(folded))
            result.append(programme);
    }
    sortByStart(result);
    // Cuts after sorting, so the earliest matches remain. A negative limit is raised to 0 and
    // gives an empty list.
    if (result.size() > limit)
        result.resize(std::max<qint64>(limit, 0));
    co_return result;
}
