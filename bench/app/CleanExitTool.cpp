// Usage: clean_exit <program> [runs]
//
// Starts the program `runs` times (50 unless given) on one prepared home folder where a playlist
// profile resumes its last channel at launch, a local media file; each run waits until the stream
// plays, lets it play for a second, asks the program to end with SIGTERM and checks that it ends
// on its own with status 0 and that nothing was written as a warning or worse on the way. Prints
// every run's verdict and a summary; the status is 0 only when every run passed.
//
// The tool runs itself again in a private session bus (and on a virtual display when there is
// none), where it keeps a throwaway keyring for the profile's playlist address.

#include "Core/Records/AppSettings.h"
#include "Core/Records/LiveResumeState.h"
#include "Core/Records/Profile.h"
#include "Core/Records/SourceCredentials.h"
#include "Core/Rules/SourceFingerprint.h"
#include "Core/Runtime/Text.h"
#include "Data/Catalog/CatalogSchema.h"
#include "Data/Catalog/PersistedCatalogRepository.h"
#include "Data/UserData/PersistedProfileRepository.h"
#include "Data/UserData/PersistedSettingsRepository.h"
#include "Data/UserData/UserDataSchema.h"
#include "Data/UserData/UserDefaultsActiveProfileStore.h"
#include "Network/Http/FileDownloader.h"
#include "Network/M3U/M3UPlaylistSource.h"
#include "TV/Composition/AppEnvironment.h"
#include "bench/app/BenchProgram.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

const QUuid kProfile = QUuid::fromString(QStringLiteral("4b0e6a2c-5d1f-4e8a-9c3b-7a2d6f1e0b51"));
constexpr int kChannels = 3;
constexpr int kPlayWait = 30000;
// libvlc probes hardware decoding as a stream starts and logs every failed probe as an error; on
// a loaded machine the probing can outlast a second of "playing". Three seconds of play end it in
// every run, so that what the exit prints is the exit's own.
constexpr int kPlayFor = 3000;
constexpr int kExitWait = 20000;

// A playlist profile whose launch resumes its last channel: the playlist and its channels are
// local files (one media file under several names, so that each has its own identity).
bool prepare(const BenchProgram::Home &home, BenchProgram::Keyring &keyring)
{
    QString playlist = QStringLiteral("#EXTM3U\n");
    for (int channel = 1; channel <= kChannels; ++channel) {
        const QString file = home.path(QStringLiteral("media/channel%1.ts").arg(channel));
        QFile::link(QStringLiteral(ONDIVO_BENCH_MEDIA "/hd720p25.ts"), file);
        playlist += QStringLiteral("#EXTINF:-1 tvg-chno=\"%1\" group-title=\"Bench\",Kanal %1\n%2\n")
                        .arg(channel)
                        .arg(QUrl::fromLocalFile(file).toString());
    }
    const QString playlistPath = home.path(QStringLiteral("media/bench.m3u"));
    QFile file(playlistPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(playlist.toUtf8()) < 0)
        return false;
    file.close();

    const SourceCredentials credentials = SourceCredentials::m3uURL(*Url::fromLocalFile(playlistPath));
    if (!keyring.save(credentials, kProfile)) {
        std::fprintf(stderr, "clean_exit: the keyring does not answer\n");
        return false;
    }

    auto profiles
        = PersistedProfileRepository::open(BenchProgram::inFolder(UserDataSchema::storeName(), home.dataFolder()));
    // With its fingerprint the launch does not read the keychain to fill it in.
    QCoro::waitFor(profiles.addProfile(
        Profile { kProfile, QStringLiteral("Bench"), ProfileKind::m3u, SourceFingerprint::fingerprint(credentials) }));

    const M3UPlaylistSource source(credentials.playlistURL().value(), FileDownloader::function());
    Stream<Channel> parsed = QCoro::waitFor(source.streamChannels());
    QList<Channel> channels;
    while (std::optional<Channel> channel = QCoro::waitFor(parsed.next()))
        channels.append(std::move(*channel));
    if (channels.size() != kChannels) {
        std::fprintf(stderr, "clean_exit: the playlist gave %lld channels\n", qlonglong(channels.size()));
        return false;
    }
    auto catalog
        = PersistedCatalogRepository::open(BenchProgram::inFolder(CatalogSchema::storeName(), home.dataFolder()));
    QCoro::waitFor(catalog.importChannels(kProfile, Stream<Channel>::fromList(channels)));

    AppSettings settings;
    settings.resumeLastChannelOnLaunch = true;
    QCoro::waitFor(PersistedSettingsRepository(profiles).saveSettings(settings));
    LiveResumeState last;
    last.channelID = channels.at(1).id;
    last.updatedAt = Clock::system()->now();
    QCoro::waitFor(profiles.saveLiveResumeState(last, kProfile));

    const UserDefaults defaults = UserDefaults::inFile(home.defaultsFile());
    UserDefaultsActiveProfileStore(defaults).setActiveProfileID(kProfile);
    // The stored catalog is already keyed the current way; an older version would clear it.
    defaults.setText(AppEnvironment::contentIDVersionKey(), QString::number(AppEnvironment::kContentIDVersion));
    return true;
}

// Reads the program's output until `pattern` shows, the program ends or the time is up.
bool readUntil(QProcess &program, QByteArray &log, const QRegularExpression &pattern, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (program.state() != QProcess::NotRunning && waited.elapsed() < milliseconds) {
        program.waitForReadyRead(50);
        log += program.readAll();
        if (pattern.isValid() && !pattern.pattern().isEmpty() && pattern.match(Text::fromUtf8(log)).hasMatch())
            return true;
    }
    log += program.readAll();
    return false;
}

struct Run
{
    // Empty when the run passed, otherwise why not.
    QString failure;
    double exitMs = -1;
    // Warnings or worse before the termination request, and from it to the end.
    QStringList whilePlaying;
    QStringList atExit;
    // The last lines of a run that never got to the SIGTERM.
    QStringList tail;
};

// One start, play and termination.
Run run(const QString &program, const BenchProgram::Home &home)
{
    static const QRegularExpression playing(QStringLiteral("(?m)^info ch\\.zuvo\\.ondivo\\.playback playing\\b"));
    Run result;
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {});
    if (!process.waitForStarted()) {
        result.failure = QStringLiteral("did not start: %1").arg(process.errorString());
        return result;
    }

    QByteArray log;
    const bool played = readUntil(process, log, playing, kPlayWait);
    if (played)
        readUntil(process, log, QRegularExpression(), kPlayFor);
    result.whilePlaying = BenchProgram::warningLines(log);
    if (!played || process.state() == QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        log += process.readAll();
        result.failure = played ? QStringLiteral("ended while playing") : QStringLiteral("the stream did not play");
        const QStringList lines = Text::fromUtf8(log).split(u'\n', Qt::SkipEmptyParts);
        result.tail = lines.mid(std::max<qsizetype>(0, lines.size() - 20));
        return result;
    }

    QElapsedTimer exiting;
    exiting.start();
    ::kill(pid_t(process.processId()), SIGTERM);
    QByteArray ending;
    readUntil(process, ending, QRegularExpression(), kExitWait);
    result.exitMs = double(exiting.nsecsElapsed()) / 1e6;
    result.atExit = BenchProgram::warningLines(ending);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        result.failure = QStringLiteral("still running %1 s after SIGTERM").arg(kExitWait / 1000);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.failure = QStringLiteral("crashed");
    } else if (process.exitCode() != 0) {
        result.failure = QStringLiteral("exit status %1").arg(process.exitCode());
    } else if (!result.atExit.isEmpty()) {
        result.failure = QStringLiteral("%1 warning line(s) at exit").arg(result.atExit.size());
    }
    return result;
}

int measure(const QString &program, int runs)
{
    BenchProgram::Home home;
    BenchProgram::Keyring keyring(home);
    if (!prepare(home, keyring))
        return 1;

    int passed = 0;
    std::vector<double> exitTimes;
    QMap<QString, int> seenWhilePlaying;
    for (int index = 1; index <= runs; ++index) {
        const Run result = run(program, home);
        if (result.failure.isEmpty()) {
            ++passed;
            exitTimes.push_back(result.exitMs);
            std::printf("run %d: clean exit in %.0f ms\n", index, result.exitMs);
        } else {
            std::printf("run %d: FAILED: %s\n", index, qPrintable(result.failure));
        }
        // A repeated line once, with how often it came.
        QMap<QString, int> atExit;
        for (const QString &line : result.atExit)
            ++atExit[line];
        for (auto line = atExit.cbegin(); line != atExit.cend(); ++line)
            std::printf("    %d x %s\n", line.value(), qPrintable(line.key()));
        for (const QString &line : result.tail)
            std::printf("    %s\n", qPrintable(line));
        QStringList distinct = result.whilePlaying;
        distinct.removeDuplicates();
        for (const QString &line : std::as_const(distinct))
            ++seenWhilePlaying[line];
        std::fflush(stdout);
    }
    // What the player's environment says while it plays (no sound server, the video chain's
    // attempts) is shown once, apart from the verdict, which is about the way out.
    if (!seenWhilePlaying.isEmpty())
        std::printf("warnings while playing, before SIGTERM (runs that printed them):\n");
    for (auto line = seenWhilePlaying.cbegin(); line != seenWhilePlaying.cend(); ++line)
        std::printf("    %d x %s\n", line.value(), qPrintable(line.key()));
    std::sort(exitTimes.begin(), exitTimes.end());
    std::printf("clean exit: %d of %d runs passed", passed, runs);
    if (!exitTimes.empty())
        std::printf(
            ", exit after SIGTERM median %.0f ms, max %.0f ms", exitTimes[exitTimes.size() / 2], exitTimes.back());
    std::printf("\n");
    return passed == runs ? 0 : 1;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int runs = arguments.size() > 2 ? arguments.at(2).toInt() : 50;
    if (arguments.size() < 2 || arguments.size() > 3 || runs < 1) {
        std::fprintf(stderr, "usage: clean_exit <program> [runs]\n");
        return 2;
    }
    if (!BenchProgram::isInside())
        return BenchProgram::runInside(arguments, QStringLiteral("-screen 0 1280x720x24"));
    return measure(QFileInfo(arguments.at(1)).absoluteFilePath(), runs);
}
