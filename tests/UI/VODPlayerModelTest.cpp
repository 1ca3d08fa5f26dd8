/*
 * Tests the movie player model: where an item resumes, when its progress is saved, and what
 * follows when it ends or is left. A Rig joins the model to a real playback controller and hybrid
 * engine over fake engines; events emitted by the fake travel through the controller to the model,
 * which writes to a recording repository. Playback time runs on the rig's clock, while store
 * reads, store writes and episode lookups can each be held on a clock of their own. That
 * separation lets a test release one call in the middle of another and check that the latest
 * choice wins.
 */
#include "UI/Player/VODPlayerModel.h"

#include "Core/Runtime/LiveTVError.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeError.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QtMessageRecorder.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"
#include "tests/support/TestUrl.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace RecordBuilders;

namespace {

// Credentials are stored under the same ID the profile carries; with another one the model would
// find none and playback would fail.
const QUuid kProfileID = QUuid::fromString(QStringLiteral("{6d1c2f0a-3b4e-4c5d-8e9f-0a1b2c3d4e5f}"));
// Contains account details in its path. That is why the tests insist that it is used for playing
// but never ends up in a stored entry.
const QString kDirect = QStringLiteral("http://cdn.example/anna/geheim/film.mp4");

// Each call waits for the next of `delays` (seconds on the gate) when one is queued, so that a
// test can hold a store call until it lets it go on.
struct Gate
{
    // Separate from the rig's clock, so a held call can be released without moving playback time,
    // the save interval or the countdown.
    ManualClock clock;
    // Seconds, one entry used up per call in order. With none queued, a call passes straight
    // through.
    QList<double> delays;

    // The delay is taken before the wait begins, so overlapping calls each get their own: with 3
    // and 1 queued, the second caller is let through first.
    QCoro::Task<> pass()
    {
        if (!delays.isEmpty())
            co_await clock.sleep(delays.takeFirst());
    }
};

// Progress kept as it was handed over, with every write's start and end noted.
class RecordingProgress : public ProgressRepository
{
public:
    // Entries a test puts here are what reads find. Saving does not add to them, so what the model
    // writes during a test cannot change where an item resumes.
    QHash<QString, WatchProgress> stored;
    // Successful writes only, in the order they ended.
    QList<WatchProgress> saved;
    // Written as a word and a position, such as "start 20" and "end 20". Two starts in a row would
    // show that writes overlap.
    QStringList steps;
    QList<std::pair<bool, PlaybackTarget>> markedWatched;
    int clearings = 0;
    // The four failures are thrown on every call while set and have to be reset to null by the
    // test before calls succeed again.
    std::exception_ptr readFailure;
    std::exception_ptr saveFailure;
    std::exception_ptr watchedFailure;
    std::exception_ptr clearFailure;
    Gate readGate;
    Gate saveGate;

    // The failure is checked after the gate, so a read can be held first and fail later. Keys
    // without an entry are left out of the answer instead of getting an empty one.
    QCoro::Task<QHash<QString, WatchProgress>> progress(QUuid, QStringList keys) override
    {
        co_await readGate.pass();
        if (readFailure)
            std::rethrow_exception(readFailure);
        QHash<QString, WatchProgress> found;
        for (const QString &key : keys) {
            if (stored.contains(key))
                found.insert(key, stored.value(key));
        }
        co_return found;
    }
    QCoro::Task<QList<WatchProgress>> allProgress(QUuid) override { co_return saved; }
    QCoro::Task<> saveProgress(WatchProgress progress, QUuid) override
    {
        const QString position = QString::number(progress.position);
        // Noted before the gate, so a write that is being held can be seen as started but not
        // ended.
        steps << QStringLiteral("start ") + position;
        co_await saveGate.pass();
        if (saveFailure) {
            steps << QStringLiteral("fail ") + position;
            std::rethrow_exception(saveFailure);
        }
        saved.append(progress);
        steps << QStringLiteral("end ") + position;
    }
    QCoro::Task<QList<WatchProgress>> continueWatching(QUuid, qint64) override { co_return {}; }
    QCoro::Task<> setWatched(bool watched, PlaybackTarget target, QUuid) override
    {
        // Recorded before a failure is thrown, so attempts that failed are listed as well.
        markedWatched.append({ watched, target });
        if (watchedFailure)
            std::rethrow_exception(watchedFailure);
        co_return;
    }
    QCoro::Task<> clearProgress(QUuid) override
    {
        ++clearings;
        if (clearFailure)
            std::rethrow_exception(clearFailure);
        co_return;
    }
};

// The series catalog's lookup of the next episode, held until the test lets it answer.
struct NextEpisodes
{
    // Empty stands for the last episode of a series.
    std::optional<PlaybackTarget> next;
    Gate gate;
    QList<PlaybackTarget> asked;

    // The answer is read after the gate opens, so a test may still change it while the lookup is
    // held.
    QCoro::Task<std::optional<PlaybackTarget>> lookup(PlaybackTarget ended)
    {
        asked.append(ended);
        co_await gate.pass();
        co_return next;
    }
};

// Carries no direct address, as a target does before the model has looked one up. Tests compare
// against it to prove that such an address was not stored.
PlaybackTarget movie(qint64 id)
{
    PlaybackTarget target;
    target.kind = PlaybackTargetKind::movie;
    target.streamID = id;
    target.containerExtension = QStringLiteral("mp4");
    target.title = QStringLiteral("Film %1").arg(id);
    return target;
}

// Built on the movie so that both kinds share the container and the account path; only kind, title
// and series differ. Without a series ID it would not stand for an episode that can have a
// successor.
PlaybackTarget episode(qint64 id)
{
    PlaybackTarget target = movie(id);
    target.kind = PlaybackTargetKind::episode;
    target.title = QStringLiteral("Folge %1").arg(id);
    target.seriesID = 77;
    return target;
}

// Builds the expected portal address independently of the code under test. The kind chooses the
// first path segment, and the stream ID becomes the file name: a movie with ID 12 ends in 12.mp4.
QString portalAddress(const PlaybackTarget &target)
{
    return QStringLiteral("http://portal.example:8080/%1/anna/geheim/%2.mp4")
        .arg(target.kind == PlaybackTargetKind::movie ? QStringLiteral("movie") : QStringLiteral("series"))
        .arg(target.streamID);
}

// The movie player of one profile over a hybrid engine of fakes, on a manual clock.
struct Rig
{
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeCredentialStore> credentials = std::make_shared<FakeCredentialStore>();
    std::shared_ptr<RecordingProgress> progress = std::make_shared<RecordingProgress>();
    std::shared_ptr<NextEpisodes> episodes = std::make_shared<NextEpisodes>();
    // Owned by the hybrid engine. The raw pointers stay usable for emitting events and reading
    // calls as long as the rig holds that engine.
    FakePlaybackEngine *engine = nullptr;
    // Takes over an address the platform player failed on.
    FakePlaybackEngine *fallback = nullptr;
    std::shared_ptr<HybridPlaybackEngine> hybrid;
    std::shared_ptr<PlaybackController> controller;
    // Read through a callback when the model asks. The callbacks hold a pointer to the rig, so a
    // rig must not be copied or moved after it is built.
    bool autoPlay = true;
    int presentations = 0;
    // Declared after everything its callbacks reach. Members are destroyed in reverse order, so
    // the model goes first and cannot call into parts that are already gone.
    std::unique_ptr<VODPlayerModel> model;
    // Taken before any time passes; saved entries are printed relative to it.
    const Instant origin = clock->now();

    // The kind decides both which credentials are saved and how the model finds an address: from
    // the portal account or through the playlist lookup. Leaving out the provider stands for a
    // player that cannot ask for a next episode.
    explicit Rig(ProfileKind kind = ProfileKind::xtream, bool withProvider = true)
    {
        auto primary = std::make_unique<FakePlaybackEngine>(clock);
        // Fetched before the ownership moves into the hybrid engine; afterwards the unique pointer
        // is empty.
        engine = primary.get();
        auto second = std::make_unique<FakePlaybackEngine>(clock);
        fallback = second.get();
        hybrid = std::make_shared<HybridPlaybackEngine>(std::move(primary), std::move(second), nullptr);
        controller = std::make_shared<PlaybackController>(hybrid, ReconnectPolicy::standard(), clock, 0);
        const Profile profile { kProfileID, QStringLiteral("Zuhause"), kind, std::nullopt };
        credentials->saveCredentials(kind == ProfileKind::xtream ? portal() : remotePlaylist(), kProfileID);
        model = std::make_unique<VODPlayerModel>(
            profile, credentials, progress, controller, hybrid, [this] { return autoPlay; }, VODPlayerModel::kCountdown,
            clock,
            [](PlaybackTarget target) -> QCoro::Task<std::optional<Url>> {
                // Stream ID 404 is the agreed ID for a playlist item whose address is not found.
                // All others get the one direct address.
                if (target.streamID == 404)
                    co_return std::nullopt;
                co_return Url::parse(kDirect);
            });
        if (withProvider) {
            // Captures the shared object itself and not the rig, so a lookup that is still held
            // keeps a valid object through the model's copy of the callback.
            model->setNextEpisodeProvider(
                [episodes = episodes](PlaybackTarget ended) { return episodes->lookup(std::move(ended)); });
        }
        // Shows the player at once and counts how often the model asked for it. A hand-over that
        // never called the function would leave the presentation undone.
        model->setHandOver([this](const std::function<void()> &show) {
            ++presentations;
            show();
        });
    }

    // Several rounds, because handling one queued event can post the next one, as when a report
    // travels from the engine over the controller to the model.
    static void settle()
    {
        for (int i = 0; i < 6; ++i)
            QCoreApplication::processEvents();
    }

    void play(const PlaybackTarget &target)
    {
        awaitTask(model->play(target));
        settle();
    }

    // Use this instead of emitting directly when the next line checks a result; it returns after
    // the queued events have been worked off.
    void report(const PlaybackEvent &event)
    {
        engine->emitEvent(event);
        settle();
    }

    // "updatedAt position duration watched", times from the rig's start.
    QStringList savedEntries() const
    {
        QStringList entries;
        for (const WatchProgress &entry : progress->saved) {
            entries << QStringLiteral("%1 %2 %3 %4")
                           .arg(entry.updatedAt.secondsSince(origin))
                           .arg(entry.position)
                           .arg(entry.duration)
                           .arg(entry.watched ? 1 : 0);
        }
        return entries;
    }
};

} // namespace

class VODPlayerModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anItemResumesOnlyWhereItIsWorthIt_data()
    {
        QTest::addColumn<bool>("hasStored");
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<double>("start");

        // A negative start stands for no start position at all, because a position of 0 would be a
        // different request to the engine.
        const double beginning = -1;
        QTest::newRow("nothing stored") << false << 0.0 << 0.0 << false << beginning;
        // The position has to lie beyond 10 seconds; exactly 10 still counts as the beginning.
        // Without a known duration only this lower limit applies.
        QTest::newRow("10 s exactly") << true << 10.0 << 0.0 << false << beginning;
        QTest::newRow("10.5 s without duration") << true << 10.5 << 0.0 << false << 10.5;
        QTest::newRow("949 of 1000") << true << 949.0 << 1000.0 << false << 949.0;
        // 950 of 1000 is 95 percent, from where an item counts as finished and starts over; 949
        // still resumes.
        QTest::newRow("950 of 1000") << true << 950.0 << 1000.0 << false << beginning;
        QTest::newRow("marked watched") << true << 500.0 << 1000.0 << true << beginning;
    }

    // Goes through the whole play path, so it also proves that the item is presented once and that
    // the engine gets a single call with the portal address.
    void anItemResumesOnlyWhereItIsWorthIt()
    {
        QFETCH(bool, hasStored);
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(bool, watched);
        QFETCH(double, start);
        Rig rig;
        const PlaybackTarget target = movie(12);
        if (hasStored)
            rig.progress->stored.insert(target.key(), WatchProgress(target, position, duration, watched, Instant(1)));
        rig.play(target);
        QVERIFY(rig.model->isPresented());
        QCOMPARE(rig.model->nowPlaying(), std::optional(target));
        QCOMPARE(rig.presentations, 1);
        QCOMPARE(rig.engine->plays().size(), 1);
        const FakePlaybackEngine::Play played = rig.engine->plays().first();
        QCOMPARE(played.url.text(), portalAddress(target));
        QCOMPARE(played.startPosition, start < 0 ? std::nullopt : std::optional(start));
    }

    void reportsAreQueuedAtMostEvery30Seconds_data()
    {
        // Reports "second kind position duration": p progress, c checkpoint. Saved entries
        // "updatedAt position duration watched", seconds from the start.
        QTest::addColumn<QStringList>("reports");
        QTest::addColumn<QStringList>("saved");
        QTest::addColumn<QString>("pending");

        QTest::newRow("the first report at once")
            << QStringList { "0 p 20 1000" } << QStringList { "0 20 1000 0" } << QString();
        // Traced: 0 is saved and starts the interval, 5, 10 and 25 replace each other as the
        // pending entry, 30 is exactly 30 seconds later and is saved, and 35 stays pending until
        // the flush.
        QTest::newRow("then every 30 s") << QStringList { "0 p 20 1000", "5 p 25 1000", "10 p 30 1000", "25 p 45 1000",
            "30 p 50 1000", "35 p 55 1000" }
                                         << QStringList { "0 20 1000 0", "30 50 1000 0" }
                                         << QStringLiteral("35 55 1000 0");
        // The checkpoint at 10 moves the interval: 35 is only 25 seconds later and is held, 40 is
        // 30 seconds later and is saved in its place.
        QTest::newRow("a checkpoint at once, restarting the interval")
            << QStringList { "0 p 20 1000", "10 c 30 1000", "35 p 55 1000", "40 p 60 1000" }
            << QStringList { "0 20 1000 0", "10 30 1000 0", "40 60 1000 0" } << QString();
        // 950 of 1000 reaches the 95 percent mark, so the entry skips the interval and is stored
        // as watched with position 0.
        QTest::newRow("watched at once, a second after a save")
            << QStringList { "0 p 20 1000", "1 p 950 1000" } << QStringList { "0 20 1000 0", "1 0 1000 1" }
            << QString();
        // Only crossing the mark skips the interval. At 6 the item is already watched, so the
        // report waits, and the next save comes at 31, which is 30 seconds after the one at 1.
        QTest::newRow("watched once, then throttled")
            << QStringList { "0 p 940 1000", "1 p 950 1000", "6 p 955 1000", "31 p 980 1000" }
            << QStringList { "0 940 1000 0", "1 0 1000 1", "31 0 1000 1" } << QString();
        // The report at position 100 takes the item below the mark again, which arms the immediate
        // save once more. That pending report is replaced by the crossing at 10, so nothing is
        // left for the flush.
        QTest::newRow("watched again after seeking back")
            << QStringList { "0 p 960 1000", "5 p 100 1000", "10 p 960 1000" }
            << QStringList { "0 0 1000 1", "10 0 1000 1" } << QString();
        QTest::newRow("without duration never watched")
            << QStringList { "0 p 500 0" } << QStringList { "0 500 0 0" } << QString();
        // A position or duration that is not finite must neither be saved nor stay pending, not
        // even when it comes as a checkpoint.
        QTest::newRow("not finite dropped")
            << QStringList { "0 p nan 1000", "0 p 20 inf", "0 c inf 1000" } << QStringList {} << QString();
    }

    // Calls the model directly, without the controller, so that only the save interval is tested.
    // Saves end within the call because no gate delay is queued, which is why entries can be
    // compared without settling.
    void reportsAreQueuedAtMostEvery30Seconds()
    {
        QFETCH(QStringList, reports);
        QFETCH(QStringList, saved);
        QFETCH(QString, pending);
        Rig rig;
        const PlaybackTarget target = movie(12);
        double now = 0;
        for (const QString &report : reports) {
            const QStringList parts = report.split(' ');
            const double at = parts.at(0).toDouble();
            // Reports carry absolute seconds, while the clock moves by steps, hence the
            // difference.
            rig.clock->advance(at - now);
            now = at;
            auto number = [](const QString &text) {
                if (text == QLatin1String("nan"))
                    return std::numeric_limits<double>::quiet_NaN();
                if (text == QLatin1String("inf"))
                    return std::numeric_limits<double>::infinity();
                return text.toDouble();
            };
            if (parts.at(1) == QLatin1String("c"))
                rig.model->recordFinalProgress(target, number(parts.at(2)), number(parts.at(3)));
            else
                rig.model->recordProgress(target, number(parts.at(2)), number(parts.at(3)));
        }
        // Compared twice: first what was saved on its own, then what a flush adds. Rows without a
        // pending entry also prove that a flush does not save the last entry again.
        QCOMPARE(rig.savedEntries(), saved);
        rig.model->flushProgress();
        QCOMPARE(rig.savedEntries(), pending.isEmpty() ? saved : saved + QStringList { pending });
    }

    void theControllersReportsReachTheModel()
    {
        Rig rig;
        rig.play(movie(12));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(20, 1000));
        rig.clock->advance(5);
        // Five seconds after a save, an ordinary report would be held back. That this one is saved
        // shows it arrived as a checkpoint and was not turned into plain progress.
        rig.report(PlaybackEvent::checkpoint(25, 1000));
        QCOMPARE(rig.savedEntries(), (QStringList { "0 20 1000 0", "5 25 1000 0" }));
    }

    // Saves form a queue in which each waits for the one before, so an older position cannot
    // overwrite a newer one. The queue must not depend on the model, because closing the window
    // would otherwise lose the last position.
    void savesAreWrittenOneAfterTheOtherAndOutliveTheModel()
    {
        Rig rig;
        const PlaybackTarget target = movie(12);
        // One delay for each of the three saves. The two checkpoints are queued at once, but only
        // the first save may have started.
        rig.progress->saveGate.delays = { 1, 1, 1 };
        rig.model->recordProgress(target, 20, 1000);
        rig.model->recordFinalProgress(target, 25, 1000);
        rig.model->recordFinalProgress(target, 30, 1000);
        QCOMPARE(rig.progress->steps, QStringList { "start 20" });
        rig.progress->saveGate.clock.advance(1);
        QCOMPARE(rig.progress->steps, (QStringList { "start 20", "end 20", "start 25" }));
        rig.model.reset();
        // Two seconds cover the waits of both remaining saves, the one that was running when the
        // model went and the one that had not yet begun.
        rig.progress->saveGate.clock.advance(2);
        QCOMPARE(
            rig.progress->steps, (QStringList { "start 20", "end 20", "start 25", "end 25", "start 30", "end 30" }));
    }

    // A failure must end only its own save. If it broke the queue, every later position of the
    // session would be lost.
    void aFailedSaveIsLoggedAndTheQueueGoesOn()
    {
        Rig rig;
        const PlaybackTarget target = movie(12);
        rig.progress->saveFailure = FakeError::make(QStringLiteral("Speicher voll"));
        QtMessageRecorder messages;
        rig.model->recordProgress(target, 20, 1000);
        QVERIFY(messages.messages().contains(QStringLiteral("Wiedergabestand nicht gespeichert: Speicher voll")));
        rig.progress->saveFailure = nullptr;
        rig.model->recordFinalProgress(target, 25, 1000);
        QCOMPARE(rig.progress->steps, (QStringList { "start 20", "fail 20", "start 25", "end 25" }));
    }

    // The model keeps two forms of a target: the playing one has the address filled in, while the
    // one for the store does not. All ways into the store are used here: progress, checkpoint, the
    // watched mark and the end of the item.
    void noStoredEntryCarriesTheDirectAddress()
    {
        Rig rig(ProfileKind::m3u);
        const PlaybackTarget target = movie(12);
        rig.play(target);
        QCOMPARE(rig.engine->plays().size(), 1);
        QCOMPARE(rig.engine->plays().first().url.text(), kDirect);
        QCOMPARE(rig.model->nowPlaying()->directURL, Url::parse(kDirect));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(20, 1000));
        rig.report(PlaybackEvent::checkpoint(970, 1000));
        // Handed over deliberately with the address in it, as the player's own menu would do; the
        // model has to remove it before passing it on.
        awaitTask(rig.model->setWatched(true, *rig.model->nowPlaying()));
        rig.report(PlaybackEvent::finished());
        // The report at 20, the checkpoint at 970, which counts as watched, and the entry for the
        // end.
        QCOMPARE(rig.progress->saved.size(), 3);
        for (const WatchProgress &entry : rig.progress->saved)
            QCOMPARE(entry.target, target);
        QCOMPARE(rig.progress->markedWatched.size(), 1);
        QCOMPARE(rig.progress->markedWatched.first().second, target);
    }

    // The player opens and shows the failure, so that the user sees a reason instead of a click
    // without effect. The engine is not asked to play anything.
    void aPlaylistItemWithoutAddressStillPresentsThePlayer()
    {
        Rig rig(ProfileKind::m3u);
        rig.play(movie(404));
        QVERIFY(rig.model->isPresented());
        QCOMPARE(rig.controller->status().kind(), PlaybackControllerStatus::Case::failed);
        QVERIFY(rig.engine->plays().isEmpty());
    }

    // The missing credentials become a failed status with the text for users. The chosen item is
    // remembered, which is what makes a retry possible.
    void withoutCredentialsTheControllerFails()
    {
        Rig rig;
        rig.credentials->deleteCredentials(kProfileID);
        rig.play(movie(12));
        QVERIFY(rig.model->isPresented());
        QCOMPARE(rig.controller->status(),
            PlaybackControllerStatus::failed(LiveTVError::missingCredentials().userMessage()));

        // "Erneut versuchen" once the credentials are back plays the same item.
        rig.credentials->saveCredentials(portal(), kProfileID);
        awaitTask(rig.model->retry());
        Rig::settle();
        QCOMPARE(rig.engine->plays().size(), 1);
        QCOMPARE(rig.engine->plays().first().url.text(), portalAddress(movie(12)));
        // Only buffering, because the fake engine has not reported that it plays.
        QCOMPARE(rig.controller->status().kind(), PlaybackControllerStatus::Case::buffering);
    }

    void aReconnectGoesOnFromTheLastPosition()
    {
        Rig rig;
        rig.play(movie(12));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(300, 1000));
        // The failure brings only a text. The 300 seconds expected from the second engine can
        // therefore come only from the report before it.
        rig.report(PlaybackEvent::failed(QStringLiteral("weg")));
        rig.clock->advance(6);
        Rig::settle();
        QCOMPARE(rig.fallback->plays().size(), 1);
        QCOMPARE(rig.fallback->plays().first().startPosition, std::optional(300.0));
    }

    void aFailedLookupPlaysFromTheBeginning()
    {
        Rig rig;
        const PlaybackTarget target = movie(12);
        // Would resume at 300 if it could be read, so a start from the beginning proves that the
        // failed read was skipped and did not stop the playback.
        rig.progress->stored.insert(target.key(), WatchProgress(target, 300, 1000, false, Instant(1)));
        rig.progress->readFailure = FakeError::make(QStringLiteral("Speicher gesperrt"));
        QtMessageRecorder messages;
        rig.play(target);
        QVERIFY(messages.messages().contains(QStringLiteral("Wiedergabestand nicht gelesen: Speicher gesperrt")));
        QCOMPARE(rig.engine->plays().first().startPosition, std::nullopt);
        QCOMPARE(awaitTask(rig.model->fetchProgress({ target })), (QHash<QString, WatchProgress> {}));
    }

    void closingQueuesThePendingEntryAndStops()
    {
        Rig rig;
        rig.play(movie(12));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(20, 1000));
        rig.clock->advance(5);
        // Five seconds after the first save, so this position is only pending when the player
        // closes.
        rig.report(PlaybackEvent::progress(25, 1000));
        QSignalSpy revisions(rig.model.get(), &VODPlayerModel::progressRevisionChanged);
        rig.model->closePlayer();
        QCOMPARE(rig.savedEntries(), (QStringList { "0 20 1000 0", "5 25 1000 0" }));
        QCOMPARE(rig.engine->current(), std::nullopt);
        QCOMPARE(rig.controller->status().kind(), PlaybackControllerStatus::Case::idle);
        QVERIFY(!rig.model->isPresented());
        QCOMPARE(rig.model->nowPlaying(), std::nullopt);
        QCOMPARE(revisions.size(), 1);
        // The controller outlives the player's closing. Its callback has to be taken away so that
        // later reports find no receiver.
        QVERIFY(!rig.controller->onProgress());
    }

    void theNextItemNeverTakesOverThePreviousItemsPosition()
    {
        Rig rig;
        rig.play(movie(1));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(20, 1000));
        rig.clock->advance(5);
        rig.report(PlaybackEvent::progress(25, 1000));
        // Holds the lookup of the second film's progress, which keeps the first one playing
        // although the user has already chosen another.
        rig.progress->readGate.delays = { 1 };
        StartedTask<void> second(rig.model->play(movie(2)));
        // The first film still plays while the second is looked up.
        rig.clock->advance(5);
        // Arrives after the first film was left. It belongs to neither entry: the first was
        // already written at 25, and the second must not start with a foreign position.
        rig.report(PlaybackEvent::progress(30, 1000));
        rig.progress->readGate.clock.advance(1);
        second.result();
        Rig::settle();
        QCOMPARE(rig.model->nowPlaying(), std::optional(movie(2)));
        // Brings out a pending entry if there were one; the count of two shows there is none.
        rig.model->flushProgress();
        QCOMPARE(rig.progress->saved.size(), 2);
        QCOMPARE(rig.progress->saved.last().target, movie(1));
        QCOMPARE(rig.progress->saved.last().position, 25.0);
    }

    void leavingAnItemKeepsWhereTheEngineIsNow_data()
    {
        // How the episode is left ("end, " first: after it ended and the next one was offered),
        // where the engine stands then (-1: it knows no position), and the entries saved.
        QTest::addColumn<QString>("leaving");
        QTest::addColumn<double>("position");
        QTest::addColumn<QStringList>("saved");

        QTest::newRow("closing") << "close" << 11.0 << QStringList { "0 9.8 1000 0", "1 11 1000 0" };
        QTest::newRow("another item") << "play" << 11.0 << QStringList { "0 9.8 1000 0", "1 11 1000 0" };
        QTest::newRow("closing past 95 %") << "close" << 960.0 << QStringList { "0 9.8 1000 0", "1 0 1000 1" };
        // Without a position from the engine nothing is added. The last report was already saved,
        // so leaving writes no second entry.
        QTest::newRow("no position known") << "close" << -1.0 << QStringList { "0 9.8 1000 0" };
        // The end has already stored the episode as watched, with neither position nor duration.
        // The engine still standing at 999 must not replace that entry with another.
        QTest::newRow("closing the offer") << "end, close" << 999.0 << QStringList { "0 9.8 1000 0", "1 0 0 1" };
        QTest::newRow("playing the offer") << "end, play" << 999.0 << QStringList { "0 9.8 1000 0", "1 0 0 1" };
    }

    // The engine's own position counts here, not its last report: the report at 9.8 is a second
    // old, and the user may have got further since.
    void leavingAnItemKeepsWhereTheEngineIsNow()
    {
        QFETCH(QString, leaving);
        QFETCH(double, position);
        QFETCH(QStringList, saved);
        Rig rig;
        const PlaybackTarget first = episode(1);
        rig.episodes->next = episode(2);
        rig.play(first);
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(9.8, 1000));
        rig.clock->advance(1);
        if (leaving.startsWith(QLatin1String("end, "))) {
            rig.report(PlaybackEvent::finished());
            QCOMPARE(rig.model->upNext(), std::optional(episode(2)));
        }
        // The engine played on after its last report.
        if (position >= 0)
            rig.engine->setCurrentPosition(PlaybackPosition { position, 1000 });
        // Matches both ways of closing. The comparison with the bare word below is exact, so only
        // the keyword with the prefix reaches the offered episode.
        if (leaving.endsWith(QLatin1String("close")))
            rig.model->closePlayer();
        else if (leaving == QLatin1String("play"))
            rig.play(movie(3));
        else
            awaitTask(rig.model->playUpNext());
        Rig::settle();
        QCOMPARE(rig.savedEntries(), saved);
        // Also when another item has started: the final entry belongs to the one that was left.
        QCOMPARE(rig.progress->saved.last().target, first);
    }

    void overlappingPlaysEndOnTheLatestChoice()
    {
        Rig rig;
        // The first choice waits three seconds and the second only one, so the older lookup comes
        // back last and would win if the latest answer counted.
        rig.progress->readGate.delays = { 3, 1 };
        StartedTask<void> first(rig.model->play(movie(1)));
        StartedTask<void> second(rig.model->play(movie(2)));
        rig.progress->readGate.clock.advance(1);
        second.result();
        // Lets the overtaken lookup return. It has to notice that it is no longer wanted and must
        // start nothing, hence the single play below.
        rig.progress->readGate.clock.advance(2);
        first.result();
        Rig::settle();
        QCOMPARE(rig.model->nowPlaying(), std::optional(movie(2)));
        QCOMPARE(rig.engine->plays().size(), 1);
        QCOMPARE(rig.engine->plays().first().url.text(), portalAddress(movie(2)));
    }

    // Closing counts as a newer choice too: the lookup that returns afterwards may neither open
    // the player again nor start the engine.
    void closingDuringALookupKeepsThePlayerClosed()
    {
        Rig rig;
        rig.progress->readGate.delays = { 1 };
        StartedTask<void> play(rig.model->play(movie(1)));
        rig.model->closePlayer();
        rig.progress->readGate.clock.advance(1);
        play.result();
        QVERIFY(!rig.model->isPresented());
        QVERIFY(rig.engine->plays().isEmpty());
    }

    // Each of the first four rows takes away exactly one condition for an offer, and the last one
    // meets them all. The movie row even has a next episode ready, so only its kind can be the
    // reason.
    void theEndOfAnItem_data()
    {
        QTest::addColumn<bool>("isEpisode");
        QTest::addColumn<bool>("autoPlay");
        QTest::addColumn<bool>("withProvider");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<bool>("offered");

        QTest::newRow("movie") << false << true << true << true << false;
        QTest::newRow("episode, autoplay off") << true << false << true << true << false;
        QTest::newRow("episode without provider") << true << true << false << true << false;
        QTest::newRow("last episode") << true << true << true << false << false;
        QTest::newRow("episode with a next one") << true << true << true << true << true;
    }

    void theEndOfAnItem()
    {
        QFETCH(bool, isEpisode);
        QFETCH(bool, autoPlay);
        QFETCH(bool, withProvider);
        QFETCH(bool, hasNext);
        QFETCH(bool, offered);
        Rig rig(ProfileKind::xtream, withProvider);
        rig.autoPlay = autoPlay;
        const PlaybackTarget ended = isEpisode ? episode(1) : movie(1);
        const PlaybackTarget next = episode(2);
        if (hasNext)
            rig.episodes->next = next;
        // A position to resume from for the next episode, so the automatic start can be checked to
        // go through the same lookup as a chosen item.
        rig.progress->stored.insert(next.key(), WatchProgress(next, 120, 1500, false, Instant(1)));
        rig.play(ended);
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::progress(20, 1000));
        rig.clock->advance(10);
        rig.report(PlaybackEvent::progress(990, 1000));
        // Attached after the last report, so it counts only what the end causes.
        QSignalSpy revisions(rig.model.get(), &VODPlayerModel::progressRevisionChanged);
        rig.report(PlaybackEvent::finished());

        QCOMPARE(rig.savedEntries().last(), QStringLiteral("10 0 0 1"));
        QCOMPARE(rig.model->isPresented(), offered);
        // The end raises the revision once. Where nothing is offered the player closes as well,
        // and that raises it a second time.
        QCOMPARE(revisions.size(), offered ? 1 : 2);
        QCOMPARE(rig.model->upNext(), offered ? std::optional(next) : std::nullopt);
        if (!offered) {
            QCOMPARE(rig.model->nowPlaying(), std::nullopt);
            return;
        }
        // The ended episode stays on screen, finished, until the countdown runs out.
        QCOMPARE(rig.controller->status().kind(), PlaybackControllerStatus::Case::finished);
        // The countdown lasts eight seconds: at 7.9 the old episode is still the only play, and
        // the remaining 0.1 starts the next.
        rig.clock->advance(7.9);
        Rig::settle();
        QCOMPARE(rig.engine->plays().size(), 1);
        rig.clock->advance(0.1);
        Rig::settle();
        QCOMPARE(rig.model->nowPlaying(), std::optional(next));
        QCOMPARE(rig.model->upNext(), std::nullopt);
        QVERIFY(!rig.model->isWaitingForUpNext());
        QCOMPARE(rig.engine->plays().size(), 2);
        QCOMPARE(rig.engine->plays().last().startPosition, std::optional(120.0));
    }

    // Starting the offer by hand has to stop its countdown, or the episode would be started a
    // second time after it is already playing.
    void playingTheOfferNowStartsItOnce()
    {
        Rig rig;
        rig.episodes->next = episode(2);
        rig.play(episode(1));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::finished());
        QCOMPARE(rig.model->upNext(), std::optional(episode(2)));
        rig.clock->advance(3);
        awaitTask(rig.model->playUpNext());
        Rig::settle();
        QCOMPARE(rig.model->nowPlaying(), std::optional(episode(2)));
        // Thirteen seconds after the offer, well past its eight, so a countdown still running
        // would show up as a third play.
        rig.clock->advance(10);
        Rig::settle();
        QCOMPARE(rig.engine->plays().size(), 2);
    }

    // Here the player closes before an offer exists. The answer that comes later must neither make
    // an offer nor begin a countdown.
    void closingDuringTheNextEpisodeLookupStartsNothing()
    {
        Rig rig;
        rig.episodes->next = episode(2);
        rig.episodes->gate.delays = { 1 };
        rig.play(episode(1));
        rig.report(PlaybackEvent::playing());
        rig.report(PlaybackEvent::finished());
        QVERIFY(rig.model->isWaitingForUpNext());
        rig.model->closePlayer();
        rig.episodes->gate.clock.advance(1);
        // Long enough for a whole countdown, in case the late answer had started one.
        rig.clock->advance(10);
        Rig::settle();
        QVERIFY(!rig.model->isPresented());
        QCOMPARE(rig.model->upNext(), std::nullopt);
        QCOMPARE(rig.engine->plays().size(), 1);
    }

    void watchedMarksAndClearingRaiseTheRevision_data()
    {
        QTest::addColumn<bool>("clearing");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("raised");
        QTest::addColumn<QString>("logged");

        QTest::newRow("marked") << false << false << 1 << QString();
        QTest::newRow("mark failed") << false << true << 0
                                     << QStringLiteral("Gesehen-Status nicht gespeichert: Speicher voll");
        QTest::newRow("cleared") << true << false << 1 << QString();
        // A failed clearing raises the revision all the same, unlike a failed mark, which changes
        // nothing on screen.
        QTest::newRow("clearing failed") << true << true << 1
                                         << QStringLiteral("Wiedergabeverlauf nicht gelöscht: Speicher voll");
    }

    void watchedMarksAndClearingRaiseTheRevision()
    {
        QFETCH(bool, clearing);
        QFETCH(bool, fails);
        QFETCH(int, raised);
        QFETCH(QString, logged);
        Rig rig;
        // Set for both actions, but each row carries out only one of them.
        const std::exception_ptr failure = fails ? FakeError::make(QStringLiteral("Speicher voll")) : nullptr;
        rig.progress->watchedFailure = failure;
        rig.progress->clearFailure = failure;
        rig.model->recordProgress(movie(1), 20, 1000);
        rig.clock->advance(1);
        // One second after the first save, so it stays pending while the action runs.
        rig.model->recordProgress(movie(1), 21, 1000);
        QtMessageRecorder messages;
        QSignalSpy revisions(rig.model.get(), &VODPlayerModel::progressRevisionChanged);
        if (clearing)
            awaitTask(rig.model->clearHistory());
        else
            awaitTask(rig.model->setWatched(true, movie(1)));
        QCOMPARE(revisions.size(), raised);
        QCOMPARE(rig.model->progressRevision(), qint64(raised));
        if (!logged.isEmpty())
            QVERIFY(messages.messages().contains(logged));
        // A clearing drops the entry not yet queued.
        rig.model->flushProgress();
        // Marking leaves the pending entry alone, so the flush writes it as the second. After
        // clearing it is gone, or the flush would bring back history the user has just deleted;
        // that holds even when the clearing failed.
        QCOMPARE(rig.progress->saved.size(), clearing ? 1 : 2);
    }
};

QTEST_MAIN(VODPlayerModelTest)
#include "VODPlayerModelTest.moc"
