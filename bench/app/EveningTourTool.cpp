// Usage: evening_tour <program> [channels] [starts]
//
// An evening with the real program, timed: a playlist profile of `channels` channels (100,000
// unless given) with a guide, its stores filled before the program starts, then
//   - `starts` starts (5 unless given, after one that warms the disk cache): from launching the
//     process to the window's first frame, to the first frame of the start page (under the
//     splash), to its rows, and to the frame without the splash;
//   - one tour through the live rows, a played channel, ten zaps one at a time, a channel by its
//     number, the guide, a multiview of four and a search: key press or click to the frame that
//     shows the outcome, the zaps to the first frame of the new channel's picture, and the peak
//     memory of the whole tour;
//   - the same on a profile of 1,000 channels, to set the memory against;
//   - libvlc alone switching between the same two streams, to first picture, for the zaps;
//   - every warning the program wrote (Qt, QML and its own), counted and printed.
// The program is driven from inside by the tour probe (bench/app/TourProbe.cpp), preloaded.
//
// The channels are local links to two media of different picture sizes in turn, so that a zap's
// first picture is told from the last one of the channel before.
//
// ONDIVO_TOUR_OUTPUT, when set, is a folder that gets every run's log and pictures of the tour's
// steps.
// ONDIVO_TOUR_RUN_UNDER, when set, is a command that the program runs under, e.g.
// "perf record -g -o /tmp/tour.data --" to see where the time goes; its figures then include it.
//
// The tool runs itself again in a private session bus on a virtual display of 1920x1080 (Mesa's
// software OpenGL), where it keeps a throwaway keyring for the profile's playlist address.

#include "Core/Records/Profile.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Rules/SourceFingerprint.h"
#include "Core/Runtime/Text.h"
#include "Data/Catalog/CatalogSchema.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/Guide/EPGSchema.h"
#include "Data/Guide/PersistedEPGRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/UserDataSchema.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "Player/VLC/VLCEngine.h"
#include "Player/VLC/VLCInstance.h"
#include "TV/Composition/AppEnvironment.h"
#include "bench/app/BenchProgram.h"
#include "bench/data/StoreRecords.h"
#include "bench/ui/ScreenMeter.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>
#include <vlc/vlc.h>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("2c9d4e1a-7b3f-4a6e-8d5c-1f0e9b8a7c61"));
// Two pictures apart in size: a channel's first picture is known by its width.
const QString kSmallMedia = QStringLiteral(ONDIVO_TEST_DATA "/media/live.ts");
const QString kLargeMedia = QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts");
const QSize kSmall(160, 96);
const QSize kLarge(1280, 720);
constexpr int kComparedChannels = 1000;
// The guide of a large portal's first thousand channels, from 6 hours back to 3 days ahead in
// half-hour programmes, the same on both profiles.
constexpr qint64 kGuideChannels = 1000;
constexpr qint64 kGuideSlots = 156;
constexpr int kLargestNumber = 9999;
constexpr int kStartWait = 60000;
constexpr int kTourWait = 240000;
constexpr int kBareSwitches = 20;

qint64 monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    return ScreenMeter::percentile(std::move(values), 0.5);
}

// A playlist profile of `count` channels in groups of 250 ("Gruppe 001", ...), named and numbered
// in order ("Sender 000001" is number 1), every one a link of its own to the small or the large
// media in turn, with a guide identifier; the guide of the first thousand; the profile active.
bool prepare(const BenchProgram::Home &home, BenchProgram::Keyring &keyring, int count)
{
    QElapsedTimer timer;
    timer.start();
    const QString links = home.path(QStringLiteral("media/channels"));
    QDir().mkpath(links);
    QByteArray playlist = "#EXTM3U\n";
    for (int index = 0; index < count; ++index) {
        const QString link = QStringLiteral("%1/%2.ts").arg(links).arg(index + 1);
        if (!QFile::link(index % 2 == 0 ? kSmallMedia : kLargeMedia, link))
            return false;
        const QString number = index < kLargestNumber ? QStringLiteral(" tvg-chno=\"%1\"").arg(index + 1) : QString();
        playlist += QStringLiteral("#EXTINF:-1 tvg-id=\"guide%1.ch\"%2 group-title=\"Gruppe %3\",Sender %4\n%5\n")
                        .arg(index)
                        .arg(number)
                        .arg(index / 250 + 1, 3, 10, QChar(u'0'))
                        .arg(index + 1, 6, 10, QChar(u'0'))
                        .arg(QUrl::fromLocalFile(link).toString())
                        .toUtf8();
    }
    const QString playlistPath = home.path(QStringLiteral("media/evening.m3u"));
    QFile file(playlistPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist) < 0)
        return false;
    file.close();

    const SourceCredentials credentials = SourceCredentials::m3uURL(*Url::fromLocalFile(playlistPath));
    if (!keyring.save(credentials, kProfile)) {
        std::fprintf(stderr, "evening_tour: the keyring does not answer\n");
        return false;
    }
    auto profiles
        = PersistedProfileRepository::open(BenchProgram::inFolder(UserDataSchema::storeName(), home.dataFolder()));
    QCoro::waitFor(profiles.addProfile(
        Profile { kProfile, QStringLiteral("Abend"), ProfileKind::m3u, SourceFingerprint::fingerprint(credentials) }));

    // Through the program's own parser, so that the identities are those a refresh would give.
    const M3UPlaylistSource source(credentials.playlistURL().value(), FileDownloader::function());
    auto catalog
        = PersistedCatalogRepository::open(BenchProgram::inFolder(CatalogSchema::storeName(), home.dataFolder()));
    QCoro::waitFor(catalog.importChannels(kProfile, QCoro::waitFor(source.streamChannels())));
    const qsizetype groups = QCoro::waitFor(catalog.groups(kProfile)).size();

    auto guide = PersistedEPGRepository::open(BenchProgram::inFolder(EPGSchema::storeName(), home.dataFolder()));
    const Instant now = Instant::now();
    const Instant halfHour(std::floor(now.secondsSince1970 / 1800) * 1800);
    QCoro::waitFor(guide.importProgrammes(
        kProfile, StoreRecords::programmes(kGuideChannels * kGuideSlots, halfHour, kGuideChannels)));

    const UserDefaults defaults = UserDefaults::inFile(home.defaultsFile());
    UserDefaultsActiveProfileStore(defaults).setActiveProfileID(kProfile);
    // The stored catalog is already keyed the current way; an older version would clear it.
    defaults.setText(AppEnvironment::contentIDVersionKey(), QString::number(AppEnvironment::kContentIDVersion));
    std::printf("prepared %d channels in %lld groups and %lld programmes in %.1f s\n", count, qlonglong(groups),
        kGuideChannels * kGuideSlots, double(timer.elapsed()) / 1000);
    return true;
}

// What one run of the program wrote: the probe's figures by name, its warnings, its end.
struct Run
{
    QString failure;
    QMap<QString, QStringList> figures;
    QStringList warnings;
    qint64 origin = 0;
    double firstFrameLogged = -1;

    // Milliseconds from launching the process to the probe's time of that name; -1 without one.
    double sinceLaunch(const QString &name) const
    {
        const QStringList values = figures.value(name);
        return values.isEmpty() ? -1 : double(values.first().toLongLong() - origin) / 1e6;
    }
    double number(const QString &name) const
    {
        const QStringList values = figures.value(name);
        return values.isEmpty() ? -1 : values.first().toDouble();
    }
};

Run runProgram(const QString &program, const BenchProgram::Home &home, const QString &mode, const QString &name)
{
    static const QRegularExpression probeLine(QStringLiteral("^tour-probe (\\S+) ?(.*)$"));
    static const QRegularExpression firstFrame(QStringLiteral("Erstes Bild nach (\\d+) ms"));
    Run run;
    QProcess process;
    QProcessEnvironment environment = home.environment();
    environment.insert(QStringLiteral("ONDIVO_TOUR_PROBE"), mode);
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(ONDIVO_TOUR_PROBE));
    // As the window tests draw: Mesa's software OpenGL on the virtual display.
    environment.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    const QString output = qEnvironmentVariable("ONDIVO_TOUR_OUTPUT");
    if (!output.isEmpty() && mode == QStringLiteral("tour")) {
        QDir(output).mkpath(name);
        environment.insert(QStringLiteral("ONDIVO_TOUR_SHOTS"), QDir(output).absoluteFilePath(name));
    }
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    run.origin = monotonicNanoseconds();
    QStringList command = Text::fromUtf8(qgetenv("ONDIVO_TOUR_RUN_UNDER")).split(u' ', Qt::SkipEmptyParts);
    command.append(program);
    process.start(command.first(), command.mid(1));
    if (!process.waitForStarted()) {
        run.failure = QStringLiteral("did not start: %1").arg(process.errorString());
        return run;
    }
    QElapsedTimer waited;
    waited.start();
    const int wait = mode == QStringLiteral("tour") ? kTourWait : kStartWait;
    while (process.state() != QProcess::NotRunning && waited.elapsed() < wait)
        process.waitForFinished(100);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        run.failure = QStringLiteral("still running after %1 s").arg(wait / 1000);
    } else if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        run.failure = QStringLiteral("ended with status %1").arg(process.exitCode());
    }
    const QByteArray log = process.readAll();
    if (!output.isEmpty()) {
        QFile file(QDir(output).absoluteFilePath(name + QStringLiteral(".log")));
        if (file.open(QIODevice::WriteOnly))
            file.write(log);
    }
    for (const QString &line : Text::fromUtf8(log).split(u'\n')) {
        const QRegularExpressionMatch probe = probeLine.match(line);
        if (probe.hasMatch()) {
            run.figures[probe.captured(1)].append(probe.captured(2));
            continue;
        }
        const QRegularExpressionMatch logged = firstFrame.match(line);
        if (logged.hasMatch())
            run.firstFrameLogged = logged.captured(1).toDouble();
    }
    run.warnings = BenchProgram::warningLines(log);
    if (run.failure.isEmpty() && !run.figures.contains(QStringLiteral("done")))
        run.failure = QStringLiteral("the probe did not finish");
    if (run.figures.contains(QStringLiteral("failed")))
        run.failure
            = QStringLiteral("the tour stopped at: %1").arg(run.figures.value(QStringLiteral("failed")).first());
    if (!run.failure.isEmpty()) {
        const QStringList lines = Text::fromUtf8(log).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines.mid(std::max<qsizetype>(0, lines.size() - 30)))
            std::printf("    %s\n", qPrintable(line));
    }
    return run;
}

void printWarnings(const char *what, const QStringList &warnings)
{
    static const QRegularExpression fromQt(QStringLiteral("^\\S+ (qt\\.|qml|js|default)"));
    QMap<QString, int> distinct;
    int qt = 0;
    for (const QString &line : warnings) {
        ++distinct[line];
        qt += fromQt.match(line).hasMatch() ? 1 : 0;
    }
    std::printf("%s: %lld warning line(s), %d of them from Qt or QML\n", what, qlonglong(warnings.size()), qt);
    for (auto line = distinct.cbegin(); line != distinct.cend(); ++line)
        std::printf("    %d x %s\n", line.value(), qPrintable(line.key()));
}

struct Profiled
{
    double peakKiB = -1;
    std::vector<double> zaps[2];
};

// Starts and one tour on a profile of `count` channels.
std::optional<Profiled> measureProfile(const QString &program, BenchProgram::Keyring &keyring, int count, int starts)
{
    BenchProgram::Home home;
    if (!prepare(home, keyring, count)) {
        std::printf("preparing %d channels failed\n", count);
        return std::nullopt;
    }

    std::vector<double> firstFrames, pages, rows, splash, players;
    QStringList warnings;
    for (int index = 0; index <= starts; ++index) {
        const Run run
            = runProgram(program, home, QStringLiteral("start"), QStringLiteral("start-%1-%2").arg(count).arg(index));
        if (!run.failure.isEmpty()) {
            std::printf("start %d: FAILED: %s\n", index, qPrintable(run.failure));
            return std::nullopt;
        }
        std::printf("start %d: first frame %.0f ms (logged %.0f), start page %.0f ms, its rows %.0f ms, "
                    "splash gone %.0f ms, start channel's player %.0f ms%s\n",
            index, run.sinceLaunch(QStringLiteral("first-frame")), run.firstFrameLogged,
            run.sinceLaunch(QStringLiteral("start-page")), run.sinceLaunch(QStringLiteral("start-rows")),
            run.sinceLaunch(QStringLiteral("splash-gone")), run.sinceLaunch(QStringLiteral("start-player")),
            index == 0 ? " (warm-up, not counted)" : "");
        if (index == 0)
            continue;
        firstFrames.push_back(run.sinceLaunch(QStringLiteral("first-frame")));
        pages.push_back(run.sinceLaunch(QStringLiteral("start-page")));
        rows.push_back(run.sinceLaunch(QStringLiteral("start-rows")));
        splash.push_back(run.sinceLaunch(QStringLiteral("splash-gone")));
        players.push_back(run.sinceLaunch(QStringLiteral("start-player")));
        warnings += run.warnings;
    }
    std::printf("%d channels, median of %d starts: first frame %.0f ms, start page %.0f ms (goal 500), its rows "
                "%.0f ms, splash gone %.0f ms, start channel's player %.0f ms\n",
        count, starts, median(firstFrames), median(pages), median(rows), median(splash), median(players));
    printWarnings("starts", warnings);

    const Run tour = runProgram(program, home, QStringLiteral("tour"), QStringLiteral("tour-%1").arg(count));
    if (!tour.failure.isEmpty()) {
        std::printf("tour: FAILED: %s\n", qPrintable(tour.failure));
        printWarnings("tour", tour.warnings);
        return std::nullopt;
    }
    Profiled result;
    for (const QString &zap : tour.figures.value(QStringLiteral("zap-ms"))) {
        const QStringList parts = zap.split(u' ');
        result.zaps[parts.value(0).toInt() == kLarge.width() ? 1 : 0].push_back(parts.value(1).toDouble());
    }
    result.peakKiB = tour.number(QStringLiteral("peak-kib"));
    std::printf("tour on %d channels (ms from the action to the frame that shows it): live rows %.0f, channel to "
                "picture %.0f, zap to %dx%d median %.0f, zap to %dx%d median %.0f, by number %.0f (with the "
                "entry's own wait), guide %.0f, multiview %.0f, search %.0f\n",
        count, tour.number(QStringLiteral("live-rows-ms")), tour.number(QStringLiteral("play-ms")), kSmall.width(),
        kSmall.height(), median(result.zaps[0]), kLarge.width(), kLarge.height(), median(result.zaps[1]),
        tour.number(QStringLiteral("number-zap-ms")), tour.number(QStringLiteral("guide-ms")),
        tour.number(QStringLiteral("multiview-ms")), tour.number(QStringLiteral("search-ms")));
    std::printf("memory on %d channels: start page %.0f MiB, four pictures %.0f MiB, peak of the tour %.0f MiB\n",
        count, tour.number(QStringLiteral("resident-kib")) / 1024,
        tour.number(QStringLiteral("multiview-resident-kib")) / 1024, result.peakKiB / 1024);
    printWarnings("tour", tour.warnings);
    std::fflush(stdout);
    return result;
}

// libvlc alone, into memory: a player switched from one stream to the other, from the stop of the
// old one to the new one's first picture handed for display, with the program's instance
// arguments and media options.
struct Picture
{
    std::vector<unsigned char> pixels = std::vector<unsigned char>(size_t(kLarge.width() * kLarge.height() * 4));
    std::atomic<qint64> shownAt = -1;
};

void *lockPicture(void *opaque, void **planes)
{
    planes[0] = static_cast<Picture *>(opaque)->pixels.data();
    return nullptr;
}

void displayPicture(void *opaque, void *)
{
    qint64 none = -1;
    static_cast<Picture *>(opaque)->shownAt.compare_exchange_strong(none, monotonicNanoseconds());
}

bool bareSwitches(std::vector<double> (&times)[2])
{
    std::vector<QByteArray> arguments;
    for (const QString &argument : VLCInstance::defaultArguments())
        arguments.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &argument : arguments)
        argv.push_back(argument.constData());
    libvlc_instance_t *vlc = libvlc_new(int(argv.size()), argv.data());
    if (!vlc)
        return false;
    // Its log would only repeat what the program's shows.
    libvlc_log_set(
        vlc, [](void *, int, const libvlc_log_t *, const char *, va_list) {}, nullptr);
    libvlc_media_player_t *player = libvlc_media_player_new(vlc);
    Picture picture;
    libvlc_video_set_callbacks(player, lockPicture, nullptr, displayPicture, &picture);
    bool shownEvery = true;
    // The first start loads libvlc's modules and is left out.
    for (int round = 0; round <= kBareSwitches && shownEvery; ++round) {
        const bool large = round % 2 == 1;
        const QSize size = large ? kLarge : kSmall;
        const qint64 start = monotonicNanoseconds();
        libvlc_media_player_stop(player);
        libvlc_media_t *media = libvlc_media_new_location(
            vlc, QUrl::fromLocalFile(large ? kLargeMedia : kSmallMedia).toString().toUtf8().constData());
        for (const QString &option : VLCEngine::mediaOptions(0))
            libvlc_media_add_option(media, option.toUtf8().constData());
        libvlc_media_player_set_media(player, media);
        libvlc_media_release(media);
        libvlc_video_set_format(
            player, "RV32", unsigned(size.width()), unsigned(size.height()), unsigned(size.width() * 4));
        picture.shownAt = -1;
        libvlc_media_player_play(player);
        QElapsedTimer waited;
        waited.start();
        while (picture.shownAt < 0 && waited.elapsed() < 20000)
            QThread::usleep(200);
        shownEvery = picture.shownAt >= 0;
        if (round > 0 && shownEvery)
            times[large ? 1 : 0].push_back(double(picture.shownAt - start) / 1e6);
    }
    libvlc_media_player_stop(player);
    libvlc_media_player_release(player);
    libvlc_release(vlc);
    return shownEvery;
}

int measure(const QString &program, int channels, int starts)
{
    std::printf("program %s\n", qPrintable(program));
    std::vector<double> bare[2];
    if (!bareSwitches(bare)) {
        std::printf("libvlc alone showed no picture\n");
        return 1;
    }
    std::printf("libvlc alone, switch to first picture, median of %zu: %dx%d %.1f ms, %dx%d %.1f ms\n", bare[0].size(),
        kSmall.width(), kSmall.height(), median(bare[0]), kLarge.width(), kLarge.height(), median(bare[1]));
    std::fflush(stdout);

    // One keyring for both profiles: a second daemon on the same bus would take over from the first
    // one only after it is gone.
    const BenchProgram::Home keyringHome;
    BenchProgram::Keyring keyring(keyringHome);
    const std::optional<Profiled> large = measureProfile(program, keyring, channels, starts);
    if (!large)
        return 1;
    std::printf("zap in the window against libvlc alone (goal: at most 20 ms more): %dx%d %+.1f ms, %dx%d %+.1f ms\n",
        kSmall.width(), kSmall.height(), median(large->zaps[0]) - median(bare[0]), kLarge.width(), kLarge.height(),
        median(large->zaps[1]) - median(bare[1]));
    std::fflush(stdout);
    const std::optional<Profiled> small = measureProfile(program, keyring, kComparedChannels, starts);
    if (!small)
        return 1;
    std::printf("peak memory of the tour: %d channels %.0f MiB, %d channels %.0f MiB, difference %.0f MiB\n", channels,
        large->peakKiB / 1024, kComparedChannels, small->peakKiB / 1024, (large->peakKiB - small->peakKiB) / 1024);
    return 0;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int channels = arguments.size() > 2 ? arguments.at(2).toInt() : 100'000;
    const int starts = arguments.size() > 3 ? arguments.at(3).toInt() : 5;
    if (arguments.size() < 2 || arguments.size() > 4 || channels < 4 || starts < 1) {
        std::fprintf(stderr, "usage: evening_tour <program> [channels] [starts]\n");
        return 2;
    }
    if (!BenchProgram::isInside())
        return BenchProgram::runInside(arguments, QStringLiteral("-screen 0 1920x1080x24 -nolisten tcp"));
    return measure(QFileInfo(arguments.at(1)).absoluteFilePath(), channels, starts);
}
