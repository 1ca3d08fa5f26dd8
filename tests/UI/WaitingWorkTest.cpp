/*
 * Checks that destroying an object also ends the coroutines it left waiting. A table of cases
 * builds owners on a manual clock and brings their work under way; one loop then drops each owner
 * and looks through weak pointers at whether the clock, and the streams a case names, were
 * released. The proof rests on reference counts, so a case must leave no strong reference behind
 * except the owner it returns. A second test drops a settings model with a save pending and
 * expects nothing to be written.
 */
#include "Player/Controller/PlaybackController.h"
#include "Player/Hybrid/HybridPlaybackEngine.h"
#include "UI/Library/CategorySplitModel.h"
#include "UI/Library/VODCatalogModel.h"
#include "UI/Live/QuietPeriod.h"
#include "UI/Multiview/MultiviewPickerModel.h"
#include "UI/Player/BarVisibility.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/FakeVODRepository.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// An owner with its waiting work under way, and what that work holds: once the owner and the
// test's own references are gone, nothing may hold those any more. No event loop turns in
// between, as none does after the program's or a test's end; a coroutine left suspended would
// keep its frame, and what the frame holds, for good.
struct Started
{
    // Typed as void so that unrelated owners fit one table; the shared pointer still runs the
    // right destructor, because it keeps the deleter of the type it was made with.
    std::shared_ptr<void> owner;
    // Weak, so that watching these objects doesn't keep them alive. A case may leave this empty
    // when the clock alone shows that work is waiting.
    std::vector<std::weak_ptr<const void>> heldByTheWork;
};

// One row of the table. The name is the message of a failing check, and start gets the clock by
// reference, so the call itself adds no owner to it.
struct Case
{
    const char *name;
    std::function<Started(const std::shared_ptr<ManualClock> &)> start;
};

const Url kChannel = *Url::parse(QStringLiteral("http://tv.example/live/1.ts"));

// Built on the first call and then shared. The rows hold only functions, so no owner or clock
// exists until a row is started.
const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        { "the views' clock waits for its next tick",
            [](const std::shared_ptr<ManualClock> &clock) {
                return Started { std::make_shared<ViewClock>(clock), {} };
            } },
        { "a quiet period waits",
            [](const std::shared_ptr<ManualClock> &clock) {
                struct Owner
                {
                    // Declared before the period, which keeps a pointer to it: members are
                    // destroyed in reverse order, so the period goes while its clock still exists.
                    ViewClock views;
                    QuietPeriod period;
                    explicit Owner(std::shared_ptr<ManualClock> clock)
                        : views(std::move(clock))
                    { }
                };
                auto owner = std::make_shared<Owner>(clock);
                owner->period.setClock(&owner->views);
                owner->period.setSeconds(2);
                // The clock and the length are set first, since this call begins the wait they
                // govern.
                owner->period.restart();
                return Started { owner, {} };
            } },
        { "the player's bars wait to hide",
            [](const std::shared_ptr<ManualClock> &clock) {
                auto bars = std::make_shared<BarVisibility>(clock);
                bars->reveal();
                return Started { bars, {} };
            } },
        { "a controller's stall timer runs and it reads the engine's events",
            [](const std::shared_ptr<ManualClock> &clock) {
                struct Owner
                {
                    // Must stay above the controller: members are initialised in the order of
                    // declaration, and the controller's initialiser passes this pointer on.
                    std::shared_ptr<FakePlaybackEngine> engine;
                    PlaybackController controller;
                    explicit Owner(const std::shared_ptr<ManualClock> &clock)
                        : engine(std::make_shared<FakePlaybackEngine>(clock))
                        , controller(engine, ReconnectPolicy::standard(), clock, 0.4,
                              std::make_shared<PlaybackDiagnostics>(clock))
                    { }
                };
                auto owner = std::make_shared<Owner>(clock);
                owner->controller.playURL([] { return kChannel; });
                // Sent after playURL, so the controller is already in use when the buffering event
                // arrives.
                owner->engine->emitEvent(PlaybackEvent::buffering(1));
                return Started { owner, { owner->engine->events() } };
            } },
        { "an engine forwards the events of the two it holds",
            [](const std::shared_ptr<ManualClock> &) {
                auto primary = std::make_unique<FakePlaybackEngine>();
                auto fallback = std::make_unique<FakePlaybackEngine>();
                // Taken before the engines are moved into the hybrid engine, because both unique
                // pointers are null afterwards.
                std::vector<std::weak_ptr<const void>> streams { primary->events(), fallback->events() };
                // The clock isn't used in this row, so it has no pending sleep; the two watched
                // streams are what lets the row pass the check that work is under way.
                primary->emitEvent(PlaybackEvent::buffering(1));
                return Started {
                    std::make_shared<HybridPlaybackEngine>(std::move(primary), std::move(fallback), nullptr), streams
                };
            } },
        { "a library page waits to fetch the posters of the group chosen",
            [](const std::shared_ptr<ManualClock> &clock) {
                struct Owner
                {
                    VODCatalogModel catalog;
                    CategorySplitModel split;
                    Owner(const std::shared_ptr<ManualClock> &clock, const std::shared_ptr<FakeVODRepository> &movies)
                        : catalog(
                            VODKind::movie, Profile(), movies, std::make_shared<FakeCredentialStore>(),
                            [](XtreamCredentials) { return std::shared_ptr<VODProviding>(); }, [] { return false; },
                            clock, {})
                    { }
                };
                auto movies = std::make_shared<FakeVODRepository>(clock);
                // The import is awaited to its end before the catalog loads, so the group "Krimi"
                // is there to be found.
                awaitTask(movies->importItems(QUuid(), VODKind::movie,
                    FakeStreams::of(QList<VODItem> { RecordBuilders::vodItem(VODKind::movie, 1, "Krimi") })));
                auto owner = std::make_shared<Owner>(clock, movies);
                awaitTask(owner->catalog.load());
                // The split gets a loaded catalog before it is told that it is complete; the owner
                // declares the catalog first, so it also outlives the split.
                owner->split.setCatalog(&owner->catalog);
                owner->split.componentComplete();
                return Started { owner, {} };
            } },
        { "the multiview's picker waits out a search's pause",
            [](const std::shared_ptr<ManualClock> &clock) {
                struct Owner
                {
                    // Outlives the picker, which is given its address, by being declared first.
                    ViewClock views;
                    MultiviewPickerModel picker;
                    explicit Owner(std::shared_ptr<ManualClock> clock)
                        : views(std::move(clock))
                    { }
                };
                auto owner = std::make_shared<Owner>(clock);
                owner->picker.setViewClock(&owner->views);
                // The picker is given its clock and shown before the query is set, as the pause
                // after typing is what this row needs to have running.
                owner->picker.appear();
                owner->picker.setQuery(QStringLiteral("Arena"));
                return Started { owner, {} };
            } },
    };
    return table;
}

} // namespace

class WaitingWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void anOwnerThatGoesEndsItsWaitingWork()
    {
        for (const Case &row : cases()) {
            auto clock = std::make_shared<ManualClock>();
            // Tells after the last reset whether something still owns the clock, such as the frame
            // of a coroutine that was never destroyed.
            const std::weak_ptr<ManualClock> watchedClock = clock;
            Started started = row.start(clock);
            // Copied out because the next assignment to started clears its list as well.
            const std::vector<std::weak_ptr<const void>> held = started.heldByTheWork;
            // Keeps a row from passing emptily: without a sleep on the clock or a watched object,
            // the checks below would prove nothing.
            QVERIFY2(clock->pendingSleeps() > 0 || !held.empty(), row.name);
            // Assigning an empty value releases the last reference to the owner, so its destructor
            // runs within this statement.
            started = Started();
            // Has to be asked before the test gives up its own clock pointer on the next line.
            QVERIFY2(clock->suspendedSleeps() == 0, row.name);
            clock.reset();
            QVERIFY2(watchedClock.expired(), row.name);
            for (const auto &what : held)
                QVERIFY2(what.expired(), row.name);
        }
    }

    // A change still waiting for its quiet time when the model goes is not written: the program
    // writes it first on its way out, and a model dropped without that loses it on purpose.
    void aSettingsModelThatGoesDropsItsPendingSave()
    {
        auto clock = std::make_shared<ManualClock>();
        const std::weak_ptr<ManualClock> watchedClock = clock;
        // Held by the test too, so its count of saves can still be read once the model is gone.
        auto repository = std::make_shared<FakeSettingsRepository>();
        auto model = std::make_unique<SettingsModel>(repository, clock, 1.0);
        AppSettings changed = model->settings();
        // Flipped instead of set to a fixed value, so the settings differ from the current ones
        // whatever the default is.
        changed.autoRefresh = !changed.autoRefresh;
        model->setSettings(changed);
        QVERIFY(model->hasPendingSave());
        QCOMPARE(clock->pendingSleeps(), 1);

        // The clock is never advanced, so the delay of 1.0 can't run out; a save counted below
        // could only come from the model's destruction.
        model.reset();
        clock.reset();
        QVERIFY(watchedClock.expired());
        QCOMPARE(repository->saves, 0);
    }
};

QTEST_MAIN(WaitingWorkTest)
#include "WaitingWorkTest.moc"
