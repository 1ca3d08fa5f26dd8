/*
 * Times two calls of the guide's models on a real store: EPGModel reading now and next, and
 * GuideViewModel moving its window. The Fixture fills the store only if it has no guide for the
 * profile yet, puts the shown channels into a fake catalog and joins both models through Live,
 * from which the grid takes its groups, channels and EPG model. Programmes and channels meet in
 * the strings of guideID(). Each benchmark checks its result after the loop, so that a model left
 * without data is reported as an error and not as a fast run.
 */
#include "Data/Guide/PersistedEPGRepository.h"
#include "UI/Guide/EPGModel.h"
#include "UI/Guide/GuideViewModel.h"
#include "tests/support/FakeCatalogRepository.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/ManualClock.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The guide screen's models over a guide of 1,000,000 programmes on 2,000 channels (500
// half-hour programmes each, some ten days), with the real store on disk: now and next of 300
// channels, and the grid's three-hour window of 300 channels, each from the call until the
// model holds the answer.

namespace {

// Fixed and not random, because a store kept from an earlier run is looked up under this id.
const QUuid kProfile = QUuid::fromString(QStringLiteral("6f1c2b1e-0b7d-4c55-9d2a-3b7e1f0a9c03"));
constexpr int kGuideChannels = 2000;
constexpr qint64 kProgrammes = 1'000'000;
constexpr int kShown = 300;
// Three days before the base time. The 500 half-hours from here last about 10.4 days, so the guide
// reaches some 7.4 days past it.
const Instant kFirstStart(1'750'000'000 - 3 * 86400);
// 268,800 seconds after kFirstStart, which is 149 half-hours and ten minutes: every channel has a
// programme running and another one to follow.
const Instant kNow(1'750'000'000 + 1800 * 5 + 600);

QCoreApplication &application()
{
    static int argc = 1;
    static char name[] = "guide_model_bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

QString guideID(qint64 channel)
{
    return QStringLiteral("sender%1.ch").arg(channel);
}

// Programme i belongs to channel i % 2000 in half-hour i / 2000. Number 4005, for example, is on
// channel 5 and starts one hour after kFirstStart. The programmes thus come in order of time, all
// channels of one half-hour before the next.
EPGProgramme makeProgramme(qint64 i)
{
    const Instant start = kFirstStart.addingSeconds(1800.0 * double(i / kGuideChannels));
    EPGProgramme programme;
    programme.channelID = guideID(i % kGuideChannels);
    programme.start = start;
    programme.stop = start.addingSeconds(1800);
    programme.title = QStringLiteral("Sendung %1 aus Bern").arg(i);
    programme.description = QStringLiteral("Was in der Sendung %1 geschieht, in zwei Sätzen erzählt.").arg(i);
    if (i % 3 == 0)
        programme.iconURL = Url::parse(QStringLiteral("http://bild.example/%1.jpg").arg(i));
    return programme;
}

// The least the grid needs of a live source: the Fixture fills in the fields, and `guide` is a
// plain pointer to the model the Fixture owns.
class Live : public LiveGuideSource
{
public:
    QList<ChannelGroup> listed;
    std::shared_ptr<FakeCatalogRepository> store;
    EPGModel *guide = nullptr;

    QList<ChannelGroup> groups() const override { return listed; }
    QUuid profileID() const override { return kProfile; }
    std::shared_ptr<CatalogRepository> catalog() const override { return store; }
    EPGModel *epg() const override { return guide; }
    // Nothing is played while measuring.
    void play(const Channel &, const QList<Channel> &) override { }
    bool canCatchUp(const Channel &, const EPGProgramme &) const override { return false; }
    // The co_return makes this a coroutine that has nothing to wait for.
    QCoro::Task<> playCatchup(EPGProgramme, Channel) override { co_return; }
};

// The order of the members matters, as they are destroyed from the last to the first: the grid
// goes before the model it reaches through Live, and the temporary folder goes after the store
// whose files it holds.
struct Fixture
{
    QTemporaryDir temporary;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(kNow);
    std::shared_ptr<PersistedEPGRepository> epg;
    std::shared_ptr<FakeCatalogRepository> catalog = std::make_shared<FakeCatalogRepository>(clock);
    std::unique_ptr<EPGModel> model;
    std::shared_ptr<Live> live = std::make_shared<Live>();
    std::unique_ptr<GuideViewModel> grid;
    QList<Channel> shown;

    Fixture()
    {
        application();
        // Filling the store takes a while: ONDIVO_BENCH_GUIDE_MODEL_FOLDER names a folder where
        // it is kept for later runs.
        StoreConfiguration configuration;
        configuration.name = QStringLiteral("EPG");
        configuration.folder = temporary.path();
        const QString kept = qEnvironmentVariable("ONDIVO_BENCH_GUIDE_MODEL_FOLDER");
        if (!kept.isEmpty())
            configuration.folder = kept;
        epg = std::make_shared<PersistedEPGRepository>(PersistedEPGRepository::open(configuration, clock));
        // No time of a last update means that the profile has no guide yet. A kept folder has one
        // and skips the import.
        if (!awaitTask(epg->lastUpdated(kProfile))) {
            awaitTask(epg->importProgrammes(
                kProfile, Stream<EPGProgramme>::lazy([next = qint64(0)]() mutable -> std::optional<EPGProgramme> {
                    // The stream makes each programme when it is asked for, so the million never
                    // has to stand in a list; the empty value ends it.
                    if (next == kProgrammes)
                        return std::nullopt;
                    return makeProgramme(next++);
                })));
        }

        QList<Channel> channels;
        for (int i = 0; i < kShown; ++i) {
            // Spreads the 300 shown channels over all 2,000 of the guide: i = 1 gives channel 6, i
            // = 2 gives 13 and i = 299 gives 1993. The step is more than one, so no channel comes
            // twice.
            channels.append(RecordBuilders::channel(QStringLiteral("k%1").arg(i), QStringLiteral("Alle"), std::nullopt,
                guideID(qint64(i) * kGuideChannels / kShown)));
        }
        shown = channels;
        awaitTask(catalog->importChannels(kProfile, Stream<Channel>::fromList(channels)));

        Profile profile { kProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, std::nullopt };
        // The provider function returns a null pointer, so the model has only the store to get
        // programmes from.
        model = std::make_unique<EPGModel>(
            profile, epg, catalog, std::make_shared<FakeCredentialStore>(),
            [](const XtreamCredentials &) { return std::shared_ptr<EPGProviding>(); }, nullptr, clock,
            EPGModel::kStaleAfter, [] { return 0.0; });
        // The name has to be the group name given to the channels above, or the grid would find
        // none for it.
        live->listed = { ChannelGroup { QStringLiteral("Alle"), kShown } };
        live->store = catalog;
        live->guide = model.get();
        // Both filters let everything pass, so the grid has to show all 300 channels.
        grid = std::make_unique<GuideViewModel>(
            live, clock, [](const ChannelGroup &) { return true; }, [](const Channel &) { return true; });
        // Loaded before any timing, so the first shift already starts from a full window.
        awaitTask(grid->load());
        // Stops the program, since times taken with fewer channels could not be compared.
        if (grid->channels().size() != kShown)
            qFatal("the grid shows %lld channels", static_cast<long long>(grid->channels().size()));
    }
};

Fixture &fixture()
{
    static Fixture made;
    return made;
}

void guideModelNowNext(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // Drops the pairs of the previous round, so that each round has to fetch them anew.
        f.model->resetNowNext();
        awaitTask(f.model->loadNowNext(f.shown));
    }
    // Looks at the last round's result, outside the timed loop.
    if (f.model->nowNextMap().size() != kShown)
        state.SkipWithError("not every channel has its pair");
}
BENCHMARK(guideModelNowNext)->Unit(benchmark::kMillisecond)->UseRealTime();

// The window moves an hour on and back, so every step reads three hours of 300 channels anew.
void guideGridWindow(benchmark::State &state)
{
    Fixture &f = fixture();
    int direction = 1;
    for (auto _ : state) {
        awaitTask(f.grid->shift(direction));
        // Going back and forth keeps the window near its start during a run; always going on would
        // in the end leave the guide's ten days.
        direction = -direction;
    }
    qsizetype shown = 0;
    for (const QList<EPGProgramme> &programmes : f.grid->programmes())
        shown += programmes.size();
    // Three hours hold at least six half-hours, so 300 channels must give 1,800 programmes or
    // more. It is a lower bound because a window that starts inside a programme touches a seventh.
    if (shown < kShown * 6)
        state.SkipWithError("the window holds too few programmes");
}
BENCHMARK(guideGridWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
