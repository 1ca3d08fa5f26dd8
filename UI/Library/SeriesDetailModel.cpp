/*
 * Loads the seasons and episodes of a series, keeps one season chosen and mirrors its episodes
 * into the episode list with their watch state. load() stores the detail, settles the season,
 * reports ready and ends in loadProgress(). Detail, season and progress each have a setter that
 * drops an equal value, signals a new one and rebuilds the list. Coroutines that use the model
 * after a wait hold a QPointer to it, since the page can drop it meanwhile. Play and watched
 * requests turn an episode into a PlaybackTarget, whose key also indexes the progress.
 */
#include "UI/Library/SeriesDetailModel.h"

#include "Core/Runtime/AppError.h"
#include "UI/Library/DetailFacts.h"
#include "UI/Library/VODFactLine.h"
#include "UI/Library/VODLoadErrorMessage.h"

#include <algorithm>

SeriesDetailModel::SeriesDetailModel(
    VODItem item, VODCatalogModel *catalog, std::shared_ptr<VODPlayerControl> player, QObject *parent)
    : ScreenModel(parent)
    , m_item(std::move(item))
    , m_catalog(catalog)
    , m_player(std::move(player))
    , m_phase(LoadPhase::loadingPhase())
    , m_episodeList(new EpisodeList(this))
{ }

SeriesDetailModel::~SeriesDetailModel() = default;

QList<Season> SeriesDetailModel::seasons() const
{
    return m_detail ? m_detail->seasons : QList<Season>();
}

QVariantList SeriesDetailModel::seasonNumbers() const
{
    QVariantList numbers;
    for (const Season &season : seasons())
        numbers.append(season.number);
    return numbers;
}

QList<Episode> SeriesDetailModel::episodes() const
{
    if (!m_selectedSeason)
        return {};
    for (const Season &season : seasons()) {
        if (season.number == *m_selectedSeason)
            return season.episodes;
    }
    return {};
}

// Compares the decimal text of the id, so "42" finds episode 42 and text that is no number finds
// nothing. The result is a copy, which stays valid when a reload replaces the detail.
std::optional<Episode> SeriesDetailModel::episode(const QString &episodeID) const
{
    for (const Season &season : seasons()) {
        for (const Episode &episode : season.episodes) {
            if (QString::number(episode.id) == episodeID)
                return episode;
        }
    }
    return std::nullopt;
}

QString SeriesDetailModel::posterURL() const
{
    return DetailFacts::posterURL(m_item);
}

QVariant SeriesDetailModel::year() const
{
    return DetailFacts::year(m_detail ? m_detail->releaseDate : std::nullopt, m_item);
}

QVariant SeriesDetailModel::rating() const
{
    return DetailFacts::rating(m_detail ? m_detail->rating : std::nullopt, m_item);
}

QVariant SeriesDetailModel::genre() const
{
    return DetailFacts::of(m_detail, &SeriesDetail::genre);
}

QVariant SeriesDetailModel::plot() const
{
    return DetailFacts::of(m_detail, &SeriesDetail::plot);
}

QVariant SeriesDetailModel::cast() const
{
    return DetailFacts::of(m_detail, &SeriesDetail::cast);
}

QString SeriesDetailModel::seasonTitle(int season)
{
    return tr("Staffel %1").arg(season);
}

QString SeriesDetailModel::selectedSeasonTitle() const
{
    return m_selectedSeason ? seasonTitle(int(*m_selectedSeason)) : QString();
}

QString SeriesDetailModel::factLine() const
{
    // A series page names no running time.
    return vodDetailFactLine(year(), QVariant(), rating(), genre());
}

PlaybackTarget SeriesDetailModel::target(const Episode &episode) const
{
    return PlaybackTarget::forEpisode(episode, m_item);
}

bool SeriesDetailModel::isWatched(const Episode &episode) const
{
    const auto found = m_progress.constFind(target(episode).key());
    return found != m_progress.cend() && found->watched;
}

double SeriesDetailModel::fraction(const Episode &episode) const
{
    const auto found = m_progress.constFind(target(episode).key());
    return found == m_progress.cend() ? 0 : found->fraction();
}

QCoro::Task<> SeriesDetailModel::load()
{
    QPointer<SeriesDetailModel> self(this);
    std::optional<SeriesDetail> detail;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a catalog that is gone ends in the same failure phase as a
        // failed fetch.
        if (!m_catalog)
            throw AppError();
        detail = co_await m_catalog->seriesDetail(m_item);
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers both outcomes of the wait: members are used from here on, and the model may have been
    // destroyed while the fetch ran.
    if (!self)
        co_return;
    if (failure) {
        setPhase(LoadPhase::failure(vodLoadErrorMessage(failure)));
    } else {
        // The detail goes in first, because choosing a season rebuilds the episode list from it.
        setDetail(detail);
        const QList<Season> listed = detail->seasons;
        // With season 3 chosen and a new detail listing 1 and 2, the choice moves to 1; with 2
        // chosen it stays. A detail without seasons clears the choice.
        const bool stillListed = m_selectedSeason
            && std::any_of(listed.cbegin(), listed.cend(),
                [&](const Season &season) { return season.number == *m_selectedSeason; });
        if (!stillListed)
            setSelectedSeason(listed.isEmpty() ? std::nullopt : std::optional(listed.first().number));
        setPhase(LoadPhase::readyPhase());
    }
    // A failed load leaves the earlier detail in place, so this still renews the progress of its
    // episodes.
    co_await loadProgress();
}

QCoro::Task<> SeriesDetailModel::loadProgress()
{
    QList<PlaybackTarget> targets;
    for (const Season &season : seasons()) {
        for (const Episode &episode : season.episodes)
            targets.append(target(episode));
    }
    if (targets.isEmpty()) {
        setProgress({});
        co_return;
    }
    QPointer<SeriesDetailModel> self(this);
    // The local share keeps the player alive during the wait even if the model and its own share
    // go away.
    const std::shared_ptr<VODPlayerControl> player = m_player;
    const QHash<QString, WatchProgress> progress = co_await player->fetchProgress(targets);
    if (self)
        setProgress(progress);
}

// The episode comes by value, so the coroutine owns it. Nothing of the model is used after the
// wait, hence no QPointer here.
QCoro::Task<> SeriesDetailModel::playEpisode(Episode episode)
{
    const std::shared_ptr<VODPlayerControl> player = m_player;
    co_await player->play(target(episode));
}

QCoro::Task<> SeriesDetailModel::toggleWatched(Episode episode)
{
    QPointer<SeriesDetailModel> self(this);
    const std::shared_ptr<VODPlayerControl> player = m_player;
    // Both arguments are worked out before the wait, from the progress known at that moment.
    co_await player->setWatched(!isWatched(episode), target(episode));
    if (self)
        co_await loadProgress();
}

void SeriesDetailModel::startLoad()
{
    launch(load());
}

void SeriesDetailModel::startLoadProgress()
{
    launch(loadProgress());
}

void SeriesDetailModel::startPlayEpisode(const QString &episodeID)
{
    if (const std::optional<Episode> found = episode(episodeID))
        launch(playEpisode(*found));
    else
        showFailure(std::make_exception_ptr(AppError()));
}

void SeriesDetailModel::startToggleWatched(const QString &episodeID)
{
    if (const std::optional<Episode> found = episode(episodeID))
        launch(toggleWatched(*found));
    else
        showFailure(std::make_exception_ptr(AppError()));
}

void SeriesDetailModel::setSelectedSeason(const std::optional<qint64> &season)
{
    if (season == m_selectedSeason)
        return;
    m_selectedSeason = season;
    Q_EMIT selectedSeasonChanged();
    updateEpisodeList();
}

void SeriesDetailModel::setSelectedSeasonValue(qint64 season)
{
    // Negative means no season, matching the -1 that selectedSeasonValue() reports; season 0
    // remains a valid choice.
    setSelectedSeason(season < 0 ? std::nullopt : std::optional(season));
}

void SeriesDetailModel::setPhase(const LoadPhase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void SeriesDetailModel::setDetail(const std::optional<SeriesDetail> &detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    Q_EMIT detailChanged();
    updateEpisodeList();
}

void SeriesDetailModel::setProgress(const QHash<QString, WatchProgress> &progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
    updateEpisodeList();
}

// Builds the rows in full from the detail, the chosen season and the progress, so a setter that
// changes one of the three has to call it.
void SeriesDetailModel::updateEpisodeList()
{
    QList<EpisodeList::Row> rows;
    for (const Episode &episode : episodes())
        rows.append(EpisodeList::episodeRow(episode, isWatched(episode), fraction(episode)));
    m_episodeList->setRows(std::move(rows));
}
