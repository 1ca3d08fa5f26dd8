/*
 * Combines the catalog item with a fetched detail and the stored watch progress for one movie.
 * load() fetches the detail first and then the progress, while the getters work from whatever has
 * arrived so far. Playing, marking as watched and reading progress all address the player through
 * target(). Each coroutine that touches the model after waiting checks first that it still exists.
 */
#include "UI/Library/MovieDetailModel.h"

#include "Core/Runtime/AppError.h"
#include "UI/Library/DetailFacts.h"
#include "UI/Library/VODFactLine.h"
#include "UI/Library/VODLoadErrorMessage.h"
#include "UI/Shared/TimeFormatting.h"

MovieDetailModel::MovieDetailModel(
    VODItem item, VODCatalogModel *catalog, std::shared_ptr<VODPlayerControl> player, QObject *parent)
    : ScreenModel(parent)
    , m_item(std::move(item))
    , m_catalog(catalog)
    , m_player(std::move(player))
    , m_phase(LoadPhase::loadingPhase())
{ }

MovieDetailModel::~MovieDetailModel() = default;

// Always yields a target: when the item gives none, one is put together from its source id and
// name with the default container extension. An extension named by the loaded detail replaces
// either one, so the result can change once the detail is there.
PlaybackTarget MovieDetailModel::target() const
{
    std::optional<PlaybackTarget> movie = PlaybackTarget::forMovie(m_item);
    if (!movie) {
        PlaybackTarget fallback;
        fallback.kind = PlaybackTarget::Kind::movie;
        fallback.streamID = m_item.sourceID;
        fallback.containerExtension = PlaybackTarget::defaultContainerExtension.toString();
        fallback.title = m_item.name;
        movie = fallback;
    }
    if (m_detail && m_detail->containerExtension)
        movie->containerExtension = *m_detail->containerExtension;
    return *movie;
}

QString MovieDetailModel::posterURL() const
{
    return DetailFacts::posterURL(m_item);
}

QVariant MovieDetailModel::year() const
{
    // Before the detail has loaded, the item's own year is used.
    return DetailFacts::year(m_detail ? m_detail->releaseDate : std::nullopt, m_item);
}

QVariant MovieDetailModel::rating() const
{
    return DetailFacts::rating(m_detail ? m_detail->rating : std::nullopt, m_item);
}

QVariant MovieDetailModel::durationSeconds() const
{
    return DetailFacts::of(m_detail, &MovieDetail::durationSeconds);
}

QVariant MovieDetailModel::genre() const
{
    return DetailFacts::of(m_detail, &MovieDetail::genre);
}

QVariant MovieDetailModel::plot() const
{
    return DetailFacts::of(m_detail, &MovieDetail::plot);
}

QVariant MovieDetailModel::cast() const
{
    return DetailFacts::of(m_detail, &MovieDetail::cast);
}

QVariant MovieDetailModel::director() const
{
    return DetailFacts::of(m_detail, &MovieDetail::director);
}

QString MovieDetailModel::factLine() const
{
    return vodDetailFactLine(year(), durationSeconds(), rating(), genre());
}

QString MovieDetailModel::playTitle() const
{
    const std::optional<double> position = resumePosition();
    return position ? tr("Fortsetzen ab ") + formatDuration(*position) : tr("Abspielen");
}

bool MovieDetailModel::isWatched() const
{
    return m_progress && m_progress->watched;
}

std::optional<double> MovieDetailModel::resumePosition() const
{
    // A position exactly at the minimum does not count as resumable, and neither does a movie
    // already watched, whatever its position.
    if (!m_progress || m_progress->watched || !(m_progress->position > minimumResumePosition))
        return std::nullopt;
    return m_progress->position;
}

QCoro::Task<> MovieDetailModel::load()
{
    QPointer<MovieDetailModel> self(this);
    std::optional<MovieDetail> detail;
    std::exception_ptr failure;
    try {
        // Thrown inside the try so that a missing catalog ends in the same failure phase as a
        // failed fetch.
        if (!m_catalog)
            throw AppError();
        detail = co_await m_catalog->movieDetail(m_item);
    } catch (...) {
        // Only kept here, so that the check for a destroyed model comes before either outcome
        // touches a member.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        setPhase(LoadPhase::failure(vodLoadErrorMessage(failure)));
    } else {
        // The detail is set before the phase, so whoever reacts to the ready phase already reads
        // the new facts.
        setDetail(detail);
        setPhase(LoadPhase::readyPhase());
    }
    // Runs after a failure too, since target() works without a detail. It comes after setDetail()
    // so that the target carries the detail's extension.
    co_await loadProgress();
}

QCoro::Task<> MovieDetailModel::loadProgress()
{
    QPointer<MovieDetailModel> self(this);
    // This copy keeps the player alive while the coroutine waits, even if the model is destroyed
    // meanwhile.
    const std::shared_ptr<VODPlayerControl> player = m_player;
    QList<PlaybackTarget> targets;
    targets.append(target());
    const QHash<QString, WatchProgress> progress = co_await player->fetchProgress(targets);
    if (!self)
        co_return;
    const auto found = progress.constFind(target().key());
    // No entry for the movie clears the progress held so far.
    setProgress(found == progress.cend() ? std::nullopt : std::optional(*found));
}

QCoro::Task<> MovieDetailModel::play()
{
    const std::shared_ptr<VODPlayerControl> player = m_player;
    // Nothing of the model is used after the wait, so no check for its destruction is needed.
    co_await player->play(target());
}

QCoro::Task<> MovieDetailModel::toggleWatched()
{
    QPointer<MovieDetailModel> self(this);
    const std::shared_ptr<VODPlayerControl> player = m_player;
    // The new state is the opposite of the one held now. It is not set locally but read back from
    // the player afterwards, which also updates the resume position.
    co_await player->setWatched(!isWatched(), target());
    if (self)
        co_await loadProgress();
}

void MovieDetailModel::startLoad()
{
    launch(load());
}

void MovieDetailModel::startLoadProgress()
{
    launch(loadProgress());
}

void MovieDetailModel::startPlay()
{
    launch(play());
}

void MovieDetailModel::startToggleWatched()
{
    launch(toggleWatched());
}

void MovieDetailModel::setPhase(const LoadPhase &phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged();
}

void MovieDetailModel::setDetail(const std::optional<MovieDetail> &detail)
{
    if (detail == m_detail)
        return;
    m_detail = detail;
    Q_EMIT detailChanged();
}

void MovieDetailModel::setProgress(const std::optional<WatchProgress> &progress)
{
    // Progress is fetched repeatedly, and an unchanged result must not make the views read
    // everything again.
    if (progress == m_progress)
        return;
    m_progress = progress;
    Q_EMIT progressChanged();
}
