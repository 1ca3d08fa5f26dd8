/*
 * Imports one profile's programme guide into the store and answers from the store what runs now
 * and next and what runs in a time window. refreshIfNeeded() judges the age of the last import and
 * passes on to refresh(), which guards against a second run, lets runImport() choose the provider
 * and, after an import, reloads the pairs of the channels asked for so far. Stored times carry no
 * offset: it is taken off the times of a query and added to the programmes that come back. Pairs
 * are kept by guide id, and m_guideIDOfChannel leads from a channel id to them.
 */
#include "UI/Guide/EPGModel.h"

#include "Core/Records/DateInterval.h"
#include "Core/Runtime/AppError.h"
#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/LiveTVError.h"
#include "Core/Runtime/Log.h"
#include "Core/Runtime/Redaction.h"
#include "Network/M3U/M3UPlaylistError.h"

#include <QPointer>
#include <QSet>

namespace {

// Rethrows the stored exception to learn its type. A playlist that names no guide source is no
// failure for the user: refresh() then goes back to idle instead of showing a message.
bool namesNoGuide(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const M3UPlaylistError &error) {
        return error.errorCase() == M3UPlaylistError::Case::noEPGSource;
    } catch (...) { }
    return false;
}

// The program's own text of a failed import: an error's own message, else the guide's fallback.
// Only our errors carry messages; a library's text never reaches the screen.
QString messageFor(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const CancelledError &) {
    } catch (const AppError &error) {
        const QString message = error.userMessage();
        // The generic message counts as none, so the guide's own sentence is shown in its place.
        if (!message.isEmpty() && message != AppError::genericMessage())
            return message;
    } catch (...) { }
    return EPGModel::loadFailedMessage();
}

// Moves both programmes by the offset in seconds: with 3600, one stored as 19:00 to 20:00 becomes
// 20:00 to 21:00. A missing half stays missing.
NowNext shifted(const NowNext &pair, double offset)
{
    NowNext moved;
    if (pair.now)
        moved.now = pair.now->shifted(offset);
    if (pair.next)
        moved.next = pair.next->shifted(offset);
    return moved;
}

// Runs without the model, so that a session closing meanwhile leaves nothing dangling. Answers
// false when the catalog knows no guide id and nothing was imported.
// stop: the profile may be on its way out, its rows being deleted; nothing fetched afterwards is
// written.
QCoro::Task<bool> importGuide(QUuid profileID, std::shared_ptr<EPGRepository> epg,
    std::shared_ptr<CatalogRepository> catalog, std::shared_ptr<EPGProviding> provider, std::shared_ptr<Clock> clock,
    CancellationToken stop)
{
    const QSet<QString> ids = co_await catalog->epgChannelIDs(profileID);
    // Checked again after each wait, since the stop may come while the catalog or the provider is
    // answering.
    stop.throwIfCancelled();
    if (ids.isEmpty())
        co_return false;
    const Instant now = clock->now();
    // The second value is the length, not the end, so both spans are added. If they were 2 and 10
    // hours, an import at 12:00 would cover 10:00 to 22:00.
    const DateInterval window { now.addingSeconds(-EPGModel::kImportPast),
        EPGModel::kImportPast + EPGModel::kImportAhead };
    Stream<EPGProgramme> programmes = co_await provider->fetchProgrammes(ids, window);
    stop.throwIfCancelled();
    co_await epg->importProgrammes(profileID, std::move(programmes));
    co_return true;
}

} // namespace

// Looked up as a translatable text whose key is the German text itself.
QString EPGModel::loadFailedMessage()
{
    return tr("Der Programmführer konnte nicht geladen werden.");
}

EPGModel::EPGModel(Profile profile, std::shared_ptr<EPGRepository> epg, std::shared_ptr<CatalogRepository> catalog,
    std::shared_ptr<CredentialStore> credentialStore, ProviderFactory makeProvider,
    PlaylistProviderFactory makePlaylistProvider, std::shared_ptr<Clock> clock, double staleAfter,
    OffsetSource epgOffset, QObject *parent)
    : ScreenModel(parent)
    , m_profile(std::move(profile))
    , m_epg(std::move(epg))
    , m_catalog(std::move(catalog))
    , m_credentialStore(std::move(credentialStore))
    , m_makeProvider(std::move(makeProvider))
    , m_makePlaylistProvider(std::move(makePlaylistProvider))
    , m_clock(std::move(clock))
    , m_staleAfter(staleAfter)
    , m_epgOffset(std::move(epgOffset))
{
    // Clearing the error message elsewhere also ends the failed status, so the two cannot
    // disagree.
    connect(this, &ScreenModel::errorMessageChanged, this, [this] {
        if (!hasError() && m_status.statusCase() == Status::Case::failed)
            setStatus(Status::idle());
    });
}

EPGModel::~EPGModel()
{
    // A running import holds its own references and would go on without the model; the token is
    // what tells it to stop.
    m_importStop.cancel();
}

void EPGModel::stopImports()
{
    m_importStop.cancel();
    // An import still waiting for its source ends without writing; the guide shows no activity.
    if (isUpdating())
        setStatus(Status::idle());
}

void EPGModel::setStatus(const Status &status)
{
    if (status == m_status)
        return;
    // Set before the message: setErrorMessage() can call back into the handler made in the
    // constructor, which reads m_status. With the old failed status still in place, a change to
    // updating would be taken for a dismissed error and set to idle.
    m_status = status;
    setErrorMessage(m_status.message());
    Q_EMIT statusChanged();
}

void EPGModel::setRevision(int revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    Q_EMIT revisionChanged();
}

// Replaces the whole map. The revision and the signal follow only a real difference, so emptying
// an empty map tells nobody.
void EPGModel::setNowNext(const QHash<QString, NowNext> &nowNext)
{
    if (nowNext == m_nowNext)
        return;
    m_nowNext = nowNext;
    ++m_nowNextRevision;
    Q_EMIT nowNextChanged();
}

// None means either that the channel has no guide id or that no pair is held for it.
std::optional<NowNext> EPGModel::nowNext(const Channel &channel) const
{
    if (!channel.epgChannelID)
        return std::nullopt;
    const auto found = m_nowNext.constFind(*channel.epgChannelID);
    if (found == m_nowNext.cend())
        return std::nullopt;
    return *found;
}

// Keeps the order of first appearance and drops repeats, as several channels may share one guide
// id: a, b, a gives a, b.
QStringList EPGModel::guideIDs(const QList<Channel> &channels)
{
    QStringList ids;
    QSet<QString> seen;
    for (const Channel &channel : channels) {
        if (channel.epgChannelID && !seen.contains(*channel.epgChannelID)) {
            seen.insert(*channel.epgChannelID);
            ids.append(*channel.epgChannelID);
        }
    }
    return ids;
}

QCoro::Task<> EPGModel::loadNowNext(QList<Channel> channels)
{
    // Remembered before anything is read, even if the read fails: nowNextOf() needs the guide id,
    // and refresh() asks again for the channels listed here.
    for (const Channel &channel : channels) {
        if (channel.epgChannelID)
            m_guideIDOfChannel.insert(channel.id, *channel.epgChannelID);
    }
    const QStringList ids = guideIDs(channels);
    if (ids.isEmpty())
        co_return;
    QPointer<EPGModel> self(this);
    const std::optional<QHash<QString, NowNext>> found = co_await fetchNowNext(std::move(channels));
    // No value means the read failed, and the pairs already shown stay. An empty answer is
    // different: it removes the pairs of the ids asked for.
    if (!found || !self)
        co_return;
    // Changed in place: the map holds the pairs of every channel shown so far, and copying or
    // comparing all of it for each row's few channels would cost more the longer a list is used.
    bool changed = false;
    for (const QString &id : ids) {
        const auto entry = found->constFind(id);
        if (entry == found->cend()) {
            // remove() stands first so that it runs even when changed is already true.
            changed = self->m_nowNext.remove(id) || changed;
            continue;
        }
        const auto known = self->m_nowNext.find(id);
        if (known != self->m_nowNext.end() && *known == *entry)
            continue;
        self->m_nowNext.insert(id, *entry);
        changed = true;
    }
    if (!changed)
        co_return;
    // One step and one signal for the whole batch, however many pairs changed.
    ++self->m_nowNextRevision;
    Q_EMIT self->nowNextChanged();
}

QCoro::Task<std::optional<QHash<QString, NowNext>>> EPGModel::fetchNowNext(QList<Channel> channels)
{
    const QStringList ids = guideIDs(channels);
    if (ids.isEmpty())
        co_return QHash<QString, NowNext>();
    const double offset = m_epgOffset();
    // The clock is moved back to match the stored times. With an offset of 3600 at 20:30 the store
    // is asked for 19:30, finds the programme stored as 19:00 to 20:00, and the shift below shows
    // it as 20:00 to 21:00.
    const Instant at = m_clock->now().addingSeconds(-offset);
    // Taken before the wait; nothing after it touches a member, so the model may be gone by then.
    const std::shared_ptr<EPGRepository> epg = m_epg;
    const QUuid profileID = m_profile.id;
    QHash<QString, NowNext> found;
    std::exception_ptr failure;
    try {
        found = co_await epg->nowNext(profileID, ids, at);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qCCritical(logEpg).noquote()
            << QStringLiteral("Jetzt/Danach konnte nicht geladen werden: %1").arg(AppError::describe(failure));
        co_return std::nullopt;
    }
    for (NowNext &pair : found)
        pair = shifted(pair, offset);
    co_return found;
}

QCoro::Task<> EPGModel::refreshIfNeeded()
{
    if (isUpdating() || importsStopped())
        co_return;
    const std::shared_ptr<EPGRepository> epg = m_epg;
    QPointer<EPGModel> self(this);
    std::optional<Instant> lastImport;
    std::exception_ptr failure;
    try {
        lastImport = co_await epg->lastUpdated(m_profile.id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        qCCritical(logEpg).noquote()
            << QStringLiteral("EPG-Stand unbekannt, lade neu: %1").arg(AppError::describe(failure));
    if (!self)
        co_return;
    // A failed read leaves this empty, so an unknown age leads to an import just as a missing one
    // does.
    if (lastImport) {
        const double age = m_clock->now().secondsSince(*lastImport);
        // A negative age means that the last import lies ahead of the clock, as after the clock
        // was set back; it counts as stale. With a limit of 3600, an age of 600 skips the import,
        // while 3600 and -5 start it.
        if (age >= 0 && age < m_staleAfter)
            co_return;
    }
    // refresh() checks again for a running import, since one may have started during the wait
    // above.
    co_await refresh();
}

QCoro::Task<> EPGModel::refresh()
{
    // Checked and switched before the first suspension: a second call while an import runs
    // returns here.
    if (isUpdating() || importsStopped())
        co_return;
    setStatus(Status::updating());
    QPointer<EPGModel> self(this);
    bool imported = false;
    std::exception_ptr failure;
    try {
        imported = co_await runImport();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Tested before the failure is turned into text: a stop ends the import with an exception as
    // well, and the user must not see it as a failed guide.
    if (failure && importsStopped()) {
        setStatus(Status::idle());
        co_return;
    }
    if (failure) {
        setStatus(namesNoGuide(failure) ? Status::idle() : Status::failed(messageFor(failure)));
        co_return;
    }
    if (imported) {
        // The old pairs go first, so nothing from the former guide remains if the reload below
        // fails. When nothing was imported, pairs and revision stay as they are.
        setNowNext({});
        setRevision(m_revision + 1);
        // The channels asked for so far are asked again from the new guide: the screens showing
        // their pairs (search results, home, favourites, the banner) ask only when their channels
        // change, and would keep showing none until then.
        QList<Channel> asked;
        asked.reserve(m_guideIDOfChannel.size());
        // loadNowNext() reads only the id and the guide id of a channel, so these two are enough.
        // The list is built in full before the call, which inserts into the same map.
        for (auto entry = m_guideIDOfChannel.cbegin(); entry != m_guideIDOfChannel.cend(); ++entry) {
            Channel channel;
            channel.id = entry.key();
            channel.epgChannelID = entry.value();
            asked.append(std::move(channel));
        }
        // The status stays updating until the pairs are back, which also holds off another
        // refresh().
        co_await loadNowNext(std::move(asked));
        if (!self)
            co_return;
    }
    setStatus(Status::idle());
}

// An ordinary function that returns the import's task, not a coroutine: missing credentials or an
// unsupported source throw during the call itself, inside the try block of refresh().
QCoro::Task<bool> EPGModel::runImport()
{
    const std::optional<SourceCredentials> credentials = m_credentialStore->loadCredentials(m_profile.id);
    if (!credentials)
        throw LiveTVError::missingCredentials();
    std::shared_ptr<EPGProviding> provider;
    if (const auto portal = credentials->xtreamCredentials()) {
        provider = m_makeProvider(*portal);
    } else {
        // The playlist factory may be unset; a profile without portal credentials then has no way
        // to load a guide.
        if (!m_makePlaylistProvider)
            throw LiveTVError::unsupportedSource();
        provider = m_makePlaylistProvider(*credentials->playlistURL());
    }
    return importGuide(m_profile.id, m_epg, m_catalog, std::move(provider), m_clock, m_importStop.token());
}

QCoro::Task<EPGModel::Programmes> EPGModel::programmes(QList<Channel> channels, Instant start, Instant end)
{
    const QStringList ids = guideIDs(channels);
    if (ids.isEmpty())
        co_return Programmes();
    const double offset = m_epgOffset();
    const std::shared_ptr<EPGRepository> epg = m_epg;
    // The window goes back by the offset and the results come forward by it: with 3600, a request
    // for 20:00 to 22:00 reads 19:00 to 21:00. What the store throws reaches the caller.
    const QList<EPGProgramme> found
        = co_await epg->programmes(m_profile.id, ids, start.addingSeconds(-offset), end.addingSeconds(-offset));
    Programmes grouped;
    for (const EPGProgramme &programme : found)
        grouped[programme.channelID].append(programme.shifted(offset));
    co_return grouped;
}

void EPGModel::resetNowNext()
{
    setNowNext({});
    // Raised even when the map was already empty, a case in which setNowNext() sends no signal.
    setRevision(m_revision + 1);
}

void EPGModel::refreshGuide()
{
    launch(refresh());
}

void EPGModel::loadNowNextFor(const QStringList &channelIDs)
{
    launch(loadNowNextByID(QPointer<EPGModel>(this), channelIDs));
}

QCoro::Task<> EPGModel::loadNowNextByID(QPointer<EPGModel> self, QStringList channelIDs)
{
    const std::shared_ptr<CatalogRepository> catalog = self->m_catalog;
    const QHash<QString, Channel> found = co_await catalog->channels(channelIDs, self->m_profile.id);
    if (!self)
        co_return;
    QList<Channel> channels;
    // Goes through the ids asked for, not the hash, to keep their order; ids the catalog does not
    // know are left out.
    for (const QString &id : channelIDs) {
        if (found.contains(id))
            channels.append(found.value(id));
    }
    co_await self->loadNowNext(channels);
}

// Looks up twice, from channel id to guide id and from there to the pair. The map is empty for a
// channel that never went through loadNowNext() or has no pair; otherwise the keys of a missing
// half are absent. Times are seconds since 1970 with the offset already applied.
QVariantMap EPGModel::nowNextOf(const QString &channelID) const
{
    const auto guideID = m_guideIDOfChannel.constFind(channelID);
    if (guideID == m_guideIDOfChannel.cend())
        return {};
    const auto entry = m_nowNext.constFind(*guideID);
    if (entry == m_nowNext.cend())
        return {};
    QVariantMap map;
    if (entry->now) {
        map.insert(QStringLiteral("nowTitle"), entry->now->title);
        map.insert(QStringLiteral("nowStart"), entry->now->start.secondsSince1970);
        map.insert(QStringLiteral("nowStop"), entry->now->stop.secondsSince1970);
    }
    if (entry->next) {
        map.insert(QStringLiteral("nextTitle"), entry->next->title);
        map.insert(QStringLiteral("nextStart"), entry->next->start.secondsSince1970);
    }
    return map;
}
