// Usage: guide_screen [folder [switches]]
//
// The live tab's programme guide on real stores in a folder of its own (a temporary one unless
// given; a given folder that already holds the stores is used as it is): 2,000 channels in 8
// groups and a guide of 1,000,000 programmes (500 half-hours on every channel). Run under a
// display (Xvfb) at 1920x1080. Measures
//   - the tab's opening to the first frame showing channel rows, and what the tab holds more
//     after it has been idle (the guide readied ahead),
//   - the time from switching the tab to "Programmführer" to the first grid painted, the first
//     time (the grid is made) and later times,
//   - a step of the window by 3 hours, later and back, to the new window painted,
//   - the frame times while scrolling through every channel, group after group (median and 95th
//     percentile), with the rows and QObjects alive on the way,
//   - the resident memory at its peak and after scrolling, against before the tab was made.
// With "switches" after the folder it stops after the switches and the steps of the window.

#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/Library/PersistedVODRepository.h"
#include "UI/App/ProfileSession.h"
#include "UI/Guide/GuideViewModel.h"
#include "UI/Live/LiveChannelRows.h"
#include "UI/Live/LiveTVViewModel.h"
#include "bench/data/StoreRecords.h"
#include "bench/ui/BenchSession.h"
#include "bench/ui/ScreenMeter.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/TaskWaiting.h"

#include <QGuiApplication>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <string>
#include <vector>

using namespace ScreenMeter;

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("{5c7e9a1b-3d2f-4b6a-8c0e-1f3a5b7d9e20}"));
constexpr qsizetype kChannels = 2'000;
constexpr int kGroups = 8;
constexpr qint64 kProgrammes = 1'000'000;
// The tab's modes, as LiveTVView numbers them.
constexpr int kChannelsMode = 0;
constexpr int kGuideMode = 2;
// Window steps each way.
constexpr int kSteps = 5;
// Points scrolled per frame: a brisk flick.
constexpr double kStep = 120;

// The moments of the first switch on one clock that starts at the switch, stamped by the main
// thread and the render thread: where the time to the first grid goes.
class Timeline
{
public:
    void start()
    {
        QMutexLocker locker(&m_mutex);
        m_start = now();
        m_cpuStart = mainThreadCPU();
        m_running = true;
    }
    void stop()
    {
        QMutexLocker locker(&m_mutex);
        m_running = false;
    }
    // The first time only.
    void mark(const char *what)
    {
        QMutexLocker locker(&m_mutex);
        if (!m_running)
            return;
        for (const auto &[name, at] : m_marks) {
            if (name == what)
                return;
        }
        m_marks.emplace_back(what, since());
        m_cpu.emplace(what, double(mainThreadCPU() - m_cpuStart) / 1e6);
    }
    // A frame's synchronisation and its swap; `what` names the phase.
    void frame(const char *what)
    {
        QMutexLocker locker(&m_mutex);
        if (m_running)
            m_frames.emplace_back(what, since());
    }
    void print() const
    {
        QMutexLocker locker(&m_mutex);
        std::vector<std::pair<std::string, double>> lines = m_marks;
        for (const auto &[what, at] : m_frames)
            lines.emplace_back(std::string("  frame: ") + what, at);
        std::stable_sort(lines.begin(), lines.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        std::printf("  timeline of the first switch (ms from the switch; the main thread's processor time "
                    "by then):\n");
        for (const auto &[what, at] : lines) {
            const auto cpu = m_cpu.find(what);
            if (cpu == m_cpu.end())
                std::printf("    %7.1f           %s\n", at, what.c_str());
            else
                std::printf("    %7.1f (%5.1f)   %s\n", at, cpu->second, what.c_str());
        }
        std::fflush(stdout);
    }

    // The swap of the first frame synchronised after the mark: the frame that shows what had
    // happened by then; -1 when none was recorded.
    double shownAfter(const char *what) const
    {
        QMutexLocker locker(&m_mutex);
        double at = -1;
        for (const auto &[name, when] : m_marks) {
            if (name == what)
                at = when;
        }
        bool synchronised = false;
        for (const auto &[phase, when] : m_frames) {
            if (at < 0 || when < at)
                continue;
            if (phase == std::string("sync starts"))
                synchronised = true;
            else if (synchronised && phase == std::string("swapped"))
                return when;
        }
        return -1;
    }

private:
    static qint64 now()
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double since() const { return double(now() - m_start) / 1e6; }
    // Marks are made on the main thread, whose processor time shows what the load of the machine
    // added to the wall time.
    static qint64 mainThreadCPU()
    {
        timespec time {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
        return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    }

    mutable QMutex m_mutex;
    qint64 m_start = 0;
    qint64 m_cpuStart = 0;
    bool m_running = false;
    std::vector<std::pair<std::string, double>> m_marks;
    std::vector<std::pair<std::string, double>> m_frames;
    std::map<std::string, double> m_cpu;
};

Timeline timeline;

// The guide store as the session reads it, with the window reads on the timeline: when a read
// was asked for and when the store's answer came back.
class TimedEPGRepository : public EPGRepository
{
public:
    explicit TimedEPGRepository(std::shared_ptr<EPGRepository> store)
        : m_store(std::move(store))
    { }

    QCoro::Task<> importProgrammes(QUuid profileID, Stream<EPGProgramme> programmes) override
    {
        return m_store->importProgrammes(profileID, std::move(programmes));
    }
    QCoro::Task<QList<EPGProgramme>> programmes(
        QUuid profileID, QStringList channelIDs, Instant from, Instant to) override
    {
        timeline.mark("window read asked of the store");
        const std::shared_ptr<EPGRepository> store = m_store;
        QList<EPGProgramme> found = co_await store->programmes(profileID, channelIDs, from, to);
        timeline.mark("window read answered");
        co_return found;
    }
    QCoro::Task<QHash<QString, NowNext>> nowNext(QUuid profileID, QStringList channelIDs, Instant at) override
    {
        return m_store->nowNext(profileID, std::move(channelIDs), at);
    }
    QCoro::Task<std::optional<Instant>> lastUpdated(QUuid profileID) override
    {
        return m_store->lastUpdated(profileID);
    }
    QCoro::Task<> deleteAll(QUuid profileID) override { return m_store->deleteAll(profileID); }
    QCoro::Task<QList<EPGProgramme>> searchProgrammes(
        QUuid profileID, QString query, Instant from, Instant to, qint64 limit) override
    {
        return m_store->searchProgrammes(profileID, std::move(query), from, to, limit);
    }

private:
    const std::shared_ptr<EPGRepository> m_store;
};

void report(const char *what, const std::vector<double> &times)
{
    std::printf("%s: %zu times, median %.1f ms, slowest %.1f ms\n", what, times.size(), percentile(times, 0.5),
        times.empty() ? 0.0 : *std::max_element(times.begin(), times.end()));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    countObjects();
    QTemporaryDir temporary;
    const std::shared_ptr<Clock> clock = Clock::system();
    const BenchStores stores = BenchStores::open(QStringLiteral("guide-screen"), temporary, temporary.path(), clock);
    if (!stores.filled) {
        QList<Channel> channels = StoreRecords::channels(kChannels);
        for (qsizetype index = 0; index < channels.size(); ++index) {
            channels[index].groupName = QStringLiteral("Gruppe %1").arg(index % kGroups);
            channels[index].epgChannelID = QStringLiteral("guide%1.ch").arg(index);
        }
        std::fprintf(stderr, "filling the stores …\n");
        awaitTask(stores.catalog->importChannels(kProfile, FakeStreams::of(channels)));
        awaitTask(
            stores.epg->importProgrammes(kProfile, StoreRecords::programmes(kProgrammes, clock->now(), kChannels)));
        stores.markFilled();
    }

    BenchSession bench(Profile { kProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, {} }, stores.catalog,
        std::make_shared<TimedEPGRepository>(stores.epg), stores.vod);
    bench.start();
    LiveTVViewModel *live = bench.session()->live();
    GuideViewModel *grid = bench.session()->guide();
    waitFor([&] { return live->groups().size() == kGroups; }, 30000);

    // The window and the engine exist before the tab is chosen, as in the program.
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    FramedWindow window(1920, 1080);
    waitFor([] { return false; }, 300);
    resetPeak();
    const qint64 before = residentKilobytes("VmRSS:");
    const qint64 objectsBefore = liveObjects();
    const qint64 openedAt = window.now();
    QQuickItem *view = window.show(qml, "import QtQuick\nimport Ondivo.Live\nLiveTVView {}\n", bench.liveTab());
    if (!view)
        return 1;
    // The tab as the user sees it: the first group's row of channels painted.
    auto *channelRows = view->property("channelRows").value<LiveChannelRows *>();
    const QString firstSection = QStringLiteral("group:Gruppe 0");
    waitFor(
        [&] {
            return channelRows->rowModel(firstSection) && !channelRows->rowModel(firstSection)->channelIDs().isEmpty();
        },
        30000);
    window.waitForFrameShowingNow();
    const double openMs = double(window.shownAt() - openedAt) / 1e6;
    const qint64 openedKilobytes = residentKilobytes("VmRSS:");
    const qint64 openedOwn = residentKilobytes("RssAnon:");
    const qint64 openedFiles = residentKilobytes("RssFile:");
    const qint64 openedObjects = liveObjects();
    waitFor([] { return false; }, 2000);
    // The process's own memory apart from the mapped files (the stores are read through a map).
    std::printf("tab opened to its first channel rows painted: %.1f ms; idle for 2 s after: resident %+lld kB (own "
                "%+lld kB, mapped files %+lld kB), objects %+lld\n",
        openMs, residentKilobytes("VmRSS:") - openedKilobytes, residentKilobytes("RssAnon:") - openedOwn,
        residentKilobytes("RssFile:") - openedFiles, qlonglong(liveObjects() - openedObjects));

    // The first switch makes the grid; later ones show it again.
    QQuickItem *rows = nullptr;
    const auto gridShown = [&] {
        rows = rows ? rows : findItem(view, QStringLiteral("rows"));
        const QString first = grid->channelIDAt(0);
        return rows && rows->isVisible() && !first.isEmpty() && findItem(rows, QStringLiteral("cell_%1_0").arg(first));
    };
    QQuickWindow *quickWindow = window.window();
    QObject::connect(
        quickWindow, &QQuickWindow::beforeSynchronizing, quickWindow, [&] { timeline.frame("sync starts"); },
        Qt::DirectConnection);
    QObject::connect(
        quickWindow, &QQuickWindow::afterSynchronizing, quickWindow, [&] { timeline.frame("sync ends"); },
        Qt::DirectConnection);
    QObject::connect(
        quickWindow, &QQuickWindow::frameSwapped, quickWindow, [&] { timeline.frame("swapped"); },
        Qt::DirectConnection);
    QObject::connect(grid, &GuideViewModel::channelsChanged, view, [&] { timeline.mark("channels read"); });
    QObject::connect(grid, &GuideViewModel::programmesChanged, view, [&] { timeline.mark("programmes read"); });
    const auto gridShownMarked = [&] {
        if (!rows)
            rows = findItem(view, QStringLiteral("rows"));
        if (rows)
            timeline.mark("grid's list made");
        if (rows && rows->property("count").toInt() > 0)
            timeline.mark("list has rows");
        if (rows && !grid->channelIDAt(0).isEmpty()
            && findItem(rows, QStringLiteral("row_%1").arg(grid->channelIDAt(0))))
            timeline.mark("first row made");
        const bool shown = gridShown();
        if (shown)
            timeline.mark("first cell made");
        return shown;
    };
    const double firstSwitch = window.measure(
        view,
        [&] {
            timeline.start();
            view->setProperty("mode", kGuideMode);
            timeline.mark("mode set (layer made)");
        },
        gridShownMarked);
    // The frame that shows the first cells may still be on its way; the timeline shows it.
    waitFor([] { return false; }, 400);
    timeline.stop();
    std::printf("mode switch to the first grid painted, the first time: %.1f ms (%d channels, resident %+lld kB)\n",
        firstSwitch, grid->channelRows()->count(), residentKilobytes("VmRSS:") - before);
    timeline.print();
    std::printf("  the frame synchronised after the first cell was made swapped at %.1f ms\n",
        timeline.shownAfter("first cell made"));
    std::vector<double> switches;
    for (int i = 0; i < 5; ++i) {
        window.measure(
            view, [&] { view->setProperty("mode", kChannelsMode); }, [&] { return !rows->isVisible(); });
        switches.push_back(window.measure(
            view, [&] { view->setProperty("mode", kGuideMode); }, gridShown));
    }
    report("mode switch to the grid painted, later times", switches);
    std::fflush(stdout);

    // The window three hours on, five times, and back.
    std::vector<double> steps;
    for (int i = 0; i < 2 * kSteps; ++i) {
        const int hours = i < kSteps ? 3 : -3;
        const int revision = grid->programmeRevision();
        const double start = grid->windowStartSeconds();
        steps.push_back(window.measure(
            view, [&] { grid->shiftWindow(hours); },
            [&] { return grid->programmeRevision() != revision && grid->windowStartSeconds() != start; }));
    }
    report("3-hour step to the new window painted", steps);
    std::fflush(stdout);
    if (QCoreApplication::arguments().value(2) == QStringLiteral("switches")) {
        delete view;
        return 0;
    }

    // Every group from its first channel to its last.
    std::vector<double> groupChoices;
    std::vector<double> frameTimes;
    qint64 mostObjects = 0;
    int mostRows = 0;
    int channelsSeen = 0;
    for (const QString &name : grid->allowedGroupNames()) {
        const int revision = grid->programmeRevision();
        groupChoices.push_back(window.measure(
            view, [&] { grid->selectGroup(name); },
            [&] { return grid->selectedGroupName() == name && grid->programmeRevision() != revision && gridShown(); }));
        channelsSeen += grid->channelRows()->count();
        onLoop(rows, [&] { rows->setProperty("contentY", topOf(rows)); });
        window.waitForFrame();
        window.clearFrameTimes();
        scrollTo(window, rows, bottomOf(rows), kStep, [&](int, double) {
            mostObjects = std::max(mostObjects, liveObjects() - objectsBefore);
            mostRows
                = std::max(mostRows, int(rows->property("contentItem").value<QQuickItem *>()->childItems().size()));
        });
        frameTimes.insert(frameTimes.end(), window.frameTimes().begin(), window.frameTimes().end());
        std::printf("  %s: %d channels, %zu frames, 95th percentile %.2f ms, objects %+lld, resident %+lld kB\n",
            qPrintable(name), grid->channelRows()->count(), window.frameTimes().size(),
            percentile(window.frameTimes(), 0.95), qlonglong(liveObjects() - objectsBefore),
            residentKilobytes("VmRSS:") - before);
        std::fflush(stdout);
    }
    report("group chosen to its grid painted", groupChoices);
    const std::vector<double> unchanged = window.unchangedFrames(120);
    std::printf("frames of the grid drawn again unchanged: median %.2f ms, 95th percentile %.2f ms\n",
        percentile(unchanged, 0.5), percentile(unchanged, 0.95));
    std::printf("frames while scrolling through %d channels: %zu, median %.2f ms, 95th percentile %.2f ms\n",
        channelsSeen, frameTimes.size(), percentile(frameTimes, 0.5), percentile(frameTimes, 0.95));
    std::printf("alive while scrolling: at most %d rows (%d channels per group), objects at most %+lld\n", mostRows,
        int(kChannels / kGroups), qlonglong(mostObjects));
    const qint64 peak = residentKilobytes("VmHWM:");
    std::printf("resident memory before the tab %lld kB; after scrolling %+lld kB, peak %+lld kB\n", before,
        residentKilobytes("VmRSS:") - before, peak - before);
    malloc_trim(0);
    std::printf("resident memory after handing freed memory back: %+lld kB (objects %+lld)\n",
        residentKilobytes("VmRSS:") - before, qlonglong(liveObjects() - objectsBefore));
    delete view;
    return 0;
}
