// Usage: live_screen [folder]
//
// The live tab at a large portal's size, on real stores in a folder of its own (a temporary one
// unless given; a given folder that already holds the stores is used as it is): 100,000 channels
// in 1,000 groups and a guide of 1,000,000 programmes. Run under a display (Xvfb) at 1920x1080.
// Measures
//   - the time from making the tab to the first frame that shows a group row's tiles,
//   - the catalog reads of the group rows while scrolling from the first group to the last and
//     back (one per group is the goal),
//   - the frame times while scrolling (median and 95th percentile),
//   - the resident memory after scrolling through every group, against before the tab was made
//     (peak and current), and of the current figures the part that is the process's own
//     ("RssAnon") rather than pages of mapped files ("RssFile": the program's code and fonts),
//     with the highest of each met while scrolling, and the heap in use (the rest of the growth
//     is freed memory that the allocator keeps, and memory outside it),
//   - the load average before and after, against which the times are to be read.
// Before the tab is made, the engine has loaded every screen's types and the window has drawn a
// piece of the shell's sidebar, as the program has by then (ONDIVO_COLD_MODULES=1 leaves that
// out). ONDIVO_OPEN_ONLY=1 ends after the opening; ONDIVO_PROFILE_FIFO names a perf control fifo
// (perf record -D -1 --control fifo:PATH) that is told to record just the opening, and under
// callgrind with --instr-atstart=no only the opening is counted.

#include "Core/Runtime/Clock.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "UI/Live/LiveChannelRows.h"
#include "UI/Live/LiveTVViewModel.h"
#include "UI/Organization/OrganizationModel.h"
#include "UI/Parental/ParentalControl.h"
#include "UI/Settings/SettingsModel.h"
#include "UI/Shared/ViewClock.h"
#include "bench/data/StoreRecords.h"
#include "bench/ui/BenchSession.h"
#include "bench/ui/ScreenMeter.h"
#include "tests/support/FakeCredentialStore.h"
#include "tests/support/FakeEPGProvider.h"
#include "tests/support/FakeLiveChannelProvider.h"
#include "tests/support/FakeOrganizationRepository.h"
#include "tests/support/FakePINStore.h"
#include "tests/support/FakePlaybackEngine.h"
#include "tests/support/FakeProfileRepository.h"
#include "tests/support/FakeSettingsRepository.h"
#include "tests/support/FakeStreams.h"
#include "tests/support/RecordBuilders.h"
#include "tests/support/TaskWaiting.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <string>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

using namespace ScreenMeter;

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("{2b4d6f80-1a3c-4e5f-9a7b-c9d1e3f5a7b9}"));
constexpr qsizetype kChannels = 100'000;
constexpr int kGroups = 1'000;
constexpr qint64 kProgrammes = 1'000'000;
// Points scrolled per frame: a brisk flick.
constexpr double kStep = 120;
constexpr double kGuideFreshFor = 14 * 86400.0;

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication application(argc, argv);
    countObjects();
    QTemporaryDir temporary;
    const std::shared_ptr<Clock> clock = Clock::system();
    const BenchStores stores = BenchStores::open(QStringLiteral("live-screen"), temporary, temporary.path(), clock);
    const std::shared_ptr<PersistedCatalogRepository> &catalog = stores.catalog;
    const std::shared_ptr<PersistedEPGRepository> &guide = stores.epg;
    if (!stores.filled) {
        QList<Channel> channels = StoreRecords::channels(kChannels);
        for (qsizetype index = 0; index < channels.size(); ++index)
            channels[index].groupName = QStringLiteral("Gruppe %1").arg(index % kGroups, 4, 10, QLatin1Char('0'));
        std::fprintf(stderr, "filling the stores …\n");
        awaitTask(catalog->importChannels(kProfile, FakeStreams::of(channels)));
        awaitTask(guide->importProgrammes(kProfile, StoreRecords::programmes(kProgrammes, clock->now())));
        stores.markFilled();
    }

    const Profile profile { kProfile, QStringLiteral("Zuhause"), ProfileKind::xtream, {} };
    auto credentials = std::make_shared<FakeCredentialStore>();
    credentials->saveCredentials(RecordBuilders::portal(), kProfile);
    auto engine = std::make_shared<FakePlaybackEngine>(clock);
    auto playback
        = std::make_shared<PlaybackController>(engine, ReconnectPolicy { 2, 6, 12, std::nullopt, 30 }, clock, 0.4);
    // The stored guide reaches twenty days past its filling and is used for two weeks: with the program's
    // six hours it would turn stale between runs on one folder, and its refresh from the fake provider,
    // which has no programmes, would replace it with an empty guide.
    EPGModel epg(
        profile, guide, catalog, credentials,
        [provider = std::make_shared<FakeEPGProvider>()](const XtreamCredentials &) { return provider; },
        EPGModel::PlaylistProviderFactory(), clock, kGuideFreshFor, [] { return 0.0; });
    auto liveProvider = std::make_shared<FakeLiveChannelProvider>();
    LiveTVViewModel live(
        profile, catalog, std::make_shared<FakeProfileRepository>(), credentials,
        [liveProvider](const XtreamCredentials &) { return liveProvider; }, playback, engine, &epg,
        [] { return false; }, [] { return false; }, clock, nullptr,
        [](XtreamCredentials) -> QCoro::Task<std::optional<QTimeZone>> { co_return std::nullopt; },
        [](XtreamCredentials) -> QCoro::Task<std::optional<XtreamAccountInfo>> { co_return std::nullopt; });
    OrganizationModel organization(profile, std::make_shared<FakeOrganizationRepository>(), catalog);
    SettingsModel settings(std::make_shared<FakeSettingsRepository>(), clock, 0.4);
    ParentalControl parental(kProfile, &settings, std::make_shared<FakePINStore>(), clock);
    ViewClock now(clock);
    awaitTask(organization.reload());
    awaitTask(live.load());
    waitFor([] { return false; }, 500);

    // The window and the engine exist before the tab is chosen, as in the program.
    QQmlEngine qml;
    qml.addImportPath(QStringLiteral("qrc:/"));
    FramedWindow window(1920, 1080);
    // As the program's window does for its engine: rows and tiles made ahead of the screen are
    // made a slice at a time between frames; without it every one is made at once.
    qml.setIncubationController(window.window()->incubationController());
    // Before a tab is chosen, the program's shell has loaded every screen's types (its slots hold a
    // component of each screen) and drawn its sidebar: the theme's fonts are loaded and the
    // renderer has drawn text, symbols and rounded shapes. So has this window, or the opening
    // would count those (ONDIVO_COLD_MODULES=1 leaves all of it out).
    if (!qEnvironmentVariableIsSet("ONDIVO_COLD_MODULES")) {
        QQuickItem *shell = window.show(qml,
            "import QtQuick\nimport Ondivo.Live\nimport Ondivo.Multiview\nimport Ondivo.Player\n"
            "import Ondivo.Shell\nimport Ondivo.SignIn\nimport Ondivo.Parental\nimport Ondivo.ListEditor\n"
            "import Ondivo.Home\nimport Ondivo.Library\nimport Ondivo.Search\nimport Ondivo.Settings\n"
            "import Ondivo.Theme\n"
            "Column {\n"
            "    property Component live: Component { LiveTVView {} }\n"
            "    width: 240\n"
            "    Repeater {\n"
            "        model: [['home', 'Jetzt', 'house.fill'], ['live', 'Live', 'dot.radiowaves.left.and.right'],\n"
            "            ['movies', 'Filme', 'film.fill'], ['series', 'Serien', 'rectangle.stack.fill'],\n"
            "            ['library', 'Mediathek', 'books.vertical.fill'], ['search', 'Suchen', 'magnifyingglass']]\n"
            "        SidebarTab {\n"
            "            required property var modelData\n"
            "            required property int index\n"
            "            width: 240; tabID: modelData[0]; title: modelData[1]; symbol: modelData[2]\n"
            "            isSelected: index === 0\n"
            "        }\n"
            "    }\n"
            "    Text { text: 'Zuhause'; font: Theme.smallMedium; color: Theme.ink }\n"
            "    Text { text: 'Einstellungen'; font: Theme.small; color: Theme.inkSecondary }\n"
            "}\n",
            {});
        if (!shell)
            return 1;
        window.waitForFrameShowingNow();
        delete shell;
        window.waitForFrameShowingNow();
    }
    waitFor([] { return false; }, 300);
    // The machine's load: the times are only comparable between runs under a like load.
    const auto load = [] {
        QFile average(QStringLiteral("/proc/loadavg"));
        return average.open(QIODevice::ReadOnly) ? average.readLine().trimmed().toStdString() : std::string();
    };
    std::printf("load average before the tab: %s\n", load().c_str());
    // The peak from here on: filling the stores does not count.
    resetPeak();
    const qint64 before = residentKilobytes("VmRSS:");
    const qint64 ownBefore = residentKilobytes("RssAnon:");
    const qint64 filesBefore = residentKilobytes("RssFile:");
    const qint64 heapBefore = heapInUseKilobytes();
    // How much of the growth is the process's own memory, how much mapped files.
    const auto split = [&] {
        return QStringLiteral("own %1 kB, mapped files %2 kB")
            .arg(residentKilobytes("RssAnon:") - ownBefore)
            .arg(residentKilobytes("RssFile:") - filesBefore)
            .toStdString();
    };
    const qint64 objectsBefore = liveObjects();

    // Choosing the tab: the view is made, the first rows read and painted.
    // A profiler started disabled (perf record -D -1 --control fifo:PATH) can be told to record just
    // the opening: the fifo's path in ONDIVO_PROFILE_FIFO.
    const QByteArray fifo = qgetenv("ONDIVO_PROFILE_FIFO");
    const auto tellProfiler = [&](const char *command) {
        if (FILE *control = fifo.isEmpty() ? nullptr : std::fopen(fifo.constData(), "w")) {
            std::fputs(command, control);
            std::fclose(control);
        }
    };
    tellProfiler("enable\n");
    // Under callgrind started with --instr-atstart=no, only the opening is counted.
    CALLGRIND_START_INSTRUMENTATION;
    QElapsedTimer opening;
    opening.start();
    const qint64 openedAt = window.now();
    QQuickItem *view = window.show(qml, "import QtQuick\nimport Ondivo.Live\nLiveTVView {}\n",
        { { QStringLiteral("model"), QVariant::fromValue<QObject *>(&live) },
            { QStringLiteral("parental"), QVariant::fromValue<QObject *>(&parental) },
            { QStringLiteral("organization"), QVariant::fromValue<QObject *>(&organization) },
            { QStringLiteral("settings"), QVariant::fromValue<QObject *>(&settings) },
            { QStringLiteral("clock"), QVariant::fromValue<QObject *>(&now) } });
    if (!view)
        return 1;
    const double madeMs = milliseconds(opening);
    const qint64 madeObjects = liveObjects() - objectsBefore;
    auto *rows = view->property("channelRows").value<LiveChannelRows *>();
    const QString first = QStringLiteral("group:Gruppe 0000");
    waitFor([&] { return rows->rowModel(first) && rows->rowModel(first)->isReading(); }, 30000);
    const double rowMs = milliseconds(opening);
    waitFor([&] { return rows->rowModel(first) && !rows->rowModel(first)->channelIDs().isEmpty(); }, 30000);
    const double readMs = milliseconds(opening);
    window.waitForFrameShowingNow();
    const double openMs = double(window.shownAt() - openedAt) / 1e6;
    CALLGRIND_STOP_INSTRUMENTATION;
    tellProfiler("disable\n");
    if (qEnvironmentVariableIsSet("ONDIVO_OPEN_ONLY")) {
        std::printf("view made %.1f ms (objects %+lld), first row reading %.1f ms, read %.1f ms, first rows painted "
                    "%.1f ms, objects %+lld\n",
            madeMs, qlonglong(madeObjects), rowMs, readMs, openMs, qlonglong(liveObjects() - objectsBefore));
        return 0;
    }
    // Where the opening goes: the view made, its first row's read started, its channels there.
    std::printf("view made %.1f ms, first row reading %.1f ms, its channels read %.1f ms\n", madeMs, rowMs, readMs);
    std::printf("first rows painted after opening the tab: %.1f ms (group reads: %d, resident %+lld kB: %s)\n", openMs,
        rows->storeReads(), residentKilobytes("VmRSS:") - before, split().c_str());
    std::fflush(stdout);

    // Scrolling: one step per frame, to the last group and back.
    auto *sections = view->findChild<QQuickItem *>(QStringLiteral("sections"));
    const int readsBefore = rows->storeReads();
    // The highest own and mapped-file parts met on the way, each on its own (the kernel keeps a
    // peak of their sum only), looked at every few frames.
    qint64 ownPeak = 0;
    qint64 filesPeak = 0;
    const auto samplePeaks = [&] {
        ownPeak = std::max(ownPeak, residentKilobytes("RssAnon:") - ownBefore);
        filesPeak = std::max(filesPeak, residentKilobytes("RssFile:") - filesBefore);
    };
    const auto progress = [&](int steps, double y) {
        if (steps % 5 == 0)
            samplePeaks();
        if (steps % 250 != 0)
            return;
        // How far the way is, and whether rows and tiles left behind are let go.
        std::printf("  at %.0f of %.0f: objects %+lld, resident %+lld kB (%s)\n", y,
            sections->property("contentHeight").toDouble(), qlonglong(liveObjects() - objectsBefore),
            residentKilobytes("VmRSS:") - before, split().c_str());
        std::fflush(stdout);
    };
    const double top = topOf(sections);
    onLoop(sections, [&] { QMetaObject::invokeMethod(sections, "positionViewAtEnd"); });
    waitFor([] { return false; }, 50);
    const double bottom = sections->property("contentY").toDouble();
    onLoop(sections, [&] { sections->setProperty("contentY", top); });
    waitFor([] { return false; }, 50);
    scrollTo(window, sections, bottom, kStep, progress);
    onLoop(sections, [&] { QMetaObject::invokeMethod(sections, "positionViewAtEnd"); });
    waitFor([] { return false; }, 300);
    const int readsDown = rows->storeReads() - readsBefore;
    const qint64 afterDown = residentKilobytes("VmRSS:");
    std::printf("scrolled to the last group: %d reads, %zu frames, median %.2f ms, 95th percentile %.2f ms, "
                "resident %+lld kB\n",
        readsDown, window.frameTimes().size(), percentile(window.frameTimes(), 0.5),
        percentile(window.frameTimes(), 0.95), afterDown - before);
    std::fflush(stdout);
    scrollTo(window, sections, topOf(sections), kStep, progress);
    waitFor([] { return false; }, 300);
    const int readsBoth = rows->storeReads() - readsBefore;
    samplePeaks();
    const qint64 peak = residentKilobytes("VmHWM:");
    const qint64 after = residentKilobytes("VmRSS:");

    std::printf(
        "group reads scrolling to the last group: %d, and back: %d (groups: %d)\n", readsDown, readsBoth, kGroups);
    std::printf("frames while scrolling: %zu, median %.2f ms, 95th percentile %.2f ms\n", window.frameTimes().size(),
        percentile(window.frameTimes(), 0.5), percentile(window.frameTimes(), 0.95));
    std::printf("resident memory before the tab %lld kB; after scrolling down %+lld kB, back %+lld kB (%s), peak "
                "%+lld kB\n",
        before, afterDown - before, after - before, split().c_str(), peak - before);
    std::printf("highest while scrolling: own %+lld kB, mapped files %+lld kB\n", ownPeak, filesPeak);
    std::printf("heap in use after scrolling: %+lld kB\n", heapInUseKilobytes() - heapBefore);
    std::printf("load average at the end: %s\n", load().c_str());
    // What of that is freed memory the allocator still holds, rather than memory in use.
    malloc_trim(0);
    std::printf("resident memory after handing freed memory back: %+lld kB (%s; objects %+lld)\n",
        residentKilobytes("VmRSS:") - before, split().c_str(), qlonglong(liveObjects() - objectsBefore));
    delete view;
    return 0;
}
