/*
 * Checks watch progress for whatever repository the derived class supplies: lookup by key, the
 * full list newest first, the continue watching selection, the watched mark and clearing. The
 * helpers build targets and progress entries with fixed times, so the expected order follows from
 * the numbers in each case and not from the time of the run. Entries are identified by profile and
 * target key, and each case starts from its own empty repository.
 */
#include "tests/support/ProgressRepositoryCases.h"

#include "tests/support/ContractCaseSupport.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

using namespace ContractCaseSupport;

namespace {

// Everything but the kind derives from the number or is constant, so two calls with the same
// number give equal targets and can serve as saved and expected value.
PlaybackTarget movie(qint64 streamID)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::movie;
    target.streamID = streamID;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film %1").arg(streamID);
    target.posterURL = Url::parse(QStringLiteral("https://img.example.test/%1.jpg").arg(streamID));
    target.groupName = QStringLiteral("Action");
    return target;
}

// seriesID is what groups episodes in continue watching; the series name is the same for all of
// them and cannot tell two series apart.
PlaybackTarget episode(qint64 streamID, qint64 seriesID)
{
    PlaybackTarget target;
    target.kind = PlaybackTarget::Kind::episode;
    target.streamID = streamID;
    target.containerExtension = QStringLiteral("mkv");
    target.title = QStringLiteral("Folge %1").arg(streamID);
    target.subtitle = QStringLiteral("Serie · S1 E%1").arg(streamID);
    target.seriesID = seriesID;
    target.seriesName = QStringLiteral("Serie");
    target.seasonNumber = 1;
    target.episodeNumber = streamID;
    return target;
}

// updatedAt is an offset from a fixed base: 10 becomes Instant(1'700'000'010). Only the
// differences between offsets matter for the order.
WatchProgress progressOf(
    PlaybackTarget target, double position, double updatedAt, bool watched = false, double duration = 3600)
{
    return WatchProgress(std::move(target), position, duration, watched, Instant(1'700'000'000 + updatedAt));
}

// Reduces entries to their keys in the order received, which is enough where a case checks
// selection and order.
QStringList keys(const QList<WatchProgress> &progress)
{
    QStringList result;
    for (const WatchProgress &entry : progress)
        result.append(entry.target.key());
    return result;
}

} // namespace

void ProgressRepositoryCases::emptyAtFirst()
{
    const auto repository = makeRepository();
    QVERIFY(awaitTask(repository->progress(kProfile, { QStringLiteral("movie-1") })).isEmpty());
    QVERIFY(awaitTask(repository->allProgress(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->continueWatching(kProfile, 20)).isEmpty());
    awaitTask(repository->clearProgress(kProfile));
}

// The key combines kind and number, so movie 1 and episode 1 must not overwrite each other.
void ProgressRepositoryCases::savedProgressReadsBackByKey()
{
    const auto repository = makeRepository();
    const WatchProgress film = progressOf(movie(1), 95.5, 10);
    const WatchProgress part = progressOf(episode(1, 40), 300, 20);
    awaitTask(repository->saveProgress(film, kProfile));
    awaitTask(repository->saveProgress(part, kProfile));

    // A movie and an episode with the same number are two targets.
    const QHash<QString, WatchProgress> found = awaitTask(repository->progress(
        kProfile, { QStringLiteral("movie-1"), QStringLiteral("episode-1"), QStringLiteral("movie-2") }));
    // Three keys are asked for and two found: an unknown key such as movie-2 is left out of the
    // hash, not returned as an empty entry.
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.value(QStringLiteral("movie-1")), film);
    QCOMPARE(found.value(QStringLiteral("episode-1")), part);
    QVERIFY(awaitTask(repository->progress(kProfile, {})).isEmpty());

    // This device's progress of a key is replaced.
    const WatchProgress later = progressOf(movie(1), 1200, 30);
    awaitTask(repository->saveProgress(later, kProfile));
    QCOMPARE(awaitTask(repository->progress(kProfile, { QStringLiteral("movie-1") })).value(QStringLiteral("movie-1")),
        later);
    // Still two entries, so the later save of movie 1 replaced the first and did not add a second.
    QCOMPARE(awaitTask(repository->allProgress(kProfile)).size(), 2);
}

// Saved in the order 10, 30, 20 and expected as 30, 20, 10, so neither the order of saving nor its
// reverse passes. The watched movie and the episode at position 5 are listed too, as this list
// filters nothing.
void ProgressRepositoryCases::allProgressNewestFirst()
{
    const auto repository = makeRepository();
    awaitTask(repository->saveProgress(progressOf(movie(1), 50, 10), kProfile));
    awaitTask(repository->saveProgress(progressOf(movie(2), 50, 30, true), kProfile));
    awaitTask(repository->saveProgress(progressOf(episode(3, 9), 5, 20), kProfile));
    QCOMPARE(keys(awaitTask(repository->allProgress(kProfile))),
        QStringList({ QStringLiteral("movie-2"), QStringLiteral("episode-3"), QStringLiteral("movie-1") }));
}

// The entries differ in position, watched mark, series and time, so that each rule decides about
// at least one of them.
void ProgressRepositoryCases::continueWatchingLeavesOutFinishedAndBarelyStarted()
{
    const auto repository = makeRepository();
    // Position 10 is still too little, while 10.5 on the next line is enough: the bound itself is
    // excluded.
    awaitTask(repository->saveProgress(progressOf(movie(1), 10, 10), kProfile));
    awaitTask(repository->saveProgress(progressOf(movie(2), 10.5, 20), kProfile));
    awaitTask(repository->saveProgress(progressOf(movie(3), 2000, 30, true), kProfile));
    // Older than episode 5 of the same series 77 (40 against 50), so it drops out; episode 6 stays
    // because it belongs to series 88.
    awaitTask(repository->saveProgress(progressOf(episode(4, 77), 600, 40), kProfile));
    awaitTask(repository->saveProgress(progressOf(episode(5, 77), 700, 50), kProfile));
    awaitTask(repository->saveProgress(progressOf(episode(6, 88), 800, 35), kProfile));
    awaitTask(repository->saveProgress(progressOf(movie(7), 900, 45), kProfile));

    // One episode per series, the newest; then stop at the limit.
    QCOMPARE(keys(awaitTask(repository->continueWatching(kProfile, 20))),
        QStringList({ QStringLiteral("episode-5"), QStringLiteral("movie-7"), QStringLiteral("episode-6"),
            QStringLiteral("movie-2") }));
    // The limit cuts the sorted list from the end, leaving the newest two, with times 50 and 45.
    QCOMPARE(keys(awaitTask(repository->continueWatching(kProfile, 2))),
        QStringList({ QStringLiteral("episode-5"), QStringLiteral("movie-7") }));
}

// Marking in either direction puts the position back to 0 and leaves a known duration as it is.
void ProgressRepositoryCases::setWatchedStartsOverAndKeepsDuration()
{
    const auto repository = makeRepository();
    // Nothing known yet: position and duration 0.
    awaitTask(repository->setWatched(true, movie(1), kProfile));
    WatchProgress stored
        = awaitTask(repository->progress(kProfile, { QStringLiteral("movie-1") })).value(QStringLiteral("movie-1"));
    // No progress was saved before, so the stored target must come from the setWatched call
    // itself.
    QCOMPARE(stored.target, movie(1));
    QCOMPARE(stored.position, 0.0);
    QCOMPARE(stored.duration, 0.0);
    QVERIFY(stored.watched);

    // Unwatched keeps the known duration, starts over and so leaves continue watching.
    awaitTask(repository->saveProgress(progressOf(movie(2), 1800, 10, false, 5400), kProfile));
    awaitTask(repository->setWatched(false, movie(2), kProfile));
    stored = awaitTask(repository->progress(kProfile, { QStringLiteral("movie-2") })).value(QStringLiteral("movie-2"));
    QCOMPARE(stored.position, 0.0);
    // Uses 5400 instead of the helper's default of 3600, so the value can only come from the saved
    // entry.
    QCOMPARE(stored.duration, 5400.0);
    QVERIFY(!stored.watched);
    // Movie 1 is left out as watched, movie 2 because its position is 0 again.
    QVERIFY(awaitTask(repository->continueWatching(kProfile, 20)).isEmpty());
}

void ProgressRepositoryCases::clearProgressForgetsOnlyThatProfile()
{
    const auto repository = makeRepository();
    awaitTask(repository->saveProgress(progressOf(movie(1), 100, 10), kProfile));
    // Same key and same time as the entry above, so only the profile separates the two.
    awaitTask(repository->saveProgress(progressOf(movie(1), 200, 10), kOtherProfile));
    awaitTask(repository->clearProgress(kProfile));
    QVERIFY(awaitTask(repository->allProgress(kProfile)).isEmpty());
    QVERIFY(awaitTask(repository->progress(kProfile, { QStringLiteral("movie-1") })).isEmpty());
    QCOMPARE(awaitTask(repository->allProgress(kOtherProfile)).size(), 1);

    // Watching again after the clearing counts.
    awaitTask(repository->setWatched(true, movie(3), kProfile));
    // Clearing leaves no lasting block on the profile: the new entry appears, and the old movie 1
    // does not return with it.
    QCOMPARE(keys(awaitTask(repository->allProgress(kProfile))), QStringList({ QStringLiteral("movie-3") }));
}
