/*
 * Loads one playlist and sorts its entries into movies and series, with a short-lived cache in
 * front. content() has decide() choose, on the serial executor, between the cache, a load already
 * running and a new one. The caller that loads runs load(), records the outcome through
 * finishLoad() and only then completes the future the others wait on. The cache and the running
 * load are touched on that executor alone, so they need no lock. read() does the parsing,
 * collecting episodes per show before seriesItem() arranges them into seasons.
 */
#include "Network/M3U/M3UVODIndex.h"

#include "Core/Records/Channel.h"
#include "Core/Records/PlaybackTarget.h"
#include "Core/Rules/ContentIdentity.h"
#include "Core/Runtime/CancelledError.h"
#include "Core/Runtime/TemporaryFile.h"
#include "Core/Runtime/WorkerPool.h"
#include "Network/Http/DownloadError.h"
#include "Network/M3U/M3UParallelParser.h"
#include "Network/M3U/M3UPlaylistError.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <variant>

namespace {

// An episode entry on its way to its show.
struct ShowEpisode
{
    // Name, group and poster travel with each episode because whichever is collected first for a
    // show supplies them; those of later episodes are ignored.
    QString show;
    QString group;
    std::optional<Url> poster;
    Episode episode;
};

using Item = std::variant<VODItem, ShowEpisode>;

} // namespace

// Exactly one of cached and loading is set. With loads true the receiver must finish the future on
// every path, or those who joined it wait forever.
struct M3UVODIndex::Decision
{
    std::optional<Content> cached;
    // The load to wait for, or, when loads is true, the one this caller performs for everyone.
    std::shared_ptr<QFutureInterface<Content>> loading;
    bool loads = false;
};

M3UVODIndex::M3UVODIndex(Url url, FileDownloader::Function download, std::shared_ptr<Clock> clock)
    : m_url(std::move(url))
    , m_download(std::move(download))
    , m_clock(std::move(clock))
    , m_executor(QStringLiteral("m3u-library"))
{ }

M3UVODIndex::~M3UVODIndex() = default;

M3UVODIndex::Decision M3UVODIndex::decide()
{
    // The comparison is strict: a result 119 seconds old is served, one of 120 seconds is not.
    if (m_cached && m_clock->now().secondsSince1970 - m_cached->date.secondsSince1970 < kCacheLifetime)
        return Decision { m_cached->content, nullptr, false };
    if (m_loading)
        return Decision { std::nullopt, m_loading, false };
    // Set in the same executor job as the tests above, so two simultaneous callers cannot both be
    // told to load.
    m_loading = std::make_shared<QFutureInterface<Content>>();
    m_loading->reportStarted();
    return Decision { std::nullopt, m_loading, true };
}

void M3UVODIndex::finishLoad(const std::optional<Content> &content)
{
    // The lifetime counts from the end of the load, not from the request. A failed load arrives as
    // an empty optional and leaves the earlier cache as it was.
    if (content)
        m_cached = Cached { m_clock->now(), *content };
    // Drops only the index's reference; waiting callers hold the future through their Decision.
    // The next request can then start a new load.
    m_loading.reset();
}

// The jobs capture by reference only: each is awaited before what it refers to goes, and GCC 12
// mis-copies closures with non-trivial captures that are handed into a coroutine frame.
QCoro::Task<M3UVODIndex::Content> M3UVODIndex::content()
{
    QCoro::Task<Decision> deciding = m_executor.run([this] { return decide(); });
    const Decision decision = co_await deciding;
    if (decision.cached)
        co_return *decision.cached;
    if (!decision.loads) {
        QFuture<Content> shared = decision.loading->future();
        co_return co_await shared;
    }

    std::optional<Content> loaded;
    // The failure is carried out of the handler because co_await is not allowed inside a catch
    // block, and finishLoad() has to run after a failure too.
    std::exception_ptr failure;
    try {
        QCoro::Task<Content> loading = load();
        loaded = co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs before the future is completed, so a waiter that resumes and asks again meets the
    // updated state instead of joining a load that has already ended.
    QCoro::Task<> finishing = m_executor.run([this, &loaded] { finishLoad(loaded); });
    try {
        co_await finishing;
    } catch (const CancelledError &) {
        // Stopped while loading: nothing is cached any more, but those who waited get the load.
    }
    if (failure) {
        // The exception has to be stored before the future is marked finished, since finishing is
        // what releases the waiters.
        decision.loading->reportException(failure);
        decision.loading->reportFinished();
        std::rethrow_exception(failure);
    }
    // The waiters' result is a copy, which leaves loaded free to be moved to this caller below.
    decision.loading->reportResult(*loaded);
    decision.loading->reportFinished();
    co_return std::move(*loaded);
}

QCoro::Task<M3UVODIndex::Content> M3UVODIndex::load()
{
    // Declared outside the branch so that the downloaded file's owner lives until the read at the
    // end has been awaited.
    TemporaryFile downloaded;
    QString path;
    if (m_url.isLocalFile()) {
        path = m_url.toLocalFile();
    } else {
        HTTPRequest request;
        request.url = m_url;
        request.timeout = kDownloadTimeout;
        QCoro::Task<QString> downloading = m_download(std::move(request), CancellationToken());
        try {
            downloaded = TemporaryFile(co_await downloading);
        } catch (const DownloadError &error) {
            // Only DownloadError is translated; any other exception from the download passes
            // through unchanged.
            throw M3UPlaylistError::fromDownload(error);
        }
        path = downloaded.path();
    }
    // Reading a large library takes a while: on the worker pool, not on the caller's thread, and
    // not on the executor, whose cache answers stay quick meanwhile.
    auto reading = WorkerPool::run([&path] { return read(path); });
    co_return co_await reading;
}

M3UVODIndex::Content M3UVODIndex::read(const QString &path, CancellationToken token)
{
    Content content;
    QHash<QString, Show> shows;
    // The hash has no useful order, so this list remembers the keys as their shows first appear.
    QStringList order;
    M3UParallelParser::parseFile<Item>(
        path,
        [](PlaylistEntry &&entry) -> std::optional<Item> {
            // This callback captures nothing and depends on its entry alone; the collections are
            // touched only by the second callback. Entries that are neither movie nor episode are
            // dropped.
            const M3UMediaClassifier::Kind kind = M3UMediaClassifier::classify(entry);
            if (std::holds_alternative<M3UMediaClassifier::Movie>(kind))
                return Item(movieItem(entry));
            if (const auto *found = std::get_if<M3UMediaClassifier::Episode>(&kind)) {
                return Item(ShowEpisode { found->show, entry.groupTitle.value_or(Channel::defaultGroupName()),
                    entry.logoURL, episode(entry, *found) });
            }
            return std::nullopt;
        },
        [&](Item &&item) {
            if (auto *movie = std::get_if<VODItem>(&item)) {
                content.movies.append(std::move(*movie));
                return;
            }
            auto &found = std::get<ShowEpisode>(item);
            // Shows are matched regardless of case: "Dark" and "DARK" become one series, named as
            // in the episode collected first.
            const QString key = found.show.toLower();
            auto show = shows.find(key);
            if (show == shows.end()) {
                show = shows.insert(key, Show { found.show, found.group, found.poster, {} });
                order.append(key);
            }
            show->episodes.append(std::move(found.episode));
        },
        std::move(token));
    content.series.reserve(order.size());
    for (const QString &key : std::as_const(order))
        content.series.append(seriesItem(shows.value(key)));
    return content;
}

VODItem M3UVODIndex::movieItem(const PlaylistEntry &entry)
{
    // The id is derived from the address alone, so a renamed movie keeps its id, and two entries
    // with the same address share one.
    return VODItem {
        VODKind::movie,
        ContentIdentity::stableHash(entry.url),
        entry.name,
        entry.logoURL,
        entry.groupTitle.value_or(Channel::defaultGroupName()),
        std::nullopt,
        yearInName(entry.name),
        containerExtension(entry.url),
        std::nullopt,
        entry.url,
        std::nullopt,
    };
}

Episode M3UVODIndex::episode(const PlaylistEntry &entry, const M3UMediaClassifier::Episode &kind)
{
    // An episode without a title is named after its number, for example "Episode 5".
    return Episode {
        ContentIdentity::stableHash(entry.url),
        kind.season,
        kind.number,
        kind.title.value_or(QStringLiteral("Episode %1").arg(kind.number)),
        std::nullopt,
        std::nullopt,
        entry.logoURL,
        containerExtension(entry.url),
        entry.url,
    };
}

VODItem M3UVODIndex::seriesItem(const Show &show)
{
    // The ordered map yields seasons in ascending number: S2E1, S1E2, S1E1 become season 1 with
    // episodes 1 and 2, then season 2 with episode 1.
    std::map<qint64, QList<Episode>> bySeason;
    for (const Episode &episode : show.episodes)
        bySeason[episode.seasonNumber].append(episode);
    QList<Season> seasons;
    seasons.reserve(qsizetype(bySeason.size()));
    for (auto &[number, episodes] : bySeason) {
        // Episodes with the same number are all kept and ordered by id, so their order does not
        // depend on where they stood in the playlist.
        std::stable_sort(episodes.begin(), episodes.end(), [](const Episode &a, const Episode &b) {
            return a.episodeNumber != b.episodeNumber ? a.episodeNumber < b.episodeNumber : a.id < b.id;
        });
        seasons.append(Season { number, std::move(episodes) });
    }
    // The id comes from the lower-cased name, matching how read() groups shows, so neither new
    // episodes nor a change of case alters it.
    return VODItem {
        VODKind::series,
        ContentIdentity::stableHash(QStringLiteral("series:") + show.name.toLower()),
        show.name,
        show.poster,
        show.group,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::nullopt,
        std::move(seasons),
    };
}

std::optional<QString> M3UVODIndex::yearInName(const QString &name)
{
    // Word boundaries and digits as the platform engine the rule was written for reads them.
    static const QRegularExpression pattern(
        QStringLiteral("\\b(19|20)\\d{2}\\b"), QRegularExpression::UseUnicodePropertiesOption);
    // The first match wins: "1917 (2019)" gives "1917". In "2019p" the letter denies the word
    // boundary, so nothing matches.
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    // Capture 0 is the whole year; capture 1 would be just "19" or "20".
    return match.captured(0);
}

QString M3UVODIndex::containerExtension(const Url &url)
{
    const QString extension = M3UMediaClassifier::pathExtension(url);
    if (extension.isEmpty())
        return PlaybackTarget::defaultContainerExtension.toString();
    return extension.toLower();
}
